/*
 * Maps a value in a range to a thumb position and back, and tracks a drag of that thumb. Drawing
 * goes from the bounds to the track rectangle to the thumb rectangle, and valueForThumbCentre()
 * inverts that for dragging. A drag starts in beginTrackingWithTouch(), which sets grabbed_; the
 * later tracking calls and the gesture check depend on that flag until endTrackingWithTouch()
 * clears it. Setting a value clamps it but sends no action, which is left to the tracking methods.
 */
#include "platform/ui/UISlider.h"

#include <algorithm>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UISwipeGestureRecognizer.h"
#include "platform/ui/UITouch.h"

UISlider::UISlider() {
    setOpaque(false);
}

std::shared_ptr<UISlider> UISlider::create(CGRect frame) {
    auto slider = std::make_shared<UISlider>();
    slider->initWithFrame(frame);
    return slider;
}

void UISlider::setValue(float value) {
    setValue(value, false);
}

void UISlider::setValue(float value, bool) {
    // std::clamp needs a low bound no greater than the high one, so the upper bound is never
    // allowed below the minimum.
    value = std::clamp(value, minimumValue_, std::max(minimumValue_, maximumValue_));
    if (value == value_) return;
    value_ = value;
    contentChanged();
}

void UISlider::setMinimumValue(float value) {
    minimumValue_ = value;
    // Moving one end past the other takes the other along, so the range cannot invert: from 0 to
    // 1, a new minimum of 5 gives 5 to 5, and setValue() then pulls the value to 5.
    if (maximumValue_ < value) maximumValue_ = value;
    setValue(value_);
}

void UISlider::setMaximumValue(float value) {
    maximumValue_ = value;
    if (minimumValue_ > value) minimumValue_ = value;
    setValue(value_);
}

// An exact match on the state wins; otherwise the normal-state image is used. An entry stored as
// null still counts as a match and gives null.
std::shared_ptr<UIImage> UISlider::lookup(const std::map<UIControlState, std::shared_ptr<UIImage>>& table,
                                          UIControlState state) {
    auto it = table.find(state);
    if (it == table.end()) it = table.find(UIControlStateNormal);
    return it == table.end() ? nullptr : it->second;
}

void UISlider::setThumbImage(std::shared_ptr<UIImage> image, UIControlState state) {
    thumbImages_[state] = std::move(image);
    contentChanged();
}

std::shared_ptr<UIImage> UISlider::thumbImageForState(UIControlState state) const {
    return lookup(thumbImages_, state);
}

void UISlider::setMinimumTrackImage(std::shared_ptr<UIImage> image, UIControlState state) {
    minimumTrackImages_[state] = std::move(image);
    contentChanged();
}

std::shared_ptr<UIImage> UISlider::minimumTrackImageForState(UIControlState state) const {
    return lookup(minimumTrackImages_, state);
}

void UISlider::setMaximumTrackImage(std::shared_ptr<UIImage> image, UIControlState state) {
    maximumTrackImages_[state] = std::move(image);
    contentChanged();
}

std::shared_ptr<UIImage> UISlider::maximumTrackImageForState(UIControlState state) const {
    return lookup(maximumTrackImages_, state);
}

void UISlider::setMinimumTrackTintColor(std::optional<UIColor> color) {
    minimumTrackTint_ = color;
    contentChanged();
}

void UISlider::setMaximumTrackTintColor(std::optional<UIColor> color) {
    maximumTrackTint_ = color;
    contentChanged();
}

void UISlider::setThumbTintColor(std::optional<UIColor> color) {
    thumbTint_ = color;
    contentChanged();
}

CGSize UISlider::thumbSize() const {
    auto image = currentThumbImage();
    return image ? image->size() : CGSize{kThumbSize, kThumbSize};
}

void UISlider::setMinimumValueImage(std::shared_ptr<UIImage> image) {
    minimumValueImage_ = std::move(image);
    contentChanged();
}

void UISlider::setMaximumValueImage(std::shared_ptr<UIImage> image) {
    maximumValueImage_ = std::move(image);
    contentChanged();
}

CGRect UISlider::minimumValueImageRectForBounds(CGRect b) const {
    if (!minimumValueImage_) return {{b.origin.x, CGRectGetMidY(b)}, {0, 0}};
    const CGSize size = minimumValueImage_->size();
    return {{b.origin.x, b.origin.y + (b.size.height - size.height) / 2}, size};
}

CGRect UISlider::maximumValueImageRectForBounds(CGRect b) const {
    if (!maximumValueImage_) return {{CGRectGetMaxX(b), CGRectGetMidY(b)}, {0, 0}};
    const CGSize size = maximumValueImage_->size();
    return {{CGRectGetMaxX(b) - size.width, b.origin.y + (b.size.height - size.height) / 2}, size};
}

CGRect UISlider::trackRectForBounds(CGRect b) const {
    auto image = minimumTrackImageForState(state());
    const CGFloat height = image ? image->size().height : 2;
    CGFloat left = b.origin.x;
    CGFloat right = CGRectGetMaxX(b);
    // The end pictures narrow the track: with bounds 200 wide and a 20-point picture at both ends,
    // it runs from 24 to 176.
    if (minimumValueImage_) left = CGRectGetMaxX(minimumValueImageRectForBounds(b)) + kValueImageGap;
    if (maximumValueImage_) right = CGRectGetMinX(maximumValueImageRectForBounds(b)) - kValueImageGap;
    return {{left, b.origin.y + (b.size.height - height) / 2}, {std::max<CGFloat>(right - left, 0), height}};
}

// The left edge travels the track width minus the thumb width, which keeps the thumb within the
// track at both ends. For a track from 0 to 200, a 31-point thumb and a halfway value, x is 169 *
// 0.5 = 84.5 and the centre is 100. An empty range puts the thumb at the left.
CGRect UISlider::thumbRectForBounds(CGRect b, CGRect track, float value) const {
    const CGSize size = thumbSize();
    const float span = maximumValue_ - minimumValue_;
    const CGFloat fraction = span > 0 ? (value - minimumValue_) / span : 0;
    const CGFloat x = track.origin.x + (track.size.width - size.width) * fraction;
    return {{x, b.origin.y + (b.size.height - size.height) / 2}, size};
}

// Undoes thumbRectForBounds(): x = 100 on a 200-point track from 0 with a 31-point thumb gives
// (100 - 15.5) / 169 = 0.5 of the range. Positions beyond the ends clamp to them.
float UISlider::valueForThumbCentre(CGFloat x) const {
    const CGRect track = trackRectForBounds(bounds());
    const CGFloat travel = track.size.width - thumbSize().width;
    // A thumb as wide as the track has no room to move, and the division below would be by zero.
    if (travel <= 0) return minimumValue_;
    const CGFloat fraction = std::clamp<CGFloat>((x - track.origin.x - thumbSize().width / 2) / travel, 0, 1);
    return float(minimumValue_ + (maximumValue_ - minimumValue_) * fraction);
}

bool UISlider::beginTrackingWithTouch(UITouch& touch, UIEvent*) {
    const CGRect b = bounds();
    const CGRect thumb = thumbRectForBounds(b, trackRectForBounds(b), value_);
    const CGPoint p = touch.locationInView(this);
    grabbed_ = CGRectContainsPoint(CGRectInset(thumb, -kThumbSlack, -kThumbSlack), p);
    if (!grabbed_) return false;
    valueAtGrab_ = value_;
    // Grabbed 6 points right of its centre, the thumb has 6 taken off each later x, so it does not
    // jump to the finger.
    grabOffset_ = p.x - CGRectGetMidX(thumb);
    return true;
}

bool UISlider::continueTrackingWithTouch(UITouch& touch, UIEvent* event) {
    if (!grabbed_) return false;
    const float old = value_;
    setValue(valueForThumbCentre(touch.locationInView(this).x - grabOffset_));
    // The comparison uses the clamped value, so dragging on past an end sends nothing more.
    if (continuous_ && value_ != old) sendActions(UIControlEventValueChanged, event);
    return true;
}

void UISlider::endTrackingWithTouch(UITouch*, UIEvent* event) {
    // Without continuous sending, a drag that comes back to its starting value sends nothing.
    if (grabbed_ && !continuous_ && value_ != valueAtGrab_) sendActions(UIControlEventValueChanged, event);
    grabbed_ = false;
}

bool UISlider::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    // Recognizers attached to the slider itself are exempt, and other kinds, such as taps, are
    // left to the base class.
    if (grabbed_ && recognizer.view().get() != this &&
        (dynamic_cast<UIPanGestureRecognizer*>(&recognizer) ||
         dynamic_cast<UISwipeGestureRecognizer*>(&recognizer)))
        return false;
    return UIControl::gestureRecognizerShouldBegin(recognizer);
}

CGSize UISlider::sizeThatFits(CGSize size) const {
    return {size.width, std::max<CGFloat>(thumbSize().height, 31)};
}

void UISlider::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGRect b = bounds();
    const CGRect track = trackRectForBounds(b);
    const CGRect thumb = thumbRectForBounds(b, track, value_);
    if (minimumValueImage_) minimumValueImage_->drawInRect(minimumValueImageRectForBounds(b));
    if (maximumValueImage_) maximumValueImage_->drawInRect(maximumValueImageRectForBounds(b));
    // The two parts meet at the thumb's centre.
    const CGRect minPart{track.origin, {CGRectGetMidX(thumb) - track.origin.x, track.size.height}};
    const CGRect maxPart{{CGRectGetMidX(thumb), track.origin.y},
                         {CGRectGetMaxX(track) - CGRectGetMidX(thumb), track.size.height}};
    if (auto image = minimumTrackImageForState(state())) {
        // The image is drawn over the full track and clipped, so its scale stays fixed as the
        // thumb moves. Without the restore, this clip would also cut the maximum part and the
        // thumb drawn later.
        CGContextSaveGState(c);
        CGContextClipToRect(c, minPart);
        image->drawInRect(track);
        CGContextRestoreGState(c);
    } else {
        CGContextSetFillColorWithColor(c, minimumTrackTint_.value_or(tintColor()));
        CGContextFillRect(c, minPart);
    }
    if (auto image = maximumTrackImageForState(state())) {
        CGContextSaveGState(c);
        CGContextClipToRect(c, maxPart);
        image->drawInRect(track);
        CGContextRestoreGState(c);
    } else {
        CGContextSetFillColorWithColor(c, maximumTrackTint_.value_or(UIColor(0.72, 0.72, 0.72, 1)));
        CGContextFillRect(c, maxPart);
    }
    if (auto image = currentThumbImage()) {
        image->drawInRect(thumb);
    } else {
        CGContextSetFillColorWithColor(c, thumbTint_.value_or(UIColor::whiteColor()));
        CGContextFillEllipseInRect(c, CGRectInset(thumb, 1, 1));
        CGContextSetStrokeColorWithColor(c, UIColor(0, 0, 0, 0.15));
        CGContextSetLineWidth(c, 0.5);
        CGContextStrokeEllipseInRect(c, CGRectInset(thumb, 1, 1));
    }
}
