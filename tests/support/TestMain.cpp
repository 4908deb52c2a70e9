#include <gtest/gtest.h>

#include "platform/core/Sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// Set-up that needs layers above the platform (the logging class's load hook, say) is linked only into
// the test programs of those layers, which define this.
void tavikTestSetUp() __attribute__((weak));

// Every test program starts here, so that process-wide set-up stays in one place. Each process gets a
// fresh sandbox, so no test reads or writes the developer's own data folder.
int main(int argc, char** argv) {
    if (tavikTestSetUp) tavikTestSetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "tavik-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    if (made) Sandbox::setDataDirectory(made);
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    if (made) {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    }
    return result;
}
