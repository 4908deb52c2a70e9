#include "EditKitAppDelegate.h"

#include "AppBackKey.h"
#include "AppDelegate.h"
#include "EditKitListViewController.h"
#include "EditKitScreens.h"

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
