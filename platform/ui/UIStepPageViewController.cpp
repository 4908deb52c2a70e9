/*
 * Keeps one current page out of a list and swaps it with a sideways slide, rebuilding the step
 * buttons at each move. viewDidLoad() has to run first: it creates the bar, fetches the pages and
 * shows page 0, and until then the list is empty. Next, previous and step-button moves check their
 * bounds and then meet in slideTo(), which updates current_, attaches the new page as a child
 * controller and detaches the old one once the move is over.
 */
#include "platform/ui/UIStepPageViewController.h"

#include "platform/ui/UIButton.h"
#include "platform/ui/UIView.h"

std::shared_ptr<UIStepViewController> UIStepPageViewController::currentPage() const {
    return current_ >= 0 && current_ < long(pages_.size()) ? pages_[current_] : nullptr;
}

CGRect UIStepPageViewController::pageFrame() const {
    const CGRect b = viewIfLoaded() ? viewIfLoaded()->bounds() : CGRectZero;
    return CGRectMake(0, kStepsBarHeight, b.size.width,
                      std::max<CGFloat>(0, b.size.height - kStepsBarHeight));
}

void UIStepPageViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const CGRect b = view()->bounds();
    auto self = std::static_pointer_cast<UIStepPageViewController>(shared_from_this());
    // The button handlers hold a weak pointer because this object owns the buttons; a strong one
    // would form a cycle and keep the controller alive.
    std::weak_ptr<UIStepPageViewController> weak = self;

    stepsBar_ = UIView::create(CGRectMake(0, 0, b.size.width, kStepsBarHeight));
    stepsBar_->setBackgroundColor(UIColor(0.1, 0.1, 0.12, 0.9));
    stepsBar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    cancelButton_ = UIButton::create(CGRectMake(0, 0, kStepsBarHeight, kStepsBarHeight));
    cancelButton_->setTitle("\u2715", UIControlStateNormal);
    cancelButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    cancelButton_->addTarget(
        this,
        [weak](UIControl&, UIEvent*) {
            if (auto s = weak.lock()) {
                s->canceled();
            }
        },
        UIControlEventTouchUpInside);
    stepsBar_->addSubview(cancelButton_);

    pages_ = stepViewControllers();
    for (auto& page : pages_) {
        page->setStepPageController(self);
    }
    // The bar has to be in the view before slideTo(), which inserts pages just below it so that
    // they stay beneath the bar.
    view()->addSubview(stepsBar_);
    updateStepsBar();
    if (!pages_.empty()) {
        slideTo(0, false);
    }
}

void UIStepPageViewController::updateStepsBar() {
    if (!stepsBar_) {
        return;
    }
    for (auto& button : stepButtons_) {
        button->removeFromSuperview();
    }
    stepButtons_.clear();
    if (pages_.empty()) {
        return;
    }
    const CGFloat left = kStepsBarHeight;
    // The cancel button takes the first 44 points and the steps share the rest: a 320-point bar
    // with three steps gives 276 / 3 = 92 points each, starting at 44, 136 and 228.
    const CGFloat width = (stepsBar_->bounds().size.width - left) / CGFloat(pages_.size());
    std::weak_ptr<UIStepPageViewController> weak =
        std::static_pointer_cast<UIStepPageViewController>(shared_from_this());
    for (long i = 0; i < long(pages_.size()); ++i) {
        auto button = UIButton::create(CGRectMake(left + i * width, 0, width, kStepsBarHeight));
        button->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth |
                                    UIViewAutoresizingFlexibleRightMargin);
        const std::string& title = pages_[i]->stepTitle();
        button->setTitle(title.empty() ? std::to_string(i + 1) : title, UIControlStateNormal);
        const bool current = i == current_;
        button->setTitleColor(current ? UIColor::whiteColor() : UIColor(1, 1, 1, 0.45), UIControlStateNormal);
        button->setBackgroundColor(current ? UIColor(0, 0.48, 1, 1) : UIColor::clearColor());
        button->addTarget(
            this,
            [weak, i](UIControl&, UIEvent*) {
                if (auto s = weak.lock()) {
                    s->showStepForIndex(i, true);
                }
            },
            UIControlEventTouchUpInside);
        stepsBar_->addSubview(button);
        stepButtons_.push_back(button);
    }
}

void UIStepPageViewController::showNextStep() {
    // With no pages current_ stays at -1, so 0 >= 0 holds and this finishes at once.
    if (current_ + 1 >= long(pages_.size())) {
        finishedAllSteps();
        return;
    }
    slideTo(current_ + 1, true);
}

void UIStepPageViewController::showPreviousStep() {
    if (current_ <= 0) {
        canceled();
        return;
    }
    slideTo(current_ - 1, true);
}

void UIStepPageViewController::showStepForIndex(long index, bool animated) {
    // The current page is refused because slideTo() would otherwise take it as both incoming and
    // outgoing.
    if (index < 0 || index >= long(pages_.size()) || index == current_) {
        return;
    }
    slideTo(index, animated);
}

// Does no bounds check of its own: callers pass a valid index, and the view and steps bar must
// exist.
void UIStepPageViewController::slideTo(long index, bool animated) {
    auto incoming = pages_[index];
    // The old page and the direction have to be read before current_ is overwritten. Going from
    // page 0 to 2 in a 320-point frame gives direction 1: the new page starts at x = 320 and the
    // old one ends at -320.
    auto outgoing = currentPage();
    const CGRect frame = pageFrame();
    const CGFloat direction = index > current_ ? 1 : -1;
    current_ = index;

    addChildViewController(incoming);
    const auto& incomingView = incoming->view();
    incomingView->setFrame(animated ? CGRectOffset(frame, direction * frame.size.width, 0) : frame);
    incomingView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->insertSubviewBelow(incomingView, stepsBar_);
    incoming->didMoveToParentViewController(this);
    updateStepsBar();

    std::weak_ptr<UIStepPageViewController> weak =
        std::static_pointer_cast<UIStepPageViewController>(shared_from_this());
    // A page that came back while it was sliding out stays.
    auto finishOutgoing = [outgoing, weak] {
        auto self = weak.lock();
        // Tested when the slide completes, not when it starts: going from 0 to 1 and quickly back
        // makes page 0 current again, so the first slide's completion leaves it attached. The
        // first page shown has no outgoing page to detach.
        if (outgoing && self && outgoing != self->currentPage()) {
            outgoing->willMoveToParentViewController(nullptr);
            if (auto v = outgoing->viewIfLoaded()) {
                v->removeFromSuperview();
            }
            outgoing->removeFromParentViewController();
        }
    };
    if (!animated) {
        finishOutgoing();
        return;
    }
    UIView::animateWithDuration(
        kSlideDuration,
        [incomingView, outgoing, frame, direction] {
            incomingView->setFrame(frame);
            if (outgoing && outgoing->viewIfLoaded()) {
                outgoing->viewIfLoaded()->setFrame(CGRectOffset(frame, -direction * frame.size.width, 0));
            }
        },
        [finishOutgoing](bool) { finishOutgoing(); });
}
