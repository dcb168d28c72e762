// The tests of the entity-component-system framework and its samples, on the classes the library
// (and what it uses) registers.
#include <gtest/gtest.h>

#include "ecs/examples/register_types.h"

int main(int argc, char** argv) {
    Zonder::Examples::RegisterEcsExampleTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
