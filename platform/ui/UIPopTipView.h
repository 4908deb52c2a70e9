#pragma once
// The pop-up tip bubble: a rounded bubble with a short message and an arrow pointing at a view. A tap on
// it is the user dismissing it: the delegate hears of it and decides (usually dismissAnimated); without a
// delegate the bubble goes by itself. dismissAnimated fades it out and takes it off its parent.
//
//     auto tip = UIPopTipView::createWithMessage("Draw around the part to keep");
//     tip->setDelegate(self);
//     tip->presentPointingAtView(*button, *view(), true);

#include <memory>
#include <string>

#include "platform/ui/UIView.h"

class UILabel;
class UIPopTipView;

class UIPopTipViewDelegate {
public:
    virtual ~UIPopTipViewDelegate() = default;
    virtual void popTipViewWasDismissedByUser(UIPopTipView& popTipView) = 0;
};

class UIPopTipView : public UIView {
public:
    static std::shared_ptr<UIPopTipView> createWithMessage(const std::string& message);

    std::shared_ptr<UIPopTipViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIPopTipViewDelegate>& delegate) { delegate_ = delegate; }
    const std::string& message() const { return message_; }
    const UIColor& bubbleColor() const { return bubbleColor_; }
    void setBubbleColor(UIColor color);

    // Adds the bubble to `containerView` above the target (below it when there is no room above), its
    // arrow at the target's centre, fading in over 0.3 s when animated.
    void presentPointingAtView(const UIView& target, UIView& containerView, bool animated);
    // Fades out over 0.3 s when animated, at once otherwise, and leaves its parent; a second call does
    // nothing.
    void dismissAnimated(bool animated);
    bool isPresented() const { return presented_; }
    // Whether the arrow points up (the bubble below the target).
    bool pointsUp() const { return pointsUp_; }

    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void drawRect(CGRect rect) override;

private:
    std::weak_ptr<UIPopTipViewDelegate> delegate_;
    std::string message_;
    UIColor bubbleColor_ = UIColor(0.16, 0.16, 0.16, 0.9);
    std::shared_ptr<UILabel> label_;
    bool presented_ = false;
    bool pointsUp_ = false;
    CGFloat arrowX_ = 0;
};
