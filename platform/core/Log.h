#pragma once
// The levelled logging framework: one console logger whose line formatter is pluggable. Every line passes
// one queue and the framework's own thread, so lines appear in the order they were logged; an error's call
// returns only once it (and so every line before it) is written. Colours reach only a terminal. The queue
// is drained at exit.

#include <chrono>
#include <cstddef>
#include <fmt/core.h>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

enum LogFlag : int {
    LogFlagError = 1,
    LogFlagWarning = 2,
    LogFlagInfo = 4,
    LogFlagDebug = 8,
    LogFlagVerbose = 16,
};

// The level mask every call site passes: error, warning and information.
constexpr int LogLevelProgram = LogFlagError | LogFlagWarning | LogFlagInfo;

struct LogMessage {
    int flag = LogFlagInfo;
    int level = LogLevelProgram;
    int context = 0;
    std::chrono::system_clock::time_point timestamp;
    std::string file; // the source path as the compiler gave it
    std::string function;
    int line = 0;
    std::string message;

    // The source file's last path component, cut before its last ".".
    std::string fileName() const;
};

class LogFormatter {
public:
    virtual ~LogFormatter() = default;
    virtual std::string formatLogMessage(const LogMessage& message) = 0;
};

// A destination for finished lines besides the console (tests capture lines through one).
class LogObserver {
public:
    virtual ~LogObserver() = default;
    virtual void didLog(const LogMessage& message, const std::string& line) = 0;
    // Plain system-log lines (Log::systemLog), which bypass the formatter.
    virtual void didSystemLog(const std::string& /*line*/) {}
};

class Log {
public:
    // The console logger's formatter; without one a line is the bare message.
    static void setFormatter(std::shared_ptr<LogFormatter> formatter);
    static void setConsoleColors(bool enabled);
    // Foreground colour (an ANSI code such as 32 for green) for one flag when colours are on.
    static void setForegroundColor(int flag, int ansiColor);
    static void setConsoleEnabled(bool enabled);
    static bool consoleColors();
    // The foreground colour set for a flag, 0 when none.
    static int foregroundColor(int flag);

    static void addObserver(std::shared_ptr<LogObserver> observer);
    static void removeObserver(const std::shared_ptr<LogObserver>& observer);

    // Tests turn the queue off so that every line is written before the call returns.
    static void setAsynchronous(bool asynchronous);
    // Waits until every line queued before the call has been written.
    static void flush();

    static void log(bool asynchronous, int level, int flag, int context, const char* file,
                    const char* function, int line, std::string message);
    // A plain system-log line, written at once without the formatter.
    static void systemLog(const std::string& message);
    // Text from outside as a log line quotes it: at most `maxBytes`, cut before a character, and "…" with
    // the whole length when cut, so a hostile megabyte-long line logs as one short line.
    static std::string excerpt(std::string_view text, std::size_t maxBytes = 80);
};

#define TAVIK_LOG_(async, flag, ...)                                                                         \
    ::Log::log(async, LogLevelProgram, flag, 0, __FILE__, __func__, __LINE__, ::fmt::format(__VA_ARGS__))
#define TLOG_ERROR(...) TAVIK_LOG_(false, LogFlagError, __VA_ARGS__)
#define TLOG_WARN(...) TAVIK_LOG_(true, LogFlagWarning, __VA_ARGS__)
#define TLOG_INFO(...) TAVIK_LOG_(true, LogFlagInfo, __VA_ARGS__)
