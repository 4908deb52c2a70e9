#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/ProcessExit.h"
#include "platform/core/Sandbox.h"
#include "support/TempDir.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TAVIK_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVIK_TEST_ASAN 1
#endif
#endif
#ifdef TAVIK_TEST_ASAN
#include <sanitizer/lsan_interface.h>
#endif

// Set-up that needs layers above the platform (the logging class's load hook, say) is linked only into
// the test programs of those layers, which define this.
void tavikTestSetUp() __attribute__((weak));

namespace {

// Whether this process was started as a batch ("--batch=K/N" among its arguments). Asked while the sanitizer
// runtime starts, before its shadow memory and the C library's intercepted calls work: the command line is
// read with raw system calls and compared by hand, and the function is not instrumented.
__attribute__((no_sanitize("address", "undefined"))) bool startedAsBatch() {
    static char line[4096];
    static constexpr char kFlag[] = "--batch=";
    long fd = ::syscall(SYS_openat, AT_FDCWD, "/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    long length = ::syscall(SYS_read, fd, line, sizeof line);
    ::syscall(SYS_close, fd);
    // Arguments are separated by NULs; the flag is looked for at the start of each.
    long matched = 0;
    for (long at = 0; at < length; ++at) {
        if (matched >= 0 && line[at] == kFlag[matched]) {
            if (++matched == static_cast<long>(sizeof kFlag) - 1) return true;
        } else {
            matched = line[at] == '\0' ? 0 : -1;
        }
    }
    return false;
}

} // namespace

// The sanitizer runtime's tracking of dynamically loaded thread-local blocks misreads the GL driver's
// (LLVM's) blocks under this C library, and the leak check at exit then crashes now and then. Without the
// tracking those blocks are still found, as heap blocks reachable from each thread's vector.
// The leak check at a test's exit matches the font library's suppressed blocks by module, but it first asks
// the external symbolizer for each block's allocating frame: the symbolizer reads this program's line tables
// anew in every forked test, which costs more than most tests. A batch therefore runs its tests without
// symbols (options given in ASAN_OPTIONS still win) and runs a failed test once more, alone and with them, so
// that its report can be read. Decided as the runtime starts: changing the options by starting the program
// again loaded and relocated it twice per batch. Freed blocks are held back from reuse until 32 MB more are
// freed, not 256: a use after free in a test is still caught, and a test's new blocks reuse pages it has
// touched instead of fresh ones, each a page fault in a fork.
extern "C" const char* __asan_default_options() {
    return startedAsBatch() ? "intercept_tls_get_addr=0:quarantine_size_mb=32:symbolize=0"
                            : "intercept_tls_get_addr=0:quarantine_size_mb=32";
}

namespace {

// Every test starts in an empty sandbox of its own inside the run's folder, whether it runs in a process of
// its own or after others in one: a test that pointed the sandbox elsewhere, or removed the folder it pointed
// at, leaves nothing for the next one to find. Between tests and after the last the run's own folder is the
// home. A test that ended the background work, as the process's exit does, leaves transfers and queues open
// again.
class FreshSandboxPerTest : public ::testing::EmptyTestEventListener {
public:
    explicit FreshSandboxPerTest(std::string runFolder) : runFolder_(std::move(runFolder)) {}

    void OnTestStart(const ::testing::TestInfo&) override {
        std::string pattern = runFolder_ + "/test-XXXXXX";
        if (::mkdtemp(pattern.data()) && Sandbox::setDataDirectory(pattern)) testFolder_ = pattern;
        testsupport::setRunningTestFolder(testFolder_);
    }

    void OnTestEnd(const ::testing::TestInfo&) override {
        ProcessExit::resetForTesting();
        testsupport::setRunningTestFolder({});
        Sandbox::setDataDirectory(runFolder_);
        if (testFolder_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(testFolder_, ec);
        testFolder_.clear();
    }

private:
    std::string runFolder_;
    std::string testFolder_;
};

// What one test process does: no test reads or writes the developer's own data folder.
int runSelectedTests() {
    if (tavikTestSetUp) tavikTestSetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "tavik-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    if (made && Sandbox::setDataDirectory(made))
        ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSandboxPerTest(made));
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
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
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

void endHungChild(const std::string& name, pid_t child) {
    std::fprintf(stderr, "%s: still running after %u s, ended\n", name.c_str(), kBatchTestTimeoutSeconds);
    ::kill(child, SIGKILL);
}

// Waits on the child's process descriptor, which becomes readable when it ends, for at most the time-out.
// False when the kernel has no process descriptors (before 5.3).
bool awaitChildEnd(const std::string& name, pid_t child) {
    const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (descriptor < 0) return false;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long deadline =
        now.tv_sec * 1000LL + now.tv_nsec / 1000000 + kBatchTestTimeoutSeconds * 1000LL;
    pollfd ended{descriptor, POLLIN, 0};
    for (;;) {
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long long left = deadline - (now.tv_sec * 1000LL + now.tv_nsec / 1000000);
        const int ready = left > 0 ? ::poll(&ended, 1, static_cast<int>(left)) : 0;
        if (ready > 0) break;
        if (ready == 0) {
            endHungChild(name, child);
            break;
        }
        if (errno != EINTR) break;
    }
    ::close(descriptor);
    return true;
}

// Runs `body` in a child and ends it when it hangs. The child's own alarm would be lost to a test that sets
// one, so the batch keeps the time: a second fork of the whole loaded program, to sleep, cost as much as the
// test's.
template <typename Body> int runInChild(const std::string& name, Body body) {
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return -1;
    }
    if (child == 0) body();
    pid_t watcher = -1;
    if (!awaitChildEnd(name, child)) {
        watcher = ::fork();
        if (watcher == 0) {
            ::sleep(kBatchTestTimeoutSeconds);
            endHungChild(name, child);
            ::_exit(0);
        }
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

// Under the sanitizers a forked test checks for leaks and ends at once, without the static destructors: they
// cost more than most tests, freeing the test registry and the other blocks inherited from the batch (a page
// copied for each) and unregistering every loaded object's globals. What they would free is still reachable
// from static objects when the check runs, so it reports what it reported after them; the log's queued lines
// are written first. The shipped build's tests still end through the destructors, which keeps their order
// checked.
int runChild(const std::string& name) {
    return runInChild(name, [&] {
        ::testing::GTEST_FLAG(filter) = name;
        int result = runSelectedTests();
#ifdef TAVIK_TEST_ASAN
        Log::flush();
        std::fflush(nullptr);
        __lsan_do_leak_check();
        ::_exit(result);
#else
        std::exit(result);
#endif
    });
}

// A failed test runs once more as a program of its own, not as a batch, so that its report is symbolized.
void rerunWithSymbols(const std::string& name) {
#ifdef TAVIK_TEST_ASAN
    std::printf("[  RERUN   ] %s, with symbols\n", name.c_str());
    runInChild(name, [&] {
        std::string filter = "--gtest_filter=" + name;
        ::execl("/proc/self/exe", "test", filter.c_str(), static_cast<char*>(nullptr));
        std::perror("exec");
        ::_exit(127);
    });
#else
    (void)name;
#endif
}

// The filter's own syntax ("A.*:B.c-C.*"), as the framework reads it before a run.
bool globMatches(const char* pattern, const char* end, const char* text) {
    if (pattern == end) return *text == '\0';
    if (*pattern == '*')
        return globMatches(pattern + 1, end, text) || (*text && globMatches(pattern, end, text + 1));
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

// The software GL driver, and the compiler it brings, is loaded when a test first makes a GL context. A batch
// loads it once before forking its tests, so that each does not map and relocate it again. Only in programs
// that use GL, and only a hint: a test loads it anyway.
void preloadGLDriver() {
#ifdef TAVIK_GL_DRIVER
    if (::dlopen("libEGL.so.1", RTLD_NOW | RTLD_NOLOAD)) ::dlopen(TAVIK_GL_DRIVER, RTLD_NOW | RTLD_GLOBAL);
#endif
}

// The leak check at each forked test's exit reads every loaded object's writable data (tens of megabytes with
// the media and GL libraries, most of it never touched by the batch): each page it reads is a fault in the
// child, on every test. Read once here, the pages are mapped before the fork and each child inherits them.
void mapWritableDataForLeakChecks() {
#ifdef TAVIK_TEST_ASAN
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const long page = ::sysconf(_SC_PAGESIZE);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_W)) continue;
                const uintptr_t start = (info->dlpi_addr + segment.p_vaddr) & ~uintptr_t(page - 1);
                const uintptr_t end = info->dlpi_addr + segment.p_vaddr + segment.p_memsz;
                // A hint: a kernel without it (before 5.14) leaves the pages to fault in as before.
                ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_READ);
            }
            return 0;
        },
        nullptr);
#endif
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
    preloadGLDriver();
    mapWritableDataForLeakChecks();
    std::vector<std::string> failed;
    for (const auto& name : selected) {
        int status = runChild(name);
        if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failed.push_back(name);
            rerunWithSymbols(name);
        }
    }
    std::printf("[  BATCH   ] %zu tests in batch %d/%d, %zu failed\n", selected.size(), index, count,
                failed.size());
    for (const auto& name : failed)
        std::printf("[  FAILED  ] %s\n", name.c_str());
    return failed.empty() ? 0 : 1;
}

} // namespace

// Every test program starts here, so that process-wide set-up stays in one place.
int main(int argc, char** argv) {
    int batchIndex = 0;
    int batchCount = 0;
    bool batched = parseBatch(argc, argv, batchIndex, batchCount);
    ::testing::InitGoogleTest(&argc, argv);
    // The batch itself runs no test: each forked test checks for leaks at its exit, over the heap it was
    // given too, so the batch's own check at exit would find nothing new and is skipped.
    if (batched) {
        int result = runBatch(batchIndex, batchCount);
        std::fflush(nullptr);
        ::_exit(result);
    }
    return runSelectedTests();
}
