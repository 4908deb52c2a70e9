// The log's order and its console: lines of every level in call order, errors written before their call
// returns, colours only on a terminal.
#include "platform/core/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Records the messages in the order they were written.
class LogRecorder : public LogObserver {
public:
    void didLog(const LogMessage& message, const std::string&) override {
        std::lock_guard lock(mutex_);
        written_.push_back(message.message);
    }
    std::vector<std::string> written() const {
        std::lock_guard lock(mutex_);
        return written_;
    }
    bool hasWritten(const std::string& message) const {
        std::lock_guard lock(mutex_);
        return std::find(written_.begin(), written_.end(), message) != written_.end();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> written_;
};

TEST(LogTest, EveryLevelFromSeveralThreadsIsWrittenInCallOrder) {
    Log::setConsoleEnabled(false);
    auto recorder = std::make_shared<LogRecorder>();
    Log::addObserver(recorder);

    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    std::vector<int> errorsSeenLate(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &recorder, &errorsSeenLate] {
            for (int i = 0; i < kLines; ++i) {
                const std::string text = "t" + std::to_string(t) + " " + std::to_string(i);
                switch (i % 3) {
                case 0:
                    TLOG_INFO("{}", text);
                    break;
                case 1:
                    TLOG_WARN("{}", text);
                    break;
                default:
                    TLOG_ERROR("{}", text);
                    // An error is on its way out when the call returns, with everything queued before it.
                    if (!recorder->hasWritten(text)) ++errorsSeenLate[t];
                    break;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    Log::flush();
    Log::removeObserver(recorder);

    std::map<int, int> next; // per thread, the line expected next
    for (const auto& message : recorder->written()) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(message.c_str(), "t%d %d", &t, &i), 2) << message;
        EXPECT_EQ(i, next[t]) << "thread " << t << " out of order";
        next[t] = i + 1;
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(next[t], kLines) << "thread " << t;
        EXPECT_EQ(errorsSeenLate[t], 0) << "thread " << t;
    }
}

TEST(LogTest, ColoursReachOnlyATerminal) {
    // The console is a file here, as it is for a piped or redirected run.
    const TempDir folder("tavik-log");
    const std::string path = folder / "console";
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    ::dup2(::fileno(file), STDERR_FILENO);

    Log::setConsoleEnabled(true);
    Log::setConsoleColors(true);
    for (int flag : {LogFlagError, LogFlagWarning, LogFlagInfo})
        Log::setForegroundColor(flag, 32);
    TLOG_INFO("plain information");
    TLOG_WARN("plain warning");
    TLOG_ERROR("plain error");
    Log::flush();

    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(file);
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "plain information\nplain warning\nplain error\n");
    EXPECT_EQ(text.find('\033'), std::string::npos);
}

} // namespace
