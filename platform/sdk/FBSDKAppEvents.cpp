/*
 * Counts activation reports in one process-wide integer and records each with AdNetworkSimulator;
 * the testing reset zeroes the count and leaves the simulator's records alone.
 */
#include "platform/sdk/FBSDKAppEvents.h"

#include "platform/sdk/AdNetworkSimulator.h"

namespace {
int& activateAppReports() {
    static int reports = 0;
    return reports;
}
} // namespace

void FBSDKAppEvents::activateApp() {
    ++activateAppReports();
    AdNetworkSimulator::sharedInstance().record("Facebook", "appEvents", "activateApp", {});
}

int FBSDKAppEvents::activationCount() {
    return activateAppReports();
}

void FBSDKAppEvents::resetForTesting() {
    activateAppReports() = 0;
}
