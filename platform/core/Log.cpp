#include "platform/core/Log.h"

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <pthread.h>
#include <unistd.h>
#include <vector>

namespace {

// Set on the logging thread, whose own lines (an observer that logs) are written at once.
thread_local bool tIsLogThread = false;

int flagForLevel(spdlog::level::level_enum level) {
    switch (level) {
    case spdlog::level::critical:
    case spdlog::level::err:
        return LogFlagError;
    case spdlog::level::warn:
        return LogFlagWarning;
    case spdlog::level::info:
        return LogFlagInfo;
    case spdlog::level::debug:
        return LogFlagDebug;
    default:
        return LogFlagVerbose;
    }
}

spdlog::level::level_enum levelForFlag(int flag) {
    switch (flag) {
    case LogFlagError:
        return spdlog::level::err;
    case LogFlagWarning:
        return spdlog::level::warn;
    case LogFlagInfo:
        return spdlog::level::info;
    case LogFlagDebug:
        return spdlog::level::debug;
    default:
        return spdlog::level::trace;
    }
}

// Everything a line passes through after spdlog has queued it: formatter, console, observers.
class Dispatcher {
public:
    static Dispatcher& shared() {
        static Dispatcher dispatcher;
        return dispatcher;
    }

    void write(const LogMessage& message) {
        std::shared_ptr<LogFormatter> formatter;
        std::vector<std::shared_ptr<LogObserver>> observers;
        bool console;
        bool colors;
        int color = 0;
        {
            std::lock_guard lock(mutex_);
            formatter = formatter_;
            observers = observers_;
            console = console_;
            colors = colors_;
            auto it = colorByFlag_.find(message.flag);
            if (it != colorByFlag_.end()) color = it->second;
        }
        std::string line = formatter ? formatter->formatLogMessage(message) : message.message;
        if (console) {
            std::lock_guard lock(consoleMutex_);
            // Escape codes only for a terminal: a piped or redirected log stays plain text.
            if (colors && color != 0 && ::isatty(STDERR_FILENO) == 1)
                std::fprintf(stderr, "\033[%dm%s\033[0m\n", color, line.c_str());
            else
                std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        }
        for (auto& observer : observers)
            observer->didLog(message, line);
    }

    std::mutex mutex_;
    std::mutex consoleMutex_;
    std::shared_ptr<LogFormatter> formatter_;
    std::vector<std::shared_ptr<LogObserver>> observers_;
    std::map<int, int> colorByFlag_;
    bool console_ = true;
    bool colors_ = false;
    std::atomic<bool> asynchronous_{true};

    // Every line of the process passes one queue and one writer, so lines are written in the order they
    // were queued. Each queued line takes a ticket under `enqueueMutex_`, which keeps the ticket order the
    // queue order; a waiting caller (an error, flush()) waits until the writer has passed its ticket.
    std::mutex enqueueMutex_;
    std::mutex pendingMutex_;
    std::condition_variable pendingDone_;
    std::uint64_t queued_ = 0;
    std::uint64_t written_ = 0;

    void waitForTicket(std::uint64_t ticket) {
        std::unique_lock lock(pendingMutex_);
        pendingDone_.wait(lock, [&] { return written_ >= ticket; });
    }
};

class DispatchSink final : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        LogMessage message;
        message.flag = flagForLevel(msg.level);
        message.timestamp = msg.time;
        message.file = msg.source.filename ? msg.source.filename : "";
        message.function = msg.source.funcname ? msg.source.funcname : "";
        message.line = msg.source.line;
        message.message.assign(msg.payload.data(), msg.payload.size());
        Dispatcher::shared().write(message);
    }
    void flush_() override {}
};

// Wraps the async sink so that the pending count drops only after the line is written.
class CountingSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit CountingSink(std::shared_ptr<DispatchSink> inner) : inner_(std::move(inner)) {}

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        inner_->log(msg);
        auto& d = Dispatcher::shared();
        std::lock_guard lock(d.pendingMutex_);
        ++d.written_;
        d.pendingDone_.notify_all();
    }
    void flush_() override {}

private:
    std::shared_ptr<DispatchSink> inner_;
};

struct Loggers {
    std::shared_ptr<spdlog::logger> sync;
    std::shared_ptr<spdlog::async_logger> async;
    std::shared_ptr<spdlog::details::thread_pool> pool;

    static Loggers& shared() {
        static Loggers loggers;
        return loggers;
    }

    Loggers() {
        // Made first, so it is destroyed last: the queue is drained into it at exit.
        Dispatcher::shared();
        auto sink = std::make_shared<DispatchSink>();
        sync = std::make_shared<spdlog::logger>("tavik", sink);
        sync->set_level(spdlog::level::trace);
        // Every slot of the queue is allocated up front, nearly half a kilobyte each: a thousand lines in
        // flight is far more than the app logs at once, and a full queue makes the caller wait, losing
        // nothing.
        pool = std::make_shared<spdlog::details::thread_pool>(1024, 1, [] { tIsLogThread = true; });
        // A forked child has no logging thread: it writes its lines itself.
        pthread_atfork(nullptr, nullptr, [] {
            auto& d = Dispatcher::shared();
            d.asynchronous_ = false;
            d.written_ = d.queued_;
        });
        async = std::make_shared<spdlog::async_logger>("tavik-async", std::make_shared<CountingSink>(sink),
                                                       pool, spdlog::async_overflow_policy::block);
        async->set_level(spdlog::level::trace);
    }
};

} // namespace

std::string LogMessage::fileName() const {
    auto slash = file.find_last_of('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void Log::setFormatter(std::shared_ptr<LogFormatter> formatter) {
    auto& d = Dispatcher::shared();
    std::lock_guard lock(d.mutex_);
    d.formatter_ = std::move(formatter);
}

void Log::setConsoleColors(bool enabled) {
    auto& d = Dispatcher::shared();
    std::lock_guard lock(d.mutex_);
    d.colors_ = enabled;
}

void Log::setForegroundColor(int flag, int ansiColor) {
    auto& d = Dispatcher::shared();
    std::lock_guard lock(d.mutex_);
    d.colorByFlag_[flag] = ansiColor;
}

void Log::setConsoleEnabled(bool enabled) {
    auto& d = Dispatcher::shared();
    std::lock_guard lock(d.mutex_);
    d.console_ = enabled;
}

bool Log::consoleColors() {
    auto& d = Dispatcher::shared();
    std::lock_guard lock(d.mutex_);
    return d.colors_;
}

int Log::foregroundColor(int flag) {
    auto& d = Dispatcher::shared();
    std::lock_guard lock(d.mutex_);
    auto it = d.colorByFlag_.find(flag);
    return it == d.colorByFlag_.end() ? 0 : it->second;
}

void Log::addObserver(std::shared_ptr<LogObserver> observer) {
    auto& d = Dispatcher::shared();
    std::lock_guard lock(d.mutex_);
    d.observers_.push_back(std::move(observer));
}

void Log::removeObserver(const std::shared_ptr<LogObserver>& observer) {
    auto& d = Dispatcher::shared();
    std::lock_guard lock(d.mutex_);
    d.observers_.erase(std::remove(d.observers_.begin(), d.observers_.end(), observer), d.observers_.end());
}

void Log::setAsynchronous(bool asynchronous) {
    flush();
    Dispatcher::shared().asynchronous_ = asynchronous;
}

void Log::flush() {
    if (tIsLogThread) return; // its own queue cannot move while it waits
    auto& d = Dispatcher::shared();
    std::uint64_t last;
    {
        std::lock_guard lock(d.pendingMutex_);
        last = d.queued_;
    }
    d.waitForTicket(last);
}

void Log::log(bool asynchronous, int level, int flag, int, const char* file, const char* function, int line,
              std::string message) {
    if ((level & flag) == 0) return;
    auto& loggers = Loggers::shared();
    auto& d = Dispatcher::shared();
    spdlog::source_loc where{file, line, function};
    if (!d.asynchronous_ || tIsLogThread) {
        loggers.sync->log(where, levelForFlag(flag), "{}", message);
        return;
    }
    // Synchronous lines go through the same queue and wait until it has written them, so they never
    // overtake the lines queued before them.
    std::uint64_t ticket;
    {
        std::lock_guard order(d.enqueueMutex_);
        {
            std::lock_guard lock(d.pendingMutex_);
            ticket = ++d.queued_;
        }
        loggers.async->log(where, levelForFlag(flag), "{}", message);
    }
    if (!asynchronous) d.waitForTicket(ticket);
}

void Log::systemLog(const std::string& message) {
    auto& d = Dispatcher::shared();
    std::vector<std::shared_ptr<LogObserver>> observers;
    bool console;
    {
        std::lock_guard lock(d.mutex_);
        observers = d.observers_;
        console = d.console_;
    }
    if (console) {
        std::lock_guard lock(d.consoleMutex_);
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
    }
    for (auto& observer : observers)
        observer->didSystemLog(message);
}

std::string Log::excerpt(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    std::size_t cut = maxBytes;
    // Back to the start of a UTF-8 sequence, so the cut leaves no half character.
    while (cut > 0 && (std::uint8_t(text[cut]) & 0xC0) == 0x80)
        --cut;
    return fmt::format("{}\u2026 ({} bytes)", text.substr(0, cut), text.size());
}
