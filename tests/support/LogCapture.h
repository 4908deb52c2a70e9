#pragma once
// Collects every log line written while it lives. Lines are written synchronously during the capture,
// so a test can assert on them right after the call that logs.

#include "platform/core/Log.h"

#include <memory>
#include <string>
#include <vector>

class LogCapture {
public:
    struct Entry {
        int flag;         // LogFlagError, ...; 0 for a plain system-log line
        std::string file; // the source file name without folder and extension
        int line;
        std::string message; // the message text alone
        std::string text;    // the whole formatted line as the console shows it
    };

    // quietConsole: also keep the lines off the console while capturing.
    explicit LogCapture(bool quietConsole = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> entries() const;
    // The formatted lines, in order.
    std::vector<std::string> lines() const;
    // The message texts, in order; flag 0 (the default) means every flag.
    std::vector<std::string> messages(int flag = 0) const;

    // Whether some message of that flag (0: any) contains the text.
    bool contains(const std::string& text, int flag = 0) const;
    // Whether some message of that flag (0: any) is exactly the text.
    bool hasMessage(const std::string& text, int flag = 0) const;
    // How many messages of that flag (0: any) contain the text (all of them for an empty text).
    int count(const std::string& text = {}, int flag = 0) const;

    void clear();

    class Observer;

private:
    std::shared_ptr<Observer> observer_;
    bool quietConsole_;
};
