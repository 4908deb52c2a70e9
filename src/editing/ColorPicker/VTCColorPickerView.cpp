/*
 * Lets the user pick a colour by touch, with hue and saturation on a plane and brightness on a
 * bar. The current hue, saturation and brightness are kept apart from the colour itself, and the
 * markers are placed from them. Touches move a marker, update those values and build a colour from
 * them; setColor goes the other way, from a colour to values and markers. Both end in
 * setColorInternal, the one place that reports a change. The subviews are made on first use by
 * their accessors, so code must reach them through these unless it has already done so.
 */
#include "editing/ColorPicker/VTCColorPickerView.h"

#include "editing/ColorPicker/UIImage+VTC.h"
#include "editing/ColorPicker/VTCBrightnessView.h"
#include "foundation/UIDeviceHardware.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIWindow.h"

namespace {

constexpr char kColorMapImage[] = "vtc_colormap.png";
constexpr char kBrightnessGuideImage[] = "vtc_brightness_guide";

// The plane and the bar share their frame's look.
void setPickerPartBorder(UIView& part, UIColor tint) {
    part.layer().setBorderWidth(1);
    part.layer().setBorderColor(tint);
    part.layer().setCornerRadius(6);
    part.layer().setMasksToBounds(true);
}

CGPoint rectCentre(CGRect rect) {
    return CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect));
}

} // namespace

std::shared_ptr<VTCColorPickerView> VTCColorPickerView::create(CGRect frame, std::optional<UIColor> color,
                                                               DidChangeColorBlock block) {
    auto view = std::make_shared<VTCColorPickerView>();
    view->initWithFrame(frame, color, std::move(block));
    return view;
}

void VTCColorPickerView::initWithFrame(CGRect frame, std::optional<UIColor> color,
                                       DidChangeColorBlock block) {
    UIView::initWithFrame(frame);
    // The colour may still be absent here; willMoveToSuperview fills it in.
    color_ = color;
    didChangeColorBlock_ = std::move(block);
    initExtra();
}

void VTCColorPickerView::initExtra() {
    // The plane's share of the width left after the 10-point side margins. The second ratio is the
    // bar's share of the plane's height.
    hueSatWidthRatio_ = double(0.55f);
    gradientHeightRatio_ = 0.9;
    if (UIDeviceHardware::isPhone5()) {
        gradientHeightRatio_ = 0.7;
    } else if (UIDeviceHardware::isPhone6()) {
        gradientHeightRatio_ = 0.6;
    } else if (UIDeviceHardware::isPhone6S()) {
        gradientHeightRatio_ = 0.5;
    } else if (UIDeviceHardware::isPad()) {
        gradientHeightRatio_ = 0.3;
    }
}

// Sets the frames that layoutSubviewsOriginal prefers to its own; the other layout does not read
// them. On a phone, a 400 x 200 view gets a 200 x 200 plane and a bar at (220, 60) of 180 x 80.
void VTCColorPickerView::adjustLeftHueRightGradient() {
    const float width = float(frame().size.width);
    const float height = float(frame().size.height);
    const float ratio = UIDeviceHardware::isPad() ? 0.3f : 0.4f;
    hueSatImageRect_ = CGRectMake(0, 0, width / 2, height);
    gradientViewRect_ =
        CGRectMake(width / 2 + 20, (1 - ratio) * 0.5f * height, width / 2 - 20, ratio * height);
}

void VTCColorPickerView::willMoveToSuperview(UIView* newSuperview) {
    UIView::willMoveToSuperview(newSuperview);
    // This must come first, as the colour is dereferenced below.
    if (!color_) color_ = defaultTintColor();
    crossHairs()->setHidden(false);
    brightnessIndicator()->setHidden(false);
    // The colour passed equals the stored one, so setColorInternal returns early and the block is
    // not called; the call serves to derive hue and saturation and place the markers.
    setColor(*color_);
    updateBrightnessPosition();
    updateGradientColor();
    updateCrosshairPosition();
}

void VTCColorPickerView::layoutSubviewsOriginal() {
    const CGSize size = frame().size;
    // A width of 0 means that adjustLeftHueRightGradient has set no frame.
    hueSatImage()->setFrame(hueSatImageRect_.size.width != 0
                                ? hueSatImageRect_
                                : CGRectMake(10, 10, size.width - 20, size.height - 70));
    gradientView()->setFrame(gradientViewRect_.size.width != 0
                                 ? gradientViewRect_
                                 : CGRectMake(10, size.height - 50, size.width - 20, 40));
    updateBrightnessPosition();
    updateCrosshairPosition();
}

void VTCColorPickerView::layoutSubviews() {
    UIView::layoutSubviews();
    if (useOriginalLayout_) {
        layoutSubviewsOriginal();
        return;
    }
    // Single precision throughout, as the layout was tuned.
    const float width = float(frame().size.width);
    const float height = float(frame().size.height);
    const float margin = UIDeviceHardware::isPhone4() ? 5 : 10;
    const float ratio = float(hueSatWidthRatio_);
    // With a 320 x 200 view, margin 10 and ratios 0.55 and 0.9, the plane is 165 x 180 and the bar
    // starts at x = 200, 110 wide and 162 high. The bar thus ends at 310, 10 points from the right
    // edge.
    const float planeWidth = (width - 20) * ratio;
    const float planeHeight = height - 2 * margin;
    hueSatImage()->setFrame(CGRectMake(10, margin, planeWidth, planeHeight));
    const float barHeight = planeHeight * float(gradientHeightRatio_);
    const float barX = 10 + planeWidth + 25;
    gradientView()->setFrame(
        CGRectMake(barX, (height - barHeight) / 2, (width - 20) * (1 - ratio) - 25, barHeight));
    // The markers are placed from the frames of plane and bar, so this has to follow both setFrame
    // calls.
    updateBrightnessPosition();
    updateCrosshairPosition();
}

void VTCColorPickerView::setTintColor(UIColor tint) {
    hueSatImage()->layer().setBorderColor(tint);
    gradientView()->layer().setBorderColor(tint);
    // The tint starts from the untinted picture each time, so successive tints do not multiply
    // into one another.
    brightnessIndicator()->setImage(
        UIImageVTC::vtc_tintImageWithColor(UIImage::imageNamed(kBrightnessGuideImage), tint));
}

void VTCColorPickerView::setColor(UIColor color) {
    // Hue and saturation are taken from the colour as given, before setColorInternal may swap a
    // grey for its hue-based form. The updates below run even when the colour is unchanged.
    CGFloat hue = 0, saturation = 0;
    color.getHue(&hue, &saturation, nullptr, nullptr);
    currentHue_ = hue;
    currentSaturation_ = saturation;
    setColorInternal(color);
    updateGradientColor();
    updateBrightnessPosition();
    updateCrosshairPosition();
}

void VTCColorPickerView::setColorInternal(UIColor color) {
    if (color_ && *color_ == color) return;
    // Greys, black and white are stored as hue colours with saturation 0 and alpha 1, so that
    // updateBrightnessPosition can read their brightness through getHue.
    if (color.isMonochrome()) {
        CGFloat white = 0;
        color.getWhite(&white, nullptr);
        color_ = UIColor::colorWithHue(0, 0, white, 1);
    } else {
        color_ = color;
    }
    // The colour is stored before the block runs, so passing the same hue-based colour back from
    // it ends at the equality test above.
    if (didChangeColorBlock_) didChangeColorBlock_(*color_);
}

void VTCColorPickerView::updateBrightnessPosition() {
    CGFloat brightness = 0;
    if (color_) color_->getHue(nullptr, nullptr, &brightness, nullptr);
    currentBrightness_ = brightness;
    const CGRect bar = gradientView()->frame();
    // Full brightness lies at the left end: on a bar from x = 200, 110 wide, brightness 0.25 puts
    // the marker at 282.5.
    brightnessIndicator()->setCenter(
        CGPointMake(bar.origin.x + (1 - currentBrightness_) * bar.size.width, CGRectGetMidY(bar)));
}

void VTCColorPickerView::updateCrosshairPosition() {
    const CGRect plane = hueSatImage()->frame();
    // Hue grows to the right and saturation upwards: on a 165 x 180 plane at (10, 10), hue 0.5 and
    // saturation 0.25 give (92.5, 145).
    crossHairs()->setCenter(CGPointMake(plane.origin.x + currentHue_ * plane.size.width,
                                        plane.origin.y + (1 - currentSaturation_) * plane.size.height));
    updateGradientColor();
}

void VTCColorPickerView::updateGradientColor() {
    // Brightness is fixed at 1 because the bar itself shows the way down to black.
    const UIColor bright = UIColor::colorWithHue(currentHue_, currentSaturation_, 1, 1);
    crossHairs()->setBackgroundColor(bright);
    gradientView()->setColor(bright);
}

// Reverses updateCrosshairPosition. The divisions need a plane with a size, which
// dispatchTouchEvent ensures by passing only points inside it.
void VTCColorPickerView::updateHueSatWithMovement(CGPoint point) {
    const CGRect plane = hueSatImage()->frame();
    currentHue_ = (point.x - plane.origin.x) / plane.size.width;
    currentSaturation_ = 1 - (point.y - plane.origin.y) / plane.size.height;
    const UIColor color = UIColor::colorWithHue(currentHue_, currentSaturation_, currentBrightness_, 1);
    // The cross-hair and the bar take the colour at full brightness.
    updateGradientColor();
    // In this mode the markers follow the finger, but the colour is stored and reported only for
    // the touch that ends the drag.
    if (onlyUpdateColorWhenFinished_ && !touchesEnded_) return;
    setColorInternal(color);
}

void VTCColorPickerView::updateBrightnessWithMovement(CGPoint point) {
    const CGRect bar = gradientView()->frame();
    currentBrightness_ = 1 - (point.x - bar.origin.x) / bar.size.width;
    // Hue and saturation come from the kept values, not from the stored colour. Dragging to black
    // stores a colour with no hue, yet dragging back brings the old hue with it.
    const UIColor color = UIColor::colorWithHue(currentHue_, currentSaturation_, currentBrightness_, 1);
    if (onlyUpdateColorWhenFinished_ && !touchesEnded_) return;
    setColorInternal(color);
}

UIColor VTCColorPickerView::defaultTintColor() const {
    auto delegate = UIApplication::sharedApplication().delegate();
    // Without an application delegate or a window, the view's own tint is used.
    if (auto window = delegate ? delegate->window() : nullptr) return window->tintColor();
    return tintColor();
}

void VTCColorPickerView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    touchesEnded_ = false;
    dispatchTouches(touches, event);
}

void VTCColorPickerView::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    touchesEnded_ = false;
    dispatchTouches(touches, event);
}

void VTCColorPickerView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    // Set before dispatching, so that the last point passes the finish-only test in the update
    // methods.
    touchesEnded_ = true;
    dispatchTouches(touches, event);
}

void VTCColorPickerView::dispatchTouches(const UITouchSet& touches, UIEvent* event) {
    // The event's touches take precedence over the set passed in; with several fingers down, each
    // is handled in turn.
    for (const auto& touch : event ? event->allTouches() : touches)
        dispatchTouchEvent(touch->locationInView(this));
}

void VTCColorPickerView::dispatchTouchEvent(CGPoint point) {
    // A plane or bar without size contains no point, so touches are ignored until the layout.
    const CGRect plane = hueSatImage()->frame();
    const CGRect bar = gradientView()->frame();
    // A point outside both parts changes nothing, so a drag that leaves them keeps the last
    // values.
    if (CGRectContainsPoint(plane, point)) {
        crossHairs()->setCenter(point);
        updateHueSatWithMovement(point);
    } else if (CGRectContainsPoint(bar, point)) {
        // The marker follows the finger sideways only and stays on the bar's middle line.
        brightnessIndicator()->setCenter(CGPointMake(point.x, rectCentre(bar).y));
        updateBrightnessWithMovement(point);
    }
}

const std::shared_ptr<VTCBrightnessView>& VTCColorPickerView::gradientView() {
    if (!gradientView_) {
        const CGSize size = frame().size;
        // A starting frame only, replaced at the next layout.
        gradientView_ = VTCBrightnessView::create(CGRectMake(10, size.height - 50, size.width - 20, 40));
        gradientView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                           UIViewAutoresizingFlexibleTopMargin);
        setPickerPartBorder(*gradientView_, defaultTintColor());
        addSubview(gradientView_);
    }
    return gradientView_;
}

const std::shared_ptr<UIImageView>& VTCColorPickerView::hueSatImage() {
    if (!hueSatImage_) {
        const CGSize size = frame().size;
        hueSatImage_ = UIImageView::createWithImage(UIImage::imageNamed(kColorMapImage));
        hueSatImage_->setFrame(CGRectMake(10, 10, size.width - 20, size.height - 70));
        hueSatImage_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        setPickerPartBorder(*hueSatImage_, defaultTintColor());
        addSubview(hueSatImage_);
    }
    return hueSatImage_;
}

const std::shared_ptr<UIView>& VTCColorPickerView::crossHairs() {
    if (!crossHairs_) {
        const CGPoint centre = rectCentre(bounds());
        // The radius of 19 is half the side of 38, which makes a circle. The frame begins at the
        // centre rather than being centred; updateCrosshairPosition then moves it to the colour's
        // place.
        crossHairs_ = UIView::create(CGRectMake(centre.x, centre.y, 38, 38));
        auto& layer = crossHairs_->layer();
        layer.setCornerRadius(19);
        layer.setBorderWidth(2);
        layer.setBorderColor(UIColor::colorWithWhite(0.9, 0.8));
        layer.setShadowColor(UIColor::blackColor());
        layer.setShadowOffset(CGSizeMake(0, 0));
        layer.setShadowRadius(1);
        layer.setShadowOpacity(0.5);
        crossHairs_->setAutoresizingMask(UIViewAutoresizingNone);
        // Going through the accessor makes sure the plane is already a subview to insert above.
        insertSubviewAbove(crossHairs_, hueSatImage());
    }
    return crossHairs_;
}

const std::shared_ptr<UIImageView>& VTCColorPickerView::brightnessIndicator() {
    if (!brightnessIndicator_) {
        // This call also creates the bar if needed, which is why gradientView_ can be used
        // directly further down.
        const CGRect bar = gradientView()->frame();
        brightnessIndicator_ = UIImageView::create(CGRectMake(bar.size.width / 2, bar.origin.y - 4, 16, 48));
        brightnessIndicator_->setImage(UIImageVTC::vtc_tintImageWithColor(
            UIImage::imageNamed(kBrightnessGuideImage), defaultTintColor()));
        brightnessIndicator_->setBackgroundColor(UIColor::clearColor());
        brightnessIndicator_->setAutoresizingMask(UIViewAutoresizingNone);
        insertSubviewAbove(brightnessIndicator_, gradientView_);
    }
    return brightnessIndicator_;
}
