/*
 * Fits a message into a rectangle by searching for a line height, then builds one label per line.
 * setText drives it all: it checks the height and font, drops the old labels, lowers the height
 * until isLineHeightOK agrees, and calls layOutLines. isLineHeightOK is more than a test, since it
 * also rewrites lines_ for the height tried; its last call therefore leaves the lines that get
 * laid out. The height found replaces lineHeight_, so the next text starts from it unless the
 * caller sets another.
 */
#include "engine/TavikTextAreaNode.h"

#include <algorithm>
#include <cmath>

#include "engine/SKLabelNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIFont.h"
#include "platform/sprite/SKLabelNode.h"

namespace {

// Pango measures nothing at size 0; the smallest heights tried still get a font.
constexpr double kSmallestFontSize = 0.1;

// Keeps empty pieces: "a  b" split at spaces gives "a", "" and "b", and an empty text gives one
// empty piece. The result therefore has at least one element, which splitText relies on when it
// takes the first word.
std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    while (true) {
        auto end = text.find(separator, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace

std::shared_ptr<TavikTextAreaNode>
TavikTextAreaNode::nodeWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                  const std::shared_ptr<const UIInfo>& textAreaInfo,
                                  const std::shared_ptr<SKNode>& parent) {
    auto node = std::make_shared<TavikTextAreaNode>();
    return node->initWithBGInfo(bgInfo, textAreaInfo, parent) ? node : nullptr;
}

bool TavikTextAreaNode::initWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                       const std::shared_ptr<const UIInfo>& textAreaInfo,
                                       const std::shared_ptr<SKNode>& parent) {
    // Checked before the background is built, so a missing text record leaves nothing behind in
    // the parent.
    if (!textAreaInfo) {
        TLOG_ERROR("UIInfo is nil...");
        return false;
    }
    auto self = std::static_pointer_cast<SKSpriteNode>(shared_from_this());
    if (!SKSpriteNodeGame::initWithInfo(self, bgInfo, parent, false)) return false;
    setUpPanel(0);
    textArea_ = textAreaInfo->imageRect();
    textColor_ = textAreaInfo->color().value_or(UIColor::whiteColor());
    lines_.clear();
    text_.reset();
    // Back to the unset values, so setText refuses to work until a line height and a font name
    // have been set again.
    lineHeight_ = kUnsetLineHeight;
    fontName_ = kUnknownFontName;
    linePaddingFactor_ = 0;
    return true;
}

std::optional<UIFont> TavikTextAreaNode::currentFont() const {
    // The face is looked up once per text; each height tried only resizes it.
    if (!font_ || font_->fontName() != fontName_) font_ = UIFont::fontWithName(fontName_, 12);
    if (!font_) return std::nullopt;
    return font_->fontWithSize(std::max(lineHeight_, kSmallestFontSize));
}

void TavikTextAreaNode::setText(const std::string& text) {
    // Only -1 marks the unset height, but no height of 0 or less can lay anything out either.
    if (lineHeight_ <= 0) {
        TLOG_ERROR("Invalid line height");
        return;
    }
    // Drops the cached face so that it is looked up afresh for this text.
    font_.reset();
    if (!validFontName(fontName_)) {
        TLOG_ERROR("Fail to get font with name: {}", fontName_);
        return;
    }
    // Stored only after both checks, so a refused call keeps the earlier text and its labels.
    text_ = text;
    removeLineLabels();
    if (text.empty()) {
        // Nothing to fit: the fitting would divide by the empty text's width.
        lines_.clear();
        return;
    }
    if (!isLineHeightOK()) {
        // The estimate ignores padding and the space lost at line ends, so it may still be too
        // tall, or even exceed the old height; the loop below then steps down by one point at a
        // time. Its lower bound ends the search when no height fits.
        const double proper = properLineHeight();
        if (std::isfinite(proper)) lineHeight_ = proper;
        while (!isLineHeightOK() && lineHeight_ >= 1)
            lineHeight_ -= 1;
    }
    layOutLines();
}

bool TavikTextAreaNode::isLineHeightOK() {
    if (!text_) {
        lines_.clear();
        return false;
    }
    if (text_->find('\n') != std::string::npos) {
        // Explicit lines need no measuring, so no font at each height tried.
        lines_ = splitAt(*text_, '\n');
    } else {
        auto font = currentFont();
        if (!font) {
            lines_.clear();
            return false;
        }
        lines_ = splitText(*text_, *font, textArea_.size.width);
    }
    // Counts padding above the first line and below the last as well as between lines. With a
    // height of 20, a factor of 0.5 and 3 lines, that is 10 + 3 x 30 = 100, and the rectangle must
    // be taller than that.
    const double pad = lineHeight_ * linePaddingFactor_;
    return pad + double(lines_.size()) * (pad + lineHeight_) < textArea_.size.height;
}

double TavikTextAreaNode::properLineHeight() const {
    auto font = currentFont();
    if (!font || !text_) return lineHeight_;
    const double width = widthOfText(*text_, *font);
    if (width <= 0 || lineHeight_ <= 0) return lineHeight_;
    // Width and height both grow with the font size, so the area grows with its square, hence the
    // root. A text 1600 wide at height 20 in a 200 x 100 rectangle gives 20 x sqrt(20000 / 32000),
    // about 15.8, floored to 15.
    return std::floor(lineHeight_ *
                      std::sqrt(textArea_.size.width * textArea_.size.height / (width * lineHeight_)));
}

void TavikTextAreaNode::removeLineLabels() {
    for (const auto& label : labels_)
        label->removeFromParent();
    labels_.clear();
}

void TavikTextAreaNode::layOutLines() {
    const double lh = lineHeight_;
    const double pad = lh * linePaddingFactor_;
    const double n = double(lines_.size());
    auto record = std::make_shared<UIInfo>();
    // The block has padding only between its lines: 3 lines of 20 with padding 10 take 80 points,
    // so in a rectangle 120 high the first line starts 20 below its origin y.
    record->setImageRect(CGRectMake(textArea_.origin.x,
                                    textArea_.origin.y + (textArea_.size.height - (n * (lh + pad) - pad)) / 2,
                                    textArea_.size.width, lh));
    record->setImageAdditionalInfo1(pad);
    record->setColor(textColor_);

    auto self = shared_from_this();
    double scale = 1;
    for (const auto& line : lines_) {
        auto label = SKLabelNodeGame::labelNodeWithInfo(record, line, self);
        if (!label) continue;
        // Set before the frame is read, because the measured width depends on the font.
        label->setFontName(fontName_);
        labels_.push_back(label);
        const double width = label->frame().size.width;
        // Starting from 1, the scale can only shrink. A label 250 wide in a 200 wide rectangle
        // makes it 0.8.
        if (width > 0) scale = std::min(scale, textArea_.size.width / width);
        CGRect rect = record->imageRect();
        rect.origin.y += lh + pad;
        record->setImageRect(rect);
    }
    // A second pass, because the smallest factor is known only once every line has been measured.
    for (const auto& label : labels_)
        label->setScale(scale);
}

std::vector<std::string> TavikTextAreaNode::multiLineFromText(const std::string& text, const UIFont& font,
                                                              double width) {
    // With explicit lines the font and width play no part, so a long piece is not wrapped.
    if (text.find('\n') != std::string::npos) return splitAt(text, '\n');
    return splitText(text, font, width);
}

std::vector<std::string> TavikTextAreaNode::splitText(const std::string& text, const UIFont& font,
                                                      double width) {
    if (text.empty()) return {};
    const auto words = splitAt(text, ' ');
    std::vector<std::string> lines;
    // The first word is taken without measuring; if it is too wide, layOutLines makes up for it by
    // scaling.
    std::string current = words.front();
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string candidate = current + " " + words[i];
        // Greedy wrap: the whole candidate is measured, spaces included, and a word that no longer
        // fits starts the next line. If five characters fit, "aa bb cc" becomes "aa bb" and "cc".
        if (widthOfText(candidate, font) <= width) {
            current = std::move(candidate);
        } else {
            lines.push_back(std::move(current));
            current = words[i];
        }
    }
    lines.push_back(std::move(current));
    return lines;
}

double TavikTextAreaNode::widthOfText(const std::string& text, const UIFont& font) {
    return NSStringSizeWithFont(text, font).width;
}

bool TavikTextAreaNode::validFontName(const std::string& name) {
    return UIFont::fontWithName(name, 12).has_value();
}
