#pragma once
// A label: text in one font and colour (or with one set of text attributes, for outlined text),
// aligned and wrapped or truncated in its bounds, vertically centred, optionally shrunk to fit its
// width. It takes no touches unless told to.

#include <optional>
#include <string>

#include "platform/graphics/NSStringDrawing.h"
#include "platform/graphics/UIFont.h"
#include "platform/ui/UIView.h"

enum class UIBaselineAdjustment { AlignBaselines, AlignCenters, None };

class UILabel : public UIView {
public:
    UILabel();
    static std::shared_ptr<UILabel> create(CGRect frame = CGRectZero);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // Text with one set of attributes (font, colours, outline); a later setText drops them.
    void setAttributedText(std::string text, const NSTextAttributes& attributes);
    const std::optional<NSTextAttributes>& attributedTextAttributes() const { return attributes_; }
    const UIFont& font() const { return font_; }
    void setFont(const UIFont& font);
    const UIColor& textColor() const { return textColor_; }
    void setTextColor(UIColor color);
    std::optional<UIColor> highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<UIColor> color);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    // 0 = as many lines as fit.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(NSLineBreakMode mode);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    CGFloat minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(CGFloat factor);
    UIBaselineAdjustment baselineAdjustment() const { return baselineAdjustment_; }
    void setBaselineAdjustment(UIBaselineAdjustment adjustment) { baselineAdjustment_ = adjustment; }
    std::optional<UIColor> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<UIColor> color);
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize offset);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // The font after shrinking to fit the width, as drawn.
    UIFont fittedFont() const;
    CGSize sizeThatFits(CGSize size) const override;
    virtual CGRect textRectForBounds(CGRect bounds, int numberOfLines) const;
    virtual void drawTextInRect(CGRect rect);
    void drawRect(CGRect rect) override;

protected:
    std::string contentSignature() const override;

private:
    NSTextAttributes drawingAttributes(const UIFont& font) const;
    NSTextAttributes measuringAttributes(const UIFont& font, int lines) const;

    std::string text_;
    std::optional<NSTextAttributes> attributes_;
    UIFont font_;
    UIColor textColor_ = UIColor::blackColor();
    std::optional<UIColor> highlightedTextColor_;
    bool highlighted_ = false;
    NSTextAlignment alignment_ = NSTextAlignment::Left;
    int numberOfLines_ = 1;
    NSLineBreakMode lineBreakMode_ = NSLineBreakMode::TruncatingTail;
    bool adjustsFontSizeToFitWidth_ = false;
    CGFloat minimumScaleFactor_ = 0;
    UIBaselineAdjustment baselineAdjustment_ = UIBaselineAdjustment::AlignBaselines;
    std::optional<UIColor> shadowColor_;
    CGSize shadowOffset_{0, -1};
    bool enabled_ = true;
};
