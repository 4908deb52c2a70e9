#pragma once
// What the hair-colour brush panel reports; all three are required. `type` is the slider's tag:
// HairBrushSettingView::kSizeSliderTag or kAlphaSliderTag.

#include <cstdint>

class HairBrushSettingView;

class HairBrushSettingViewDelegate {
public:
    virtual ~HairBrushSettingViewDelegate() = default;
    virtual void brushSettingViewSliderTouchesBegan(HairBrushSettingView& view, std::int64_t type) = 0;
    virtual void brushSettingViewChangeValue(HairBrushSettingView& view, std::int64_t type) = 0;
    // A touch on a slider ended, inside it or outside.
    virtual void brushSettingViewSliderTouchesEnded(HairBrushSettingView& view, std::int64_t type) = 0;
};
