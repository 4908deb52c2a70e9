#pragma once
// A sprite showing outlined, optionally slanted text, rendered into its texture at the screen's scale.
// The node has its record's size and stands at the record's middle; the text is centred in it.
//
//     auto title = TavikAttributedLabelNode::strokeObliquenessNodeWithInfo(info, "GO!", "Khmer UI Bold",
//                                                                          scene);
//     title->setHorizontalAlignmentMode(1); // flush with the record's left edge

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/NSStringDrawing.h"
#include "platform/sprite/SKSpriteNode.h"

class UIInfo;

class TavikAttributedLabelNode : public SKSpriteNode {
public:
    // Black outline 5 % of the font size, filled with the record's colour; upright or slanted by 0.25.
    static std::shared_ptr<TavikAttributedLabelNode>
    strokeRomanNodeWithInfo(const std::shared_ptr<const UIInfo>& info, const std::string& text,
                            const std::string& fontName, const std::shared_ptr<SKNode>& parent);
    static std::shared_ptr<TavikAttributedLabelNode>
    strokeObliquenessNodeWithInfo(const std::shared_ptr<const UIInfo>& info, const std::string& text,
                                  const std::string& fontName, const std::shared_ptr<SKNode>& parent);
    // The font size starts at the record's height and goes down in steps of 0.01 until the text fits the
    // record's width. nullptr (logged) without a record colour or an installed font of that name.
    static std::shared_ptr<TavikAttributedLabelNode>
    strokeNodeWithInfo(const std::shared_ptr<const UIInfo>& info, const std::string& text,
                       const std::string& fontName, const std::shared_ptr<SKNode>& parent,
                       const UIColor& strokeColor, CGFloat strokeWidth, CGFloat obliqueness);
    // The given attributes over the whole text (the font comes with them). nullptr (logged) without a record
    // or a parent.
    static std::shared_ptr<TavikAttributedLabelNode>
    strokeNodeWithInfo(const std::shared_ptr<const UIInfo>& info, const std::string& text,
                       const std::string& fontName, const std::shared_ptr<SKNode>& parent,
                       const NSTextAttributes& attributes);
    // One line of the text in the font, in points.
    static CGSize sizeOfString(const std::string& text, const UIFont& font);

    // Keeps the text and renders it into the texture; without text the node has no texture.
    void setAttributedString(std::optional<NSAttributedString> text);
    // 0 centred on the record, 1 flush left, 2 flush right (by the drawn text's width); y is kept. Other
    // modes are logged and change nothing.
    void setHorizontalAlignmentMode(std::int64_t mode);

    const std::shared_ptr<const UIInfo>& uiInfo() const { return uiInfo_; }
    void setUiInfo(std::shared_ptr<const UIInfo> info) { uiInfo_ = std::move(info); }
    const std::optional<NSAttributedString>& attributedString() const { return attributedString_; }
    // The size the drawn text takes inside the node.
    CGSize strSize() const { return strSize_; }

private:
    std::shared_ptr<const UIInfo> uiInfo_;
    std::optional<NSAttributedString> attributedString_;
    CGSize strSize_ = CGSizeZero;
};
