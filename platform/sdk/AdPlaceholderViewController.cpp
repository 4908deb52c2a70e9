/*
 * Builds the full-screen ad screen, presents it and carries out its closing, which happens once.
 * The view is made in code when it is first asked for. The close button, a tap on the ad and the
 * timer of closeAfter all lead to closeAd, with tapAd reporting the click on the way. The flag
 * closed_ is the latch between them: once it is set, later taps, timers and closes do nothing.
 * Handlers have to be set before the close, because closeAd moves them out.
 */
#include "platform/sdk/AdPlaceholderViewController.h"

#include "platform/core/Log.h"
#include "platform/core/SystemText.h"
#include "platform/sdk/AdPlaceholderView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIWindow.h"

AdPlaceholderViewController::AdPlaceholderViewController(std::string network, std::string kind)
    : network_(std::move(network)), kind_(std::move(kind)) {
    setTitle(AdPlaceholderView::title(network_, kind_));
}

AdPlaceholderViewController::~AdPlaceholderViewController() = default;

void AdPlaceholderViewController::loadView() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    auto view = UIView::create(bounds);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setBackgroundColor(AdPlaceholderView::colorForNetwork(network_));

    const CGFloat width = bounds.size.width;
    // The texts are placed around the middle: with a height of 480 it is 240, so the title spans
    // 200 to 248 and the hint 252 to 276.
    const CGFloat middle = bounds.size.height / 2;
    titleLabel_ = UILabel::create(CGRectMake(0, middle - 40, width, 48));
    titleLabel_->setText(title());
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(28));
    titleLabel_->setTextColor(UIColor::whiteColor());
    titleLabel_->setTextAlignment(NSTextAlignment::Center);
    titleLabel_->setAdjustsFontSizeToFitWidth(true);
    titleLabel_->setMinimumScaleFactor(0.5);
    titleLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin |
                                     UIViewAutoresizingFlexibleBottomMargin);
    view->addSubview(titleLabel_);

    hintLabel_ = UILabel::create(CGRectMake(0, middle + 12, width, 24));
    hintLabel_->setText(SystemText::localized("Tap to close"));
    hintLabel_->setFont(UIFont::systemFontOfSize(16));
    hintLabel_->setTextColor(UIColor::whiteColor().colorWithAlphaComponent(0.8));
    hintLabel_->setTextAlignment(NSTextAlignment::Center);
    hintLabel_->setAutoresizingMask(titleLabel_->autoresizingMask());
    view->addSubview(hintLabel_);

    // With a width of 320 the button spans 244 to 308, 12 points from the right edge; the flexible
    // left margin keeps that gap when the width changes.
    closeButton_ = UIButton::create(CGRectMake(width - 76, 24, 64, 32));
    closeButton_->setTitle(SystemText::localized("Close"), UIControlStateNormal);
    closeButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    closeButton_->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.35));
    closeButton_->setCornerRadius(6);
    closeButton_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    // The controller holds the button and the view, so actions that held it strongly would form a
    // cycle. shared_from_this needs the controller to be owned by a shared_ptr by the time its
    // view loads.
    std::weak_ptr<AdPlaceholderViewController> weak =
        std::static_pointer_cast<AdPlaceholderViewController>(shared_from_this());
    closeButton_->addTarget(
        this,
        [weak](UIControl&, UIEvent*) {
            if (auto self = weak.lock()) self->closeAd();
        },
        UIControlEventTouchUpInside);
    view->addSubview(closeButton_);

    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(this, [weak](UIGestureRecognizer& recognizer) {
        auto self = weak.lock();
        if (self && recognizer.state() == UIGestureRecognizerState::Recognized) self->tapAd();
    });
    view->addGestureRecognizer(tap);
    setView(view);
}

// Asking for the view first makes loadView run, as the label does not exist before that.
std::shared_ptr<UILabel> AdPlaceholderViewController::titleLabel() {
    view();
    return titleLabel_;
}

std::shared_ptr<UIButton> AdPlaceholderViewController::closeButton() {
    view();
    return closeButton_;
}

std::string
AdPlaceholderViewController::refusalToPresentFrom(const std::shared_ptr<UIViewController>& presenter) {
    if (!presenter) return "no controller to present from";
    // A child controller is judged by its outermost parent: that one must present nothing yet and
    // have its view in a window.
    auto top = presenter;
    while (auto parent = top->parentViewController())
        top = parent;
    if (top->presentedViewController()) return "it is already presenting a controller";
    auto view = top->viewIfLoaded();
    if (!view || !view->window()) return "its view is not in a window";
    return {};
}

bool AdPlaceholderViewController::presentFrom(const std::shared_ptr<UIViewController>& presenter) {
    const std::string refusal = refusalToPresentFrom(presenter);
    if (!refusal.empty()) {
        TLOG_ERROR("[AdSimulator] Can't show {}: {}", title(), refusal);
        return false;
    }
    presenter->presentViewController(shared_from_this(), false);
    // The result is read back from the presentation itself, so a presentation that did not take
    // hold also gives false.
    return presentingViewController() != nullptr;
}

void AdPlaceholderViewController::closeAfter(double seconds) {
    if (seconds <= 0 || closed_) return;
    // A second call replaces the earlier timer, while a call with zero or less leaves it running.
    if (autoClose_) RunLoop::main().cancel(autoClose_);
    std::weak_ptr<AdPlaceholderViewController> weak =
        std::static_pointer_cast<AdPlaceholderViewController>(shared_from_this());
    autoClose_ = RunLoop::main().after(seconds, [weak] {
        if (auto self = weak.lock()) {
            // Cleared first, so that closeAd does not cancel the timer that is just firing.
            self->autoClose_ = 0;
            self->closeAd();
        }
    });
}

void AdPlaceholderViewController::tapAd() {
    if (closed_) return;
    // The click has to come before closeAd, which takes the handlers away.
    if (clickThrough_ && handlers_.clicked) handlers_.clicked();
    closeAd();
}

void AdPlaceholderViewController::closeAd() {
    if (closed_) return;
    // Set before any handler runs, so a handler that calls closeAd again returns at once.
    closed_ = true;
    if (autoClose_) {
        RunLoop::main().cancel(autoClose_);
        autoClose_ = 0;
    }
    // The handlers may drop the last other reference to this controller or to the ad.
    auto self = shared_from_this();
    Handlers handlers = std::move(handlers_);
    handlers_ = {};
    if (handlers.willDismiss) handlers.willDismiss();
    // An ad that was never presented skips the dismissal but still reports both steps.
    if (presentingViewController()) {
        bool dismissed = false;
        dismissViewControllerAnimated(false, [&dismissed] { dismissed = true; });
        if (!dismissed) TLOG_WARN("[AdSimulator] {} closed while it could not be dismissed", title());
    }
    if (handlers.didDismiss) handlers.didDismiss();
}

std::shared_ptr<UIViewController>
AdPlaceholderViewController::topPresentedController(std::shared_ptr<UIViewController> root) {
    // If root presents A and A presents B, the result is B; a null root gives null.
    while (root && root->presentedViewController())
        root = root->presentedViewController();
    return root;
}

std::shared_ptr<UIViewController> AdPlaceholderViewController::keyWindowPresenter() {
    auto window = UIApplication::sharedApplication().keyWindow();
    return window ? topPresentedController(window->rootViewController()) : nullptr;
}
