/*
 * Keeps one transfer's state under a mutex: cancel only marks the task and wakes the engine, which
 * later calls complete, and a completed task reports Completed even if it was cancelled.
 */
#include "platform/core/HTTPTask.h"

#include "platform/core/HTTPTransferEngine.h"

namespace {
std::atomic<std::uint64_t> gNextIdentifier{1};
}

HTTPTask::HTTPTask(HTTPRequest request) : identifier_(gNextIdentifier++), request_(std::move(request)) {}

std::optional<HTTPResponse> HTTPTask::response() const {
    std::lock_guard lock(mutex_);
    return response_;
}

HTTPTask::State HTTPTask::state() const {
    std::lock_guard lock(mutex_);
    if (completed_) return State::Completed;
    return cancelRequested_ ? State::Canceling : State::Running;
}

void HTTPTask::cancel() {
    {
        std::lock_guard lock(mutex_);
        if (completed_ || cancelRequested_) return;
        cancelRequested_ = true;
    }
    // Called after the lock is released, so the engine is not entered with this mutex held.
    HTTPTransferEngine::wake();
}

void HTTPTask::complete(std::optional<HTTPResponse> response) {
    std::lock_guard lock(mutex_);
    response_ = std::move(response);
    completed_ = true;
}
