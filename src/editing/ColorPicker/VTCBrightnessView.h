#pragma once
// The colour picker's brightness bar: a gradient from the colour at full brightness (left) to black (right).

#include <optional>

#include "platform/graphics/CGGradient.h"
#include "platform/ui/UIView.h"

class VTCBrightnessView : public UIView {
public:
    static std::shared_ptr<VTCBrightnessView> create(CGRect frame);

    std::optional<UIColor> color() const { return color_; }
    // A different colour rebuilds the gradient and redraws.
    void setColor(UIColor color);
    void drawRect(CGRect rect) override;

    const CGGradient& gradient() const { return gradient_; }

private:
    void setupGradient();

    CGGradient gradient_;
    std::optional<UIColor> color_;
};
