#pragma once
// One-call label set-up: text, font, colour (black when none) and alignment.

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

class UILabel;

namespace UILabelLabelText {

// The named font at the size (the system font for an empty name).
void setLabelText(const std::shared_ptr<UILabel>& label, const std::string& text, double textFontSize,
                  const std::string& fontName, const std::optional<UIColor>& textColor,
                  NSTextAlignment textAlignment);
// One line in the largest whole font size from 60 down whose fitted height is at most adjustFontSize
// (1 when it is 0.0001 or less) times the label's height; the label's frame is kept. Answers the size.
int setLabelText(const std::shared_ptr<UILabel>& label, const std::string& text, const std::string& fontName,
                 const std::optional<UIColor>& textColor, NSTextAlignment textAlignment,
                 double adjustFontSize);

} // namespace UILabelLabelText
