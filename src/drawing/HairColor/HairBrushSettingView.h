#pragma once
// The hair-colour brush panel: a strip drawn from the "home-content-*" layout records with a brush-size
// slider (32 to 256 backing pixels, from 128) and, in type 0, a strength slider (0.4 to 1.0, from 1.0),
// each with its end pictures. It keeps the last values and reports every touch and change to its weak
// delegate; it never talks to the canvas itself. Type 1 has the size slider alone, moved down to the
// middle of where the two would be.
//
//     auto panel = HairBrushSettingView::initWithSuperview(view(), 0); panel->setDelegate(self);

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "drawing/HairColor/HairBrushSettingViewDelegate.h"
#include "platform/ui/UIView.h"

class UIImage;
class UIInfo;
class UISlider;

class HairBrushSettingView : public UIView {
public:
    static constexpr int kSizeSliderTag = 0;
    static constexpr int kAlphaSliderTag = 1;
    static constexpr float kMinimumBrushSize = 32;
    static constexpr float kMaximumBrushSize = 256;
    static constexpr float kStartBrushSize = 128;
    static constexpr float kMinimumBlendAlpha = 0.4f;
    static constexpr float kMaximumBlendAlpha = 1.0f;

    // A panel of the given type added to the parent, framed by its background record.
    static std::shared_ptr<HairBrushSettingView> initWithSuperview(const std::shared_ptr<UIView>& parent,
                                                                   std::int64_t type);
    // The type (also the view's tag) and the layout records; no controls yet.
    void initWithFrame(CGRect frame, std::int64_t type);
    using UIView::initWithFrame;

    // The largest alpha of any pixel, 0 to 1; 0 for nullptr.
    static double getMaxAlpha(const std::shared_ptr<UIImage>& image);

    std::shared_ptr<HairBrushSettingViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<HairBrushSettingViewDelegate>& delegate) { delegate_ = delegate; }
    std::int64_t type() const { return type_; }
    // Three copies of the bundle's "Particle", for the host's canvas.
    const std::vector<std::shared_ptr<UIImage>>& brushTextures() const { return brushTextures_; }
    std::int64_t brushShape() const { return brushShape_; }
    void setBrushShape(std::int64_t shape) { brushShape_ = shape; }
    double brushSize() const { return brushSize_; }
    double blendAlpha() const { return blendAlpha_; }
    // Kept for the host.
    const std::vector<std::shared_ptr<UIView>>& buttons() const { return buttons_; }
    void setButtons(std::vector<std::shared_ptr<UIView>> buttons) { buttons_ = std::move(buttons); }
    const std::shared_ptr<UISlider>& sizeSlider() const { return sizeSlider_; }
    // nullptr in type 1.
    const std::shared_ptr<UISlider>& alphaSlider() const { return alphaSlider_; }
    // The size slider's; setting it sets both sliders'.
    std::optional<UIColor> minimumTrackTintColor() const;
    void setMinimumTrackTintColor(const std::optional<UIColor>& color);

private:
    void decodeUI();
    // A slider in the panel from its layout record, with its end pictures, range and events.
    std::shared_ptr<UISlider> drawSlider(bool isSize);
    void onSliderTouchesBegan(UISlider* slider);
    void onSliderTouchesEnded(UISlider* slider);
    void onSliderValueChanged(UISlider* slider);
    void updateSliderValue(const UISlider& slider);

    std::weak_ptr<HairBrushSettingViewDelegate> delegate_;
    std::int64_t type_ = 0;
    std::vector<std::shared_ptr<UIImage>> brushTextures_;
    std::int64_t brushShape_ = 0;
    double brushSize_ = 0;
    double blendAlpha_ = 0;
    std::vector<std::shared_ptr<UIView>> buttons_;
    std::shared_ptr<UISlider> sizeSlider_;
    std::shared_ptr<UISlider> alphaSlider_;
    std::shared_ptr<UIInfo> bg_;
    std::shared_ptr<UIInfo> sliderMin_;
    std::shared_ptr<UIInfo> sliderMax_;
    std::shared_ptr<UIInfo> sliderRect_;
    std::shared_ptr<UIInfo> sliderAlphaMin_;
    std::shared_ptr<UIInfo> sliderAlphaMax_;
    std::shared_ptr<UIInfo> sliderAlphaRect_;
};
