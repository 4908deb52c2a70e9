/*
 * Widens the area in which a button takes touches, through one hit-test hook shared by all
 * buttons. The margins live on the button as four associated floats, which the hook reads back
 * through enlargedRect to decide whether to answer itself or leave the touch to the platform.
 * Setting margins installs the hook, so callers need not call load first.
 */
#include "foundation/UIButton+EnlargeTouchArea.h"

#include "platform/ui/UIButton.h"

#include <any>
#include <array>
#include <optional>

namespace UIButtonEnlargeTouchArea {

namespace {

// Top, right, bottom, left; each held in single precision.
constexpr std::array<const char*, 4> kMarginKeys{
    "UIButtonEnlargeTouchArea.top", "UIButtonEnlargeTouchArea.right", "UIButtonEnlargeTouchArea.bottom",
    "UIButtonEnlargeTouchArea.left"};

std::optional<float> margin(const UIButton& button, std::size_t index) {
    const std::any* value = button.associatedObject(kMarginKeys[index]);
    if (!value) return std::nullopt;
    // The cast matches the exact type, so a margin stored as a double would read as missing; the
    // setter therefore converts to float.
    if (const float* f = std::any_cast<float>(value)) return *f;
    return std::nullopt;
}

// The platform's hit test is right for a button that must not take touches: it takes none when hidden,
// transparent or not interactive, and none outside its bounds when disabled.
bool takesEnlargedTouches(const UIButton& button) {
    return !button.isHidden() && button.alpha() > 0.01 && button.isUserInteractionEnabled() &&
           button.isEnabled();
}

// Has three answers: nullopt leaves the decision to the platform, the button claims the touch, and
// a null view means the touch missed.
std::optional<std::shared_ptr<UIView>> enlargedHitTest(UIButton& button, CGPoint point, const UIEvent*) {
    const CGRect area = enlargedRect(button);
    if (CGRectEqualToRect(area, button.bounds()) || !takesEnlargedTouches(button)) return std::nullopt;
    if (CGRectContainsPoint(area, point)) return button.shared_from_this();
    return std::shared_ptr<UIView>();
}

} // namespace

void load() {
    static const bool installed = [] {
        UIButton::setHitTestHook(enlargedHitTest);
        return true;
    }();
    (void)installed;
}

void setEnlargeEdgeWithTop(const std::shared_ptr<UIButton>& button, double top, double right, double bottom,
                           double left) {
    if (!button) return;
    load();
    const std::array<double, 4> values{top, right, bottom, left};
    for (std::size_t i = 0; i < values.size(); ++i)
        button->setAssociatedObject(kMarginKeys[i], float(values[i]));
}

void setEnlargeEdgeWithWidth(const std::shared_ptr<UIButton>& button, double width, double height) {
    setEnlargeEdgeWithTop(button, height / 2, width / 2, height / 2, width / 2);
}

CGRect enlargedRect(const UIButton& button) {
    const CGRect b = button.bounds();
    const auto top = margin(button, 0), right = margin(button, 1), bottom = margin(button, 2),
               left = margin(button, 3);
    if (!top || !right || !bottom || !left) return b;
    // Bounds of 40 x 20 at the origin with 10 left and right and 5 top and bottom become 60 x 30
    // at (-10, -5).
    return {{b.origin.x - *left, b.origin.y - *top},
            {b.size.width + *left + *right, b.size.height + *top + *bottom}};
}

} // namespace UIButtonEnlargeTouchArea
