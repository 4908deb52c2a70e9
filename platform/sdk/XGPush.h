#pragma once
// The XG push service's client, simulated without network: started with the service's app id and key,
// it hands launch options, device tokens and received notifications to the service and answers through
// success or failure blocks a moment later, on the main run loop. Calls and answers are recorded in
// AdNetworkSimulator under ("XGPush", "push"), whose outcomes script them ("fail" → the failure block;
// "delay" → when). The app key is a secret: the record notes only that one was given.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Value.h"

class XGPush {
public:
    using Callback = std::function<void()>;

    static void startApp(std::uint32_t appId, const std::string& appKey);
    static bool isStarted();
    static std::uint32_t appId();

    static void handleLaunching(const Value& launchOptions, Callback successCallback, Callback errorCallback);
    // The token's text form (lower-case hex), answered at once; the blocks follow the registration.
    static std::string registerDevice(const Data& deviceToken, Callback successCallback,
                                      Callback errorCallback);
    static void handleReceiveNotification(const Value& payload, Callback successCallback,
                                          Callback errorCallback);

    // The token text of a device token: two lower-case hex digits per byte.
    static std::string tokenText(const Data& deviceToken);

    static void resetForTesting();
};
