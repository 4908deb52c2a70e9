#include "EditKitAppDelegate.h"

#include "AppBackKey.h"
#include "AppDelegate.h"
#include "EditKitListViewController.h"
#include "EditKitSample.h"
#include "EditKitScreens.h"

#include "ads/TavikAD.h"
#include "platform/core/Log.h"
#include "platform/host/Host.h"

namespace {

std::string& screenName() {
    static std::string name;
    return name;
}

std::vector<std::string>& screenArguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

} // namespace

HostApp EditKitAppDelegate::hostApp() {
    HostApp app = AppDelegate::hostApp();
    app.name = "editkit";
    app.makeDelegate = [] { return std::make_shared<EditKitAppDelegate>(); };
    return app;
}

void EditKitAppDelegate::setScreen(std::string name, std::vector<std::string> arguments) {
    screenName() = std::move(name);
    screenArguments() = std::move(arguments);
}

void EditKitAppDelegate::applicationDidFinishLaunchingPre() {
    EditKitSample::stockPhotoLibrary();
    std::shared_ptr<UIViewController> first;
    if (!screenName().empty()) {
        if (const auto* screen = editKitScreenNamed(screenName())) {
            first = screen->make(screenArguments());
        } else {
            TLOG_ERROR("editkit: no screen is named \"{}\"; the list is shown", screenName());
        }
    }
    if (!first) first = std::make_shared<EditKitListViewController>();
    setFirstAPPController(first);
}

void EditKitAppDelegate::applicationDidFinishLaunchingPost() {
    AppBackKey::install();
}

void EditKitAppDelegate::applicationWillTerminate(UIApplication& application) {
    TavikAppDelegate::applicationWillTerminate(application);
    // The kit's screens own GL canvases, each with a context of its own: they go now, while the GL driver is
    // there. Left to the navigation's static instance they would go after the driver's own exit handlers.
    if (auto navigation = TavikAD::sharedInstance()) {
        navigation->dismissViewControllerAnimated(false, nullptr);
        navigation->setViewControllers({}, false);
    }
}
