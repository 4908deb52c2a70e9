#include "foundation/TavikLog.h"
#include "foundation/UIButton+EnlargeTouchArea.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIFont+Tavik.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <memory>

namespace {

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

// Until the app's own delegate arrives: a plain window with an empty root screen.
class LaunchAppDelegate : public UIApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(UIApplication&, const Value&) override {
        logDeviceInfo();
        window_ = UIWindow::create(UIScreen::mainScreen().bounds());
        auto root = std::make_shared<UIViewController>();
        root->view()->setBackgroundColor(UIColor::whiteColor());
        window_->setRootViewController(root);
        window_->makeKeyAndVisible();
        return true;
    }
    std::shared_ptr<UIWindow> window() const override { return window_; }

private:
    std::shared_ptr<UIWindow> window_;
};

} // namespace

int main(int argc, char** argv) {
    HostApp app;
    app.name = "gameset";
    // What the platform does before the entry point: the classes' load hooks.
    app.load = [] {
        TavikLog::load();
        UIDeviceHardware::load();
        UIFontTavik::registerAppFonts();
        UIButtonEnlargeTouchArea::load();
    };
    app.makeDelegate = [] { return std::make_shared<LaunchAppDelegate>(); };
    return Host::main(argc, argv, app);
}
