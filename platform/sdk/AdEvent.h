#pragma once
// One recorded exchange with a simulated ad network: a call the app made into the network's client,
// or a delegate callback the client sent back.

#include <string>

struct AdEvent {
    std::string network; // "AdMob", "StartApp", "GDT"
    std::string kind;    // "banner", "interstitial", ... or "sdk" for the client as a whole
    // The operation in the platform's selector form: "loadRequest:", "isReady",
    // "interstitial:didFailToReceiveAdWithError:".
    std::string call;
    std::string adUnitID; // unit, app or placement id the object was made with
    double time = 0;      // run-loop clock
    bool callback = false;
    std::string detail; // the error, the reward, a refusal
};
