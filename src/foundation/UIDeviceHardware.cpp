/*
 * Works out the device model from the machine identifier in the device profile and answers
 * questions about its kind, generation and orientation. One mutex-guarded state caches the
 * identifier and the model, and the first question that needs the model fixes the kind and
 * generation with it. The kind and generation tests then compare a copy of those fields taken
 * under the lock. A switch can force the tests to answer as a 6s-class phone without changing what
 * was detected. The orientation tests bypass this state and ask the application at each call.
 */
#include "foundation/UIDeviceHardware.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"
#include "platform/ui/UIApplication.h"

#include <mutex>
#include <optional>

namespace {

// A known machine identifier, the name to show for it, and the kind and generation to cache on a
// match. The strings are literals, so the pointers stay valid for the whole run.
struct ModelRow {
    const char* identifier;
    const char* name;
    DeviceHardwareKind kind;
    DeviceHardwareGeneration generation;
};

// Short forms for the table's third column. The simulator needs none, because modelNameLocked
// recognises it after the table has been searched.
constexpr auto Phone = DeviceHardwareKindPhone;
constexpr auto Pod = DeviceHardwareKindPod;
constexpr auto Pad = DeviceHardwareKindPad;

// Compared in this order.
constexpr ModelRow kModels[] = {
    {"iPhone1,1", "iPhone 1G", Phone, DeviceHardwareGenerationFirst},
    {"iPhone1,2", "iPhone 3G", Phone, DeviceHardwareGenerationFirst},
    {"iPhone2,1", "iPhone 3GS", Phone, DeviceHardwareGenerationFirst},
    {"iPhone3,1", "iPhone 4 (GSM)", Phone, DeviceHardwareGenerationPhone4},
    {"iPhone3,3", "iPhone 4 (CDMA)", Phone, DeviceHardwareGenerationPhone4},
    {"iPhone4,1", "iPhone 4S", Phone, DeviceHardwareGenerationPhone4},
    {"iPhone5,1", "iPhone 5 (GSM)", Phone, DeviceHardwareGenerationPhone5},
    {"iPhone5,2", "iPhone 5 (CDMA)", Phone, DeviceHardwareGenerationPhone5},
    {"iPhone5,3", "iPhone 5c", Phone, DeviceHardwareGenerationPhone5},
    {"iPhone5,4", "iPhone 5c", Phone, DeviceHardwareGenerationPhone5},
    {"iPhone6,1", "iPhone 5s", Phone, DeviceHardwareGenerationPhone5},
    {"iPhone6,2", "iPhone 5s", Phone, DeviceHardwareGenerationPhone5},
    {"iPhone8,4", "iPhone SE", Phone, DeviceHardwareGenerationPhone5},
    {"iPhone7,1", "iPhone 6 Plus", Phone, DeviceHardwareGenerationPhone6},
    {"iPhone7,2", "iPhone 6", Phone, DeviceHardwareGenerationPhone6},
    {"iPhone8,1", "iPhone 6s", Phone, DeviceHardwareGenerationPhone6S},
    {"iPhone8,2", "iPhone 6s Plus", Phone, DeviceHardwareGenerationPhone6S},
    {"iPhone9,1", "iPhone 7", Phone, DeviceHardwareGenerationPhone7},
    {"iPhone9,3", "iPhone 7", Phone, DeviceHardwareGenerationPhone7},
    {"iPhone9,2", "iPhone 7 Plus", Phone, DeviceHardwareGenerationPhone7},
    {"iPhone9,4", "iPhone 7 Plus", Phone, DeviceHardwareGenerationPhone7},
    {"iPod1,1", "iPod Touch 1G", Pod, DeviceHardwareGenerationPhone7},
    {"iPod2,1", "iPod Touch 2G", Pod, DeviceHardwareGenerationPhone7},
    {"iPod3,1", "iPod Touch 3G", Pod, DeviceHardwareGenerationPhone7},
    {"iPod4,1", "iPod Touch 4G", Pod, DeviceHardwareGenerationPhone7},
    {"iPod5,1", "iPod Touch 5G", Pod, DeviceHardwareGenerationPhone7},
    {"iPod7,1", "iPod Touch 6G", Pod, DeviceHardwareGenerationPhone7},
    {"iPad1,1", "iPad", Pad, DeviceHardwareGenerationPhone7},
    {"iPad2,1", "iPad 2 (WiFi)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad2,4", "iPad 2 (WiFi)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad2,2", "iPad 2 (GSM)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad2,3", "iPad 2 (CDMA)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad2,5", "iPad Mini (WiFi)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad2,6", "iPad Mini (GSM)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad2,7", "iPad Mini (CDMA)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad3,1", "iPad 3 (WiFi)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad3,2", "iPad 3 (CDMA)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad3,3", "iPad 3 (GSM)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad3,4", "iPad 4 (WiFi)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad3,5", "iPad 4 (GSM)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad3,6", "iPad 4 (CDMA)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad4,1", "iPad Air (WiFi)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad4,2", "iPad Air (GSM)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad4,3", "iPad Air (CDMA)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad4,4", "iPad Mini Retina (WiFi)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad4,5", "iPad Mini Retina (Cellular)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad4,7", "iPad Mini 3 (WiFi)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad4,8", "iPad Mini 3 (Cellular)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad4,9", "iPad Mini 3 (Cellular)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad5,1", "iPad Mini 4 (WiFi)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad5,2", "iPad Mini 4 (Cellular)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad5,3", "iPad Air 2 (WiFi)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad5,4", "iPad Air 2 (Cellular)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad6,3", "iPad Pro 9.7-inch (WiFi)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad6,4", "iPad Pro 9.7-inch (Cellular)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad6,7", "iPad Pro 12.9-inch (WiFi)", Pad, DeviceHardwareGenerationPhone7},
    {"iPad6,8", "iPad Pro 12.9-inch (Cellular)", Pad, DeviceHardwareGenerationPhone7},
};

// The cache behind the model questions. Until modelName is set, kind and generation hold only
// placeholders, so read them after modelNameLocked has run under the same lock.
struct HardwareState {
    std::mutex mutex;
    std::optional<std::string> machine;
    std::optional<std::string> modelName;
    DeviceHardwareKind kind = DeviceHardwareKindPhone;
    DeviceHardwareGeneration generation = DeviceHardwareGenerationFirst;
    bool forcedPhone6S = false;
};

// Built on first use, in a thread-safe way, so a question asked during static initialisation also
// finds it ready.
HardwareState& hardwareState() {
    static HardwareState s;
    return s;
}

// Callers hold the state's lock.
const std::string& machineLocked(HardwareState& s) {
    // The profile is read only while the identifier is unset, so a later change to it goes
    // unnoticed until resetForTesting. The result refers into the state and must be copied before
    // the lock is released.
    if (!s.machine) s.machine = DeviceProfile::current().machine;
    return *s.machine;
}

// Resolves the name in three steps: the table, the simulator's identifiers, then a fallback. Each
// path sets kind and generation before returning, because a set modelName makes later calls skip
// the search. "iPhone8,4", for example, gives "iPhone SE" and generation Phone5, so the generation
// cannot be derived from the number in the identifier.
const std::string& modelNameLocked(HardwareState& s) {
    if (s.modelName) return *s.modelName;
    const std::string& machine = machineLocked(s);
    for (const auto& row : kModels) {
        // This compares characters, not pointers, and needs the whole identifier: "iPhone1,10"
        // would not match "iPhone1,1".
        if (machine == row.identifier) {
            s.kind = row.kind;
            s.generation = row.generation;
            s.modelName = row.name;
            return *s.modelName;
        }
    }
    // These identifiers name a processor, not a device, so the display name comes from the
    // profile's model.
    if (machine == "i386" || machine == "x86_64") {
        s.kind = DeviceHardwareKindPC;
        s.generation = DeviceHardwareGenerationPhone7;
        s.modelName = DeviceProfile::current().model;
        return *s.modelName;
    }
    // A newer phone, most likely: answer as a 6s-class phone.
    TLOG_ERROR("Unknown platform string: {}", machine);
    // The raw identifier becomes the name, so "iPhone99,1" would be shown as it stands. Caching it
    // also keeps the error from being logged again at the next question.
    s.kind = DeviceHardwareKindPhone;
    s.generation = DeviceHardwareGenerationPhone6S;
    s.modelName = machine;
    return *s.modelName;
}

// The three fields the tests need, copied in one locked step so that they belong together even if
// another thread calls setIsPhone6S or resetForTesting meanwhile.
struct Snapshot {
    DeviceHardwareKind kind;
    DeviceHardwareGeneration generation;
    bool forced;
};

Snapshot snapshot() {
    HardwareState& s = hardwareState();
    std::lock_guard lock(s.mutex);
    // Called for its side effect of filling kind and generation; the name itself is not needed
    // here.
    modelNameLocked(s);
    return {s.kind, s.generation, s.forcedPhone6S};
}

} // namespace

// Both calls take the lock themselves and return copies, so nothing is locked while the log is
// written. The mutex is not recursive, so they must not be called with it held.
void UIDeviceHardware::load() {
    std::string machine = platform();
    std::string model = platformString();
    Log::systemLog("-----------------------------------------");
    Log::systemLog("platform=" + machine + "  platformString=" + model);
    Log::systemLog("-----------------------------------------");
}

std::string UIDeviceHardware::platform() {
    HardwareState& s = hardwareState();
    std::lock_guard lock(s.mutex);
    // The returned copy is made before the guard releases the lock, so the reference is not read
    // unlocked.
    return machineLocked(s);
}

std::string UIDeviceHardware::platformString() {
    HardwareState& s = hardwareState();
    std::lock_guard lock(s.mutex);
    return modelNameLocked(s);
}

// Like generation(), this reports what was detected, even after setIsPhone6S; the switch affects
// only the yes-or-no tests.
DeviceHardwareKind UIDeviceHardware::kind() {
    return snapshot().kind;
}

DeviceHardwareGeneration UIDeviceHardware::generation() {
    return snapshot().generation;
}

// With the switch set, a detected iPad answers true here and false to isPad().
bool UIDeviceHardware::isPhone() {
    auto s = snapshot();
    return s.kind == DeviceHardwareKindPhone || s.forced;
}

// The pod, pad and PC tests give way to the switch, so exactly one of the four kind tests is true
// at a time.
bool UIDeviceHardware::isPod() {
    auto s = snapshot();
    return s.kind == DeviceHardwareKindPod && !s.forced;
}

bool UIDeviceHardware::isPad() {
    auto s = snapshot();
    return s.kind == DeviceHardwareKindPad && !s.forced;
}

bool UIDeviceHardware::isPC() {
    auto s = snapshot();
    return s.kind == DeviceHardwareKindPC && !s.forced;
}

namespace {
// A forced device fails here whatever its generation, since it answers only to isPhone6S(). The
// kind must be tested too: pods, pads and the simulator also carry Phone7, and an iPad would
// otherwise pass isPhone7().
bool isPhoneOfGeneration(DeviceHardwareGeneration generation) {
    auto s = snapshot();
    return !s.forced && s.kind == DeviceHardwareKindPhone && s.generation == generation;
}
} // namespace

bool UIDeviceHardware::isPhone4() {
    return isPhoneOfGeneration(DeviceHardwareGenerationPhone4);
}

bool UIDeviceHardware::isPhone5() {
    return isPhoneOfGeneration(DeviceHardwareGenerationPhone5);
}

bool UIDeviceHardware::isPhone6() {
    return isPhoneOfGeneration(DeviceHardwareGenerationPhone6);
}

bool UIDeviceHardware::isPhone7() {
    return isPhoneOfGeneration(DeviceHardwareGenerationPhone7);
}

// Does not go through isPhoneOfGeneration, which answers false for a forced device. Unknown
// identifiers pass as well, because the fallback caches them as this generation.
bool UIDeviceHardware::isPhone6S() {
    auto s = snapshot();
    return s.forced || (s.kind == DeviceHardwareKindPhone && s.generation == DeviceHardwareGenerationPhone6S);
}

// Leaves the detected values alone; only resetForTesting turns the switch off again.
void UIDeviceHardware::setIsPhone6S() {
    HardwareState& s = hardwareState();
    std::lock_guard lock(s.mutex);
    s.forcedPhone6S = true;
}

// An orientation outside the four named here and in isLandscape() would answer false to both, so
// neither test can stand for the negation of the other.
bool UIDeviceHardware::isPortrait() {
    auto orientation = UIApplication::sharedApplication().statusBarOrientation();
    return orientation == UIInterfaceOrientation::Portrait ||
           orientation == UIInterfaceOrientation::PortraitUpsideDown;
}

bool UIDeviceHardware::isLandscape() {
    auto orientation = UIApplication::sharedApplication().statusBarOrientation();
    return orientation == UIInterfaceOrientation::LandscapeLeft ||
           orientation == UIInterfaceOrientation::LandscapeRight;
}

// Both optionals must be cleared: with modelName still set, the identifier would be read again but
// the table search skipped.
void UIDeviceHardware::resetForTesting() {
    HardwareState& s = hardwareState();
    std::lock_guard lock(s.mutex);
    s.machine.reset();
    s.modelName.reset();
    s.kind = DeviceHardwareKindPhone;
    s.generation = DeviceHardwareGenerationFirst;
    s.forcedPhone6S = false;
}
