// The tests of the core library, on the classes the library (and what it uses) registers.
#include <gtest/gtest.h>

#include "core/register_types.h"

int main(int argc, char** argv) {
    Nimbrel::Common::RegisterCoreTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
