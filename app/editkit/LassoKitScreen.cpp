/*
 * Opens the shared lasso screen on a sample picture and logs what it hands back. make() picks the
 * picture from the first argument, and the first appearance opens the lasso without a tap; the
 * button opens it again later. Each opening makes this screen the delegate, whose callback returns
 * here.
 */
#include "LassoKitScreen.h"

#include "EditKitSample.h"

#include "ads/TavikAD.h"
#include "editing/Erase/LassoViewController.h"
#include "foundation/UIImage+Tavik.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIScreen.h"

std::shared_ptr<UIViewController> LassoKitScreen::make(const std::vector<std::string>& arguments) {
    auto screen = std::make_shared<LassoKitScreen>();
    // The empty check comes first because front() on an empty vector is undefined. Only the first
    // argument counts.
    screen->cutout_ = !arguments.empty() && arguments.front() == "cutout";
    return screen;
}

void LassoKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    view()->setBackgroundColor(UIColor::colorWithWhite(0.15, 1));
    EditKitSample::addButton(*view(),
                             CGRectMake(bounds.size.width / 2 - 70, bounds.size.height / 2 - 16, 140, 32),
                             "Cut out again",
                             weakly(std::dynamic_pointer_cast<LassoKitScreen>(shared_from_this()),
                                    &LassoKitScreen::openLassoScreen));
    EditKitSample::addBackButton(*view());
}

void LassoKitScreen::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    if (opened_) return;
    // Coming back from the lasso makes this screen appear again; the flag keeps that from pushing
    // the lasso a second time.
    opened_ = true;
    openLassoScreen();
}

void LassoKitScreen::openLassoScreen() {
    // The same instance serves each opening, so its delegate and picture are set anew before the
    // push.
    auto lasso = LassoViewController::sharedInstance();
    lasso->setDelegate(std::dynamic_pointer_cast<LassoKitScreen>(shared_from_this()));
    lasso->setOriginalLassoImage(cutout_ ? UIImageTavik::imageWithFormat("editkit-sample-cutout")
                                         : EditKitSample::photo());
    TavikAD::pushViewController(lasso, true);
}

void LassoKitScreen::lassoViewControllerDidFinishedWithImage(LassoViewController&,
                                                             const std::shared_ptr<UIImage>& image,
                                                             std::int64_t saveType) {
    if (image) {
        TLOG_INFO("editkit: the lasso gave save type {} with a {} x {} pixel picture", saveType,
                  image->pixelWidth(), image->pixelHeight());
    } else {
        TLOG_INFO("editkit: the lasso gave save type {} without a picture", saveType);
    }
    // Runs with or without a picture, and names this screen as the goal instead of going back a
    // single step.
    TavikAD::popToViewController(shared_from_this(), true);
}
