#include "platform/core/ProcessExit.h"

#include "platform/core/Dispatch.h"
#include "platform/core/HTTPTransferEngine.h"

void ProcessExit::finishBackgroundWork(double limitSeconds) {
    // Transfers first, so blocks waiting on a synchronous request end at once.
    HTTPTransferEngine::cancelAll();
    DispatchQueue::finishBackgroundWork(limitSeconds);
}

void ProcessExit::resetForTesting() {
    HTTPTransferEngine::resetForTesting();
    DispatchQueue::resetForTesting();
}
