/*
 * Calls InitExeDir, then lets GoogleTest parse its flags and run the tests.
 */
#include <gtest/gtest.h>

#include "Vyn_Defaults.h"

int main(int argc, char** argv) {
    InitExeDir();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
