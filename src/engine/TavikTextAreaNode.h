#pragma once
// A panel that shows a message in a text rectangle: the message is broken into lines, a line height is
// found at which the lines fit the rectangle, the block of lines is centred vertically, and all lines are
// shrunk alike when one is wider than the rectangle. Set the font name, the line height and the padding
// factor before the text.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/BasePanel.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

class SKLabelNode;

class TavikTextAreaNode : public BasePanel {
public:
    static constexpr double kUnsetLineHeight = -1;
    static constexpr const char* kUnknownFontName = "UNKNOWN_FONT_NAME";

    static std::shared_ptr<TavikTextAreaNode>
    nodeWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                   const std::shared_ptr<const UIInfo>& textAreaInfo, const std::shared_ptr<SKNode>& parent);
    // The background sprite in the parent, without a dark layer (add one with setDefaultDarkLayer), close
    // type 0 (push back), both tap switches off; the text rectangle and colour from the text-area record.
    // False (logged) when a record or the parent is missing.
    [[nodiscard]] bool initWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                      const std::shared_ptr<const UIInfo>& textAreaInfo,
                                      const std::shared_ptr<SKNode>& parent);

    // Lays the message out, replacing the lines of an earlier text. Logged and ignored while the line height
    // is unset or the font unknown. An empty message lays out no lines.
    void setText(const std::string& text);
    const std::optional<std::string>& text() const { return text_; }

    // Breaks the text into lines at the current line height; whether they fit the rectangle's height.
    bool isLineHeightOK();
    // A first guess at the line height from the area the one-line text would cover.
    double properLineHeight() const;

    // The pieces between new lines when the text has any, else the word-wrapped lines.
    static std::vector<std::string> multiLineFromText(const std::string& text, const UIFont& font,
                                                      double width);
    // Word wrap at single spaces; a word wider than the limit stays on a line of its own.
    static std::vector<std::string> splitText(const std::string& text, const UIFont& font, double width);
    static double widthOfText(const std::string& text, const UIFont& font);
    // Whether a family or face of that name is installed or registered.
    static bool validFontName(const std::string& name);

    CGRect textArea() const { return textArea_; }
    const UIColor& textColor() const { return textColor_; }
    const std::vector<std::string>& lines() const { return lines_; }
    // The labels of the last layout, in line order.
    const std::vector<std::shared_ptr<SKLabelNode>>& lineLabels() const { return labels_; }
    double lineHeight() const { return lineHeight_; }
    void setLineHeight(double height) { lineHeight_ = height; }
    const std::string& fontName() const { return fontName_; }
    void setFontName(std::string name) { fontName_ = std::move(name); }
    double linePaddingFactor() const { return linePaddingFactor_; }
    void setLinePaddingFactor(double factor) { linePaddingFactor_ = factor; }

private:
    std::optional<UIFont> currentFont() const;
    void removeLineLabels();
    void layOutLines();

    CGRect textArea_ = CGRectZero;
    UIColor textColor_ = UIColor::whiteColor();
    std::vector<std::string> lines_;
    std::optional<std::string> text_;
    double lineHeight_ = kUnsetLineHeight;
    std::string fontName_ = kUnknownFontName;
    double linePaddingFactor_ = 0;
    std::vector<std::shared_ptr<SKLabelNode>> labels_;
    mutable std::optional<UIFont> font_;
};
