#include "ShareKitScreen.h"

#include "EditKitSample.h"

#include "ads/TavikAD.h"
#include "editing/Erase/EraseShareViewController.h"
#include "platform/core/Log.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"

std::shared_ptr<UIViewController> ShareKitScreen::make(const std::vector<std::string>& arguments) {
    auto screen = std::make_shared<ShareKitScreen>();
    screen->openAtOnce_ = !arguments.empty() && arguments.front() == "open";
    return screen;
}

void ShareKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    view()->setBackgroundColor(UIColor::blackColor());
    auto photo = UIImageView::create(bounds);
    photo->setContentMode(UIViewContentMode::ScaleAspectFit);
    photo->setImage(EditKitSample::photo());
    view()->addSubview(photo);

    auto share = UIButton::buttonWithType(UIButtonType::System);
    share->setFrame(CGRectMake(bounds.size.width - 88, 24, 80, 32));
    share->setTitle("Share", UIControlStateNormal);
    auto self = std::dynamic_pointer_cast<ShareKitScreen>(shared_from_this());
    std::weak_ptr<ShareKitScreen> weak = self;
    share->addTarget(
        share.get(),
        [weak](UIControl&, UIEvent*) {
            if (auto screen = weak.lock()) screen->openShareScreen();
        },
        UIControlEventTouchUpInside);
    view()->addSubview(share);
    EditKitSample::addBackButton(*view());
}

void ShareKitScreen::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    if (!openAtOnce_) return;
    openAtOnce_ = false;
    openShareScreen();
}

void ShareKitScreen::openShareScreen() {
    auto shareScreen = std::make_shared<EraseShareViewController>();
    shareScreen->setImage(EditKitSample::photo());
    shareScreen->setDelegate(std::dynamic_pointer_cast<ShareKitScreen>(shared_from_this()));
    TavikAD::pushViewController(shareScreen, true);
}

bool ShareKitScreen::eraseShareViewControllerDidFinish(EraseShareViewController&) {
    TLOG_INFO("editkit: the share screen was left");
    TavikAD::popViewControllerAnimated(true);
    return true;
}
