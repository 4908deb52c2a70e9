// Image names carry their layout: the grammar (size part, frame, extra values, numbers), the path form of
// the layout record and the name resolution of the dictionary and prefix forms, on arbitrary names.
#include "foundation/NSString+Tavik.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIInfo.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/UIApplication.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    // A writable array, because mkdtemp replaces the six X characters in place with the name of
    // the folder it made.
    char pattern[] = "/tmp/fuzz-image-name-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    // Static, so the exit handler can use it without a capture. The handler is registered after
    // this is constructed and therefore runs before it is destroyed.
    static const std::string root = pattern;
    std::atexit([] {
        // With an error code the removal reports failure without throwing a filesystem error,
        // which would end the process if it left an exit handler.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    });
    Sandbox::setDataDirectory(root + "/home");
    const std::string bundle = root + "/bundle";
    FileSystem::createDirectories(bundle);
    // The files are empty: a lookup can find these names, but there is no picture behind them.
    for (const char* name : {"play-i6plus_100_200_300_150.png", "play-uni_0.1_0.2_0.3_0.1.png",
                             "tab-uni_0.1_0.1_0.2_0.1#0.3_0.1_0.1_0.1@2x.png", "bg-i4_0_0_640_960.png",
                             "bg.png", "bg-i6plus-en.jpg", "x-uni_1_2_3_4#5_6_7_8#9.png"})
        FileSystem::writeFileAtomically(bundle + "/" + name, std::string());
    Bundle::mainBundle().setBundlePath(bundle);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte is read below and size - 1 would wrap around for an empty input.
    if (size == 0) return 0;
    // The first byte picks the device and orientation, the rest is the name.
    static const char* const kDevices[] = {"iphone6plus", "ipad", "iphone4"};
    // For a first byte of 5, 5 % 3 = 2 picks "iphone4" and 5 & 4 is set, so the device lies in
    // landscape; a 2 picks the same device in portrait.
    DeviceProfile::setCurrent(*DeviceProfile::named(kDevices[data[0] % 3]));
    // Done after the profile is switched, so that nothing held for the previous input's device is
    // used for this one.
    UIDeviceHardware::resetForTesting();
    UIApplication::sharedApplication().setStatusBarOrientation(
        (data[0] & 4) ? UIInterfaceOrientation::LandscapeLeft : UIInterfaceOrientation::Portrait);
    const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);

    // The rectangle and extra-value readers get the size part cut out here, not the whole name.
    if (auto part = NSStringTavik::sizeString(name)) {
        (void)NSStringTavik::getRectFromString(*part);
        (void)NSStringTavik::getAdditionalInfoFromString(*part, 0);
        (void)NSStringTavik::getAdditionalInfoFromString(*part, 1);
    }
    (void)NSStringTavik::isPureNumber(name);
    (void)NSStringTavik::floatValue(name);
    if (auto info = UIInfo::infoWithImagePath(name)) {
        (void)info->getIconFrame(7, 3, 2, false);
        (void)info->getIconNumPerRowByWidth(414);
        (void)info->getIconNumPerColumnByHeight(736);
    }
    (void)UIInfo::appendImageName(name, "-cn");
    (void)UIInfo::realImageName(name);
    (void)UIInfo::infoWithImageNamePrefix(name);
    return 0;
}
