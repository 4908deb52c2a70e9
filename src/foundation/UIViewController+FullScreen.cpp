/*
 * Remembers two booleans per controller in a side table and offers a switch that clears a
 * controller's extended edges. Getters and setters reach the table through flagMap, which sweeps
 * out dead entries on each access. The table has no lock, so calls must not run concurrently.
 */
#include "foundation/UIViewController+FullScreen.h"

#include <map>

#include "platform/ui/UIViewController.h"

namespace UIViewControllerFullScreen {

namespace {

struct Flags {
    bool statusBarHidden = false;
    bool fullScreenLayout = false;
};

// The flags live as long as their controller: entries of controllers that are gone are dropped.
using FlagMap =
    std::map<std::weak_ptr<UIViewController>, Flags, std::owner_less<std::weak_ptr<UIViewController>>>;

// A weak key keeps its control block allocated after the controller dies, so a new controller
// cannot be mistaken for an old one before the sweep.
FlagMap& flagMap() {
    static FlagMap map;
    std::erase_if(map, [](const auto& entry) { return entry.first.expired(); });
    return map;
}

Flags flagsOf(const std::shared_ptr<UIViewController>& controller) {
    if (!controller) return {};
    auto& map = flagMap();
    auto it = map.find(controller);
    return it == map.end() ? Flags{} : it->second;
}

} // namespace

void setFullScreenMode(UIViewController& controller) {
    controller.setEdgesForExtendedLayout(UIRectEdgeNone);
}

void restoreFullScreenMode(UIViewController&) {}

bool wasStatusBarHidden(const std::shared_ptr<UIViewController>& controller) {
    return flagsOf(controller).statusBarHidden;
}

void setWasStatusBarHidden(const std::shared_ptr<UIViewController>& controller, bool hidden) {
    // A first write creates the entry with both flags false: setting this one to true gives {true,
    // false}. A null controller is ignored.
    if (controller) flagMap()[controller].statusBarHidden = hidden;
}

bool wasFullScreenLayout(const std::shared_ptr<UIViewController>& controller) {
    return flagsOf(controller).fullScreenLayout;
}

void setWasFullScreenLayout(const std::shared_ptr<UIViewController>& controller, bool fullScreen) {
    if (controller) flagMap()[controller].fullScreenLayout = fullScreen;
}

} // namespace UIViewControllerFullScreen
