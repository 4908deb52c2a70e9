#include "foundation/UIFont+Tavik.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include <fontconfig/fontconfig.h>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Value.h"
#include "platform/graphics/FontRegistry.h"

namespace {

// The platform's preferred body text size.
constexpr double kBodyTextSize = 17;

// The loaded flag is separate from addedCount because a scan that adds no face leaves the count at
// 0 and must still not be repeated.
struct FontState {
    std::mutex mutex;
    bool loaded = false;
    std::vector<std::string> userFonts;
    std::uint64_t addedCount = 0;
};

FontState& fontState() {
    static FontState state;
    return state;
}

// Spaces, hyphens and case do not tell font names apart here.
std::string squeezed(const std::string& s) {
    std::string out;
    // Taken as unsigned char because tolower is undefined for negative values, which a plain char
    // can hold.
    for (unsigned char c : s)
        if (c != ' ' && c != '-' && c != '_') out.push_back(char(std::tolower(c)));
    return out;
}

// Family and style are kept apart and joined by faceName: "DejaVu Sans" with "Bold Oblique"
// becomes "DejaVu Sans-Bold Oblique".
struct StandIn {
    const char* family;
    const char* style; // "" for the plain face
};

// DejaVu faces of the same kind for the system fonts of the list, by squeezed full name.
const std::map<std::string, StandIn>& standInsByName() {
    // These keys include the style, so a bold or italic name can get a bold or italic face; the
    // family table below can only give the plain one.
    static const std::map<std::string, StandIn> table{
        {"futura", {"DejaVu Sans", ""}},
        {"baskerville", {"DejaVu Serif", ""}},
        {"noteworthy", {"DejaVu Sans", ""}},
        {"helvetica", {"DejaVu Sans", ""}},
        {"chalkduster", {"DejaVu Sans", ""}},
        {"papyrus", {"DejaVu Serif", ""}},
        {"menlo", {"DejaVu Sans Mono", ""}},
        {"cochinbolditalic", {"DejaVu Serif", "Bold Italic"}},
        {"hoeflertextblackitalic", {"DejaVu Serif", "Bold Italic"}},
        {"iowanoldstyleroman", {"DejaVu Serif", ""}},
        {"markerfeltthin", {"DejaVu Sans", ""}},
        {"markerfeltwide", {"DejaVu Sans", "Bold"}},
        {"optimabold", {"DejaVu Sans", "Bold"}},
        {"papyruscondensed", {"DejaVu Serif", "Condensed"}},
        {"snellroundhand", {"DejaVu Serif", "Italic"}},
        {"trebuchetbolditalic", {"DejaVu Sans", "Bold Oblique"}},
        {"verdana", {"DejaVu Sans", ""}},
        {"timesnewromanpsmt", {"DejaVu Serif", ""}},
        {"superclarendonregular", {"DejaVu Serif", ""}},
    };
    return table;
}

// The same for the families of those names.
const std::map<std::string, const char*>& standInsByFamily() {
    // Used when the full name has no entry: "Cochin-Bold" is not in the table above, but its
    // family "Cochin" is found here and gives "DejaVu Serif".
    static const std::map<std::string, const char*> table{
        {"futura", "DejaVu Sans"},          {"baskerville", "DejaVu Serif"},
        {"noteworthy", "DejaVu Sans"},      {"helvetica", "DejaVu Sans"},
        {"chalkduster", "DejaVu Sans"},     {"papyrus", "DejaVu Serif"},
        {"menlo", "DejaVu Sans Mono"},      {"cochin", "DejaVu Serif"},
        {"hoeflertext", "DejaVu Serif"},    {"iowanoldstyle", "DejaVu Serif"},
        {"markerfelt", "DejaVu Sans"},      {"optima", "DejaVu Sans"},
        {"snellroundhand", "DejaVu Serif"}, {"trebuchet", "DejaVu Sans"},
        {"trebuchetms", "DejaVu Sans"},     {"verdana", "DejaVu Sans"},
        {"timesnewroman", "DejaVu Serif"},  {"superclarendon", "DejaVu Serif"},
    };
    return table;
}

// Whether an installed or registered face has that value for the property (and the second, when given),
// asked without the logging of a failed font lookup.
bool fontconfigHas(const char* object, const std::string& value, const char* object2 = nullptr,
                   const std::string& value2 = {}) {
    if (value.empty()) return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, object, reinterpret_cast<const FcChar8*>(value.c_str()));
    // Both values go into one pattern, so a single face has to satisfy both. Fontconfig copies the
    // strings, so they need not outlive the call.
    if (object2) FcPatternAddString(pattern, object2, reinterpret_cast<const FcChar8*>(value2.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    // The null argument selects fontconfig's current configuration. The pattern, the object set
    // and the returned list all belong to this function and must be destroyed; the list itself may
    // be null.
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    const bool found = set && set->nfont > 0;
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// Tries the name as PostScript, family and full name, then the part before the last hyphen as a
// family. "DejaVu Sans-Bold" can thus count as installed through "DejaVu Sans"; whether the face
// after the hyphen exists is not checked.
bool isInstalledName(const std::string& name) {
    if (fontconfigHas(FC_POSTSCRIPT_NAME, name) || fontconfigHas(FC_FAMILY, name) ||
        fontconfigHas(FC_FULLNAME, name))
        return true;
    const auto dash = name.rfind('-');
    return dash != std::string::npos && dash > 0 && fontconfigHas(FC_FAMILY, name.substr(0, dash));
}

// The insert succeeds only for a name not seen before, so repeated lookups of one font warn once
// per run. The set has its own mutex and is not cleared by resetForTesting.
void warnStandIn(const std::string& name, const std::string& standIn) {
    static std::mutex mutex;
    static std::set<std::string> warned;
    std::lock_guard lock(mutex);
    if (warned.insert(name).second) TLOG_WARN("Font[{}] not installed, using [{}] instead", name, standIn);
}

std::string faceName(const std::string& family, const std::string& style) {
    return style.empty() ? family : family + "-" + style;
}

// The names fonts.json maps, once the app's fonts are registered: their faces win over the table above.
std::shared_ptr<const std::map<std::string, std::string>>& appFontNames() {
    // Null until registerAppFonts has read fonts.json, so test the pointer before using the map.
    static std::shared_ptr<const std::map<std::string, std::string>> names;
    return names;
}

// The stand-in family for an uninstalled system family; nullopt for every other name.
std::optional<std::string> standInFamily(const std::string& family) {
    // An installed family also answers nullopt, since it needs no replacement. A caller that must
    // tell installed from unknown asks fontconfig first, as createTextAttributesWithFamily does.
    if (fontconfigHas(FC_FAMILY, family)) return std::nullopt;
    const auto& table = standInsByFamily();
    auto it = table.find(squeezed(family));
    if (it == table.end()) return std::nullopt;
    warnStandIn(family, it->second);
    return std::string(it->second);
}

} // namespace

namespace UIFontTavik {

void registerAppFonts() {
    loadUserFonts();
    // The names the app's layouts use for its shipped fonts, mapped to the faces that stand in for them.
    auto mapping = Bundle::mainBundle().pathForResource("fonts", "json");
    auto json = mapping ? PropertyList::readJSONFile(*mapping) : std::nullopt;
    // Without a readable fonts.json the files stay registered, but no mapping or resolver is
    // installed.
    if (!json) return;
    auto names = std::make_shared<std::map<std::string, std::string>>();
    for (const auto& entry : (*json)["fonts"].array()) {
        const std::string name = entry["name"].asString();
        const std::string family = entry["family"].asString();
        if (name.empty() || family.empty()) continue;
        // Family "DejaVu Sans" with style "Bold" maps to "DejaVu Sans-Bold"; with "Regular" or no
        // style it maps to the bare family.
        const std::string style = entry["style"].asString();
        (*names)[name] = style.empty() || style == "Regular" ? family : faceName(family, style);
        // The shipped file's own name too, as the resource-font list gives it ("KhmerUI-Bold").
        const std::string file = entry["file"].asString();
        // Cuts at the last dot only, and skips a file name that has no dot or nothing before it.
        if (const auto dot = file.rfind('.'); dot != std::string::npos && dot > 0)
            (*names)[file.substr(0, dot)] = (*names)[name];
    }
    appFontNames() = names;
    // The lambda keeps its own shared pointer, so the map lives as long as the resolver does.
    UIFont::setNameResolver([names](const std::string& name) -> std::optional<std::string> {
        auto it = names->find(name);
        if (it == names->end()) return std::nullopt;
        return it->second;
    });
}

// The lock is held through the whole scan, so a second thread arriving meanwhile waits and then
// gets the final count.
std::uint64_t loadUserFonts() {
    auto& state = fontState();
    std::lock_guard lock(state.mutex);
    if (state.loaded) return state.addedCount;
    state.loaded = true;
    state.userFonts.clear();
    state.addedCount = 0;
    for (const auto& path : FontRegistry::bundleFontFiles()) {
        if (path.find('-') == std::string::npos) {
            TLOG_ERROR("Load font[{}] fail...", path);
            continue;
        }
        // The count is of faces, not files, so it can differ from the length of userFonts. The
        // file's name is listed whatever the registration returns.
        state.addedCount += std::uint64_t(FontRegistry::sharedInstance().registerFontFile(path));
        const std::string file = std::filesystem::path(path).filename().string();
        // "KhmerUI-Bold.ttf" becomes "KhmerUI-Bold". The size test keeps the unsigned subtraction
        // from wrapping for a name shorter than four characters.
        state.userFonts.push_back(file.substr(0, file.size() >= 4 ? file.size() - 4 : 0));
    }
    if (state.addedCount != 0) {
        ValueArray names(state.userFonts.begin(), state.userFonts.end());
        TLOG_INFO("Load new fonts: num={}, names={}", state.addedCount,
                  Value(std::move(names)).description());
    }
    return state.addedCount;
}

// Returns a copy, because the list may change once the lock is released. It is empty until
// loadUserFonts has run.
std::vector<std::string> userFonts() {
    auto& state = fontState();
    std::lock_guard lock(state.mutex);
    return state.userFonts;
}

const std::vector<std::string>& systemFonts() {
    static const std::vector<std::string> fonts{
        "Futura",
        "Baskerville",
        "Noteworthy",
        "Helvetica",
        "Chalkduster",
        "Papyrus",
        "Menlo",
        "Cochin-BoldItalic",
        "HoeflerText-BlackItalic",
        "IowanOldStyle-Roman",
        "MarkerFelt-Thin",
        "MarkerFelt-Wide",
        "Optima-Bold",
        "Papyrus-Condensed",
        "SnellRoundhand",
        "Trebuchet-BoldItalic",
        "Verdana",
        "TimesNewRomanPSMT",
        "Superclarendon-Regular",
        "Papyrus-Condensed",
    };
    return fonts;
}

std::vector<std::string> allFonts() {
    std::vector<std::string> fonts = systemFonts();
    // Kept in a variable so that both ends of the inserted range come from the same copy.
    const auto user = userFonts();
    fonts.insert(fonts.end(), user.begin(), user.end());
    return fonts;
}

// For an uninstalled name the search goes from exact to coarse. "Optima-Bold" has its own entry
// and gives "DejaVu Sans-Bold"; "Optima-Italic" has none, so its family "Optima" gives plain
// "DejaVu Sans".
std::optional<UIFont> fontWithName(const std::string& name, double size) {
    if (const auto& mapped = appFontNames(); mapped && mapped->count(name))
        return UIFont::fontWithName(name, size);
    if (!isInstalledName(name)) {
        const auto& names = standInsByName();
        if (auto it = names.find(squeezed(name)); it != names.end()) {
            const std::string standIn = faceName(it->second.family, it->second.style);
            warnStandIn(name, standIn);
            return UIFont::fontWithName(standIn, size);
        }
        const auto dash = name.rfind('-');
        if (auto family = standInFamily(dash == std::string::npos ? name : name.substr(0, dash)))
            return UIFont::fontWithName(*family, size);
    }
    return UIFont::fontWithName(name, size);
}

std::optional<NSTextAttributes> createTextAttributesWithFamily(const std::string& family,
                                                               const std::string& face, double size,
                                                               const std::optional<UIColor>& color,
                                                               const std::optional<UIColor>& strokeColor,
                                                               double strokeSize) {
    std::string resolvedFamily = family;
    if (!fontconfigHas(FC_FAMILY, family)) {
        auto standIn = standInFamily(family);
        if (!standIn) {
            TLOG_ERROR("Font family[{}] not found", family);
            return std::nullopt;
        }
        resolvedFamily = *standIn;
    }
    std::string name = resolvedFamily;
    if (!face.empty() && fontconfigHas(FC_FAMILY, resolvedFamily, FC_STYLE, face))
        name = faceName(resolvedFamily, face);
    auto font = UIFont::fontWithName(name, size != 0 ? size : kBodyTextSize);
    if (!font) return std::nullopt;

    NSTextAttributes attributes;
    attributes.font = font;
    if (color) attributes.foregroundColor = color;
    // A stroke size without a stroke colour has no effect. The width is rounded to single
    // precision, so 0.1 becomes about 0.1000000015.
    if (strokeColor) {
        attributes.strokeColor = strokeColor;
        attributes.strokeWidth = double(float(strokeSize));
    }
    return attributes;
}

// Clears only the bookkeeping: the name mapping, the resolver and faces already handed to the
// registry are left as they are.
void resetForTesting() {
    auto& state = fontState();
    std::lock_guard lock(state.mutex);
    state.loaded = false;
    state.userFonts.clear();
    state.addedCount = 0;
}

} // namespace UIFontTavik
