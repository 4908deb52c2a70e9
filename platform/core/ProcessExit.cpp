#include "platform/core/ProcessExit.h"

#include "platform/core/Dispatch.h"
#include "platform/core/HTTPTransferEngine.h"

#include <atomic>

namespace {

std::atomic<bool> gEnding{false};

} // namespace

bool ProcessExit::finishBackgroundWork(double limitSeconds) {
    // Set first, so that long work is already stopping while the rest is torn down.
    gEnding = true;
    // Transfers next, so blocks waiting on a synchronous request end at once.
    HTTPTransferEngine::cancelAll();
    return DispatchQueue::finishBackgroundWork(limitSeconds);
}

bool ProcessExit::isEnding() {
    return gEnding.load();
}

void ProcessExit::resetForTesting() {
    HTTPTransferEngine::resetForTesting();
    DispatchQueue::resetForTesting();
    gEnding = false;
}
