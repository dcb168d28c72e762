// The tests of the widgets, on the classes the library (and what it uses) registers.
#include <gtest/gtest.h>

#include "widgets/register_types.h"

int main(int argc, char** argv) {
    Vantor::Gui::RegisterWidgetTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
