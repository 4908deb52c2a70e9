#pragma once
// The failure an ad network reports to its delegate: a domain, a code and a readable text, as the
// platform's error objects carry them.

#include <string>

struct AdError {
    std::string domain;
    int code = 0;
    std::string message;

    const std::string& localizedDescription() const { return message; }
    // Error Domain=com.google.admob Code=1 "Request Error: No ad to show.", for log lines.
    std::string description() const;
};
