#include "AppDelegate.h"
#include "foundation/TavikLog.h"
#include "foundation/UIButton+EnlargeTouchArea.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIFont+Tavik.h"
#include "platform/host/Host.h"

#include <memory>

int main(int argc, char** argv) {
    HostApp app;
    app.name = "gameset";
    // What the platform does before the entry point: the classes' load hooks.
    app.load = [] {
        TavikLog::load();
        UIDeviceHardware::load();
        UIFontTavik::registerAppFonts();
        UIButtonEnlargeTouchArea::load();
        AppDelegate::load();
    };
    app.makeDelegate = [] { return std::make_shared<AppDelegate>(); };
    return Host::main(argc, argv, app);
}
