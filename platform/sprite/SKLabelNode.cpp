/*
 * Resolves a label's font, measures its text and places it around the node's origin. Font and size
 * are worked out on first use and cached: a change of text drops the measurement alone, while a
 * change of font name or size drops both. The baseline origin is derived from the measurement and
 * the alignment modes, and the content rectangle from that origin.
 */
#include "platform/sprite/SKLabelNode.h"

namespace {
// The platform's default label font; absent here, so it resolves to the system font without a complaint.
const char* const kDefaultFontName = "HelveticaNeue-UltraLight";
} // namespace

SKLabelNode::SKLabelNode() : fontName_(kDefaultFontName) {}

std::shared_ptr<SKLabelNode> SKLabelNode::labelNodeWithFontNamed(const std::string& fontName) {
    auto label = std::make_shared<SKLabelNode>();
    label->setFontName(fontName);
    return label;
}

std::shared_ptr<SKLabelNode> SKLabelNode::labelNodeWithText(const std::string& text) {
    auto label = std::make_shared<SKLabelNode>();
    label->setText(text);
    return label;
}

void SKLabelNode::setText(std::string text) {
    if (text != text_) {
        text_ = std::move(text);
        measured_.reset();
    }
}

void SKLabelNode::setFontName(std::string fontName) {
    if (fontName != fontName_) {
        fontName_ = std::move(fontName);
        invalidate();
    }
}

void SKLabelNode::setFontSize(CGFloat size) {
    if (size != fontSize_) {
        fontSize_ = size;
        invalidate();
    }
}

// The default name skips the lookup by name and goes straight to the system font. The returned
// reference lasts until the font name or size changes.
const UIFont& SKLabelNode::font() const {
    if (!font_) {
        if (!fontName_.empty() && fontName_ != kDefaultFontName) {
            font_ = UIFont::fontWithName(fontName_, fontSize_);
        }
        if (!font_) {
            font_ = UIFont::systemFontOfSize(fontSize_);
        }
    }
    return *font_;
}

CGSize SKLabelNode::textSize() const {
    if (!measured_) {
        const UIFont& f = font();
        // Empty text has no width but keeps the full line height.
        const CGFloat width = text_.empty() ? 0 : NSStringSizeWithFont(text_, f).width;
        measured_ = CGSizeMake(width, f.ascender() - f.descender());
    }
    return *measured_;
}

CGPoint SKLabelNode::baselineOrigin() const {
    const CGSize size = textSize();
    const UIFont& f = font();
    CGPoint origin = CGPointZero;
    switch (horizontal_) {
    case SKLabelHorizontalAlignmentMode::Center:
        origin.x = -size.width / 2;
        break;
    case SKLabelHorizontalAlignmentMode::Left:
        origin.x = 0;
        break;
    case SKLabelHorizontalAlignmentMode::Right:
        origin.x = -size.width;
        break;
    }
    // The y axis points up and the descender is negative. With ascender 24 and descender -6 the
    // height is 30: Center gives -9, so the text spans -15 to 15; Top gives -24, spanning -30 to
    // 0; Bottom gives 6, spanning 0 to 30.
    switch (vertical_) {
    case SKLabelVerticalAlignmentMode::Baseline:
        origin.y = 0;
        break;
    case SKLabelVerticalAlignmentMode::Center:
        origin.y = -size.height / 2 - f.descender();
        break;
    case SKLabelVerticalAlignmentMode::Top:
        origin.y = -f.ascender();
        break;
    case SKLabelVerticalAlignmentMode::Bottom:
        origin.y = -f.descender();
        break;
    }
    return origin;
}

CGRect SKLabelNode::contentRect() const {
    // A null rectangle keeps an empty label out of hit tests and accumulated frames.
    if (text_.empty()) {
        return CGRectNull;
    }
    const CGSize size = textSize();
    const CGPoint origin = baselineOrigin();
    // The rectangle starts at the bottom of the text, which lies below the baseline by the depth
    // of the descender.
    return CGRectMake(origin.x, origin.y + font().descender(), size.width, size.height);
}
