#pragma once
// Sliders built from layout records, and sliders dressed in bundle artwork.

#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/ui/UIControl.h"

class UIView;
class UISlider;
class UIInfo;

namespace UISliderTavik {

inline constexpr const char* kLeftTrackName = "slider-alpha-left-track";
inline constexpr const char* kRightTrackName = "slider-alpha-right-track";
inline constexpr const char* kThumbName = "slider-alpha-thumb";

// The record's frame made relative to the parent, centred on that frame's middle; added to the parent.
std::shared_ptr<UISlider> sliderViewWithBGImagePrefix(const std::shared_ptr<const UIInfo>& info,
                                                      const std::shared_ptr<UIView>& addToView);
// The same, with the target's actions on value changed, on touch down, and on touch up inside or outside
// (each only when given).
std::shared_ptr<UISlider> sliderViewWithBGImagePrefix(const std::shared_ptr<const UIInfo>& info,
                                                      const std::shared_ptr<UIView>& addToView,
                                                      const void* target,
                                                      UIControl::Action valueChangedSelector,
                                                      UIControl::Action touchBeganSelector,
                                                      UIControl::Action touchEndedSelector);

// A clear slider whose track images are the named images scaled to cover the frame, and whose thumb is
// the thumb image scaled to cover a square twice the track image's height (normal and highlighted). Not
// added to any view.
std::shared_ptr<UISlider> createCustomSlider(CGRect frame, const std::string& leftTrackName,
                                             const std::string& rightTrackName, const std::string& thumbName);
// With "slider-alpha-left-track", "slider-alpha-right-track" and "slider-alpha-thumb".
std::shared_ptr<UISlider> createCustomSlider(CGRect frame);

} // namespace UISliderTavik
