/*
 * Draws outlined text into an off-screen bitmap and shows it as the texture of a sprite that has
 * its record's size. The ready-made styles go through the overload that searches for a font size,
 * which passes complete attributes to the overload that creates the node, renders the text and
 * places it. Rendering leaves the drawn size in strSize_, which a later alignment call relies on.
 */
#include "engine/TavikAttributedLabelNode.h"

#include <algorithm>
#include <cmath>

#include "engine/SKSpriteNode+Game.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/sprite/SKTexture.h"
#include "platform/ui/UIScreen.h"

namespace {

// The outline of the two ready-made styles, in percent of the font size; negative also fills the glyphs.
constexpr CGFloat kStrokeWidth = -5;
constexpr CGFloat kSlant = 0.25;
constexpr CGFloat kFontStep = 0.01;

} // namespace

std::shared_ptr<TavikAttributedLabelNode>
TavikAttributedLabelNode::strokeRomanNodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                  const std::string& text, const std::string& fontName,
                                                  const std::shared_ptr<SKNode>& parent) {
    return strokeNodeWithInfo(info, text, fontName, parent, UIColor::blackColor(), kStrokeWidth, 0);
}

std::shared_ptr<TavikAttributedLabelNode>
TavikAttributedLabelNode::strokeObliquenessNodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                        const std::string& text, const std::string& fontName,
                                                        const std::shared_ptr<SKNode>& parent) {
    return strokeNodeWithInfo(info, text, fontName, parent, UIColor::blackColor(), kStrokeWidth, kSlant);
}

std::shared_ptr<TavikAttributedLabelNode> TavikAttributedLabelNode::strokeNodeWithInfo(
    const std::shared_ptr<const UIInfo>& info, const std::string& text, const std::string& fontName,
    const std::shared_ptr<SKNode>& parent, const UIColor& strokeColor, CGFloat strokeWidth,
    CGFloat obliqueness) {
    if (!info || !info->color()) {
        TLOG_ERROR("[TavikAttributedLabelNode] The record needs a colour for the text");
        return nullptr;
    }
    const CGRect rect = info->imageRect();
    auto font = UIFont::fontWithName(fontName, rect.size.height);
    if (!font) return nullptr;
    // The first size, stepping down from the height by 0.01, at which the text fits the width. Widths grow
    // with the size (the metrics are unhinted), so the step is found by halving instead of by walking
    // a thousand steps, each a new layout.
    const CGFloat height = rect.size.height;
    // Step 250 from a height of 20 tries size 17.5. A size of 0.01 or less counts as fitting
    // without being measured, so the search ends even for text that is too wide at every size.
    const auto fits = [&](std::int64_t step) {
        const CGFloat size = height - CGFloat(step) * kFontStep;
        return size <= kFontStep || sizeOfString(text, font->fontWithSize(size)).width <= rect.size.width;
    };
    // The last step takes the size to about zero, which counts as fitting, so high is a valid
    // answer from the start. A height of 20 gives about 2000 steps and some 11 rounds.
    std::int64_t low = 0, high = std::max<std::int64_t>(0, std::int64_t(std::ceil(height / kFontStep)));
    while (low < high) {
        // Rounding down keeps mid below high, so both branches shrink the range. Every step before
        // low is known not to fit.
        const std::int64_t mid = low + (high - low) / 2;
        if (fits(mid))
            high = mid;
        else
            low = mid + 1;
    }
    const CGFloat size = height - CGFloat(low) * kFontStep;
    NSTextAttributes attributes;
    attributes.font = font->fontWithSize(size);
    attributes.foregroundColor = *info->color();
    attributes.strokeColor = strokeColor;
    attributes.strokeWidth = strokeWidth;
    attributes.obliqueness = obliqueness;
    return strokeNodeWithInfo(info, text, fontName, parent, attributes);
}

std::shared_ptr<TavikAttributedLabelNode> TavikAttributedLabelNode::strokeNodeWithInfo(
    const std::shared_ptr<const UIInfo>& info, const std::string& text, const std::string& /*fontName*/,
    const std::shared_ptr<SKNode>& parent, const NSTextAttributes& attributes) {
    auto node = std::make_shared<TavikAttributedLabelNode>();
    // Comes before info and parent are dereferenced below, and before the text is set, since
    // rendering reads the size the sprite gets here.
    if (!SKSpriteNodeGame::initWithInfo(node, info, parent)) return nullptr;
    node->uiInfo_ = info;
    node->setAttributedString(NSAttributedString{text, attributes});
    // Placed by its middle in the parent's frame, whatever the parent's anchor.
    const CGRect rect = info->imageRect();
    // The record's y counts down from the top and the parent's counts up, so the middle is
    // flipped: y 20 and height 40 in a parent 600 high give 560.
    node->setPosition(CGPointMake(CGRectGetMidX(rect), parent->frame().size.height - CGRectGetMidY(rect)));
    return node;
}

CGSize TavikAttributedLabelNode::sizeOfString(const std::string& text, const UIFont& font) {
    return NSStringSizeWithFont(text, font);
}

void TavikAttributedLabelNode::setAttributedString(std::optional<NSAttributedString> text) {
    attributedString_ = std::move(text);
    // Cleared first, so that the early return below leaves no size from an earlier text.
    strSize_ = CGSizeZero;
    const CGSize box = size();
    if (!attributedString_ || attributedString_->string.empty() || box.width <= 0 || box.height <= 0) {
        setTexture(nullptr);
        return;
    }
    const auto& [string, attributes] = *attributedString_;
    const CGSize fits = NSStringSizeWithAttributes(string, attributes, box.width);
    // Capped at the box, so that the text rectangle stays inside the bitmap. Text of 120 by 30 in
    // a box of 200 by 40 is drawn from (40, 5).
    strSize_ = CGSizeMake(std::min(fits.width, box.width), std::min(fits.height, box.height));

    UIGraphicsBeginImageContextWithOptions(box, false, UIScreen::mainScreen().scale());
    auto context = UIGraphicsGetCurrentContext();
    if (!context) {
        setTexture(nullptr);
        return;
    }
    const CGRect textRect = CGRectMake((box.width - strSize_.width) / 2, (box.height - strSize_.height) / 2,
                                       strSize_.width, strSize_.height);
    NSStringDrawInRectWithAttributes(context, string, textRect, attributes);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    setTexture(image ? SKTexture::textureWithImage(image) : nullptr);
}

// Shifts the whole node, because the text stays centred inside it. With a record at x 100, 200
// wide, and text drawn 120 wide, the modes give x 200, 160 and 240. The result depends on
// strSize_, so the call has to be repeated after a text change.
void TavikAttributedLabelNode::setHorizontalAlignmentMode(std::int64_t mode) {
    if (!uiInfo_) return;
    const CGRect rect = uiInfo_->imageRect();
    CGFloat x = 0;
    switch (mode) {
    case 0:
        x = CGRectGetMidX(rect);
        break;
    case 1:
        x = CGRectGetMinX(rect) + strSize_.width / 2;
        break;
    case 2:
        x = CGRectGetMaxX(rect) - strSize_.width / 2;
        break;
    default:
        TLOG_ERROR("[TavikAttributedLabelNode] Unknown alignment mode: {}", mode);
        return;
    }
    setPosition(CGPointMake(x, position().y));
}
