// Copies of every registered class: the game's, the samples' and the harness's.
#include <gtest/gtest.h>

#include "ecs/examples/register_types.h"
#include "infosystems/example/register_types.h"
#include "platform/testing/register_types.h"
#include "screens/register_types.h"
#include "widgets/register_types.h"

// The registrations come first so that the classes are known to the platform before a test runs.
// The value returned is the process's exit code, which is non-zero when a test fails.
int main(int argc, char** argv) {
    Vantor::Quillet::Gui::RegisterScreenTypes();
    Vantor::Gui::RegisterWidgetTypes();
    Zonder::Examples::RegisterEcsExampleTypes();
    Nimbrel::Common::InfoSystems::Example::RegisterInfoSystemExampleTypes();
    platform::testing::RegisterTestingTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
