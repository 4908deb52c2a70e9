// The built app ended from outside: Ctrl+C or `kill` of a headless run terminates it as a window close
// does (the app's termination, the shared state saved, the screenshot written) and exits 0.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "gameset/GameSetSharedObject.h"
#include "platform/core/PropertyList.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

const fs::path kProgram = fs::path(TAVIK_BUNDLE_DIR).parent_path() / "app" / "gameset";

struct SignalledRun {
    int status = -1;
    std::string log;
};

// Starts the program headless for far longer than the test, waits for the end of its launch in its log,
// sends it the signal and reads its log to the end.
SignalledRun runAndSignal(const fs::path& data, int signal) {
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDERR_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        const std::string dataDir = data.string(), shot = (data / "shot.png").string();
        ::execl(kProgram.c_str(), "gameset", "--headless", "--seconds", "600", "--data-dir", dataDir.c_str(),
                "--screenshot", shot.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    SignalledRun run;
    bool signalled = false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        run.log.append(buffer, std::size_t(n));
        if (!signalled && run.log.find("********** Launch end **********") != std::string::npos) {
            ::kill(pid, signal);
            signalled = true;
        }
    }
    ::close(out[0]);
    ::waitpid(pid, &run.status, 0);
    return run;
}

TEST(GameSetTerminationTest, SignalsEndAHeadlessRunThroughTheAppsTermination) {
    if (!fs::exists(kProgram)) GTEST_SKIP() << "the gameset program is not built";
    const std::string scoreKey = *BaseGameSetSharedObject::gameEnglishNameByType(14) + "_score";
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        const TempDir folder("tavik-terminate");
        const fs::path data = folder.path();
        // A best score from an earlier game, which the run must keep through its save.
        const fs::path preferences = data / "Library" / "Preferences" / "com.tavik.gameset.plist";
        fs::create_directories(preferences.parent_path());
        ASSERT_TRUE(PropertyList::writeXMLFile(preferences.string(), Value(ValueDictionary{{scoreKey, 37}})));

        const SignalledRun run = runAndSignal(data, signal);
        ASSERT_TRUE(WIFEXITED(run.status)) << run.log;
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.log;
        EXPECT_NE(run.log.find("the app terminates"), std::string::npos);
        EXPECT_NE(run.log.find("applicationWillTerminate:"), std::string::npos);
        EXPECT_NE(run.log.find("written to " + (data / "shot.png").string()), std::string::npos);
        EXPECT_TRUE(fs::exists(data / "shot.png"));
        const auto saved = PropertyList::readFile(preferences.string());
        ASSERT_TRUE(saved && saved->isDictionary());
        EXPECT_EQ((*saved)[scoreKey].asInt(), 37);
        EXPECT_TRUE((*saved)["hasGotConfig"].asBool()) << "the run's own state was saved too";
    }
}

} // namespace
