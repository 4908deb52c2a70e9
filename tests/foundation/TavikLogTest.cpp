/*
 * Tests the log formatter, the logging macros and the one-time set-up that chooses console
 * colours. Some tests hand made-up messages straight to the formatter, others log through the
 * macros and read back what a capture or an observer received. Error calls wait until their line
 * is written, while warnings and infos are queued, so a test must flush before it counts them.
 * Set-up state belongs to the whole process, so tests that repeat it use a fixture that puts it
 * back.
 */
#include "foundation/TavikLog.h"

#include "platform/core/DeviceProfile.h"
#include "support/LogCapture.h"

#include <ctime>
#include <gtest/gtest.h>
#include <mutex>
#include <regex>
#include <thread>

namespace {

// Builds a message at a fixed local date, 14 June 2017. It goes through mktime because the
// expected lines show local hours, so the tests hold in whatever zone the machine uses.
LogMessage messageAt(int hour, int minute, int second, int millis, int flag, std::string file, int line,
                     std::string text) {
    std::tm local{};
    local.tm_year = 2017 - 1900;
    // Months count from 0, so 5 is June, and years count from 1900.
    local.tm_mon = 5;
    local.tm_mday = 14;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime work out whether summer time applies; a fixed 0 or 1 could
    // shift the hour.
    local.tm_isdst = -1;
    LogMessage message;
    message.flag = flag;
    // time_t holds whole seconds here, so the milliseconds are added afterwards.
    message.timestamp =
        std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(millis);
    message.file = std::move(file);
    message.line = line;
    message.message = std::move(text);
    return message;
}

// Restores the process's own set-up after a test that ran the set-up again.
struct SetUpAgain : ::testing::Test {
    void TearDown() override {
        // The profile goes back first because load() picks the colour setting from its system
        // version. The reset is needed since set-up runs only once.
        DeviceProfile::setCurrent(saved);
        TavikLog::resetForTesting();
        TavikLog::load();
    }
    // Taken when the fixture is built, before a test body can change the profile.
    DeviceProfile saved = DeviceProfile::current();
};

} // namespace

TEST(TavikLog, FormatsTheLineWithTimeFileLineAndTag) {
    TavikLog formatter;
    auto message = messageAt(9, 41, 7, 250, LogFlagInfo, "/src/foundation/TavikCache.mm", 62,
                             "Image with key(icon_7) has been cached...");
    EXPECT_EQ(formatter.formatLogMessage(message),
              "09:41:07.250 [TavikCache:62][INFO] Image with key(icon_7) has been cached...");

    // 24-hour clock, zero-padded fields; a file without folder or extension is taken as it is.
    EXPECT_EQ(formatter.formatLogMessage(messageAt(23, 5, 9, 7, LogFlagError, "Main", 1, "x")),
              "23:05:09.007 [Main:1][ERROR] x");
    // Only the last extension is cut.
    EXPECT_EQ(
        formatter.formatLogMessage(messageAt(0, 0, 0, 999, LogFlagWarning, "a/NSString+Tavik.x.cpp", 3, "")),
        "00:00:00.999 [NSString+Tavik.x:3][WARN] ");
}

// The flag is compared as a whole, not bit by bit: 3 is error plus warning (1 | 2), yet it gets
// the tag for everything else, as do 0, 7 and 16.
TEST(TavikLog, LevelTagsByFlag) {
    struct Case {
        int flag;
        const char* tag;
    } cases[] = {{1, "[ERROR]"}, {2, "[WARN]"},   {4, "[INFO]"},  {8, "[DEBUG]"},
                 {3, "[VBOSE]"}, {16, "[VBOSE]"}, {0, "[VBOSE]"}, {7, "[VBOSE]"}};
    TavikLog formatter;
    for (const auto& c : cases) {
        EXPECT_EQ(TavikLog::levelTag(c.flag), c.tag);
        EXPECT_EQ(formatter.formatLogMessage(messageAt(12, 0, 0, 0, c.flag, "F.cpp", 9, "m")),
                  std::string("12:00:00.000 [F:9]") + c.tag + " m");
    }
}

TEST(TavikLog, EveryLevelOfTheMacrosReachesTheConsoleFormatted) {
    LogCapture capture(true);
    // The three macro calls must stay on consecutive lines directly below this one. The loop at
    // the end expects line errorLine + i for call i, so a line put between them, even a comment,
    // breaks the test.
    const int errorLine = __LINE__ + 1;
    TLOG_ERROR("Create dir[{}] error: {}", "/tmp/x", "denied");
    TLOG_WARN("warned {}", 1);
    TLOG_INFO("told {}", std::string("you"));

    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 3u);
    const std::regex pattern(R"(^\d\d:\d\d:\d\d\.\d\d\d \[TavikLogTest:(\d+)\]\[(ERROR|WARN|INFO)\] (.*)$)");
    const char* tags[] = {"ERROR", "WARN", "INFO"};
    const char* texts[] = {"Create dir[/tmp/x] error: denied", "warned 1", "told you"};
    for (int i = 0; i < 3; ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[i], match, pattern)) << lines[i];
        EXPECT_EQ(std::stoi(match[1]), errorLine + i);
        EXPECT_EQ(match[2], tags[i]);
        EXPECT_EQ(match[3], texts[i]);
    }
}

TEST(TavikLog, ErrorsAreWrittenBeforeTheCallReturnsOthersOnTheLogThread) {
    // didLog runs on the log thread while the test reads the list on its own, so both sides take
    // the mutex.
    struct ThreadRecorder : LogObserver {
        void didLog(const LogMessage& message, const std::string&) override {
            std::lock_guard lock(mutex);
            threads.emplace_back(message.flag, std::this_thread::get_id());
        }
        std::mutex mutex;
        std::vector<std::pair<int, std::thread::id>> threads;
    };
    auto recorder = std::make_shared<ThreadRecorder>();
    // Drains messages queued earlier, which the new observer would otherwise record as well.
    Log::flush();
    Log::addObserver(recorder);
    TLOG_ERROR("sync error");
    {
        std::lock_guard lock(recorder->mutex);
        // Checked without a flush, since a flush would hide an error line that was still waiting
        // in the queue.
        ASSERT_EQ(recorder->threads.size(), 1u) << "the error line must be written before TLOG_ERROR returns";
    }
    TLOG_WARN("async warning");
    TLOG_INFO("async info");
    // The warning and the info may still be queued. Flushing before the observer is removed makes
    // sure it sees both.
    Log::flush();
    Log::removeObserver(recorder);

    ASSERT_EQ(recorder->threads.size(), 3u);
    // One serial path: the error too is written by the log thread, while its caller waits.
    EXPECT_EQ(recorder->threads[0].first, LogFlagError);
    // Each entry must come from a thread other than the test's, and from the same one as the first
    // entry.
    for (const auto& [flag, thread] : recorder->threads) {
        EXPECT_NE(thread, std::this_thread::get_id()) << flag;
        EXPECT_EQ(thread, recorder->threads[0].second) << flag;
    }
}

TEST(TavikLog, AttentionLineIsOneWarning) {
    LogCapture capture(true);
    TavikLog::attentionLog();
    auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].flag, LogFlagWarning);
    // The text starts with a line break, yet it counts as one entry, not two.
    EXPECT_EQ(entries[0].message, "\n**********@@@@@@@@@@**********@@@@@@@@@@**********");
}

TEST_F(SetUpAgain, SetUpRunsOnceAndColoursFollowTheSwitch) {
    // Set-up has already run in this process, so without the reset initLog would do nothing.
    TavikLog::resetForTesting();
    {
        LogCapture capture(true);
        TavikLog::initLog(false);
        TavikLog::initLog(true); // a second call changes nothing
        // Level 7 is 1 | 2 | 4: error, warning and info, without debug (8). A single message with
        // color_enable=0 shows that the second call neither logged nor switched the colours.
        EXPECT_EQ(capture.messages(), std::vector<std::string>{"Init TavikLog: level=7, color_enable=0"});
        EXPECT_FALSE(Log::consoleColors());
    }

    TavikLog::resetForTesting();
    {
        LogCapture capture(true);
        TavikLog::initLog(true);
        EXPECT_EQ(capture.messages(), std::vector<std::string>{"Init TavikLog: level=7, color_enable=1"});
        EXPECT_TRUE(Log::consoleColors());
        EXPECT_EQ(Log::foregroundColor(LogFlagInfo), 32);
        EXPECT_EQ(Log::foregroundColor(LogFlagDebug), 34);
        EXPECT_EQ(Log::foregroundColor(LogFlagVerbose), 37);
        EXPECT_EQ(Log::foregroundColor(LogFlagError), 0);
        EXPECT_EQ(Log::foregroundColor(LogFlagWarning), 0);
    }
}

// Versions have to be compared as numbers. As text "9.3.5" sorts after "10.0", and the first row
// would wrongly count as the newer system.
TEST_F(SetUpAgain, LoadTurnsColoursOnBelowSystemTen) {
    struct Case {
        const char* systemVersion;
        const char* message;
    } cases[] = {
        {"9.3.5", "Init TavikLog: level=7, color_enable=1"},
        {"10.0", "Init TavikLog: level=7, color_enable=0"},
        {"10.3.1", "Init TavikLog: level=7, color_enable=0"},
        {"8.0", "Init TavikLog: level=7, color_enable=1"},
    };
    for (const auto& c : cases) {
        DeviceProfile profile = saved;
        profile.systemVersion = c.systemVersion;
        DeviceProfile::setCurrent(profile);
        // Needed for each row, or load() would act for the first one only.
        TavikLog::resetForTesting();
        LogCapture capture(true);
        TavikLog::load();
        EXPECT_EQ(capture.messages(), std::vector<std::string>{c.message}) << c.systemVersion;
    }
}
