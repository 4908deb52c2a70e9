/*
 * Installs this class as the log formatter once, with optional console colours, and turns each
 * message into a line with local time, source position and level. A shared once-flag guards the
 * setup, so the first initLog call decides the colours and later ones change nothing until the
 * test reset swaps the flag.
 */
#include "foundation/TavikLog.h"

#include "foundation/CommonUtility.h"

#include <cmath>
#include <ctime>
#include <fmt/format.h>
#include <memory>
#include <mutex>

namespace {

// ANSI foreground colours for the flags that get one; errors and warnings keep the console's own.
constexpr int kAnsiGreen = 32;
constexpr int kAnsiBlue = 34;
constexpr int kAnsiWhite = 37;

struct OnceGuard {
    std::mutex mutex;
    // Shared so that a caller still inside call_once keeps its flag alive across a test reset.
    std::shared_ptr<std::once_flag> flag = std::make_shared<std::once_flag>();
};

OnceGuard& onceGuard() {
    static OnceGuard guard;
    return guard;
}

} // namespace

void TavikLog::load() {
    // Colours are requested only on system versions below 10.0.
    initLog(!CommonUtility::versionEqualOrAbove(10.0));
}

void TavikLog::initLog(bool colorEnabled) {
    std::shared_ptr<std::once_flag> flag;
    {
        // The lock covers just the pointer copy; setup runs outside it, so the mutex is not held
        // while logging is configured.
        std::lock_guard lock(onceGuard().mutex);
        flag = onceGuard().flag;
    }
    std::call_once(*flag, [colorEnabled] {
        Log::setFormatter(std::make_shared<TavikLog>());
        if (colorEnabled) {
            Log::setConsoleColors(true);
            Log::setForegroundColor(LogFlagInfo, kAnsiGreen);
            Log::setForegroundColor(LogFlagDebug, kAnsiBlue);
            Log::setForegroundColor(LogFlagVerbose, kAnsiWhite);
        }
        TLOG_INFO("Init TavikLog: level={:x}, color_enable={}", LogLevelProgram, colorEnabled ? 1 : 0);
    });
}

void TavikLog::attentionLog() {
    TLOG_WARN("\n**********@@@@@@@@@@**********@@@@@@@@@@**********");
}

std::string TavikLog::levelTag(int flag) {
    switch (flag) {
    case LogFlagError:
        return "[ERROR]";
    case LogFlagWarning:
        return "[WARN]";
    case LogFlagInfo:
        return "[INFO]";
    case LogFlagDebug:
        return "[DEBUG]";
    // Verbose messages and unknown flags both end here.
    default:
        return "[VBOSE]";
    }
}

std::string TavikLog::formatLogMessage(const LogMessage& message) {
    using namespace std::chrono;
    auto sinceEpoch = duration_cast<milliseconds>(message.timestamp.time_since_epoch()).count();
    // Floor division so that times before 1970 still give a milliseconds field of 0..999.
    long long seconds = sinceEpoch / 1000;
    // The remainder takes the sign of the dividend: -1 ms gives second 0 and -1, corrected to
    // second -1 and 999.
    long long millis = sinceEpoch % 1000;
    if (millis < 0) {
        millis += 1000;
        seconds -= 1;
    }
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // localtime_r fills the caller's own struct, whereas localtime shares one buffer between
    // threads.
    localtime_r(&t, &local);
    return fmt::format("{:02}:{:02}:{:02}.{:03} [{}:{}]{} {}", local.tm_hour, local.tm_min, local.tm_sec,
                       millis, message.fileName(), message.line, levelTag(message.flag), message.message);
}

void TavikLog::resetForTesting() {
    Log::flush();
    {
        std::lock_guard lock(onceGuard().mutex);
        // A fresh flag lets the next initLog run its setup again.
        onceGuard().flag = std::make_shared<std::once_flag>();
    }
    // initLog only ever switches colours on, so they must be switched off here.
    Log::setConsoleColors(false);
}
