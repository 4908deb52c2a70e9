/*
 * Creates labels from layout records and fits text into a label by trial: each step sets a smaller
 * font, lets the label resize itself and compares its width with the starting one. Both text
 * functions share that loop and hand it a callback that applies a size in their own way, styled or
 * plain. The loop leaves the label resized, so they save the centre beforehand, restore it
 * afterwards and only then render the snapshot they return.
 */
#include "foundation/UILabel+Tavik.h"

#include "foundation/FontFitting.h"
#include "foundation/UIFont+Tavik.h"
#include "foundation/UIInfo.h"
#include "foundation/UIView+Screenshot.h"
#include "foundation/UIView+Tavik.h"
#include "foundation/ViewFactoryFrame.h"
#include "platform/ui/UILabel.h"

#include <functional>

namespace UILabelTavik {

namespace {

constexpr double kShrink = 0.98;
constexpr double kWidthShare = 0.9;
constexpr double kStrokeWidth = 3;

// Shrinks from the label's height until the fitted width is below 90% of the label's width.
void fitLoop(UILabel& label, const std::function<void(double size)>& setSize) {
    // Width and height are read before the first sizeToFit overwrites them. A label 200 wide and
    // 50 high is tried at 50, then 49, then 48.02 and so on, until the fitted width is below 180.
    const CGFloat width = label.bounds().size.width;
    double size = label.bounds().size.height;
    while (true) {
        setSize(std::max(size, FontFitting::kMinimumFontSize));
        label.sizeToFit();
        size *= kShrink;
        // Here size already holds the next step, so the loop ends before trying one below the
        // minimum.
        if (label.frame().size.width < kWidthShare * width || size < FontFitting::kMinimumFontSize) break;
    }
}

} // namespace

std::shared_ptr<UILabel> labelWithBGImagePrefix(const std::shared_ptr<const UIInfo>& info,
                                                const std::shared_ptr<UIView>& addToView, bool adjustRect) {
    auto label = UILabel::create(ViewFactoryFrame::frameForRecord(info, addToView, adjustRect));
    UIViewTavik::setDebugBackgroundColor(label);
    ViewFactoryFrame::addToParent(addToView, label);
    return label;
}

std::shared_ptr<UIImage> setText(const std::shared_ptr<UILabel>& label,
                                 const std::optional<std::string>& text,
                                 const std::optional<std::string>& family, const std::string& face,
                                 const std::optional<UIColor>& color, int colorType, bool keepBounds) {
    if (!label) return nullptr;
    const CGRect bounds = label->bounds();
    const CGPoint center = label->center();
    const std::optional<UIColor> fill = colorType == 0 ? color : std::nullopt;
    const std::optional<UIColor> stroke = colorType == 0 ? std::nullopt : color;
    // Resolved once (an unknown family is logged once, and the text goes plain); each step changes the size.
    std::optional<NSTextAttributes> attributes;
    if (text && family)
        attributes = UIFontTavik::createTextAttributesWithFamily(
            *family, face, std::max(bounds.size.height, FontFitting::kMinimumFontSize), fill, stroke,
            kStrokeWidth);
    fitLoop(*label, [&](double size) {
        if (attributes && attributes->font) {
            attributes->font = attributes->font->fontWithSize(size);
            label->setAttributedText(*text, *attributes);
            return;
        }
        label->setFont(UIFont::systemFontOfSize(size));
        label->setText(text.value_or(""));
    });
    label->setCenter(center);
    // Done before the snapshot, so with keepBounds the label is rendered at its original size, not
    // the fitted one.
    if (keepBounds) label->setBounds(bounds);
    return UIViewScreenshot::imageByRenderingView(label, false, nullptr);
}

std::shared_ptr<UIImage> setText(const std::shared_ptr<UILabel>& label,
                                 const std::optional<std::string>& text, const std::string& name,
                                 const std::optional<UIColor>& color) {
    if (!label) return nullptr;
    const CGPoint center = label->center();
    label->setTextColor(color.value_or(UIColor::blackColor()));
    label->setText(text.value_or(""));
    // Resolved once, outside the loop; the callback only derives other sizes from this font.
    const UIFont base = FontFitting::resolveFont(name, label->bounds().size.height);
    fitLoop(*label, [&](double size) { label->setFont(base.fontWithSize(size)); });
    label->setCenter(center);
    return UIViewScreenshot::imageByRenderingView(label, false, nullptr);
}

} // namespace UILabelTavik
