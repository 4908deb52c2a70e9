#include "platform/sdk/FBSDKAppEvents.h"

#include "platform/sdk/AdNetworkSimulator.h"

namespace {
int& count() {
    static int reports = 0;
    return reports;
}
} // namespace

void FBSDKAppEvents::activateApp() {
    ++count();
    AdNetworkSimulator::sharedInstance().record("Facebook", "appEvents", "activateApp", {});
}

int FBSDKAppEvents::activationCount() {
    return count();
}

void FBSDKAppEvents::resetForTesting() {
    count() = 0;
}
