#pragma once
// A container that hands every touch inside one rectangle to one tagged descendant, even where that
// descendant does not lie under the touch; other touches are routed as for any view. It gives a small
// control a larger touch area, or forwards touches from a decoration to a control.

#include "platform/ui/UIView.h"

#include <memory>

class SpecialHitTestView : public UIView {
public:
    static std::shared_ptr<SpecialHitTestView> create(CGRect frame);

    // Inside specialRect: the view tagged specialTag (this view or a descendant) when it is shown; a hidden
    // one is logged to the system log and the ordinary hit test answers.
    std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event) override;

    // In the view's own coordinates; the zero rect never matches.
    CGRect specialRect() const { return specialRect_; }
    void setSpecialRect(CGRect rect) { specialRect_ = rect; }
    long specialTag() const { return specialTag_; }
    void setSpecialTag(long tag) { specialTag_ = tag; }

private:
    CGRect specialRect_ = CGRectZero;
    long specialTag_ = 0;
};
