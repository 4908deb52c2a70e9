#pragma once
// Picks a colour by hue and saturation on a plane (the colour map, hue across, saturation falling downwards,
// with a round cross-hair) and by brightness on a bar (the colour at full brightness on the left to black
// on the right, with a slider indicator). Every committed change goes to the block; setting the colour at
// creation and the refresh on entering a superview report nothing. Side by side by default; the stacked
// layout (`useOriginalLayout`) puts the bar under the plane.

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/UIImageView.h"
#include "platform/ui/UIView.h"

class VTCBrightnessView;

class VTCColorPickerView : public UIView {
public:
    using DidChangeColorBlock = std::function<void(const UIColor& color)>;

    static std::shared_ptr<VTCColorPickerView> create(CGRect frame, std::optional<UIColor> color,
                                                      DidChangeColorBlock block);
    // The colour is stored as it is, without a report.
    void initWithFrame(CGRect frame, std::optional<UIColor> color, DidChangeColorBlock block);
    using UIView::initWithFrame;

    // Fills the stacked layout's rectangles for the plane on the left and the bar on the right.
    void adjustLeftHueRightGradient();
    void willMoveToSuperview(UIView* newSuperview) override;
    void layoutSubviews() override;
    void layoutSubviewsOriginal();
    // The borders of the plane and the bar and the indicator take the tint; the view's own tint is kept.
    void setTintColor(UIColor tint);
    // Takes the colour's hue and saturation, commits the colour (reported when it differs) and moves the
    // cross-hair and the indicator to it.
    void setColor(UIColor color);
    std::optional<UIColor> color() const { return color_; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    // A point in the picker: on the plane it picks hue and saturation, on the bar brightness.
    void dispatchTouchEvent(CGPoint point);

    // Made on first use.
    const std::shared_ptr<VTCBrightnessView>& gradientView();
    const std::shared_ptr<UIImageView>& hueSatImage();
    const std::shared_ptr<UIView>& crossHairs();
    const std::shared_ptr<UIImageView>& brightnessIndicator();

    const DidChangeColorBlock& didChangeColorBlock() const { return didChangeColorBlock_; }
    void setDidChangeColorBlock(DidChangeColorBlock block) { didChangeColorBlock_ = std::move(block); }
    bool useOriginalLayout() const { return useOriginalLayout_; }
    void setUseOriginalLayout(bool original) { useOriginalLayout_ = original; }
    bool onlyUpdateColorWhenFinished() const { return onlyUpdateColorWhenFinished_; }
    void setOnlyUpdateColorWhenFinished(bool finished) { onlyUpdateColorWhenFinished_ = finished; }
    double hueSatWidthRatio() const { return hueSatWidthRatio_; }
    void setHueSatWidthRatio(double ratio) { hueSatWidthRatio_ = ratio; }
    double gradientHeightRatio() const { return gradientHeightRatio_; }
    void setGradientHeightRatio(double ratio) { gradientHeightRatio_ = ratio; }
    CGRect hueSatImageRect() const { return hueSatImageRect_; }
    void setHueSatImageRect(CGRect rect) { hueSatImageRect_ = rect; }
    CGRect gradientViewRect() const { return gradientViewRect_; }
    void setGradientViewRect(CGRect rect) { gradientViewRect_ = rect; }

    double currentHue() const { return currentHue_; }
    double currentSaturation() const { return currentSaturation_; }
    double currentBrightness() const { return currentBrightness_; }

private:
    void initExtra();
    // Commits a colour: a grey becomes hue 0, saturation 0 and alpha 1; the block hears of any change.
    void setColorInternal(UIColor color);
    void updateBrightnessPosition();
    void updateCrosshairPosition();
    void updateGradientColor();
    void updateHueSatWithMovement(CGPoint point);
    void updateBrightnessWithMovement(CGPoint point);
    UIColor defaultTintColor() const;
    void dispatchTouches(const UITouchSet& touches, UIEvent* event);

    double currentBrightness_ = 0;
    double currentHue_ = 0;
    double currentSaturation_ = 0;
    bool touchesEnded_ = false;
    bool useOriginalLayout_ = false;
    bool onlyUpdateColorWhenFinished_ = false;
    DidChangeColorBlock didChangeColorBlock_;
    std::optional<UIColor> color_;
    double hueSatWidthRatio_ = 0;
    double gradientHeightRatio_ = 0;
    std::shared_ptr<VTCBrightnessView> gradientView_;
    std::shared_ptr<UIImageView> brightnessIndicator_;
    std::shared_ptr<UIImageView> hueSatImage_;
    std::shared_ptr<UIView> crossHairs_;
    CGRect hueSatImageRect_ = CGRectZero;
    CGRect gradientViewRect_ = CGRectZero;
};
