#include "foundation/TavikLog.h"
#include "foundation/UIDeviceHardware.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

struct Options {
    std::optional<std::string> device;
    std::optional<std::string> language;
    std::optional<std::string> dataDirectory;
};

// "--name value" or "--name=value"; other arguments are left for later stages.
std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string>* target = nullptr;
        std::string name = arg.substr(0, arg.find('='));
        if (name == "--device")
            target = &options.device;
        else if (name == "--lang")
            target = &options.language;
        else if (name == "--data-dir")
            target = &options.dataDirectory;
        if (!target) continue;
        if (name.size() < arg.size()) {
            *target = arg.substr(name.size() + 1);
        } else if (i + 1 < argc) {
            *target = argv[++i];
        } else {
            std::fprintf(stderr, "gameset: %s needs a value\n", name.c_str());
            return std::nullopt;
        }
    }
    return options;
}

void logDeviceInfo() {
    const DeviceProfile device = DeviceProfile::current();
    TLOG_INFO("*********** Device Info ***********");
    TLOG_INFO("name          = {}", device.name);
    TLOG_INFO("model         = {}", device.model);
    TLOG_INFO("systemName    = {}", device.systemName);
    TLOG_INFO("systemVersion = {}", device.systemVersion);
    TLOG_INFO("platform      = {}", UIDeviceHardware::platformString());
    TLOG_INFO("UUID          = {}", device.identifierForVendor);
    TLOG_INFO("bundlePath    = {}", Bundle::mainBundle().bundlePath());
    TLOG_INFO("*********** Device Info ***********");
}

} // namespace

int main(int argc, char** argv) {
    auto options = parseOptions(argc, argv);
    if (!options) return 2;

    // The device and locale exist before anything of the app loads.
    DeviceProfile profile = DeviceProfile::current();
    if (options->device) {
        auto named = DeviceProfile::named(*options->device);
        if (!named) {
            std::fprintf(stderr, "gameset: unknown device \"%s\" (iphone6plus, ipad, iphone4)\n",
                         options->device->c_str());
            return 2;
        }
        profile = *named;
    }
    if (options->language) profile = profile.withLanguage(*options->language);
    DeviceProfile::setCurrent(profile);

    // What the platform does before the entry point: the classes' load hooks.
    TavikLog::load();
    UIDeviceHardware::load();

    if (options->dataDirectory && !Sandbox::setDataDirectory(*options->dataDirectory)) return 1;
    UserDefaults::standardUserDefaults().registerDefaults(profile.registrationDefaults().dictionary());

    logDeviceInfo();
    Log::flush();
    return 0;
}
