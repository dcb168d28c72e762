// The tests of the info-system framework and its samples, on the classes the library (and what it
// uses) registers.
#include <gtest/gtest.h>

#include "infosystems/example/register_types.h"

int main(int argc, char** argv) {
    Nimbrel::Common::InfoSystems::Example::RegisterInfoSystemExampleTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
