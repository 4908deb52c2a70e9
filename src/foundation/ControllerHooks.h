#pragma once
// What the controller helpers need from the layers above the foundation, installed at launch by those
// layers: the root navigation-and-ad controller installs the root and its push when it is created, the
// cross-promotion controller its screen test, the store-presence tracker the app's name. An empty hook
// means "no such information yet": no root (nothing is pushed, the ad guard sees no screen), no
// cross-promotion screen, and the bundle's own display name.

#include <functional>
#include <memory>
#include <string>

class UIViewController;

class ControllerHooks {
public:
    static ControllerHooks& sharedInstance();

    // The root navigation-and-ad controller; null before it exists.
    std::function<std::shared_ptr<UIViewController>()> rootViewController;
    // Pushes through the root controller with a transition kind.
    std::function<void(const std::shared_ptr<UIViewController>& controller, bool animated, long long type)>
        pushViewController;
    // Whether the controller is the cross-promotion screen (or one derived from it).
    std::function<bool(const UIViewController& controller)> isRecommendScreen;
    // The app's display name as the store-presence tracker has it.
    std::function<std::string()> applicationName;

    // Empties every hook.
    void resetForTesting();

private:
    ControllerHooks() = default;
};
