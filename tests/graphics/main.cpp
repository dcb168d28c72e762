// The tests of the graphics library, on the classes the library (and what it uses) registers.
#include <gtest/gtest.h>

#include "graphics/register_types.h"

int main(int argc, char** argv) {
    Vantor::GameGraphics::RegisterGraphicsTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
