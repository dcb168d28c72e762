// The tests of the engine layer and the harness, on the classes the library (and what it uses)
// registers.
#include <gtest/gtest.h>

#include "platform/testing/register_types.h"

int main(int argc, char** argv) {
    platform::testing::RegisterTestingTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
