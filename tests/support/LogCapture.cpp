/*
 * Records log lines through an observer registered with Log, which appends each one to a vector
 * behind a mutex. The constructor makes logging synchronous before the observer joins, and the
 * destructor flushes, removes it and turns asynchronous logging on. The queries build on
 * entries(), which flushes and returns a copy, so filtering runs without holding the lock.
 */
#include "support/LogCapture.h"

#include <mutex>

class LogCapture::Observer : public LogObserver {
public:
    void didLog(const LogMessage& message, const std::string& line) override {
        std::lock_guard lock(mutex);
        entries.push_back({message.flag, message.fileName(), message.line, message.message, line});
    }
    // A system line has no separate message part, so the same string fills both message and text.
    void didSystemLog(const std::string& line) override {
        std::lock_guard lock(mutex);
        entries.push_back({0, {}, 0, line, line});
    }

    mutable std::mutex mutex;
    std::vector<Entry> entries;
};

LogCapture::LogCapture(bool quietConsole)
    : observer_(std::make_shared<Observer>()), quietConsole_(quietConsole) {
    // Lines queued before the capture began are written (and not captured) first.
    Log::setAsynchronous(false);
    if (quietConsole_) Log::setConsoleEnabled(false);
    Log::addObserver(observer_);
}

LogCapture::~LogCapture() {
    // Flushing comes first, so that any line still queued reaches the observer before it is
    // removed.
    Log::flush();
    Log::removeObserver(observer_);
    if (quietConsole_) Log::setConsoleEnabled(true);
    Log::setAsynchronous(true);
}

std::vector<LogCapture::Entry> LogCapture::entries() const {
    Log::flush();
    std::lock_guard lock(observer_->mutex);
    return observer_->entries;
}

std::vector<std::string> LogCapture::lines() const {
    std::vector<std::string> result;
    for (auto& entry : entries())
        result.push_back(entry.text);
    return result;
}

// As 0 selects every flag, plain system lines turn up only in an unfiltered call.
std::vector<std::string> LogCapture::messages(int flag) const {
    std::vector<std::string> result;
    for (auto& entry : entries())
        if (flag == 0 || entry.flag == flag) result.push_back(entry.message);
    return result;
}

bool LogCapture::contains(const std::string& text, int flag) const {
    return count(text, flag) > 0;
}

bool LogCapture::hasMessage(const std::string& text, int flag) const {
    for (auto& message : messages(flag))
        if (message == text) return true;
    return false;
}

int LogCapture::count(const std::string& text, int flag) const {
    int n = 0;
    for (auto& message : messages(flag))
        if (message.find(text) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    Log::flush();
    std::lock_guard lock(observer_->mutex);
    observer_->entries.clear();
}
