#pragma once
// A one-line text placed by its alignment modes around the node's position.

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/sprite/SKNode.h"
#include "platform/sprite/SKSpriteNode.h"

enum class SKLabelHorizontalAlignmentMode { Center = 0, Left = 1, Right = 2 };
enum class SKLabelVerticalAlignmentMode { Baseline = 0, Center = 1, Top = 2, Bottom = 3 };

class SKLabelNode : public SKNode {
public:
    SKLabelNode();

    static std::shared_ptr<SKLabelNode> labelNodeWithFontNamed(const std::string& fontName);
    static std::shared_ptr<SKLabelNode> labelNodeWithText(const std::string& text);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::string& fontName() const { return fontName_; }
    // An unknown font logs once and the system font takes its place.
    void setFontName(std::string fontName);
    CGFloat fontSize() const { return fontSize_; }
    void setFontSize(CGFloat size);
    const UIColor& fontColor() const { return fontColor_; }
    void setFontColor(const UIColor& color) { fontColor_ = color; }
    const UIColor& color() const { return color_; }
    void setColor(const UIColor& color) { color_ = color; }
    CGFloat colorBlendFactor() const { return colorBlendFactor_; }
    void setColorBlendFactor(CGFloat factor) { colorBlendFactor_ = factor; }
    SKBlendMode blendMode() const { return blendMode_; }
    void setBlendMode(SKBlendMode mode) { blendMode_ = mode; }
    SKLabelHorizontalAlignmentMode horizontalAlignmentMode() const { return horizontal_; }
    void setHorizontalAlignmentMode(SKLabelHorizontalAlignmentMode mode) { horizontal_ = mode; }
    SKLabelVerticalAlignmentMode verticalAlignmentMode() const { return vertical_; }
    void setVerticalAlignmentMode(SKLabelVerticalAlignmentMode mode) { vertical_ = mode; }

    // The font used to draw and measure (the named one, else the system font at fontSize).
    const UIFont& font() const;
    // Width and height of the text in the font (height = ascender - descender).
    CGSize textSize() const;
    // Where the text's baseline starts (its left end), in the node's space.
    CGPoint baselineOrigin() const;

    CGRect contentRect() const override;

private:
    void invalidate() {
        font_.reset();
        measured_.reset();
    }

    std::string text_;
    std::string fontName_;
    CGFloat fontSize_ = 32;
    UIColor fontColor_ = UIColor::whiteColor();
    UIColor color_ = UIColor::whiteColor();
    CGFloat colorBlendFactor_ = 0;
    SKBlendMode blendMode_ = SKBlendMode::Alpha;
    SKLabelHorizontalAlignmentMode horizontal_ = SKLabelHorizontalAlignmentMode::Center;
    SKLabelVerticalAlignmentMode vertical_ = SKLabelVerticalAlignmentMode::Baseline;
    mutable std::optional<UIFont> font_;
    mutable std::optional<CGSize> measured_;
};
