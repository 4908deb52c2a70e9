#include <gtest/gtest.h>

#include "platform/core/ProcessExit.h"
#include "platform/core/Sandbox.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TAVIK_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVIK_TEST_ASAN 1
#endif
#endif

// Set-up that needs layers above the platform (the logging class's load hook, say) is linked only into
// the test programs of those layers, which define this.
void tavikTestSetUp() __attribute__((weak));

// The sanitizer runtime's tracking of dynamically loaded thread-local blocks misreads the GL driver's
// (LLVM's) blocks under this C library, and the leak check at exit then crashes now and then. Without the
// tracking those blocks are still found, as heap blocks reachable from each thread's vector.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

namespace {

// What one test process does: each gets a fresh sandbox, so no test reads or writes the developer's own
// data folder.
int runSelectedTests() {
    if (tavikTestSetUp) tavikTestSetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "tavik-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    if (made) Sandbox::setDataDirectory(made);
    int result = RUN_ALL_TESTS();
    ProcessExit::finishBackgroundWork();
    if (made) {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    }
    return result;
}

// "--batch=K/N": the K-th of N batches of the selected tests (every N-th test from the K-th), each test in a
// child forked from this process. A test keeps a process of its own, as under one process per test, but the
// program is loaded and linked once per batch instead of once per test: with the sanitizers that loading
// costs more than most tests.
bool parseBatch(int& argc, char** argv, int& index, int& count) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--batch=", 8) != 0) continue;
        bool parsed = std::sscanf(argv[i] + 8, "%d/%d", &index, &count) == 2 && count > 0 && index >= 0 &&
                      index < count;
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        if (!parsed) {
            std::fprintf(stderr, "--batch takes K/N with 0 <= K < N\n");
            std::exit(2);
        }
        return true;
    }
    return false;
}

// A test that runs longer than this is ended and fails: the time-out ends a hang, it does not judge speed.
constexpr unsigned kBatchTestTimeoutSeconds = 600;

// The leak check at a test's exit matches the font library's suppressed blocks by module, but it first asks the
// external symbolizer for each block's allocating frame: the symbolizer reads this program's line tables anew in
// every forked test, which costs more than most tests. A batch therefore runs its tests without symbols (the
// variable keeps the options it was given) and runs a failed test once more, alone and with them, so that its
// report can be read.
constexpr const char* kSymbolizedOptionsVariable = "TAVIK_TEST_SYMBOLIZED_OPTIONS";

void execWithoutSymbols(char** argv) {
#ifdef TAVIK_TEST_ASAN
    if (std::getenv(kSymbolizedOptionsVariable)) return;
    const char* given = std::getenv("ASAN_OPTIONS");
    std::string options = given ? given : "";
    ::setenv(kSymbolizedOptionsVariable, options.c_str(), 1);
    if (!options.empty()) options += ':';
    options += "symbolize=0";
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    ::execv("/proc/self/exe", argv);
    std::perror("exec");
    ::unsetenv(kSymbolizedOptionsVariable);
    if (given) ::setenv("ASAN_OPTIONS", given, 1);
#else
    (void)argv;
#endif
}

// Runs `body` in a child; a watcher process ends it when it hangs.
template <typename Body>
int runInChild(const std::string& name, Body body) {
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return -1;
    }
    if (child == 0) body();
    // The child's own alarm would be lost to a test that sets one; a watcher process ends a hung child.
    pid_t watcher = ::fork();
    if (watcher == 0) {
        ::sleep(kBatchTestTimeoutSeconds);
        std::fprintf(stderr, "%s: still running after %u s, ended\n", name.c_str(), kBatchTestTimeoutSeconds);
        ::kill(child, SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (watcher > 0) {
        ::kill(watcher, SIGKILL);
        ::waitpid(watcher, nullptr, 0);
    }
    return status;
}

int runChild(const std::string& name) {
    return runInChild(name, [&] {
        ::testing::GTEST_FLAG(filter) = name;
        std::exit(runSelectedTests());
    });
}

void rerunWithSymbols(const std::string& name) {
    const char* symbolized = std::getenv(kSymbolizedOptionsVariable);
    if (!symbolized) return;
    std::printf("[  RERUN   ] %s, with symbols\n", name.c_str());
    runInChild(name, [&] {
        ::setenv("ASAN_OPTIONS", symbolized, 1);
        ::unsetenv(kSymbolizedOptionsVariable);
        std::string filter = "--gtest_filter=" + name;
        ::execl("/proc/self/exe", "test", filter.c_str(), static_cast<char*>(nullptr));
        std::perror("exec");
        ::_exit(127);
    });
}

// The filter's own syntax ("A.*:B.c-C.*"), as the framework reads it before a run.
bool globMatches(const char* pattern, const char* end, const char* text) {
    if (pattern == end) return *text == '\0';
    if (*pattern == '*') return globMatches(pattern + 1, end, text) || (*text && globMatches(pattern, end, text + 1));
    if (!*text || (*pattern != '?' && *pattern != *text)) return false;
    return globMatches(pattern + 1, end, text + 1);
}

bool anyGlobMatches(const std::string& patterns, const std::string& name) {
    std::size_t start = 0;
    while (start <= patterns.size()) {
        std::size_t stop = patterns.find(':', start);
        if (stop == std::string::npos) stop = patterns.size();
        if (globMatches(patterns.data() + start, patterns.data() + stop, name.c_str())) return true;
        start = stop + 1;
    }
    return false;
}

bool filterSelects(const std::string& filter, const std::string& name) {
    std::size_t dash = filter.find('-');
    std::string positive = filter.substr(0, dash);
    if (positive.empty()) positive.assign(1, '*');
    if (!anyGlobMatches(positive, name)) return false;
    return dash == std::string::npos || !anyGlobMatches(filter.substr(dash + 1), name);
}

int runBatch(int index, int count) {
    const std::string filter = ::testing::GTEST_FLAG(filter);
    std::vector<std::string> selected;
    const auto& unitTest = *::testing::UnitTest::GetInstance();
    int position = 0;
    for (int s = 0; s < unitTest.total_test_suite_count(); ++s) {
        const auto& suite = *unitTest.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const auto& info = *suite.GetTestInfo(t);
            std::string name = std::string(suite.name()) + "." + info.name();
            if (name.find("DISABLED_") != std::string::npos || !filterSelects(filter, name)) continue;
            if (position++ % count == index) selected.push_back(name);
        }
    }
    std::vector<std::string> failed;
    for (const auto& name : selected) {
        int status = runChild(name);
        if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failed.push_back(name);
            rerunWithSymbols(name);
        }
    }
    std::printf("[  BATCH   ] %zu tests in batch %d/%d, %zu failed\n", selected.size(), index, count, failed.size());
    for (const auto& name : failed) std::printf("[  FAILED  ] %s\n", name.c_str());
    return failed.empty() ? 0 : 1;
}

}  // namespace

// Every test program starts here, so that process-wide set-up stays in one place.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--batch=", 8) == 0) execWithoutSymbols(argv);
    int batchIndex = 0;
    int batchCount = 0;
    bool batched = parseBatch(argc, argv, batchIndex, batchCount);
    ::testing::InitGoogleTest(&argc, argv);
    if (batched) return runBatch(batchIndex, batchCount);
    return runSelectedTests();
}
