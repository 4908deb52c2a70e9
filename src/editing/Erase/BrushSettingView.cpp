/*
 * Builds a panel with a size slider, an offset slider and a row of stamp buttons, and tells the
 * delegate of each change. `create` first fills the shared layout records, then makes the panel
 * from them. A control's callback stores the new value, redraws the tip if a slider moved, and
 * notifies the delegate. The tip is a pair of circles showing size and offset, visible while a
 * slider is held. The starting values go out once, at the first layout pass.
 */
#include "editing/Erase/BrushSettingView.h"

#include <fmt/format.h>

#include "foundation/GeometryMath.h"
#include "foundation/UIButton+Tavik.h"
#include "foundation/UIImage+Tavik.h"
#include "foundation/UIImageView+Tavik.h"
#include "foundation/UIInfo.h"
#include "foundation/UISlider+Tavik.h"
#include "foundation/UIView+Tavik.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISlider.h"

namespace {

struct BrushPanelRecords {
    std::shared_ptr<UIInfo> background;
    std::shared_ptr<UIInfo> sizeSlider;
    std::shared_ptr<UIInfo> offsetSlider;
    std::vector<std::shared_ptr<UIInfo>> shapeButtons;
};

// One set of records serves all panels. It is read while a panel is being built, so a later
// `create` with another prefix replaces it without touching panels already made.
BrushPanelRecords& brushPanelRecords() {
    static BrushPanelRecords records;
    return records;
}

// Stands in for a missing stamp so that the stamps' indexes stay the buttons' tags.
std::shared_ptr<UIImage> plainRoundStamp() {
    constexpr CGFloat kSide = 64;
    // Not opaque, so the corners around the disc stay transparent; at scale 1 the bitmap is 64 by
    // 64 pixels.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(kSide, kSide), false, 1);
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return nullptr;
    CGContextSetFillColorWithColor(context, UIColor::whiteColor());
    CGContextFillEllipseInRect(context, CGRectMake(0, 0, kSide, kSide));
    // The image has to be taken while the context is still current.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

} // namespace

std::shared_ptr<BrushSettingView> BrushSettingView::self() {
    return std::static_pointer_cast<BrushSettingView>(shared_from_this());
}

void BrushSettingView::initGlobal(const std::string& namePrefix) {
    auto& records = brushPanelRecords();
    records.background = UIInfo::infoWithImageNamePrefix(namePrefix + "-bottom-edit-bg-image");
    records.sizeSlider = UIInfo::infoWithImageNamePrefix(namePrefix + "-bottom-slider-a-image");
    records.offsetSlider = UIInfo::infoWithImageNamePrefix(namePrefix + "-bottom-slider-b-image");
    // Without the clearing, a second panel would find six button records, the old three first. A
    // prefix of "erase" gives names such as "erase-bottom-pencil-shape-a-button".
    records.shapeButtons.clear();
    for (const char* letter : {"a", "b", "c"}) {
        records.shapeButtons.push_back(UIInfo::infoWithImageNamePrefix(
            fmt::format("{}-bottom-pencil-shape-{}-button", namePrefix, letter)));
    }
}

std::shared_ptr<BrushSettingView>
BrushSettingView::create(const std::shared_ptr<BrushSettingViewDelegate>& delegate,
                         const std::string& namePrefix) {
    initGlobal(namePrefix);
    auto panel = std::make_shared<BrushSettingView>();
    const auto& background = brushPanelRecords().background;
    // Without a background record the panel starts with an empty frame. It must already have a
    // shared owner here, since `initUI` calls `self()`.
    panel->initWithFrame(background ? background->imageRect() : CGRectZero);
    panel->delegate_ = delegate;
    panel->initUI();
    return panel;
}

void BrushSettingView::initUI() {
    const auto& records = brushPanelRecords();
    const auto panel = self();
    UIImageViewTavik::imageViewWithBGImagePrefix(records.background, panel);

    auto began = weakly(panel, [](BrushSettingView& s, UIControl&, UIEvent*) { s.showTip(); });
    auto ended = weakly(panel, [](BrushSettingView& s, UIControl&, UIEvent*) { s.hideTip(); });
    sizeSlider_ = UISliderTavik::sliderViewWithBGImagePrefix(
        records.sizeSlider, panel, this,
        weakly(panel, [](BrushSettingView& s, UIControl&, UIEvent*) { s.sizeSliderValueChanged(); }), began,
        ended);
    // The range goes in before the value, because a slider clamps its value to the range in force.
    // The size is then read back, so `brushSize_` equals what the slider really holds.
    sizeSlider_->setMinimumValue(kMinimumBrushSize);
    sizeSlider_->setMaximumValue(kMaximumBrushSize);
    sizeSlider_->setValue(kStartBrushSize);
    brushSize_ = sizeSlider_->value();

    offsetSlider_ = UISliderTavik::sliderViewWithBGImagePrefix(
        records.offsetSlider, panel, this,
        weakly(panel, [](BrushSettingView& s, UIControl&, UIEvent*) { s.offsetSliderValueChanged(); }), began,
        ended);
    offsetSlider_->setMinimumValue(0);
    offsetSlider_->setMaximumValue(kMaximumBrushOffset);
    offsetSlider_->setValue(0);
    brushOffset_ = offsetSlider_->value();

    brushShapes_.clear();
    brushShapes_.reserve(kBrushShapeCount);
    brushShapeIndex_ = kStartBrushShapeIndex;
    for (int i = 0; i < kBrushShapeCount; ++i) {
        auto stamp = UIImageTavik::imageWithFormat("brush-{}", i + 1);
        if (!stamp) {
            TLOG_ERROR("Brush stamp brush-{} is missing; a plain round stamp stands in", i + 1);
            stamp = plainRoundStamp();
        }
        brushShapes_.push_back(stamp);
        const auto record = i < int(records.shapeButtons.size()) ? records.shapeButtons[i] : nullptr;
        auto button = UIButtonTavik::buttonWithBGImagePrefix(
            record, panel, this, weakly(panel, [](BrushSettingView& s, UIControl& sender, UIEvent*) {
                // The callback gets a plain reference, while the selection keeps a shared pointer,
                // so the button is looked up by address.
                for (const auto& b : s.shapeButtons_) {
                    if (b.get() == &sender) s.shapeButtonTapped(b);
                }
            }));
        // The tag is the index of the stamp and becomes `brushShapeIndex_` on a tap. Image names
        // count from 1, so button 0 shows brush-1.
        button->setTag(i);
        button->setBackgroundImage(stamp, UIControlStateNormal);
        shapeButtons_.push_back(button);
        if (i == kStartBrushShapeIndex) {
            selectedButton_ = button;
            UIViewTavik::beSelect(button, kSelectBadgeName);
        }
    }
    // The layers must exist before they are drawn or hidden. Drawing now gives the tip a shape for
    // a touch that begins before any value has changed, since `showTip` only unhides it.
    createTip();
    drawTip();
    hideTip();
}

void BrushSettingView::layoutSubviews() {
    UIView::layoutSubviews();
    // The flag is set before the calls, so a further layout pass, even one started by the
    // delegate, doesn't report the starting values again.
    if (initialized_) return;
    initialized_ = true;
    notifySize();
    notifyOffset();
    notifyShapeIndex();
}

void BrushSettingView::notifySize() {
    if (auto d = delegate()) d->brushSettingViewChangeBrushSize(brushSize_);
}

void BrushSettingView::notifyOffset() {
    if (auto d = delegate()) d->brushSettingViewChangeBrushOffset(brushOffset_);
}

void BrushSettingView::notifyShapeIndex() {
    if (auto d = delegate()) d->brushSettingViewChangeBrushShapeIndex(brushShapeIndex_);
}

void BrushSettingView::sizeSliderValueChanged() {
    brushSize_ = sizeSlider_->value();
    drawTip();
    notifySize();
}

void BrushSettingView::offsetSliderValueChanged() {
    brushOffset_ = offsetSlider_->value();
    drawTip();
    notifyOffset();
}

// The old mark is removed before the new one is set, so a second tap on the selected button leaves
// it marked. Such a tap is reported again too.
void BrushSettingView::shapeButtonTapped(const std::shared_ptr<UIButton>& button) {
    if (selectedButton_) UIViewTavik::removeSelect(selectedButton_);
    selectedButton_ = button;
    brushShapeIndex_ = button->tag();
    UIViewTavik::beSelect(button, kSelectBadgeName);
    notifyShapeIndex();
}

void BrushSettingView::createTip() {
    circleLayer_ = std::make_shared<CAShapeLayer>();
    offsetCircleLayer_ = std::make_shared<CAShapeLayer>();
    layer().addSublayer(circleLayer_);
    layer().addSublayer(offsetCircleLayer_);
}

void BrushSettingView::showTip() {
    circleLayer_->setHidden(false);
    offsetCircleLayer_->setHidden(false);
}

void BrushSettingView::hideTip() {
    circleLayer_->setHidden(true);
    offsetCircleLayer_->setHidden(true);
}

void BrushSettingView::drawTip() {
    const auto& screen = UIScreen::mainScreen();
    const CGSize size = screen.bounds().size;
    const CGFloat scale = screen.scale() > 0 ? screen.scale() : 1;
    // The screen's middle in the panel's coordinates, for a panel that spans the screen's width.
    const CGFloat middle = CGRectGetMidY(frame());
    const CGPoint centre = CGPointMake(size.width / 2, size.height / 2 - middle);
    const UIColor red = UIColor::redColor();

    // The brush size is a diameter in pixels, so half of it is divided by the screen scale to get
    // a radius in points: a size of 60 at scale 3 gives 10.
    circleLayer_->setPath(GeometryMath::makeCircleAtLocation(centre, brushSize_ * 0.5 / scale));
    circleLayer_->setStrokeColor(red);
    circleLayer_->setFillColor(red.colorWithAlphaComponent(0.5));
    circleLayer_->setLineWidth(1);

    // The dot keeps a radius of 10 whatever the brush size. The offset is added in points, without
    // the scale, and moves the dot down from the circle's centre; at 0 the two are concentric.
    offsetCircleLayer_->setPath(
        GeometryMath::makeCircleAtLocation(CGPointMake(centre.x, centre.y + brushOffset_), 10));
    offsetCircleLayer_->setStrokeColor(red);
    offsetCircleLayer_->setFillColor(red);
    offsetCircleLayer_->setLineWidth(1);
}
