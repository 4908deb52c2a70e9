#pragma once
// Logging set-up and the console line formatter: "HH:mm:ss.SSS [File:line][TAG] message".

#include "platform/core/Log.h"

#include <string>

class TavikLog : public LogFormatter {
public:
    // The class-load hook: colours only on systems below 10.0. main() calls it before anything logs.
    static void load();
    // Installs the formatter (and colours when asked) once per process, whatever the number of calls.
    static void initLog(bool colorEnabled);
    // An eye-catcher written just before the result of a remote request.
    static void attentionLog();

    static std::string levelTag(int flag);
    std::string formatLogMessage(const LogMessage& message) override;

    // Lets the next initLog run the set-up again and turns colours off.
    static void resetForTesting();
};
