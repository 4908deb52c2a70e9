#pragma once
// Why an asynchronous socket refused a call or closed. The socket's own failures use
// kAsyncSocketErrorDomain with the codes below; failures the system reports (connection refused, reset,
// broken pipe) use kPOSIXErrorDomain with the system's errno value and text (refused is 111 on Linux);
// host names that do not resolve use kNetDBErrorDomain with the resolver's code and text.

#include <string>

inline constexpr const char* kAsyncSocketErrorDomain = "AsyncSocketErrorDomain";
inline constexpr const char* kPOSIXErrorDomain = "NSPOSIXErrorDomain";
inline constexpr const char* kNetDBErrorDomain = "kCFStreamErrorDomainNetDB";

enum AsyncSocketErrorCode : int {
    AsyncSocketNoError = 0,
    AsyncSocketBadConfigError = 1, // no delegate, or already connected
    AsyncSocketBadParamError = 2,  // empty host, port 0
    AsyncSocketConnectTimeoutError = 3,
    AsyncSocketReadTimeoutError = 4,
    AsyncSocketWriteTimeoutError = 5,
    AsyncSocketReadMaxedOutError = 6,
    AsyncSocketClosedError = 7, // the peer closed the connection
    AsyncSocketOtherError = 8,
};

struct AsyncSocketError {
    std::string domain;
    int code = 0;
    std::string description;

    const std::string& localizedDescription() const { return description; }
    bool operator==(const AsyncSocketError&) const = default;
};
