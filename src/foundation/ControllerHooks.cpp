/*
 * Holds the single process-wide set of hooks, built on first use, and can empty it again.
 */
#include "foundation/ControllerHooks.h"

ControllerHooks& ControllerHooks::sharedInstance() {
    static ControllerHooks hooks;
    return hooks;
}

void ControllerHooks::resetForTesting() {
    rootViewController = nullptr;
    pushViewController = nullptr;
    isRecommendScreen = nullptr;
    applicationName = nullptr;
}
