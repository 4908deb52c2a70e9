/*
 * Puts the load, ready and show calls of the interstitial over STAAbstractAd and records each
 * call, even one it then refuses.
 */
#include "platform/sdk/STAStartAppAd.h"

#include "platform/core/Log.h"
#include "platform/sdk/AdNetworkSimulator.h"

STAStartAppAd::STAStartAppAd() : STAAbstractAd(AdKinds::Interstitial) {}

void STAStartAppAd::loadAd() {
    recordCall("loadAd");
    if (isLoading()) {
        TLOG_WARN("[AdSimulator] StartApp ad is loading already");
        return;
    }
    loadUnderAppID();
}

void STAStartAppAd::loadAdWithDelegate(const std::shared_ptr<STADelegateProtocol>& delegate) {
    // The delegate changes even when the load is refused below, so the load already under way
    // reports to the new one.
    setDelegate(delegate);
    recordCall("loadAdWithDelegate:");
    if (isLoading()) {
        TLOG_WARN("[AdSimulator] StartApp ad is loading already");
        return;
    }
    loadUnderAppID();
}

bool STAStartAppAd::isReady() {
    // readyAnswer can be forced by the simulator, so an ad on screen has to be ruled out
    // separately.
    const bool ready = !isShowing() && readyAnswer();
    recordCall("isReady", ready ? "YES" : "NO");
    return ready;
}

bool STAStartAppAd::showAd() {
    recordCall("showAd");
    if (isShowing() || !readyAnswer()) {
        TLOG_WARN("[AdSimulator] StartApp ad shown while not ready");
        return false;
    }
    return showLoadedAd();
}
