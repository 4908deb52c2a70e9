#pragma once
// A round colour swatch: a circle of `color` filling the square button, with an optional overlay picture
// (a pattern or a selection mark) above it in one image view tagged kMaskImageTag.
//
//     auto swatch = HairColorButton::create(CGRectMake(0, 0, 44, 44)); swatch->setColor(colour);

#include <memory>
#include <optional>

#include "platform/ui/UIButton.h"

class UIImage;

class HairColorButton : public UIButton {
public:
    static constexpr int kMaskImageTag = 1234321;

    static std::shared_ptr<HairColorButton> create(CGRect frame = CGRectZero);

    // Overlays the picture (nullptr clears it), reusing the one overlay view.
    void setMaskImage(const std::shared_ptr<UIImage>& image);
    const std::shared_ptr<UIImage>& maskImage() const { return maskImage_; }
    void setColor(const UIColor& color);
    // Red when no colour was ever given (and red is kept from then on).
    const UIColor& color();

    void drawRect(CGRect rect) override;

private:
    std::optional<UIColor> color_;
    std::shared_ptr<UIImage> maskImage_;
};
