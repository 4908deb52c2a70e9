#pragma once
// Colours from integer components and hex strings, alpha changes, a random colour and the rainbow.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/UIColor.h"

namespace UIColorTavik {

// Each component drawn from 0 to 1 by a 48-bit generator of its own that is never seeded, so every run
// sees the same sequence of colours. Thread-safe.
UIColor randomColor();
// 0xRRGGBB, alpha 1.
UIColor rgbColor(std::uint32_t rgb);
// Components 0 to 255, alpha 1.
UIColor colorWithIntegerRed(int red, int green, int blue);
// "#RRGGBB" or "RRGGBB", surrounding white space ignored, any case. Each pair is read as far as it is
// hexadecimal ("8G" reads 8; a pair with no hexadecimal digit first reads 0, logged). Other lengths
// answer white.
UIColor colorWithHexString(const std::string& hex);
// The colour's red, green and blue with this alpha.
UIColor colorWithColor(const UIColor& color, double alpha);
// The colour with its alpha multiplied by the factor.
UIColor colorWithColorMultiplyAlpha(const UIColor& color, double multiplyAlpha);
// Red, orange, yellow, green, cyan, blue, purple.
std::vector<UIColor> rainbow();

// Restarts the random colour sequence from its beginning.
void resetRandomColorForTesting();

} // namespace UIColorTavik
