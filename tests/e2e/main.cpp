// The whole game on its shipped scenes, with the classes the shipped game registers.
#include <gtest/gtest.h>

#include "screens/register_types.h"
#include "widgets/register_types.h"

int main(int argc, char** argv) {
    Vantor::Quillet::Gui::RegisterScreenTypes();
    Vantor::Gui::RegisterWidgetTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
