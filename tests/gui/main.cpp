// The tests of the GUI screen stack, on the classes the library (and what it uses) registers.
#include <gtest/gtest.h>

#include "gui/register_types.h"

int main(int argc, char** argv) {
    Vantor::Gui::RegisterGuiTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
