#pragma once
// The screen an AdMob interstitial is shown in; screens that must not cover an ad look for its class.

#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/AdPlaceholderViewController.h"

class GADInterstitialViewController : public AdPlaceholderViewController {
public:
    GADInterstitialViewController() : AdPlaceholderViewController(AdNetworks::AdMob, AdKinds::Interstitial) {}
};
