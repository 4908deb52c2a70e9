#pragma once
// The app's font lists and styled-text attributes. The app's own font files (every "ttf" then "otf" file
// at the top of the bundle) are registered once per process, before the app's entry point returns from its
// first line; afterwards the lists only change through resetForTesting.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/NSStringDrawing.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

namespace UIFontTavik {

// The load hook: registers the app's font files (loadUserFonts). main() calls it first thing; later calls
// do nothing.
void registerAppFonts();
// Registers the bundle's font files once per process and answers how many faces were added; later calls
// only answer that count. A file whose full path has no "-" is logged and skipped.
std::uint64_t loadUserFonts();

// The file names, without their four-character extension, of the font files handed to registration.
std::vector<std::string> userFonts();
// The 20 system font names offered to the user, in order ("Papyrus-Condensed" twice).
const std::vector<std::string>& systemFonts();
// systemFonts() followed by userFonts().
std::vector<std::string> allFonts();
// Kept for callers; does nothing.
inline void dumpSampleFonts(const void* /*sender*/) {}

// A font by family, PostScript or "Family-Face" name. The system font names this machine lacks are
// stood in for by a DejaVu face of the same kind (serif, sans, mono; bold, italic), with a warning;
// any other unknown name answers nullopt (logged).
std::optional<UIFont> fontWithName(const std::string& name, double size);

// Attributes for styled labels: the family's font (with the face when one is given and exists) at the
// size, or at the body text size when it is 0; the foreground colour when given; the stroke colour and
// width when a stroke colour is given. nullopt (logged) when the family is unknown.
std::optional<NSTextAttributes> createTextAttributesWithFamily(const std::string& family,
                                                               const std::string& face, double size,
                                                               const std::optional<UIColor>& color,
                                                               const std::optional<UIColor>& strokeColor,
                                                               double strokeSize);

// Forgets the registration so the next loadUserFonts runs again (tests).
void resetForTesting();

} // namespace UIFontTavik
