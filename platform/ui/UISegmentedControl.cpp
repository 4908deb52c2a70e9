/*
 * Shows a row of equal-width images and turns the point where a touch ends into a selected
 * segment. The image list is set in create() and no method here changes its length afterwards; hit
 * testing and drawing both divide the bounds by that length, so they agree on where a segment
 * lies. A touch that ends inside selects its segment before the value-changed action is sent, so
 * handlers read the new index.
 */
#include "platform/ui/UISegmentedControl.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UITouch.h"

namespace {

// One optional tint shared by the whole process; it is read again at each draw, so a new value
// shows when a control next draws.
std::optional<UIColor>& appearanceTint() {
    static std::optional<UIColor> tint;
    return tint;
}

} // namespace

std::shared_ptr<UISegmentedControl> UISegmentedControl::create(std::vector<std::shared_ptr<UIImage>> items,
                                                               CGRect frame) {
    auto control = std::make_shared<UISegmentedControl>();
    control->images_ = std::move(items);
    control->setOpaque(false);
    control->initWithFrame(frame);
    return control;
}

void UISegmentedControl::setImage(std::shared_ptr<UIImage> image, long segment) {
    if (segment < 0 || segment >= numberOfSegments()) return;
    images_[std::size_t(segment)] = std::move(image);
    contentChanged();
}

std::shared_ptr<UIImage> UISegmentedControl::imageForSegmentAtIndex(long segment) const {
    if (segment < 0 || segment >= numberOfSegments()) return nullptr;
    return images_[std::size_t(segment)];
}

void UISegmentedControl::setSelectedSegmentIndex(long index) {
    selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
    contentChanged();
}

std::optional<UIColor> UISegmentedControl::appearanceTintColor() {
    return appearanceTint();
}

void UISegmentedControl::setAppearanceTintColor(std::optional<UIColor> color) {
    appearanceTint() = color;
}

UIColor UISegmentedControl::effectiveTintColor() const {
    return appearanceTint().value_or(tintColor());
}

long UISegmentedControl::segmentAtPoint(CGPoint point) const {
    const CGRect b = bounds();
    if (images_.empty() || b.size.width <= 0 || !CGRectContainsPoint(b, point)) return kNoSegment;
    // With bounds 300 wide and three images, x = 250 gives 250 / 100 = 2.5, truncated to segment
    // 2.
    const long segment = long((point.x - b.origin.x) / (b.size.width / double(images_.size())));
    // Keeps rounding in the division near the right edge from giving an index equal to the count.
    return std::min(segment, numberOfSegments() - 1);
}

void UISegmentedControl::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
    if (!touch || !isTouchInside()) return;
    const long segment = segmentAtPoint(touch->locationInView(this));
    if (segment == kNoSegment) return;
    setSelectedSegmentIndex(segment);
    sendActions(UIControlEventValueChanged, event);
}

void UISegmentedControl::drawRect(CGRect) {
    if (images_.empty()) return;
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGRect b = bounds();
    const CGFloat width = b.size.width / double(images_.size());
    for (std::size_t i = 0; i < images_.size(); ++i) {
        // A null image leaves its slot blank without shifting the others.
        if (images_[i])
            images_[i]->drawInRect({{b.origin.x + width * double(i), b.origin.y}, {width, b.size.height}});
    }
    CGContextSetStrokeColorWithColor(c, effectiveTintColor());
    CGContextSetLineWidth(c, 1);
    CGContextAddRect(c, CGRectInset(b, 0.5, 0.5));
    for (std::size_t i = 1; i < images_.size(); ++i) {
        // The half point makes a one-point line fill whole points: at width 320 with three
        // segments, 106.67 becomes 107.5, covering 107 to 108.
        const CGFloat x = std::round(b.origin.x + width * double(i)) + 0.5;
        CGContextMoveToPoint(c, x, b.origin.y);
        CGContextAddLineToPoint(c, x, CGRectGetMaxY(b));
    }
    CGContextStrokePath(c);
}
