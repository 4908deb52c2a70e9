/*
 * Adds a value bubble to a slider by hooking into its touch tracking. Begin and continue let the
 * base slider handle the touch and, if it keeps tracking, refresh the bubble's text, colour, size
 * and place from the current value; end and cancel hide it. The bubble is a hidden label made in
 * create, so sliders have to be built there before they are tracked.
 */
#include "platform/ui/UIPopUpSlider.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/UIFont.h"
#include "platform/ui/UILabel.h"

namespace {

constexpr CGFloat kPopUpMinWidth = 44;
constexpr CGFloat kPopUpTextMargin = 10; // each side of the text

UIColor blend(const UIColor& from, const UIColor& to, CGFloat t) {
    return UIColor::colorWithRed(
        from.red() + (to.red() - from.red()) * t, from.green() + (to.green() - from.green()) * t,
        from.blue() + (to.blue() - from.blue()) * t, from.alpha() + (to.alpha() - from.alpha()) * t);
}

} // namespace

std::shared_ptr<UIPopUpSlider> UIPopUpSlider::create(CGRect frame) {
    auto slider = std::make_shared<UIPopUpSlider>();
    slider->initWithFrame(frame);
    slider->popUpView_ = UILabel::create();
    slider->popUpView_->setTextAlignment(NSTextAlignment::Center);
    slider->popUpView_->setTextColor(UIColor::whiteColor());
    slider->popUpView_->setFont(UIFont::boldSystemFontOfSize(16));
    slider->popUpView_->setCornerRadius(6);
    slider->popUpView_->setUserInteractionEnabled(false);
    slider->popUpView_->setHidden(true);
    slider->addSubview(slider->popUpView_);
    return slider;
}

void UIPopUpSlider::setPopUpViewAnimatedColors(std::vector<UIColor> colors) {
    colors_ = std::move(colors);
    // A hidden bubble needs no refresh, since updatePopUp picks the colour again when the next
    // drag shows it.
    if (isPopUpShown()) updatePopUp();
}

bool UIPopUpSlider::isPopUpShown() const {
    return popUpView_ && !popUpView_->isHidden();
}

UIColor UIPopUpSlider::popUpColorForValue(float value) const {
    if (colors_.empty()) return UIColor::darkGrayColor();
    if (colors_.size() == 1 || maximumValue() <= minimumValue()) return colors_.front();
    // With three colours and a range of 0 to 100, value 75 gives fraction 0.75 and position 1.5,
    // which is halfway between the second and third colours.
    const CGFloat fraction =
        std::clamp((value - minimumValue()) / (maximumValue() - minimumValue()), 0.0f, 1.0f);
    const CGFloat position = fraction * CGFloat(colors_.size() - 1);
    // At the maximum, position equals the last index. Holding the stop one below it keeps stop + 1
    // in range, and the blend factor of 1 yields the last colour.
    const auto stop = std::min(std::size_t(position), colors_.size() - 2);
    return blend(colors_[stop], colors_[stop + 1], position - CGFloat(stop));
}

void UIPopUpSlider::updatePopUp() {
    auto source = dataSource_.lock();
    // Without a data source the text has six decimals, such as 0.500000 for a half.
    popUpView_->setText(source ? source->slider(*this, value()) : std::to_string(value()));
    popUpView_->setBackgroundColor(popUpColorForValue(value()));
    const CGSize text = popUpView_->sizeThatFits(CGSizeMake(1000, kPopUpHeight));
    // Text 20.3 wide becomes 21 + 20 = 41, which is raised to 44.
    const CGFloat width = std::max(kPopUpMinWidth, std::ceil(text.width) + 2 * kPopUpTextMargin);
    const CGRect thumb = thumbRectForBounds(bounds(), trackRectForBounds(bounds()), value());
    // The frame may lie above the slider's own bounds: a thumb top at 0 puts the bubble at y -34.
    popUpView_->setFrame(CGRectMake(CGRectGetMidX(thumb) - width / 2,
                                    thumb.origin.y - kPopUpGap - kPopUpHeight, width, kPopUpHeight));
    popUpView_->setHidden(false);
    bringSubviewToFront(popUpView_);
}

void UIPopUpSlider::hidePopUp() {
    popUpView_->setHidden(true);
}

bool UIPopUpSlider::beginTrackingWithTouch(UITouch& touch, UIEvent* event) {
    const bool grabbed = UISlider::beginTrackingWithTouch(touch, event);
    if (grabbed) updatePopUp();
    return grabbed;
}

bool UIPopUpSlider::continueTrackingWithTouch(UITouch& touch, UIEvent* event) {
    const bool grabbed = UISlider::continueTrackingWithTouch(touch, event);
    if (grabbed) updatePopUp();
    return grabbed;
}

void UIPopUpSlider::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
    UISlider::endTrackingWithTouch(touch, event);
    hidePopUp();
}

void UIPopUpSlider::cancelTrackingWithEvent(UIEvent* event) {
    UISlider::cancelTrackingWithEvent(event);
    hidePopUp();
}
