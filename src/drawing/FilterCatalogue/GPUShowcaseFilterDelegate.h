#pragma once
// What the filter catalogue tells its delegate when the user lets go of its slider. Both operations are
// optional: a delegate says which it answers, and only those are sent.

#include <memory>

class UIImage;

class GPUShowcaseFilterDelegate {
public:
    virtual ~GPUShowcaseFilterDelegate() = default;

    // The filter's parameter has been updated from the slider.
    virtual bool respondsToFilterSettingsSliderValueChanged() const { return false; }
    virtual void filterSettingsSliderValueChanged() {}

    // The catalogue's image filtered again with the updated parameter.
    virtual bool respondsToRefilterWithResult() const { return false; }
    virtual void refilterWithResult(const std::shared_ptr<UIImage>& result) { (void)result; }
};
