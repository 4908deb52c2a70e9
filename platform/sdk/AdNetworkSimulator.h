#pragma once
// The shared core of the simulated ad networks: per network and ad kind, the scripted behaviour of
// loads (fill or fail, after a delay on the run loop's clock), and the record of every call the app
// makes into a network's client and every callback the client sends back. Tests script and read it;
// a run of the app scripts it with the file "ad-sim.json" in the data folder.
//
// The script file, read once at first use (a missing file leaves the defaults; a malformed one is
// logged and leaves them too; a malformed entry is logged and skipped):
// clang-format off
//
//   {
//     "AdMob": {                        network: "AdMob", "StartApp", "GDT", "Chartboost", "UnityAds",
//                                             "Vungle"
//       "interstitial": {               kind: "banner", "interstitial", "rewardedVideo", "nativeExpress",
//                                             "splash", "moreApps", "inPlay", "video", and "sdk" for
//                                             the start of a network that reports it
//         "result": "fill",             "fill", "fail" (the load fails) or "failShow" (loads, then fails
//                                       to show, where the network reports that: StartApp, GDT splash)
//         "delay": 0.5,                 seconds from the load to its callback
//         "code": 1, "message": "",     the error of "fail" and "failShow" ("" = the network's text)
//         "watched": true,              rewarded: reward before the close; false = closed early
//         "click": false,               a tap on the shown ad is a click-through
//         "autoClose": 0,               full-screen ads close after this many seconds; 0 = on a tap
//         "rewardType": "coins",        the reward of a watched video
//         "rewardAmount": 1,
//         "ready": true,                optional: what isReady answers, whatever was loaded
//         "refreshInterval": 60,        banners and native views: seconds between refreshes; 0 = none
//         "outcomes": [ { "result": "fail", "code": 2 }, { "delay": 3 } ]
//       }                               one outcome per load, in order, then the kind's own; their
//     }                                 missing fields are the kind's own
//   }
//
// clang-format on
// Defaults: every load fills after 0.5 s; AdMob banners refresh every 60 s; isReady follows the loads.
// Main thread only, like the networks' clients it stands for.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdk/AdBehaviour.h"
#include "platform/sdk/AdError.h"
#include "platform/sdk/AdEvent.h"
#include "platform/sdk/AdOutcome.h"

class Value;

namespace AdNetworks {
inline constexpr const char* AdMob = "AdMob";
inline constexpr const char* StartApp = "StartApp";
inline constexpr const char* GDT = "GDT";
inline constexpr const char* Chartboost = "Chartboost";
inline constexpr const char* UnityAds = "UnityAds";
inline constexpr const char* Vungle = "Vungle";
} // namespace AdNetworks

namespace AdKinds {
inline constexpr const char* Banner = "banner";
inline constexpr const char* Interstitial = "interstitial";
inline constexpr const char* RewardedVideo = "rewardedVideo";
inline constexpr const char* NativeExpress = "nativeExpress";
inline constexpr const char* Splash = "splash";
// Chartboost's more-apps page and in-play ads; the plain (not rewarded) video of Unity Ads and Vungle.
inline constexpr const char* MoreApps = "moreApps";
inline constexpr const char* InPlay = "inPlay";
inline constexpr const char* Video = "video";
// Calls on a network's client as a whole (its ids and switches).
inline constexpr const char* SDK = "sdk";
} // namespace AdKinds

class AdNetworkSimulator {
public:
    static constexpr const char* kScriptFileName = "ad-sim.json";
    // A script names a few hundred behaviours: a file past these limits is refused unread (or, for the
    // elements, while it is parsed), so that no script costs more than a few megabytes to read.
    static constexpr std::size_t kMaxScriptFileSize = std::size_t(1) << 20;
    static constexpr std::size_t kMaxScriptElements = 50'000;
    static constexpr double kDefaultBannerRefreshInterval = 60;
    // The record keeps the latest events only, so a long run of the app does not grow without end.
    static constexpr std::size_t kEventLimit = 4096;

    static AdNetworkSimulator& sharedInstance();
    static AdNetworkSimulator& shared() { return sharedInstance(); }

    // --- Scripting ---
    // Replaces the queue of outcomes taken by the next loads of that kind, one per load.
    void script(const std::string& network, const std::string& kind, std::vector<AdOutcome> outcomes);
    // The outcome of every load once the queue is empty.
    void setDefaultOutcome(const std::string& network, const std::string& kind, AdOutcome outcome);
    void setReady(const std::string& network, const std::string& kind, std::optional<bool> ready);
    void setRefreshInterval(const std::string& network, const std::string& kind, double seconds);
    AdBehaviour behaviour(const std::string& network, const std::string& kind);

    // Reads a script file (format above) over the current behaviours; false, logged, when unreadable or
    // when an entry was skipped.
    bool loadScriptFile(const std::string& path);
    // "ad-sim.json" in the sandbox's data folder.
    static std::string scriptFilePath();

    // --- For the simulated clients ---
    // The outcome of a load now: the next scripted one, else the kind's own.
    AdOutcome nextOutcome(const std::string& network, const std::string& kind);
    std::optional<bool> readyOverride(const std::string& network, const std::string& kind);
    double refreshInterval(const std::string& network, const std::string& kind);
    // The error a failing outcome reports, in the network's domain and words.
    static AdError errorFor(const std::string& network, const AdOutcome& outcome);

    // --- Record ---
    void record(const std::string& network, const std::string& kind, const std::string& call,
                const std::string& adUnitID, bool callback = false, std::string detail = {});
    const std::vector<AdEvent>& events() const { return events_; }
    std::vector<AdEvent> events(const std::string& network, const std::string& kind) const;
    // The call and callback names of one network and kind, in order.
    std::vector<std::string> calls(const std::string& network, const std::string& kind,
                                   bool withCallbacks = true) const;
    int count(const std::string& network, const std::string& kind, const std::string& call) const;
    void clearEvents() { events_.clear(); }

    // Forgets scripts and events; the data folder's script file is read again at the next use.
    void resetForTesting();

private:
    using Key = std::pair<std::string, std::string>;

    AdNetworkSimulator() = default;
    AdBehaviour& entry(const std::string& network, const std::string& kind);
    void readScriptFileOnce();
    bool applyScript(const Value& root, const std::string& source);

    std::map<Key, AdBehaviour> behaviours_;
    std::vector<AdEvent> events_;
    bool scriptFileRead_ = false;
};
