/*
 * Gives the back key one step back through the topmost thing on screen. press() looks from the
 * front to the rear: an alert, then a presented screen, then a pushed screen, and last the running
 * game scene. The first one found takes the key, and true or false tells the caller whether
 * anything did.
 */
#include "AppBackKey.h"

#include "ads/TavikAD.h"
#include "appshell/TavikViewController.h"
#include "engine/BaseGameViewController.h"
#include "engine/TavikSKView.h"
#include "engine/TavikScene.h"
#include "platform/core/Log.h"
#include "platform/host/HostBackHandler.h"
#include "platform/ui/TopPresentedViewController.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

namespace {

bool cancelAlert(UIAlertController& alert) {
    const auto& actions = alert.actions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (actions[i]->style() == UIAlertActionStyle::Cancel) return alert.tapActionAtIndex(i);
    }
    // An alert without a way out keeps the user there, as a touch outside it would.
    return false;
}

// Each step may come out null, and a cast of null stays null, so a controller that hosts no game,
// or a view with no scene yet, simply gives false.
bool backInScene(const std::shared_ptr<UIViewController>& controller) {
    auto host = std::dynamic_pointer_cast<BaseGameViewController>(controller);
    auto scene = host && host->skView() ? host->skView()->scene() : nullptr;
    auto tavik = std::dynamic_pointer_cast<TavikScene>(scene);
    return tavik && tavik->backKeyPressed();
}

} // namespace

void AppBackKey::install() {
    HostBackHandler::set([] { press(); });
}

bool AppBackKey::press() {
    auto top = topPresentedViewController();
    if (!top) return false;
    // Tested before the presented case, so that an alert goes through its Cancel action instead of
    // being dismissed without it.
    if (auto alert = std::dynamic_pointer_cast<UIAlertController>(top)) return cancelAlert(*alert);
    if (top->presentingViewController()) {
        top->dismissViewControllerAnimated(true);
        return true;
    }
    auto navigation = TavikAD::sharedInstance();
    // The root screen is never popped: a stack of one falls through to the scene.
    if (navigation && navigation->viewControllers().size() > 1) {
        auto screen = navigation->topViewController();
        if (auto tavik = std::dynamic_pointer_cast<TavikViewController>(screen)) {
            tavik->onBack();
        } else {
            TavikAD::popViewControllerAnimated(true);
        }
        return true;
    }
    return backInScene(navigation ? navigation->topViewController() : top);
}
