#pragma once
// One transfer of an HTTP client: its request, the answer's head once it has arrived, and cancellation.

#include "platform/core/HTTPRequest.h"
#include "platform/core/HTTPResponse.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

class HTTPTask {
public:
    enum class State { Running, Canceling, Completed };

    explicit HTTPTask(HTTPRequest request);
    HTTPTask(const HTTPTask&) = delete;
    HTTPTask& operator=(const HTTPTask&) = delete;

    std::uint64_t taskIdentifier() const { return identifier_; }
    const HTTPRequest& originalRequest() const { return request_; }
    // The answer's head; empty until the transfer has ended with an answer.
    std::optional<HTTPResponse> response() const;
    State state() const;

    // Stops the transfer. Its failure callback then receives a cancelled error (-999) on the main queue.
    // Nothing happens once the task has completed.
    void cancel();
    bool isCancelRequested() const { return cancelRequested_.load(); }

    // Set by the transfer engine when the transfer ends.
    void complete(std::optional<HTTPResponse> response);

private:
    const std::uint64_t identifier_;
    const HTTPRequest request_;
    std::atomic<bool> cancelRequested_{false};
    mutable std::mutex mutex_;
    std::optional<HTTPResponse> response_;
    bool completed_ = false;
};
