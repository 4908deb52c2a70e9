/*
 * Answers questions about the device by reading the current DeviceProfile on each call, so nothing
 * from the profile is cached here. Only the orientation and a counter live in the single shared
 * object. A new orientation is stored before its notification goes out, so observers that read it
 * back get the new value.
 */
#include "platform/ui/UIDevice.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"

UIDevice& UIDevice::currentDevice() {
    static UIDevice device;
    return device;
}

std::string UIDevice::name() const {
    return DeviceProfile::current().name;
}
std::string UIDevice::model() const {
    return DeviceProfile::current().model;
}
std::string UIDevice::systemName() const {
    return DeviceProfile::current().systemName;
}
std::string UIDevice::systemVersion() const {
    return DeviceProfile::current().systemVersion;
}
std::string UIDevice::identifierForVendor() const {
    return DeviceProfile::current().identifierForVendor;
}

UIUserInterfaceIdiom UIDevice::userInterfaceIdiom() const {
    return DeviceProfile::current().model == "iPad" ? UIUserInterfaceIdiom::Pad : UIUserInterfaceIdiom::Phone;
}

void UIDevice::setOrientation(UIDeviceOrientation orientation) {
    if (orientation == orientation_) return;
    orientation_ = orientation;
    NotificationCenter::defaultCenter().postNotification(UIDeviceOrientationDidChangeNotification, this);
}

void UIDevice::endGeneratingDeviceOrientationNotifications() {
    // Calls nest: two begins and one end leave 1, still generating. A surplus end stays at 0.
    if (generatingOrientation_ > 0) --generatingOrientation_;
}

void UIDevice::resetForTesting() {
    orientation_ = UIDeviceOrientation::Portrait;
    generatingOrientation_ = 0;
}
