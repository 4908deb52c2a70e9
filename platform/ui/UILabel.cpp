/*
 * Measures and draws one text with the label's font, colours and line rules. Setters store a value
 * and call contentChanged, several of them only when something differs. Drawing runs from drawRect
 * to drawTextInRect, which takes the font from fittedFont and the place from textRectForBounds.
 * Measuring and drawing both build on drawingAttributes, so that they agree on the font and style.
 * contentSignature writes out the values a plain label's picture depends on, so a new property
 * that alters the drawing belongs there too.
 */
#include "platform/ui/UILabel.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <typeinfo>

#include <fmt/format.h>

#include "platform/graphics/UIGraphics.h"

UILabel::UILabel() : font_(UIFont::systemFontOfSize(17)) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

std::shared_ptr<UILabel> UILabel::create(CGRect frame) {
    auto label = std::make_shared<UILabel>();
    label->initWithFrame(frame);
    return label;
}

// Setting what a label shows already (a score set to itself every frame) leaves its picture as drawn.
void UILabel::setText(std::string text) {
    // With attributes set, even the same text goes on, because plain text has to drop them.
    if (text == text_ && !attributes_) return;
    text_ = std::move(text);
    attributes_.reset();
    contentChanged();
}

void UILabel::setAttributedText(std::string text, const NSTextAttributes& attributes) {
    text_ = std::move(text);
    attributes_ = attributes;
    // Font and colour are taken over only when given, the alignment in any case. The label's own
    // fields must follow, since drawingAttributes lays them over the attributes.
    if (attributes.font) font_ = *attributes.font;
    if (attributes.foregroundColor) textColor_ = *attributes.foregroundColor;
    alignment_ = attributes.alignment;
    contentChanged();
}

void UILabel::setFont(const UIFont& font) {
    if (font == font_ && !attributes_) return;
    font_ = font;
    // Written into the attributes as well, so that both copies stay the same.
    if (attributes_) attributes_->font = font;
    contentChanged();
}

void UILabel::setTextColor(UIColor color) {
    if (color == textColor_ && !attributes_) return;
    textColor_ = color;
    if (attributes_) attributes_->foregroundColor = color;
    contentChanged();
}

void UILabel::setHighlightedTextColor(std::optional<UIColor> color) {
    highlightedTextColor_ = color;
    contentChanged();
}

void UILabel::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    contentChanged();
}

void UILabel::setTextAlignment(NSTextAlignment alignment) {
    if (alignment == alignment_ && !attributes_) return;
    alignment_ = alignment;
    if (attributes_) attributes_->alignment = alignment;
    contentChanged();
}

void UILabel::setNumberOfLines(int lines) {
    // Zero means no limit on the lines; a negative count is taken as zero.
    numberOfLines_ = std::max(0, lines);
    contentChanged();
}

void UILabel::setLineBreakMode(NSLineBreakMode mode) {
    lineBreakMode_ = mode;
    contentChanged();
}

void UILabel::setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjustsFontSizeToFitWidth_ = adjusts;
    contentChanged();
}

void UILabel::setMinimumScaleFactor(CGFloat factor) {
    minimumScaleFactor_ = std::clamp<CGFloat>(factor, 0, 1);
    contentChanged();
}

void UILabel::setShadowColor(std::optional<UIColor> color) {
    shadowColor_ = color;
    contentChanged();
}

void UILabel::setShadowOffset(CGSize offset) {
    shadowOffset_ = offset;
    contentChanged();
}

void UILabel::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    contentChanged();
}

NSTextAttributes UILabel::drawingAttributes(const UIFont& font) const {
    // Starts from the attributed text's values so that those the label has no field for, such as
    // the stroke colour, survive; the label's fields then replace the rest.
    NSTextAttributes a = attributes_ ? *attributes_ : NSTextAttributes{};
    a.font = font;
    UIColor color = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
    // Halves the colour's own alpha, so a text at 0.8 is drawn at 0.4 while disabled.
    if (!enabled_) color = color.colorWithAlphaComponent(color.alpha() * 0.5);
    a.foregroundColor = color;
    a.alignment = alignment_;
    a.lineBreakMode = lineBreakMode_;
    return a;
}

// A label of several lines wraps its words and truncates only the last line it shows, so its text is measured
// wrapped whatever its break mode; measured with truncation it would be one line.
NSTextAttributes UILabel::measuringAttributes(const UIFont& font, int lines) const {
    NSTextAttributes a = drawingAttributes(font);
    if (lines != 1) a.lineBreakMode = NSLineBreakMode::WordWrap;
    return a;
}

UIFont UILabel::fittedFont() const {
    // Only a label of exactly one line shrinks its text.
    if (!adjustsFontSizeToFitWidth_ || numberOfLines_ != 1 || text_.empty()) return font_;
    const CGFloat width = bounds().size.width;
    // 17 points with a factor of 0.5 stop at 8.5; a factor of 0 stops at 1 point.
    const CGFloat smallest = std::max<CGFloat>(1, font_.pointSize() * minimumScaleFactor_);
    UIFont font = font_;
    // Goes down by half a point until the unwrapped text fits the width. The last step lands on
    // the smallest size itself: with a limit of 15.3 the sizes are 17, 16.5, 16, 15.5, 15.3. The
    // text may still be too wide there.
    while (font.pointSize() > smallest &&
           NSStringSizeWithAttributes(text_, drawingAttributes(font), 0).width > width) {
        font = font.fontWithSize(std::max(smallest, font.pointSize() - 0.5));
    }
    return font;
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    if (text_.empty()) return CGSizeZero;
    const NSTextAttributes a = measuringAttributes(font_, numberOfLines_);
    // Uses the full font, not the fitted one, so the answer is the size at which nothing needs to
    // shrink. One line is measured without a width limit and can come out wider than the size
    // offered.
    CGSize fitted = NSStringSizeWithAttributes(text_, a, numberOfLines_ == 1 ? 0 : size.width);
    // Text that wraps to five lines in a label of two is cut to two line heights: at 20.3 each,
    // 40.6 rounds up to 41.
    if (numberOfLines_ > 0)
        fitted.height = std::min(fitted.height, std::ceil(font_.lineHeight() * numberOfLines_));
    return fitted;
}

CGRect UILabel::textRectForBounds(CGRect bounds, int numberOfLines) const {
    const UIFont font = fittedFont();
    CGSize size = NSStringSizeWithAttributes(text_, measuringAttributes(font, numberOfLines),
                                             numberOfLines == 1 ? 0 : bounds.size.width);
    if (numberOfLines > 0) size.height = std::min(size.height, std::ceil(font.lineHeight() * numberOfLines));
    size.width = std::min(size.width, bounds.size.width);
    size.height = std::min(size.height, bounds.size.height);
    // The rectangle keeps the full width so that the alignment has room to act, and only the
    // height is the text's. Text 20 tall in bounds 100 tall at y = 10 starts at 10 + 40 = 50.
    return {{bounds.origin.x, bounds.origin.y + (bounds.size.height - size.height) / 2},
            {bounds.size.width, size.height}};
}

void UILabel::drawTextInRect(CGRect rect) {
    if (text_.empty()) return;
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const NSTextAttributes a = drawingAttributes(fittedFont());
    // The text's own rectangle, centred vertically; wrapped text keeps to the label's lines.
    const CGRect textRect = textRectForBounds(rect, numberOfLines_);
    CGRect drawRect = textRect;
    // In a label shorter than its font's line the text rectangle was cut to the label's height;
    // one line gets its full height back and reaches out below. The font is always present, as
    // drawingAttributes sets it.
    if (numberOfLines_ == 1) drawRect.size.height = std::max(drawRect.size.height, a.font->lineHeight());
    // Drawn first so that it lies under the text. The stroke colour changes too, or an outlined
    // text would cast an outline in its own colour.
    if (shadowColor_) {
        NSTextAttributes shadow = a;
        shadow.foregroundColor = *shadowColor_;
        shadow.strokeColor = *shadowColor_;
        NSStringDrawInRectWithAttributes(
            context, text_, CGRectOffset(drawRect, shadowOffset_.width, shadowOffset_.height), shadow);
    }
    NSStringDrawInRectWithAttributes(context, text_, drawRect, a);
}

void UILabel::drawRect(CGRect rect) {
    if (text_.empty()) return UIView::drawRect(rect);
    drawTextInRect(rect);
}

// An empty answer means that the label has no signature. Numbers are written with fixed decimals,
// so differences too small for those decimals give the same signature.
std::string UILabel::contentSignature() const {
    // Subclasses may draw their text otherwise; attributed text keeps its own picture.
    if (typeid(*this) != typeid(UILabel) || attributes_ || text_.empty()) return {};
    auto color = [](const UIColor& c) {
        return fmt::format("{:.4f},{:.4f},{:.4f},{:.4f}", c.red(), c.green(), c.blue(), c.alpha());
    };
    const CGRect b = bounds();
    // The length comes before the text because the text may itself hold the separator: "a|b" is
    // written as 3|a|b.
    std::string signature =
        fmt::format("label|{}|{}|{}|{}|{:.4f}|{}|{}|", text_.size(), text_, font_.fontName(),
                    font_.faceDescription(), font_.pointSize(), font_.isBold(), font_.isItalic());
    fmt::format_to(std::back_inserter(signature), "{}|{}|{}|{}|{}|{}|{}|{}|{}|{:.4f}|{}|{:.3f},{:.3f}|",
                   color(textColor_), highlightedTextColor_ ? color(*highlightedTextColor_) : "-",
                   highlighted_, int(alignment_), numberOfLines_, int(lineBreakMode_), enabled_,
                   adjustsFontSizeToFitWidth_, int(baselineAdjustment_), minimumScaleFactor_,
                   shadowColor_ ? color(*shadowColor_) : "-", shadowOffset_.width, shadowOffset_.height);
    // The bounds count as well, since wrapping, shrinking and centring all depend on them.
    fmt::format_to(std::back_inserter(signature), "{:.3f},{:.3f},{:.3f},{:.3f}", b.origin.x, b.origin.y,
                   b.size.width, b.size.height);
    return signature;
}
