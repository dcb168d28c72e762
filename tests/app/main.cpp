// The tests of the app managers, on the classes the library (and what it uses) registers.
#include <gtest/gtest.h>

#include "app/register_types.h"

int main(int argc, char** argv) {
    Vantor::Quillet::RegisterAppTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
