// The tests of the game library, on the classes the library (and what it uses) registers.
#include <gtest/gtest.h>

#include "game/register_types.h"

int main(int argc, char** argv) {
    Vantor::Quillet::Scripts::RegisterGameTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
