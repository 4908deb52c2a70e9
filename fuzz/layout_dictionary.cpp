// Layout dictionaries of the game engine's scenes (property lists or JSON) read into layout records.
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIInfo.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/UIApplication.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    char pattern[] = "/tmp/fuzz-layout-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    // Static for the exit handler below, which captures nothing and runs before this string is
    // destroyed.
    static const std::string root = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    });
    Sandbox::setDataDirectory(root + "/home");
    const std::string bundle = root + "/bundle";
    FileSystem::createDirectories(bundle);
    // Several names start with "bg", the fixed prefix asked for in each run that yields a layout,
    // so that prefix has plain and suffixed files to meet.
    for (const char* name : {"bg.png", "bg-i6plus.png", "bg-pad-cn.png", "btn@2x.png"})
        FileSystem::writeFileAtomically(bundle + "/" + name, std::string());
    Bundle::mainBundle().setBundlePath(bundle);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no selector byte, and the size - 1 below would wrap around.
    if (size == 0) return 0;
    static const char* const kDevices[] = {"iphone6plus", "ipad", "iphone4"};
    // One byte makes three choices. For 13, 13 % 3 = 1 picks "ipad", 13 & 4 turns it to landscape,
    // and 13 & 8 has the rest read as JSON instead of a property list.
    DeviceProfile::setCurrent(*DeviceProfile::named(kDevices[data[0] % 3]));
    UIDeviceHardware::resetForTesting();
    UIApplication::sharedApplication().setStatusBarOrientation(
        (data[0] & 4) ? UIInterfaceOrientation::LandscapeRight : UIInterfaceOrientation::Portrait);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::optional<Value> layout =
        (data[0] & 8) ? PropertyList::fromJSON(text) : PropertyList::fromData(Data(data + 1, data + size));
    if (!layout) return 0;

    // A fixed prefix, and each of the first few keys as a prefix of its own.
    (void)UIInfo::infoWithData(*layout, "bg");
    int keys = 0;
    for (const auto& [key, entry] : layout->dictionary()) {
        // The count rises before the test, so the ninth key ends the loop after eight were tried;
        // this bounds the run for a large dictionary.
        if (++keys > 8) break;
        if (auto info = UIInfo::infoWithData(*layout, key)) {
            (void)info->getIconFrame(5, 2, false);
            (void)info->getIconNumPerRowByWidth(1000);
        }
    }
    return 0;
}
