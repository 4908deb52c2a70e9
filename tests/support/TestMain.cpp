#include <gtest/gtest.h>

#include "platform/core/ProcessExit.h"
#include "platform/core/Sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// Set-up that needs layers above the platform (the logging class's load hook, say) is linked only into
// the test programs of those layers, which define this.
void tavikTestSetUp() __attribute__((weak));

// The sanitizer runtime's tracking of dynamically loaded thread-local blocks misreads the GL driver's
// (LLVM's) blocks under this C library, and the leak check at exit then crashes now and then. Without the
// tracking those blocks are still found, as heap blocks reachable from each thread's vector.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

// Every test program starts here, so that process-wide set-up stays in one place. Each process gets a
// fresh sandbox, so no test reads or writes the developer's own data folder.
int main(int argc, char** argv) {
    if (tavikTestSetUp) tavikTestSetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "tavik-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    if (made) Sandbox::setDataDirectory(made);
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    ProcessExit::finishBackgroundWork();
    if (made) {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    }
    return result;
}
