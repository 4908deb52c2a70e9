/*
 * Turns a font name into a face, and a face with a size into line metrics, caching both. A name
 * goes through the app's resolver and then resolve, which searches fontconfig's list on a miss;
 * the face's Pango description with the size added is the key to the metrics each new UIFont
 * loads. The two caches are shared by all threads, each under its own mutex, and neither is locked
 * during a search or a measurement. Faces are forgotten when the font registry's generation
 * changes. System fonts skip the name search.
 */
#include "platform/graphics/UIFont.h"
#include "platform/core/TextUtil.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/FontRegistry.h"
#include "platform/graphics/PangoSupport.h"

namespace {

constexpr const char* kSystemFamily = "DejaVu Sans";

// What a search keeps of a fontconfig pattern: plain copies, so that it outlives the font set it
// came from.
struct Face {
    std::string family;
    std::string description; // Pango, without size
    bool bold = false;
    bool italic = false;
};

// Spaces, hyphens and case do not tell names apart ("DejaVuSans-Bold" is the face "DejaVu Sans Bold").
std::string squeezed(const std::string& s) {
    std::string out;
    for (unsigned char c : s)
        if (c != ' ' && c != '-' && c != '_') out.push_back(char(std::tolower(c)));
    return out;
}

std::string stringOf(FcPattern* p, const char* object) {
    FcChar8* value = nullptr;
    // The pattern owns the string it hands out, so it is copied here. Only the first value is
    // read; findFace walks the others itself where a property can have several.
    if (FcPatternGetString(p, object, 0, &value) == FcResultMatch && value)
        return reinterpret_cast<char*>(value);
    return {};
}

int intOf(FcPattern* p, const char* object, int fallback) {
    int value = fallback;
    // The result can go unchecked: a property that is missing or not a number leaves the fallback
    // in place.
    FcPatternGetInteger(p, object, 0, &value);
    return value;
}

Face faceOf(FcPattern* p) {
    Face face;
    face.family = stringOf(p, FC_FAMILY);
    PangoFontDescription* d = pango_fc_font_description_from_pattern(p, FALSE);
    char* text = pango_font_description_to_string(d);
    face.description = text;
    g_free(text);
    pango_font_description_free(d);
    // Demibold and heavier count as bold, medium does not; any slant but roman, oblique included,
    // counts as italic.
    face.bold = intOf(p, FC_WEIGHT, FC_WEIGHT_REGULAR) >= FC_WEIGHT_DEMIBOLD;
    face.italic = intOf(p, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
    return face;
}

// How far a face is from the family's plain face: regular weight, upright, normal width.
int plainness(FcPattern* p) {
    // Lower is plainer. Bold (200 against 80) scores 120 and a condensed width (75 against 100)
    // scores 100, while any slant adds 1000, so an upright bold is preferred to a regular italic.
    return std::abs(intOf(p, FC_WEIGHT, FC_WEIGHT_REGULAR) - FC_WEIGHT_REGULAR) +
           (intOf(p, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN ? 1000 : 0) +
           std::abs(intOf(p, FC_WIDTH, FC_WIDTH_NORMAL) - FC_WIDTH_NORMAL) * 4;
}

// Finds the face for a family name, a PostScript name, a full name or "Family-Style".
std::optional<Face> findFace(const std::string& name) {
    if (name.empty()) return std::nullopt;
    FcPattern* all = FcPatternCreate();
    // The listed patterns carry only these properties, so one that plainness, faceOf or the
    // matching below comes to read must be added here, or it will seem missing.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_POSTSCRIPT_NAME, FC_WEIGHT,
                                            FC_SLANT, FC_WIDTH, nullptr);
    FcFontSet* set = FcFontList(nullptr, all, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
    if (!set) return std::nullopt;

    const std::string wanted = TextUtil::asciiLowercase(name), wantedSqueezed = squeezed(name);
    FcPattern* best = nullptr;
    int bestRank = 0, bestPlainness = 0;
    // Keeps the lowest rank, then the plainest face; on a full tie the font listed first stays. A
    // family name matches all its styles at rank 1, and plainness is what picks the regular one.
    auto consider = [&](FcPattern* p, int rank) {
        const int plain = plainness(p);
        if (!best || rank < bestRank || (rank == bestRank && plain < bestPlainness)) {
            best = p;
            bestRank = rank;
            bestPlainness = plain;
        }
    };
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        // Ranks run from the strictest match to the loosest: exact PostScript name, family, full
        // name, PostScript name squeezed, family with style. A font may be offered at several
        // ranks, and its best one counts.
        if (stringOf(p, FC_POSTSCRIPT_NAME) == name) consider(p, 0);
        // A font can list several family names, such as translations, so the index runs until
        // fontconfig has no more; full names and styles are walked the same way.
        for (int k = 0;; ++k) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(p, FC_FAMILY, k, &family) != FcResultMatch) break;
            if (TextUtil::asciiLowercase(reinterpret_cast<char*>(family)) == wanted) consider(p, 1);
        }
        for (int k = 0;; ++k) {
            FcChar8* full = nullptr;
            if (FcPatternGetString(p, FC_FULLNAME, k, &full) != FcResultMatch) break;
            if (TextUtil::asciiLowercase(reinterpret_cast<char*>(full)) == wanted) consider(p, 2);
        }
        const std::string ps = stringOf(p, FC_POSTSCRIPT_NAME);
        if (!ps.empty() && squeezed(ps) == wantedSqueezed) consider(p, 3);
        // "Family-Style": the family, then the style's words in any spacing.
        const auto dash = name.rfind('-');
        // The last dash splits the name, so a family may hold dashes itself. "DejaVu Sans-Bold"
        // gives the family "dejavu sans" and the style "bold"; a leading dash would leave no
        // family and is passed over.
        if (dash != std::string::npos && dash > 0) {
            const std::string family = TextUtil::asciiLowercase(name.substr(0, dash)),
                              style = squeezed(name.substr(dash + 1));
            for (int k = 0;; ++k) {
                FcChar8* f = nullptr;
                if (FcPatternGetString(p, FC_FAMILY, k, &f) != FcResultMatch) break;
                if (squeezed(reinterpret_cast<char*>(f)) == squeezed(family)) {
                    for (int j = 0;; ++j) {
                        FcChar8* s = nullptr;
                        if (FcPatternGetString(p, FC_STYLE, j, &s) != FcResultMatch) break;
                        if (squeezed(reinterpret_cast<char*>(s)) == style) consider(p, 4);
                    }
                }
            }
        }
    }
    std::optional<Face> face;
    // `best` points into the set, so the face must be copied out before the set is destroyed.
    if (best) face = faceOf(best);
    FcFontSetDestroy(set);
    return face;
}

// The face found for each name, kept while the registered fonts stay the same: a label asks for its font by
// name whenever it measures, and a look through every installed font costs about a millisecond.
struct FaceCache {
    std::mutex mutex;
    std::map<std::string, std::optional<Face>> faces; // nullopt: no face has the name
    unsigned generation = 0;                          // the font registry's, when the faces were found

    // The entry for `name` at the registry's generation `now`, or nullptr; forgets the faces of another one.
    const std::optional<Face>* findLocked(const std::string& name, unsigned now) {
        // The caller holds the mutex, and must copy the result before letting go of it, since
        // another thread may then clear the map.
        if (now != generation) {
            faces.clear();
            generation = now;
        }
        // A pointer to an optional tells two cases apart: nullptr means the name was not looked up
        // yet, a pointer to nullopt that it was and no face has it.
        auto found = faces.find(name);
        return found == faces.end() ? nullptr : &found->second;
    }
};

FaceCache& faceCache() {
    static FaceCache cache;
    return cache;
}

std::optional<Face> resolve(const std::string& name) {
    FaceCache& cache = faceCache();
    // Read before the search, so that a face found among older fonts is never filed under a newer
    // generation.
    const unsigned generation = FontRegistry::sharedInstance().generation();
    {
        std::lock_guard lock(cache.mutex);
        if (const auto* found = cache.findLocked(name, generation)) return *found;
    }
    // The search runs unlocked so that other threads can still use the cache. Two threads may
    // search for one name at once; emplace then keeps the first answer.
    auto face = findFace(name);
    std::lock_guard lock(cache.mutex);
    // If another lookup moved the cache to a newer generation meanwhile, the face is returned but
    // not kept. A miss is kept too, which spares a repeated search for an absent font.
    if (generation == cache.generation) cache.faces.emplace(name, face);
    return face;
}

// The face already found for `name`, looking for none.
std::optional<Face> resolvedFace(const std::string& name) {
    FaceCache& cache = faceCache();
    std::lock_guard lock(cache.mutex);
    const auto* found = cache.findLocked(name, FontRegistry::sharedInstance().generation());
    // A name not yet looked up and a name known to have no face both give nullopt.
    return found ? *found : std::nullopt;
}

std::string pangoDescriptionOf(const std::string& face, CGFloat size) {
    PangoFontDescription* d = pango_font_description_from_string(face.c_str());
    // An absolute size is in device units and so does not change with the resolution. Pango counts
    // in 1/1024 of a unit: 12 becomes 12288.
    pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
    char* text = pango_font_description_to_string(d);
    std::string out = text;
    g_free(text);
    pango_font_description_free(d);
    return out;
}

struct Metrics {
    CGFloat ascender = 0, descender = 0, lineHeight = 0;
};

// A reported line height below this share of a laid-out line's is taken for a bitmap strike's.
constexpr CGFloat kShortMetricsRatio = 0.5;

struct MetricsCache {
    std::mutex mutex;
    std::map<std::string, Metrics> metrics; // by Pango description, size included
};

MetricsCache& metricsCache() {
    static MetricsCache cache;
    return cache;
}

Metrics metricsFor(const std::string& description) {
    auto& [mutex, cache] = metricsCache();
    {
        std::lock_guard lock(mutex);
        auto it = cache.find(description);
        if (it != cache.end()) return it->second;
    }
    Metrics m;
    PangoContext* context = PangoSupport::context();
    PangoFontDescription* d = pango_font_description_from_string(description.c_str());
    if (PangoFont* font = pango_context_load_font(context, d)) {
        PangoFontMetrics* fm = pango_font_get_metrics(font, nullptr);
        m.ascender = PangoSupport::toPoints(pango_font_metrics_get_ascent(fm));
        // Pango reports the descent as a positive distance below the baseline; the sign is turned
        // here.
        m.descender = -PangoSupport::toPoints(pango_font_metrics_get_descent(fm));
        const CGFloat height = PangoSupport::toPoints(pango_font_metrics_get_height(fm));
        // Where Pango gives no line height (0), ascent plus descent stands in; the descender is
        // negative, hence the minus.
        m.lineHeight = height > 0 ? height : m.ascender - m.descender;
        pango_font_metrics_unref(fm);
        g_object_unref(font);
    }
    // Fonts of fixed-size bitmaps (colour emoji) report the metrics of a strike, not of the size asked for:
    // where the reported line is far shorter than a laid-out line, the laid-out line's own extents hold.
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, d);
    pango_layout_set_text(layout, "M", -1);
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    const CGFloat laidOut = PangoSupport::toPoints(logical.height);
    // With a laid-out line of 40, a reported 18 is replaced but 20 is kept. A font that failed to
    // load has a line height of 0, so it takes the layout's extents as well.
    if (laidOut > 0 && m.lineHeight < laidOut * kShortMetricsRatio) {
        m.ascender = PangoSupport::toPoints(pango_layout_get_baseline(layout));
        // A baseline at 30 in a line of 40 gives a descender of -10.
        m.descender = m.ascender - laidOut;
        m.lineHeight = laidOut;
    }
    g_object_unref(layout);
    pango_font_description_free(d);
    std::lock_guard lock(mutex);
    cache[description] = m;
    return m;
}

} // namespace

UIFont::UIFont(std::string fontName, std::string family, std::string face, CGFloat size, bool bold,
               bool italic)
    : fontName_(std::move(fontName)), face_(std::move(face)), family_(std::move(family)), pointSize_(size),
      bold_(bold), italic_(italic) {
    // Written as a negation so that NaN, which fails every comparison, is caught along with zero
    // and negative sizes.
    if (!(pointSize_ > 0) || !std::isfinite(pointSize_)) pointSize_ = 12;
    // Must follow the size check, because the size is part of the metrics key.
    loadMetrics();
}

namespace {
UIFont::NameResolver& nameResolver() {
    static UIFont::NameResolver resolver;
    return resolver;
}
} // namespace

void UIFont::setNameResolver(NameResolver resolver) {
    nameResolver() = std::move(resolver);
}

std::optional<UIFont> UIFont::fontWithName(const std::string& name, CGFloat size) {
    std::optional<std::string> mapped;
    // An empty std::function throws when called, so the resolver is tested first; without one the
    // name is used as it is.
    if (nameResolver()) mapped = nameResolver()(name);
    auto face = resolve(mapped.value_or(name));
    if (!face) {
        TLOG_ERROR("Font[{}] not found", name);
        return std::nullopt;
    }
    // The font keeps the name that was asked for, not the mapped one, so two names mapped to one
    // face give fonts that compare unequal.
    return UIFont(name, face->family, face->description, size, face->bold, face->italic);
}

void UIFont::preloadFont(const std::string& name, CGFloat size) {
    // The font itself is thrown away: making it fills both caches, which is all a later call
    // needs. The name is captured by value because the task runs after the caller has returned.
    RunLoop::main().postWhenIdle([name, size] { fontWithName(name, size); });
}

bool UIFont::isFontLoaded(const std::string& name, CGFloat size) {
    std::optional<std::string> mapped;
    if (nameResolver()) mapped = nameResolver()(name);
    // Maps the name just as fontWithName does, or the lookup would miss. No UIFont is made here,
    // since its constructor would measure the size.
    const auto face = resolvedFace(mapped.value_or(name));
    if (!face) return false;
    auto& [mutex, cache] = metricsCache();
    std::lock_guard lock(mutex);
    return cache.count(pangoDescriptionOf(face->description, size)) != 0;
}

void UIFont::resetForTesting() {
    {
        FaceCache& cache = faceCache();
        std::lock_guard lock(cache.mutex);
        cache.faces.clear();
    }
    auto& [mutex, cache] = metricsCache();
    std::lock_guard lock(mutex);
    cache.clear();
}

UIFont UIFont::systemFontOfSize(CGFloat size) {
    // The family name serves as font name and Pango description too.
    return UIFont(kSystemFamily, kSystemFamily, kSystemFamily, size, false, false);
}

UIFont UIFont::boldSystemFontOfSize(CGFloat size) {
    return UIFont(std::string(kSystemFamily) + "-Bold", kSystemFamily, std::string(kSystemFamily) + " Bold",
                  size, true, false);
}

UIFont UIFont::fontWithSize(CGFloat size) const {
    UIFont font = *this;
    // An unusable size keeps the current one, where the constructor would fall back to 12.
    font.pointSize_ = size > 0 && std::isfinite(size) ? size : pointSize_;
    // The copied metrics belong to the old size until this call.
    font.loadMetrics();
    return font;
}

bool UIFont::operator==(const UIFont& other) const {
    // The metrics follow from face and size, so they need no comparing.
    return fontName_ == other.fontName_ && face_ == other.face_ && pointSize_ == other.pointSize_;
}

std::string UIFont::pangoDescription() const {
    return pangoDescriptionOf(face_, pointSize_);
}

void UIFont::loadMetrics() {
    const Metrics m = metricsFor(pangoDescription());
    ascender_ = m.ascender;
    descender_ = m.descender;
    lineHeight_ = m.lineHeight;
}
