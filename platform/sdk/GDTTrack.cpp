#include "platform/sdk/GDTTrack.h"

#include "platform/sdk/AdNetworkSimulator.h"

namespace {
int& count() {
    static int reports = 0;
    return reports;
}
} // namespace

void GDTTrack::activateApp() {
    ++count();
    AdNetworkSimulator::sharedInstance().record(AdNetworks::GDT, "conversion", "activateApp", {});
}

int GDTTrack::activationCount() {
    return count();
}

void GDTTrack::resetForTesting() {
    count() = 0;
}
