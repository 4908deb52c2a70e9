/*
 * Both ways of building a label share makeLabel and differ in vertical alignment and placement.
 * labelWithInfo flips the record's y against a parent height itself, while labelNodeWithInfo takes
 * its starting point from SKNodeGame::nodePosition. As the text is centred horizontally, both add
 * half the record's width to x. A missing record or parent is logged and yields null before a
 * label is created.
 */
#include "engine/SKLabelNode+Game.h"

#include "engine/SKNode+Game.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIFont.h"

namespace SKLabelNodeGame {

namespace {

std::shared_ptr<SKLabelNode> makeLabel(const UIInfo& info, const std::string& text,
                                       SKLabelVerticalAlignmentMode vertical) {
    auto label = SKLabelNode::labelNodeWithText(text);
    label->setFontSize(info.imageRect().size.height);
    if (info.color()) label->setFontColor(*info.color());
    label->setHorizontalAlignmentMode(SKLabelHorizontalAlignmentMode::Center);
    label->setVerticalAlignmentMode(vertical);
    return label;
}

// Where a text of some width starts relative to the label's x, in half widths, by the platform's mode.
CGFloat alignmentFactor(SKLabelHorizontalAlignmentMode mode) {
    switch (mode) {
    case SKLabelHorizontalAlignmentMode::Center:
        return 1;
    case SKLabelHorizontalAlignmentMode::Left:
        return 0;
    case SKLabelHorizontalAlignmentMode::Right:
        return 2;
    }
    // Reached only by a value outside the enum, which is treated as centred.
    return 1;
}

} // namespace

std::shared_ptr<SKLabelNode> labelWithInfo(const std::shared_ptr<const UIInfo>& info, const std::string& text,
                                           const std::shared_ptr<SKNode>& parent, CGFloat parentHeight) {
    if (!info) {
        TLOG_ERROR("UIInfo is nil...");
        return nullptr;
    }
    if (!parent) {
        TLOG_ERROR("parent is nil when adding label...");
        return nullptr;
    }
    auto label = makeLabel(*info, text, SKLabelVerticalAlignmentMode::Baseline);
    parent->addChild(label);
    const CGRect rect = info->imageRect();
    // With parentHeight 600 and a record at (100, 50) of width 80, the point passed in is (100,
    // 550), and 40 is then added to the x that comes back.
    CGPoint position =
        SKNodeGame::adjustPosition(CGPointMake(rect.origin.x, parentHeight - rect.origin.y), *label, *parent);
    position.x += rect.size.width / 2;
    label->setPosition(position);
    return label;
}

std::shared_ptr<SKLabelNode> labelWithInfo(const std::shared_ptr<const UIInfo>& info, const std::string& text,
                                           const std::shared_ptr<SKNode>& parent) {
    // A null parent is passed on with height 0, so that the check and log in the longer overload
    // deal with it.
    return labelWithInfo(info, text, parent, parent ? parent->frame().size.height : 0);
}

std::shared_ptr<SKLabelNode> labelNodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                               const std::string& text,
                                               const std::shared_ptr<SKNode>& parent) {
    if (!info) {
        TLOG_ERROR("UIInfo is nil...");
        return nullptr;
    }
    if (!parent) {
        TLOG_ERROR("parent is nil when adding label...");
        return nullptr;
    }
    auto label = makeLabel(*info, text, SKLabelVerticalAlignmentMode::Center);
    const CGRect rect = info->imageRect();
    CGPoint position = SKNodeGame::nodePosition(*label, rect, *parent);
    label->setPosition(CGPointMake(position.x + rect.size.width / 2, position.y + rect.size.height / 2));
    parent->addChild(label);
    return label;
}

void preloadFont(const UIInfo& info, const std::string& fontName) {
    // This is the height makeLabel uses as the font size, so the size loaded is the size shown.
    UIFont::preloadFont(fontName, info.imageRect().size.height);
}

void setHorizontalAlignmentMode(SKLabelNode& label, SKLabelHorizontalAlignmentMode mode, CGFloat width) {
    CGPoint position = label.position();
    // The shift reads the old mode, so it must be computed before the new one is set. For a width
    // of 100, going from Center to Left gives (0 - 1) * 50: x moves 50 to the left, to where the
    // text already began.
    position.x += (alignmentFactor(mode) - alignmentFactor(label.horizontalAlignmentMode())) * width / 2;
    label.setPosition(position);
    label.setHorizontalAlignmentMode(mode);
}

} // namespace SKLabelNodeGame
