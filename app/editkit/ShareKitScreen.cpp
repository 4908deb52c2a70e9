/*
 * Shows the sample photo and pushes a share screen for it, either from a button or, if make() was
 * given "open", at the first appearance. Both ways go through openShareScreen(), and the share
 * screen's delegate call brings the user back.
 */
#include "ShareKitScreen.h"

#include "EditKitSample.h"

#include "ads/TavikAD.h"
#include "editing/Erase/EraseShareViewController.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/ui/UIScreen.h"

std::shared_ptr<UIViewController> ShareKitScreen::make(const std::vector<std::string>& arguments) {
    auto screen = std::make_shared<ShareKitScreen>();
    screen->openAtOnce_ = !arguments.empty() && arguments.front() == "open";
    return screen;
}

void ShareKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    EditKitSample::showPhoto(*view());

    EditKitSample::addButton(*view(), CGRectMake(bounds.size.width - 88, 24, 80, 32), "Share",
                             weakly(std::dynamic_pointer_cast<ShareKitScreen>(shared_from_this()),
                                    &ShareKitScreen::openShareScreen));
    EditKitSample::addBackButton(*view());
}

void ShareKitScreen::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    if (!openAtOnce_) return;
    // Cleared before the push, so that coming back from the share screen does not open it again.
    openAtOnce_ = false;
    openShareScreen();
}

void ShareKitScreen::openShareScreen() {
    // Each opening gets a new share screen, with its picture and delegate set before it is pushed.
    auto shareScreen = std::make_shared<EraseShareViewController>();
    shareScreen->setImage(EditKitSample::photo());
    shareScreen->setDelegate(std::dynamic_pointer_cast<ShareKitScreen>(shared_from_this()));
    TavikAD::pushViewController(shareScreen, true);
}

bool ShareKitScreen::eraseShareViewControllerDidFinish(EraseShareViewController&) {
    TLOG_INFO("editkit: the share screen was left");
    // One step back is enough, as the share screen was pushed straight onto this one.
    TavikAD::popViewControllerAnimated(true);
    return true;
}
