/*
 * Keeps the style, colour and visibility choices of a busy indicator and overrides sizing and
 * drawing to follow them.
 */
#pragma once
// The spinning wheel: twelve spokes turned by an endless layer animation while animating.

#include <optional>

#include "platform/ui/UIView.h"

enum class UIActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class UIActivityIndicatorView : public UIView {
public:
    UIActivityIndicatorView();
    static std::shared_ptr<UIActivityIndicatorView> create(UIActivityIndicatorViewStyle style);

    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style);
    std::optional<UIColor> color() const { return color_; }
    void setColor(std::optional<UIColor> color);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;

private:
    UIActivityIndicatorViewStyle style_ = UIActivityIndicatorViewStyle::White;
    // Empty means the style decides: grey for Gray, white for the two others.
    std::optional<UIColor> color_;
    // True matches the constructor, which hides a wheel that has not been started.
    bool hidesWhenStopped_ = true;
    // Guards startAnimating and stopAnimating against repeated calls.
    bool animating_ = false;
};
