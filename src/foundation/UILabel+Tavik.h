#pragma once
// Labels built from layout records, and text fitted into a label (answering a snapshot of it).
//
// The fitting shrinks the font from the label's height by 2% a step until the text's one-line width is
// below 90% of the label's width, or the minimum font size is reached (a label without width never fits).

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIColor.h"

class UIView;
class UILabel;
class UIImage;
class UIInfo;

namespace UILabelTavik {

// The record's frame (relative to the parent when adjustRect), nothing else set; added to the parent.
std::shared_ptr<UILabel> labelWithBGImagePrefix(const std::shared_ptr<const UIInfo>& info,
                                                const std::shared_ptr<UIView>& addToView,
                                                bool adjustRect = true);

// Styled text: with a text and a family, the family's face with the colour as fill (colorType 0) or
// stroke (any other type, stroke width 3); otherwise the plain text in the system font. The label is
// sized to the fitted text and keeps its centre; with keepBounds it also gets its bounds back.
std::shared_ptr<UIImage> setText(const std::shared_ptr<UILabel>& label,
                                 const std::optional<std::string>& text,
                                 const std::optional<std::string>& family, const std::string& face,
                                 const std::optional<UIColor>& color, int colorType, bool keepBounds = false);
// Plain text in the named font and colour; the label keeps its centre.
std::shared_ptr<UIImage> setText(const std::shared_ptr<UILabel>& label,
                                 const std::optional<std::string>& text, const std::string& name,
                                 const std::optional<UIColor>& color);

} // namespace UILabelTavik
