/*
 * Builds a panel of one or two sliders from layout records and turns their touches into stored
 * values and delegate calls. The records are loaded first, then the background sets the panel's
 * frame, and only then are the sliders placed inside it. Each slider event first writes the
 * slider's value into the panel and then tells the delegate, with the slider's tag saying which of
 * the two moved.
 */
#include "drawing/HairColor/HairBrushSettingView.h"

#include <algorithm>

#include "foundation/GeometryMath.h"
#include "foundation/UIImage+Tavik.h"
#include "foundation/UIImageView+Tavik.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISlider.h"

std::shared_ptr<HairBrushSettingView>
HairBrushSettingView::initWithSuperview(const std::shared_ptr<UIView>& parent, std::int64_t type) {
    auto panel = std::make_shared<HairBrushSettingView>();
    panel->initWithFrame(UIScreen::mainScreen().bounds(), type);
    if (parent) parent->addSubview(panel);
    for (int i = 0; i < 3; ++i)
        panel->brushTextures_.push_back(UIImage::imageNamed("Particle"));
    // The background's record frames the panel; the picture then fills it.
    auto background = UIImageViewTavik::imageViewWithBGImagePrefix(panel->bg_, panel);
    // The order matters: the panel takes over the background's frame before the background is
    // reset to the panel's own bounds. Without the record's view the panel keeps the screen's
    // bounds.
    if (background) {
        panel->setFrame(background->frame());
        background->setFrame(panel->bounds());
    }
    // Both sliders are built even for type 1: the strength slider's centre is needed for the
    // layout below, and building it also sets blendAlpha_ to 1.0, which type 1 then keeps.
    panel->sizeSlider_ = panel->drawSlider(true);
    panel->alphaSlider_ = panel->drawSlider(false);
    if (type == 1) {
        // With centres at y 40 and 80 the distance is 40, so the size slider moves to 60.
        const CGFloat distance = panel->alphaSlider_->center().y - panel->sizeSlider_->center().y;
        CGPoint centre = panel->sizeSlider_->center();
        centre.y += distance / 2;
        panel->sizeSlider_->setCenter(centre);
        panel->alphaSlider_->removeFromSuperview();
        // Dropping the pointer as well makes alphaSlider() return nullptr, which the tint setter
        // checks for.
        panel->alphaSlider_.reset();
    }
    return panel;
}

void HairBrushSettingView::initWithFrame(CGRect frame, std::int64_t type) {
    UIView::initWithFrame(frame);
    setTag(int(type));
    type_ = type;
    decodeUI();
}

void HairBrushSettingView::decodeUI() {
    bg_ = UIInfo::infoWithImageNamePrefix("home-content-bg-image");
    sliderMin_ = UIInfo::infoWithImageNamePrefix("home-content-smaller-image");
    sliderMax_ = UIInfo::infoWithImageNamePrefix("home-content-bigger-image");
    sliderRect_ = UIInfo::infoWithImageNamePrefix("home-content-slider-image");
    sliderAlphaMin_ = UIInfo::infoWithImageNamePrefix("home-content-alpha1-image");
    sliderAlphaMax_ = UIInfo::infoWithImageNamePrefix("home-content-alpha2-image");
    sliderAlphaRect_ = UIInfo::infoWithImageNamePrefix("home-content-slider2-image");
}

namespace {

// A record's picture at the size of the "bigger" record, fitted; nullptr without the record or picture.
std::shared_ptr<UIImage> hairSliderEndImage(const std::shared_ptr<const UIInfo>& record, CGSize size) {
    if (!record || !record->imageName()) return nullptr;
    return UIImageTavik::scaleToFixSize(UIImage::imageNamed(*record->imageName()), size,
                                        UIScreen::mainScreen().scale(), true, true);
}

CGRect hairRecordRect(const std::shared_ptr<const UIInfo>& record) {
    return record ? record->imageRect() : CGRectZero;
}

} // namespace

std::shared_ptr<UISlider> HairBrushSettingView::drawSlider(bool isSize) {
    // The rectangle is taken relative to the background, because the slider becomes a subview of
    // the panel that the background framed.
    const CGRect frame = GeometryMath::subOriginWithSource(
        hairRecordRect(bg_), hairRecordRect(isSize ? sliderRect_ : sliderAlphaRect_));
    auto slider = UISlider::create(frame);
    slider->setTag(isSize ? kSizeSliderTag : kAlphaSliderTag);
    slider->setCenter(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
    addSubview(slider);

    // All four end pictures are fitted to the size of this one record, so the two sliders match;
    // without the record the size is zero.
    const CGSize endSize = hairRecordRect(sliderMax_).size;
    slider->setMinimumValueImage(hairSliderEndImage(isSize ? sliderMin_ : sliderAlphaMin_, endSize));
    slider->setMaximumValueImage(hairSliderEndImage(isSize ? sliderMax_ : sliderAlphaMax_, endSize));

    if (isSize) {
        // The range goes in before the value, since a UISlider clamps its value to the current
        // range, which starts as 0 to 1.
        slider->setMinimumValue(kMinimumBrushSize);
        slider->setMaximumValue(kMaximumBrushSize);
        slider->setValue(kStartBrushSize);
    } else {
        slider->setMinimumValue(kMinimumBlendAlpha);
        slider->setMaximumValue(kMaximumBlendAlpha);
        slider->setValue(kMaximumBlendAlpha);
        blendAlpha_ = kMaximumBlendAlpha;
    }
    // Setting a slider's value in code sends no event, so the stored values are given their
    // starting numbers by hand.
    brushSize_ = kStartBrushSize;

    // Needs a panel already owned by a shared_ptr, as initWithSuperview makes it; otherwise
    // shared_from_this throws.
    auto self = std::static_pointer_cast<HairBrushSettingView>(shared_from_this());
    slider->addTarget(self, &HairBrushSettingView::onSliderTouchesBegan, UIControlEventTouchDown);
    slider->addTarget(self, &HairBrushSettingView::onSliderValueChanged, UIControlEventValueChanged);
    slider->addTarget(self, &HairBrushSettingView::onSliderTouchesEnded,
                      UIControlEventTouchUpInside | UIControlEventTouchUpOutside);
    return slider;
}

double HairBrushSettingView::getMaxAlpha(const std::shared_ptr<UIImage>& image) {
    if (!image) return 0;
    // Premultiplied RGBA: every fourth byte is an alpha.
    const auto& pixels = image->pixels();
    std::uint8_t largest = 0;
    // Starts at byte 3, the first pixel's alpha. A largest byte of 128 gives about 0.502, and an
    // image without pixels gives 0.
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        largest = std::max(largest, pixels[i]);
    return largest / 255.0;
}

std::optional<UIColor> HairBrushSettingView::minimumTrackTintColor() const {
    return sizeSlider_ ? sizeSlider_->minimumTrackTintColor() : std::nullopt;
}

void HairBrushSettingView::setMinimumTrackTintColor(const std::optional<UIColor>& color) {
    if (sizeSlider_) sizeSlider_->setMinimumTrackTintColor(color);
    if (alphaSlider_) alphaSlider_->setMinimumTrackTintColor(color);
}

void HairBrushSettingView::updateSliderValue(const UISlider& slider) {
    // Any tag other than the size slider's counts as strength, so a third slider would need its
    // own case here.
    if (slider.tag() == kSizeSliderTag)
        brushSize_ = slider.value();
    else
        blendAlpha_ = slider.value();
}

// The delegate's methods are required: a panel without a delegate reports to no one.
void HairBrushSettingView::onSliderTouchesBegan(UISlider* slider) {
    // The value is stored before the delegate hears of it, so a delegate reading brushSize() or
    // blendAlpha() sees the new one. The locked pointer keeps the delegate alive during the call.
    updateSliderValue(*slider);
    if (auto target = delegate()) target->brushSettingViewSliderTouchesBegan(*this, slider->tag());
}

void HairBrushSettingView::onSliderValueChanged(UISlider* slider) {
    updateSliderValue(*slider);
    if (auto target = delegate()) target->brushSettingViewChangeValue(*this, slider->tag());
}

void HairBrushSettingView::onSliderTouchesEnded(UISlider* slider) {
    updateSliderValue(*slider);
    if (auto target = delegate()) target->brushSettingViewSliderTouchesEnded(*this, slider->tag());
}
