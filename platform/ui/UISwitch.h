/*
 * Holds the switch's state and tints, with user taps and calls from code both changing the value
 * through setOn.
 */
#pragma once
// An on/off switch of the platform's fixed size (51 x 31); a tap flips it and sends value changed.

#include <optional>

#include "platform/ui/UIControl.h"

class UISwitch : public UIControl {
public:
    static constexpr CGSize kSize{51, 31};

    UISwitch();
    static std::shared_ptr<UISwitch> create(CGRect frame = CGRectZero);
    void initWithFrame(CGRect frame) override;

    bool isOn() const { return on_; }
    void setOn(bool on);
    void setOn(bool on, bool animated);
    std::optional<UIColor> onTintColor() const { return onTint_; }
    void setOnTintColor(std::optional<UIColor> color);
    std::optional<UIColor> thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(std::optional<UIColor> color);

    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    CGSize sizeThatFits(CGSize size) const override {
        (void)size;
        // The proposed size has no influence, so layout gets the same size that initWithFrame
        // applies.
        return kSize;
    }
    void drawRect(CGRect rect) override;

private:
    bool on_ = false;
    // Empty means the default green of the on state.
    std::optional<UIColor> onTint_;
    // Empty means a white thumb.
    std::optional<UIColor> thumbTint_;
};
