#pragma once
// The one thread that runs every HTTP transfer of the process over a libcurl multi handle. The HTTP client
// builds on it; others use HTTPClient.

#include "platform/core/HTTPError.h"
#include "platform/core/HTTPResponse.h"
#include "platform/core/HTTPTask.h"
#include "platform/core/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

struct HTTPTransferResult {
    // Present whenever an answer's head arrived, also for a transfer that failed after it.
    std::optional<HTTPResponse> response;
    Data body; // empty when the body went to a file
    // Transport failures only (refusing an answer is the client's business).
    std::optional<HTTPError> error;
};

class HTTPTransferEngine {
public:
    using Completion = std::function<void(HTTPTransferResult)>;

    // Creates the engine now. Clients call it on creation, so the engine outlives every static client.
    static void ensureStarted();
    // Queues the transfer of the task's request. `completion` runs on the engine's thread when the transfer
    // has ended (not at all when the process ends first). With `bodyFile` the body is written to that file.
    static void start(std::shared_ptr<HTTPTask> task, Completion completion, std::string bodyFile = {});
    // Makes the engine look at cancelled tasks now.
    static void wake();
    // Ends every transfer, running and later, as cancelled: the process is finishing.
    static void cancelAll();
    // After cancelAll, transfers started from now on run again: for tests that follow one that finished the
    // process's work. Returns once those cancelled have ended.
    static void resetForTesting();
};
