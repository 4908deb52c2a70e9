#pragma once
// The XG push service behind a few class-level operations. Nothing happens until the app configures it
// with the service's app id and key (before the launch's push step); from then on the app delegate hands
// it the launch options, the device token and received notifications.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Value.h"

class XGPushWrapper {
public:
    static void configAPIWithAppID(std::uint32_t appID, const std::string& appKey);
    static bool checkConfigState();
    static void handleLaunching(const Value& launchOptions);
    // The token's text form; nullopt while not configured.
    static std::optional<std::string> registerDevice(const Data& deviceToken);
    static void handleReceiveNotification(const Value& payload);

    // Back to not configured, as in a new process.
    static void resetForTesting();
};
