// The tests of the game screens, on the classes the library (and what it uses) registers.
#include <gtest/gtest.h>

#include "screens/register_types.h"

int main(int argc, char** argv) {
    Vantor::Quillet::Gui::RegisterScreenTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
