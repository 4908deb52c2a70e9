#pragma once
// A row of equal segments, each showing an image; one is selected. A tap on a segment selects it and sends
// value changed (a tap on the selected one too, as the bars that use it for actions expect). Images are
// drawn in their own colours; the tint colour (the process-wide appearance tint when one is set, else the
// view's inherited tint) draws the outline and the dividers.

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/UIControl.h"

class UIImage;

class UISegmentedControl : public UIControl {
public:
    static constexpr long kNoSegment = -1;

    static std::shared_ptr<UISegmentedControl> create(std::vector<std::shared_ptr<UIImage>> items,
                                                      CGRect frame = CGRectZero);

    long numberOfSegments() const { return long(images_.size()); }
    // Out-of-range indexes are ignored (null for the getter).
    void setImage(std::shared_ptr<UIImage> image, long segment);
    std::shared_ptr<UIImage> imageForSegmentAtIndex(long segment) const;
    long selectedSegmentIndex() const { return selected_; }
    // Selecting in code sends nothing; an index out of range selects no segment.
    void setSelectedSegmentIndex(long index);

    // The tint every segmented control takes unless it has its own; none by default (the platform's blue).
    static std::optional<UIColor> appearanceTintColor();
    static void setAppearanceTintColor(std::optional<UIColor> color);
    // The colour its outline is drawn in.
    UIColor effectiveTintColor() const;

    // The segment under a point in the control's bounds, or kNoSegment.
    long segmentAtPoint(CGPoint point) const;

    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    void drawRect(CGRect rect) override;

private:
    std::vector<std::shared_ptr<UIImage>> images_;
    long selected_ = kNoSegment;
};
