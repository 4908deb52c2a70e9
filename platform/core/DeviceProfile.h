#pragma once
// The simulated device and locale the app runs as: what "hw.machine", UIDevice, UIScreen and the
// language preferences report. One profile is current for the process; --device and --lang choose it.

#include "platform/core/Value.h"

#include <optional>
#include <string>
#include <vector>

struct DeviceProfile {
    std::string key;           // "iphone6plus", "ipad", "iphone4"
    std::string machine;       // the "hw.machine" identifier, e.g. "iPhone7,1"
    std::string model;         // "iPhone", "iPad"
    std::string name;          // the user-visible device name
    std::string systemName;    // "iOS"
    std::string systemVersion; // e.g. "10.3"
    double pointWidth = 0;     // portrait screen size in points
    double pointHeight = 0;
    double scale = 1; // pixels per point
    // The device's GPU limits, in pixels a side: what GL_MAX_TEXTURE_SIZE and GL_MAX_RENDERBUFFER_SIZE
    // answer on it (the A8 and later GPUs 4096, the iPhone 4 class 2048).
    int maxTextureSize = 4096;
    int maxRenderbufferSize = 4096;
    std::vector<std::string> preferredLanguages; // first = the user's language, e.g. {"en"}
    std::string identifierForVendor;             // UUID text
    std::string timeZone;                        // IANA name

    // iPhone 6 Plus unless set otherwise. Set the profile before the app starts: a change replaces the
    // fields that earlier callers may still be reading.
    static const DeviceProfile& current();
    static void setCurrent(const DeviceProfile& profile);
    // "iphone6plus" (also "iphone"), "ipad" or "iphone4", in any case; nullopt for other names.
    static std::optional<DeviceProfile> named(const std::string& key);
    static void resetForTesting();

    // The same device with the user's language list replaced by this one language (e.g. "zh-Hans").
    DeviceProfile withLanguage(const std::string& language) const;
    // The user-defaults entries the platform registers for this profile: {"AppleLanguages": [...]}.
    Value registrationDefaults() const;
};
