/*
 * Sets up a label's text, colour, font and alignment in one call, either at a size the caller
 * names or at the largest one that trial layouts find to fit the label's height.
 */
#include "foundation/UILabel+LabelText.h"

#include "foundation/FontFitting.h"
#include "platform/ui/UILabel.h"

namespace UILabelLabelText {

namespace {
constexpr int kLargestFontSize = 60;
} // namespace

void setLabelText(const std::shared_ptr<UILabel>& label, const std::string& text, double textFontSize,
                  const std::string& fontName, const std::optional<UIColor>& textColor,
                  NSTextAlignment textAlignment) {
    if (!label) return;
    label->setTextColor(textColor.value_or(UIColor::blackColor()));
    label->setText(text);
    label->setFont(FontFitting::resolveFont(fontName, textFontSize));
    label->setTextAlignment(textAlignment);
}

int setLabelText(const std::shared_ptr<UILabel>& label, const std::string& text, const std::string& fontName,
                 const std::optional<UIColor>& textColor, NSTextAlignment textAlignment,
                 double adjustFontSize) {
    if (!label) return 0;
    label->setNumberOfLines(1);
    label->setTextColor(textColor.value_or(UIColor::blackColor()));
    label->setText(text);
    const double factor = adjustFontSize <= 0.0001 ? 1 : adjustFontSize;
    // The trial layouts resize the label, so its frame is read first, both for the limit and for
    // putting it back after the loop.
    const CGRect frame = label->frame();
    const CGFloat limit = factor * frame.size.height;
    const UIFont base = FontFitting::resolveFont(fontName, kLargestFontSize);
    // A font has a size of at least one point here, so the search ends at 1 when nothing fits.
    int size = kLargestFontSize;
    for (; size > 1; --size) {
        label->setFont(base.fontWithSize(size));
        label->sizeToFit();
        // Only the height is tested, so a long text can come out wider than the restored frame.
        if (label->frame().size.height <= limit) break;
    }
    // Reached only when 60 down to 2 were all too tall; the label still holds size 2 then, so 1 is
    // applied unmeasured.
    if (size == 1) label->setFont(base.fontWithSize(size));
    label->setFrame(frame);
    label->setTextAlignment(textAlignment);
    return size;
}

} // namespace UILabelLabelText
