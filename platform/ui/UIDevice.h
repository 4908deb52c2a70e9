#pragma once
// The device, from the current device profile: names, system version, vendor identifier, idiom and
// orientation (portrait unless the host turns it).

#include <string>

enum class UIUserInterfaceIdiom { Unspecified = -1, Phone = 0, Pad = 1 };

enum class UIDeviceOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    FaceUp,
    FaceDown
};

inline constexpr const char* UIDeviceOrientationDidChangeNotification =
    "UIDeviceOrientationDidChangeNotification";

class UIDevice {
public:
    static UIDevice& currentDevice();

    std::string name() const;
    std::string model() const;
    std::string localizedModel() const { return model(); }
    std::string systemName() const;
    std::string systemVersion() const;
    std::string identifierForVendor() const;
    UIUserInterfaceIdiom userInterfaceIdiom() const;

    UIDeviceOrientation orientation() const { return orientation_; }
    // Posts UIDeviceOrientationDidChangeNotification when it changes.
    void setOrientation(UIDeviceOrientation orientation);
    bool isGeneratingDeviceOrientationNotifications() const { return generatingOrientation_ > 0; }
    void beginGeneratingDeviceOrientationNotifications() { ++generatingOrientation_; }
    void endGeneratingDeviceOrientationNotifications();

    void resetForTesting();

private:
    UIDevice() = default;
    UIDeviceOrientation orientation_ = UIDeviceOrientation::Portrait;
    int generatingOrientation_ = 0;
};

// The platform's macro.
inline UIUserInterfaceIdiom UI_USER_INTERFACE_IDIOM() {
    return UIDevice::currentDevice().userInterfaceIdiom();
}
