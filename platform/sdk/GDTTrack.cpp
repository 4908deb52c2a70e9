/*
 * Keeps a process-wide count of activation reports next to the simulator's records;
 * resetForTesting zeroes the count and leaves those records alone.
 */
#include "platform/sdk/GDTTrack.h"

#include "platform/sdk/AdNetworkSimulator.h"

namespace {
int& conversionCount() {
    static int reports = 0;
    return reports;
}
} // namespace

void GDTTrack::activateApp() {
    ++conversionCount();
    AdNetworkSimulator::sharedInstance().record(AdNetworks::GDT, "conversion", "activateApp", {});
}

int GDTTrack::activationCount() {
    return conversionCount();
}

void GDTTrack::resetForTesting() {
    conversionCount() = 0;
}
