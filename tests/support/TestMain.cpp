#include <gtest/gtest.h>

// Every test program starts here, so that process-wide set-up stays in one place.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
