#pragma once
// Labels built from layout records: font size = the record's height, font colour = the record's colour.

#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/sprite/SKLabelNode.h"

class SKNode;
class UIInfo;

namespace SKLabelNodeGame {

// Added to the parent first; baseline on the rectangle's top edge (parentHeight - y), centred on its middle
// x. nullptr (logged "UIInfo is nil...") without a record.
std::shared_ptr<SKLabelNode> labelWithInfo(const std::shared_ptr<const UIInfo>& info, const std::string& text,
                                           const std::shared_ptr<SKNode>& parent, CGFloat parentHeight);
// The same with the parent's frame height.
std::shared_ptr<SKLabelNode> labelWithInfo(const std::shared_ptr<const UIInfo>& info, const std::string& text,
                                           const std::shared_ptr<SKNode>& parent);
// Centred (both ways) in the record's rectangle, then added to the parent.
std::shared_ptr<SKLabelNode> labelNodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                               const std::string& text,
                                               const std::shared_ptr<SKNode>& parent);
// Loads ahead (UIFont::preloadFont) the font that a label of the record in `fontName` shows its text in.
void preloadFont(const UIInfo& info, const std::string& fontName);

// Changes the alignment so that a text of `width` keeps its place on screen.
void setHorizontalAlignmentMode(SKLabelNode& label, SKLabelHorizontalAlignmentMode mode, CGFloat width);

} // namespace SKLabelNodeGame
