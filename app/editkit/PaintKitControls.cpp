/*
 * Lays out controls inside a rectangle the caller gives and adds them to the caller's view. The
 * new controls are returned so that a screen can keep them and later enable or select them.
 */
#include "PaintKitControls.h"

#include "EditKitSample.h"

#include "platform/graphics/UIFont.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISlider.h"

namespace PaintKitControls {

std::vector<std::shared_ptr<UIButton>>
addButtonRow(UIView& view, CGRect row,
             const std::vector<std::pair<std::string, std::function<void()>>>& buttons) {
    std::vector<std::shared_ptr<UIButton>> made;
    // Slots touch without gaps: three buttons in a row 304 points wide get about 101.3 each. With
    // no buttons the loop does not run and the width goes unused.
    const CGFloat width = row.size.width / CGFloat(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        made.push_back(EditKitSample::addButton(
            view, CGRectMake(row.origin.x + width * CGFloat(i), row.origin.y, width, row.size.height),
            buttons[i].first, buttons[i].second));
    }
    // Same order as `buttons`, so callers can pick a button by its position.
    return made;
}

std::shared_ptr<UISlider> addSliderRow(UIView& view, CGRect row, const std::string& title, float minimum,
                                       float maximum, float value, std::function<void(float)> changed) {
    constexpr CGFloat kTitleWidth = 72;
    auto label = UILabel::create(CGRectMake(row.origin.x, row.origin.y, kTitleWidth, row.size.height));
    label->setText(title);
    label->setFont(UIFont::systemFontOfSize(16));
    label->setTextColor(UIColor::whiteColor());
    view.addSubview(label);
    auto slider = UISlider::create(
        CGRectMake(row.origin.x + kTitleWidth, row.origin.y, row.size.width - kTitleWidth, row.size.height));
    // The range goes in before the value, since a slider clamps its value to its current range.
    // The handler is attached last, so setting the starting value does not call `changed`.
    slider->setMinimumValue(minimum);
    slider->setMaximumValue(maximum);
    slider->setValue(value);
    slider->addTarget(
        slider.get(),
        [changed = std::move(changed)](UIControl& sender, UIEvent*) {
            // The cast holds because this handler is attached to this slider alone.
            changed(static_cast<UISlider&>(sender).value());
        },
        UIControlEventValueChanged);
    view.addSubview(slider);
    return slider;
}

} // namespace PaintKitControls
