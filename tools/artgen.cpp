// Draws the bundle's flat artwork from JSON manifests, so no large binaries are kept in the repository.
//
//   artgen --out DIR [--record FILE] MANIFEST.json...
//
// Every manifest is an object {"comment": "...", "images": [ENTRY, ...]}. An entry:
//
//   "file"      the bundle file name, written as the layout grammar wants it: element prefix, device suffix
//               ("-pad", "-i4", "-i6plus", "-uni"), optional language suffix ("-en", "-cn", "-ar"), then
//               "_x_y_w_h[_a0_a1]", an optional "#" pad part, an optional "@" mark and ".png" or ".jpg".
//               Plain names ("select-icon@3x.png", "vtc_colormap.png") are fine too.
//   "size"      [w, h] in pixels. Default: w and h of the name's size part on its design canvas (1536 x 2048
//               for "-pad", which reads its "#" part when it has one; 640 x 960 for "-i4"; 1242 x 2208
//               otherwise). As at run time, one of x, y, w, h above 1 makes all four canvas pixels,
//               otherwise they are fractions of the canvas. Required when the name has no size part.
//   "scale"     ["@2x", "@3x"]: extra files with that mark before the extension, every length times the
//               factor. The base file is always written.
//   "background" colour painted over the whole image first (a ".jpg" starts white without one).
//   "quality"   JPEG quality 0...1 (default 0.9).
//   a shape     drawn from the entry itself, then one per element of "layers" (same keys), in order:
//     "shape"        "none", "rect", "roundrect", "ellipse", "circle", "ring", "star", "gear", "play",
//                    "arrow-left", "arrow-right", "check", "cross", "plus", "minus", "polygon", "polyline"
//     "path"         [[x, y], ...] the corners of a "polygon" (closed, filled or stroked) or the points of a
//                    "polyline" (a thick line of "fill" colour, "thickness" wide, default 8, round ends);
//                    pixels of the whole image, so "rect" and "inset" do not apply
//     "rect"         [x, y, w, h] the box the shape fills (default the whole image); "inset" shrinks it
//     "fill"         "#RRGGBB" or "#RRGGBBAA"; "gradient" [from, to] instead, "gradientDirection"
//                    "vertical" (default, top to bottom), "horizontal" (left to right) or "radial" (from
//                    the centre of the box's largest square to its edge; "gradientInner" 0...1 is the
//                    fraction of the radius the first colour fills before it starts to change)
//     "stroke", "strokeWidth" (default 1) outline, kept inside the box
//     "radius"       roundrect corner radius (default a fifth of the shorter side)
//     "thickness"    ring width and line width of check, cross, plus and minus (default from the size)
//     "points", "innerRatio"  star points (default 5) and inner radius ratio (default 0.45)
//     "teeth"        gear teeth (default 8)
//     "grade"        the colour grade a "lookup" shape draws as a 512 x 512 lookup table (see drawLookup)
//     Round shapes and symbols are centred in the largest square of the box.
//   "label"     text drawn centred (wrapped) in "labelRect" (default the whole image) with "font" (any font
//               name or family; default the bold system font), "fontSize" (default 40% of the box height)
//               and "textColor" (default white).
//   "labels"    [{"label", "labelRect", "font", "fontSize", "textColor"}, ...]: more texts, drawn after
//               "label" in the same way.
//   "comment"   ignored.
//
// Lengths are pixels of the base file. Unknown keys, shapes or malformed values are errors naming the
// manifest and the entry; nothing is written then and the exit status is 1. Output is deterministic: the
// same manifests give the same bytes. With --record, the names written are kept in FILE and names of the
// previous run that are no longer generated are removed from DIR, so a dropped entry leaves nothing stale.

#include "ManifestTool.h"
#include "platform/core/FileSystem.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGradient.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/NSStringDrawing.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"

#include <cctype>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using json = nlohmann::json;

constexpr int kMaxSide = 4096;
constexpr int kMaxScale = 4;

using ManifestTool::checkKeys;
using ManifestTool::fail;
using ManifestTool::readNumber;

struct Layer {
    std::string shape = "none";
    std::optional<CGRect> rect;
    CGFloat inset = 0;
    std::optional<UIColor> fill;
    std::optional<std::pair<UIColor, UIColor>> gradient;
    bool horizontal = false;
    bool radial = false;
    double gradientInner = 0; // radial: the part of the radius in the first colour
    std::optional<UIColor> stroke;
    CGFloat strokeWidth = 1;
    std::optional<CGFloat> radius;
    std::optional<CGFloat> thickness;
    int points = 5;
    CGFloat innerRatio = 0.45;
    int teeth = 8;
    std::string grade; // "lookup" shapes
    std::vector<CGPoint> path;
};

struct Label {
    std::string text;
    std::optional<CGRect> rect;
    std::optional<std::string> font;
    std::optional<CGFloat> fontSize;
    UIColor color = UIColor::whiteColor();
};

struct Entry {
    std::string where; // "manifest.json, entry 3 (name.png)" for messages
    std::string file;
    bool jpeg = false;
    int width = 0;
    int height = 0;
    std::vector<std::pair<std::string, int>> variants; // file name, factor
    std::optional<UIColor> background;
    CGFloat quality = 0.9;
    std::vector<Layer> layers;
    std::optional<Label> label;
    std::vector<Label> labels; // more texts, after `label`
};

const std::set<std::string> kShapes = {"none",  "rect", "roundrect", "ellipse",    "circle",      "ring",
                                       "star",  "gear", "play",      "arrow-left", "arrow-right", "check",
                                       "cross", "plus", "minus",     "polygon",    "polyline",    "lookup"};
const std::set<std::string> kLayerKeys = {
    "shape",         "rect",   "inset",       "fill",   "gradient",  "gradientDirection",
    "gradientInner", "stroke", "strokeWidth", "radius", "thickness", "points",
    "innerRatio",    "teeth",  "path",        "grade",  "comment"};
const std::set<std::string> kEntryKeys = {"file",  "size",      "scale", "background", "quality",   "layers",
                                          "label", "labelRect", "font",  "fontSize",   "textColor", "labels"};

// ---- reading values ----

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

UIColor readColor(const json& value, const std::string& key) {
    if (!value.is_string()) fail(fmt::format("\"{}\" must be a colour string \"#RRGGBB[AA]\"", key));
    const std::string s = value.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
        fail(fmt::format("\"{}\" is \"{}\", not \"#RRGGBB\" or \"#RRGGBBAA\"", key, s));
    int c[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) fail(fmt::format("\"{}\" is \"{}\", which has a non-hex digit", key, s));
        c[i / 2] = hi * 16 + lo;
    }
    return UIColor(c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3] / 255.0);
}

int readInteger(const json& value, const std::string& key, int min, int max) {
    if (!value.is_number_integer()) fail(fmt::format("\"{}\" must be a whole number", key));
    const auto v = value.get<long long>();
    if (v < min || v > max) fail(fmt::format("\"{}\" is {}, outside {}...{}", key, v, min, max));
    return static_cast<int>(v);
}

std::string readString(const json& value, const std::string& key) {
    if (!value.is_string()) fail(fmt::format("\"{}\" must be a string", key));
    return value.get<std::string>();
}

CGRect readRect(const json& value, const std::string& key) {
    if (!value.is_array() || value.size() != 4) fail(fmt::format("\"{}\" must be [x, y, w, h]", key));
    const CGFloat x = readNumber(value[0], key, -kMaxSide, kMaxSide);
    const CGFloat y = readNumber(value[1], key, -kMaxSide, kMaxSide);
    const CGFloat w = readNumber(value[2], key, 0, kMaxSide);
    const CGFloat h = readNumber(value[3], key, 0, kMaxSide);
    return CGRectMake(x, y, w, h);
}

Label readLabel(const json& o) {
    Label label;
    label.text = readString(o["label"], "label");
    if (o.contains("labelRect")) label.rect = readRect(o["labelRect"], "labelRect");
    if (o.contains("font")) label.font = readString(o["font"], "font");
    if (o.contains("fontSize")) label.fontSize = readNumber(o["fontSize"], "fontSize", 1, kMaxSide);
    if (o.contains("textColor")) label.color = readColor(o["textColor"], "textColor");
    return label;
}

// ---- colour lookup tables ----
// A 512 x 512 table of 8 x 8 tiles of 64 x 64 cells: blue picks the tile (row by row), red runs across a
// tile and green down it; each cell holds the graded colour of its (r, g, b). The grades are our own
// formulas.
using Grade = std::array<double, 3> (*)(double r, double g, double b);

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

double lumaOf(double r, double g, double b) {
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

const std::map<std::string, Grade>& lookupGrades() {
    static const std::map<std::string, Grade> grades{
        {"identity",
         [](double r, double g, double b) {
             return std::array<double, 3>{r, g, b};
         }},
        // Warm and soft: lifted blacks, a gentle S-curve, a red-yellow shift.
        {"amatorka",
         [](double r, double g, double b) {
             // An S-curve: v minus a little of a sine wave over one period darkens the darks, lifts the
             // lights.
             auto curve = [](double v) {
                 return clamp01(0.06 + 0.9 * (v - 0.15 * std::sin(v * 2 * M_PI) / M_PI));
             };
             return std::array<double, 3>{clamp01(curve(r) * 1.05 + 0.02), curve(g),
                                          clamp01(curve(b) * 0.88)};
         }},
        // Faded film: muted saturation, teal shadows, cream highlights.
        {"miss_etikate",
         [](double r, double g, double b) {
             double l = lumaOf(r, g, b);
             double s = 0.7;
             double rr = l + (r - l) * s, gg = l + (g - l) * s, bb = l + (b - l) * s;
             return std::array<double, 3>{clamp01(0.08 + rr * 0.88 + 0.04 * l), clamp01(0.1 + gg * 0.86),
                                          clamp01(0.14 + bb * 0.76 - 0.05 * l)};
         }},
        // Soft elegance, first half: brighter mid-tones and less contrast.
        {"soft_elegance_1",
         [](double r, double g, double b) {
             auto lift = [](double v) { return clamp01(std::pow(v, 0.85) * 0.92 + 0.05); };
             return std::array<double, 3>{lift(r), lift(g), lift(b)};
         }},
        // Soft elegance, second half: a pink-violet tint that fades towards white.
        {"soft_elegance_2",
         [](double r, double g, double b) {
             double t = 1 - lumaOf(r, g, b);
             return std::array<double, 3>{clamp01(r + 0.04 * t), clamp01(g - 0.02 * t),
                                          clamp01(b + 0.05 * t)};
         }},
    };
    return grades;
}

std::shared_ptr<UIImage> drawLookup(const std::string& grade) {
    const Grade f = lookupGrades().at(grade);
    std::vector<std::uint8_t> pixels(512 * 512 * 4);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const int tile = (y / 64) * 8 + x / 64;
            const auto out = f((x % 64) / 63.0, (y % 64) / 63.0, tile / 63.0);
            const std::size_t i = (std::size_t(y) * 512 + std::size_t(x)) * 4;
            for (int k = 0; k < 3; ++k)
                pixels[i + std::size_t(k)] = std::uint8_t(std::lround(out[std::size_t(k)] * 255));
            pixels[i + 3] = 255;
        }
    return UIImage::imageWithPixels(512, 512, std::move(pixels));
}

Layer readLayer(const json& o) {
    Layer layer;
    if (o.contains("shape")) {
        layer.shape = readString(o["shape"], "shape");
        if (!kShapes.count(layer.shape)) fail(fmt::format("unknown shape \"{}\"", layer.shape));
    }
    if (o.contains("rect")) layer.rect = readRect(o["rect"], "rect");
    if (o.contains("inset")) layer.inset = readNumber(o["inset"], "inset", 0, kMaxSide);
    if (o.contains("fill")) layer.fill = readColor(o["fill"], "fill");
    if (o.contains("gradient")) {
        const json& g = o["gradient"];
        if (!g.is_array() || g.size() != 2) fail("\"gradient\" must be [from, to]");
        layer.gradient = std::make_pair(readColor(g[0], "gradient"), readColor(g[1], "gradient"));
    }
    if (o.contains("gradientDirection")) {
        const std::string d = readString(o["gradientDirection"], "gradientDirection");
        if (d != "vertical" && d != "horizontal" && d != "radial") {
            fail(fmt::format(
                "\"gradientDirection\" is \"{}\", not \"vertical\", \"horizontal\" or \"radial\"", d));
        }
        layer.horizontal = d == "horizontal";
        layer.radial = d == "radial";
    }
    if (o.contains("gradientInner"))
        layer.gradientInner = readNumber(o["gradientInner"], "gradientInner", 0, 1);
    if (o.contains("stroke")) layer.stroke = readColor(o["stroke"], "stroke");
    if (o.contains("strokeWidth"))
        layer.strokeWidth = readNumber(o["strokeWidth"], "strokeWidth", 0, kMaxSide);
    if (o.contains("radius")) layer.radius = readNumber(o["radius"], "radius", 0, kMaxSide);
    if (o.contains("thickness")) layer.thickness = readNumber(o["thickness"], "thickness", 0, kMaxSide);
    if (o.contains("points")) layer.points = readInteger(o["points"], "points", 3, 24);
    if (o.contains("innerRatio")) layer.innerRatio = readNumber(o["innerRatio"], "innerRatio", 0.05, 1);
    if (o.contains("teeth")) layer.teeth = readInteger(o["teeth"], "teeth", 3, 48);
    if (o.contains("grade")) {
        layer.grade = readString(o["grade"], "grade");
        if (!lookupGrades().count(layer.grade)) fail(fmt::format("unknown grade \"{}\"", layer.grade));
    }
    if (layer.shape == "lookup" && layer.grade.empty()) fail("a \"lookup\" needs a \"grade\"");
    if (o.contains("path")) {
        const json& points = o["path"];
        if (!points.is_array()) fail("\"path\" must be [[x, y], ...]");
        for (const json& point : points) {
            if (!point.is_array() || point.size() != 2) fail("\"path\" must be [[x, y], ...]");
            layer.path.push_back({readNumber(point[0], "path", -kMaxSide, kMaxSide),
                                  readNumber(point[1], "path", -kMaxSide, kMaxSide)});
        }
    }
    const bool pathShape = layer.shape == "polygon" || layer.shape == "polyline";
    if (pathShape && layer.path.size() < 2)
        fail(fmt::format("shape \"{}\" needs a \"path\" of 2 points or more", layer.shape));
    if (!pathShape && !layer.path.empty())
        fail(fmt::format("\"path\" is for \"polygon\" and \"polyline\", not \"{}\"", layer.shape));
    if (layer.fill && layer.gradient) fail("give \"fill\" or \"gradient\", not both");
    if (layer.shape != "none" && layer.shape != "lookup" && !layer.fill && !layer.gradient &&
        !(layer.stroke && layer.strokeWidth > 0))
        fail(fmt::format("shape \"{}\" has no \"fill\", \"gradient\" or \"stroke\"", layer.shape));
    return layer;
}

// ---- the layout numbers in a file name ----

std::vector<std::string> split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(separator, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// Stricter than the run-time reader: a number that reads only partly is an authoring mistake here.
std::optional<double> parseNumber(const std::string& s) {
    if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string deviceSuffix(const std::string& prefix) {
    for (const char* device : {"-pad", "-i4", "-i6plus", "-uni"}) {
        if (endsWith(prefix, device)) return device;
        for (const char* language : {"-en", "-cn", "-ar"})
            if (endsWith(prefix, std::string(device) + language)) return device;
    }
    return "";
}

struct NameParts {
    std::string base;      // without the extension
    std::string extension; // ".png" or ".jpg"
    bool hasScaleMark = false;
    std::optional<std::pair<int, int>> size; // from the size part, in pixels
};

NameParts readName(const std::string& file) {
    if (!FileSystem::isPlainFileName(file)) fail("\"file\" must be a plain file name");
    NameParts parts;
    if (endsWith(file, ".png"))
        parts.extension = ".png";
    else if (endsWith(file, ".jpg"))
        parts.extension = ".jpg";
    else
        fail("\"file\" must end in \".png\" or \".jpg\"");
    parts.base = file.substr(0, file.size() - 4);
    const std::size_t at = parts.base.find('@');
    parts.hasScaleMark = at != std::string::npos;
    const std::string stem = parts.base.substr(0, at);
    const std::size_t underscore = stem.find('_');
    const std::string prefix = stem.substr(0, underscore);
    if (prefix.empty()) fail("\"file\" has no element prefix");
    // Words after the underscore, not numbers, make a plain name too ("vtc_colormap.png").
    if (underscore == std::string::npos || underscore + 1 >= stem.size() ||
        !std::isdigit(static_cast<unsigned char>(stem[underscore + 1])))
        return parts;

    const std::string device = deviceSuffix(prefix);
    const auto sizeParts = split(stem.substr(underscore + 1), '#');
    if (sizeParts.size() > 2) fail("\"file\" has more than one \"#\" in its size part");
    const std::string& chosen = device == "-pad" && sizeParts.size() == 2 ? sizeParts[1] : sizeParts[0];
    const auto items = split(chosen, '_');
    // A lone number, or words among the parts, name a numbered picture ("textbg_3.png",
    // "textbg_3_preview.png"): a plain name too.
    if (items.size() < 4 &&
        (items.size() == 1 ||
         std::any_of(items.begin(), items.end(), [](const auto& item) { return !parseNumber(item); })))
        return parts;
    if (items.size() < 4 || items.size() > 6)
        fail(fmt::format("size part \"{}\" must be x_y_w_h with at most two gap values", chosen));
    double numbers[4] = {};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto v = parseNumber(items[i]);
        if (!v) fail(fmt::format("size part \"{}\" has \"{}\", not a number", chosen, items[i]));
        if (i < 4) numbers[i] = *v;
    }
    if (numbers[2] <= 0 || numbers[3] <= 0)
        fail(fmt::format("size part \"{}\" has no width or height", chosen));
    const bool pixels = numbers[0] > 1 || numbers[1] > 1 || numbers[2] > 1 || numbers[3] > 1;
    double canvasWidth = 1242, canvasHeight = 2208;
    if (device == "-pad")
        canvasWidth = 1536, canvasHeight = 2048;
    else if (device == "-i4")
        canvasWidth = 640, canvasHeight = 960;
    const double w = pixels ? numbers[2] : numbers[2] * canvasWidth;
    const double h = pixels ? numbers[3] : numbers[3] * canvasHeight;
    parts.size = std::make_pair(static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
    return parts;
}

// ---- reading a manifest ----

Entry readEntry(const json& o) {
    if (!o.is_object()) fail("an entry must be an object");
    checkKeys(o, kEntryKeys, kLayerKeys);
    Entry entry;
    if (!o.contains("file")) fail("no \"file\"");
    entry.file = readString(o["file"], "file");
    const NameParts name = readName(entry.file);
    entry.jpeg = name.extension == ".jpg";

    std::optional<std::pair<int, int>> size = name.size;
    if (o.contains("size")) {
        const json& s = o["size"];
        if (!s.is_array() || s.size() != 2) fail("\"size\" must be [w, h]");
        size = std::make_pair(readInteger(s[0], "size", 1, kMaxSide), readInteger(s[1], "size", 1, kMaxSide));
    }
    if (!size) fail("no \"size\", and the file name has no size part to take it from");
    if (size->first < 1 || size->second < 1 || size->first > kMaxSide || size->second > kMaxSide)
        fail(fmt::format("size {} x {} is outside 1...{}", size->first, size->second, kMaxSide));
    entry.width = size->first;
    entry.height = size->second;

    entry.variants.emplace_back(entry.file, 1);
    if (o.contains("scale")) {
        const json& marks = o["scale"];
        if (!marks.is_array()) fail("\"scale\" must be a list such as [\"@2x\", \"@3x\"]");
        if (name.hasScaleMark && !marks.empty())
            fail("\"file\" has a scale mark already, so it takes no \"scale\"");
        for (const json& m : marks) {
            const std::string mark = readString(m, "scale");
            const int factor = mark.size() == 3 && mark[0] == '@' && mark[2] == 'x' ? mark[1] - '0' : 0;
            if (factor < 2 || factor > kMaxScale)
                fail(fmt::format("\"scale\" has \"{}\", not one of \"@2x\"...\"@{}x\"", mark, kMaxScale));
            entry.variants.emplace_back(name.base + mark + name.extension, factor);
        }
    }
    if (o.contains("background")) entry.background = readColor(o["background"], "background");
    if (o.contains("quality")) entry.quality = readNumber(o["quality"], "quality", 0, 1);

    if (o.contains("shape"))
        entry.layers.push_back(readLayer(o));
    else
        for (const std::string& key : kLayerKeys)
            if (key != "comment" && o.contains(key))
                fail(fmt::format("\"{}\" is given without a \"shape\"", key));
    if (o.contains("layers")) {
        const json& layers = o["layers"];
        if (!layers.is_array()) fail("\"layers\" must be a list");
        for (std::size_t i = 0; i < layers.size(); ++i) {
            if (!layers[i].is_object()) fail(fmt::format("layer {} must be an object", i));
            checkKeys(layers[i], kLayerKeys);
            try {
                entry.layers.push_back(readLayer(layers[i]));
            } catch (const ManifestTool::BadItem& e) {
                fail(fmt::format("layer {}: {}", i, e.message));
            }
        }
    }
    if (o.contains("label")) {
        entry.label = readLabel(o);
    } else {
        for (const char* key : {"labelRect", "font", "fontSize", "textColor"})
            if (o.contains(key)) fail(fmt::format("\"{}\" is given without a \"label\"", key));
    }
    if (o.contains("labels")) {
        const json& labels = o["labels"];
        if (!labels.is_array()) fail("\"labels\" must be an array of texts");
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (!labels[i].is_object() || !labels[i].contains("label"))
                fail(fmt::format("labels {}: must be an object with a \"label\"", i));
            checkKeys(labels[i], {"label", "labelRect", "font", "fontSize", "textColor", "comment"});
            entry.labels.push_back(readLabel(labels[i]));
        }
    }
    if (entry.layers.empty() && !entry.label && entry.labels.empty() && !entry.background)
        fail("the entry draws nothing");
    return entry;
}

// Reads every entry of one manifest; answers false after printing each problem.
// ---- drawing ----

CGRect centredSquare(CGRect r) {
    const CGFloat side = std::min(r.size.width, r.size.height);
    return CGRectMake(r.origin.x + (r.size.width - side) / 2, r.origin.y + (r.size.height - side) / 2, side,
                      side);
}

// Points given in a unit square, placed in the square `s`.
void addPolygon(CGPath& path, CGRect s, const std::vector<CGPoint>& unit) {
    for (std::size_t i = 0; i < unit.size(); ++i) {
        const CGFloat x = s.origin.x + unit[i].x * s.size.width, y = s.origin.y + unit[i].y * s.size.height;
        if (i == 0)
            CGPathMoveToPoint(path, nullptr, x, y);
        else
            CGPathAddLineToPoint(path, nullptr, x, y);
    }
    CGPathCloseSubpath(path);
}

CGPoint polar(CGPoint centre, CGFloat radius, CGFloat angle) {
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

// A filled outline; `evenOdd` punches the holes of rings and gears.
struct Outline {
    CGPath path;
    bool evenOdd = false;
};

Outline outlineFor(const Layer& layer, CGRect box) {
    Outline o;
    const CGFloat side = std::min(box.size.width, box.size.height);
    const CGRect square = centredSquare(box);
    const CGPoint centre = {square.origin.x + side / 2, square.origin.y + side / 2};
    const CGFloat pi = std::numbers::pi;
    if (layer.shape == "rect") {
        CGPathAddRect(o.path, nullptr, box);
    } else if (layer.shape == "roundrect") {
        const CGFloat r = std::min(layer.radius.value_or(side / 5), side / 2);
        CGPathAddRoundedRect(o.path, nullptr, box, r, r);
    } else if (layer.shape == "ellipse") {
        CGPathAddEllipseInRect(o.path, nullptr, box);
    } else if (layer.shape == "circle") {
        CGPathAddEllipseInRect(o.path, nullptr, square);
    } else if (layer.shape == "ring") {
        const CGFloat t = std::min(layer.thickness.value_or(side * 0.18), side / 2);
        CGPathAddEllipseInRect(o.path, nullptr, square);
        CGPathAddEllipseInRect(o.path, nullptr, CGRectInset(square, t, t));
        o.evenOdd = true;
    } else if (layer.shape == "star") {
        for (int i = 0; i < layer.points * 2; ++i) {
            const CGFloat r = i % 2 ? side / 2 * layer.innerRatio : side / 2;
            const CGPoint p = polar(centre, r, -pi / 2 + i * pi / layer.points);
            if (i == 0)
                CGPathMoveToPoint(o.path, nullptr, p.x, p.y);
            else
                CGPathAddLineToPoint(o.path, nullptr, p.x, p.y);
        }
        CGPathCloseSubpath(o.path);
    } else if (layer.shape == "gear") {
        const CGFloat outer = side / 2, root = outer * 0.78, step = 2 * pi / layer.teeth;
        for (int i = 0; i < layer.teeth; ++i) {
            const CGFloat a = -pi / 2 + i * step;
            const CGPoint ps[] = {polar(centre, root, a - 0.5 * step), polar(centre, root, a - 0.3 * step),
                                  polar(centre, outer, a - 0.17 * step),
                                  polar(centre, outer, a + 0.17 * step), polar(centre, root, a + 0.3 * step)};
            for (std::size_t k = 0; k < std::size(ps); ++k) {
                if (i == 0 && k == 0)
                    CGPathMoveToPoint(o.path, nullptr, ps[k].x, ps[k].y);
                else
                    CGPathAddLineToPoint(o.path, nullptr, ps[k].x, ps[k].y);
            }
        }
        CGPathCloseSubpath(o.path);
        const CGFloat hole = outer * 0.3;
        CGPathAddEllipseInRect(o.path, nullptr,
                               CGRectMake(centre.x - hole, centre.y - hole, hole * 2, hole * 2));
        o.evenOdd = true;
    } else if (layer.shape == "play") {
        addPolygon(o.path, square, {{0.28, 0.14}, {0.88, 0.5}, {0.28, 0.86}});
    } else if (layer.shape == "polygon") {
        addPolygon(o.path, CGRectMake(0, 0, 1, 1), layer.path);
    } else if (layer.shape == "arrow-left") {
        addPolygon(o.path, square,
                   {{0.1, 0.5}, {0.5, 0.1}, {0.5, 0.32}, {0.9, 0.32}, {0.9, 0.68}, {0.5, 0.68}, {0.5, 0.9}});
    } else if (layer.shape == "arrow-right") {
        addPolygon(o.path, square,
                   {{0.9, 0.5}, {0.5, 0.9}, {0.5, 0.68}, {0.1, 0.68}, {0.1, 0.32}, {0.5, 0.32}, {0.5, 0.1}});
    }
    return o;
}

// Polylines in a unit square for the symbols drawn as thick lines.
std::vector<std::vector<CGPoint>> linesFor(const std::string& shape) {
    if (shape == "check") return {{{0.18, 0.52}, {0.42, 0.76}, {0.84, 0.28}}};
    if (shape == "cross") return {{{0.2, 0.2}, {0.8, 0.8}}, {{0.8, 0.2}, {0.2, 0.8}}};
    if (shape == "plus") return {{{0.5, 0.15}, {0.5, 0.85}}, {{0.15, 0.5}, {0.85, 0.5}}};
    if (shape == "minus") return {{{0.15, 0.5}, {0.85, 0.5}}};
    return {};
}

void drawGradient(const CGContextRef& c, const Layer& layer, CGRect box) {
    const CGGradient g = CGGradientCreateWithColors({layer.gradient->first, layer.gradient->second});
    if (layer.radial) {
        // The first colour fills the inner disc; outside the radius nothing is drawn.
        const CGRect square = centredSquare(box);
        const CGPoint centre = CGPointMake(CGRectGetMidX(square), CGRectGetMidY(square));
        const CGFloat radius = square.size.width / 2;
        CGContextDrawRadialGradient(c, g, centre, radius * layer.gradientInner, centre, radius,
                                    kCGGradientDrawsBeforeStartLocation);
        return;
    }
    const CGPoint start = box.origin;
    const CGPoint end = layer.horizontal ? CGPoint{box.origin.x + box.size.width, box.origin.y}
                                         : CGPoint{box.origin.x, box.origin.y + box.size.height};
    CGContextDrawLinearGradient(c, g, start, end,
                                kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);
}

void strokeLines(const CGContextRef& c, CGRect square, const std::vector<std::vector<CGPoint>>& lines,
                 CGFloat width, const UIColor& color) {
    CGContextSetStrokeColorWithColor(c, color);
    CGContextSetLineWidth(c, width);
    CGContextSetLineCap(c, kCGLineCapRound);
    CGContextSetLineJoin(c, kCGLineJoinRound);
    CGContextBeginPath(c);
    for (const auto& line : lines)
        for (std::size_t i = 0; i < line.size(); ++i) {
            const CGFloat x = square.origin.x + line[i].x * square.size.width;
            const CGFloat y = square.origin.y + line[i].y * square.size.height;
            if (i == 0)
                CGContextMoveToPoint(c, x, y);
            else
                CGContextAddLineToPoint(c, x, y);
        }
    CGContextStrokePath(c);
}

void drawLayer(const CGContextRef& c, const Layer& layer, CGRect image) {
    if (layer.shape == "none") return;
    if (layer.shape == "lookup") {
        CGContextDrawImage(c, layer.rect.value_or(image), drawLookup(layer.grade));
        return;
    }
    CGRect box = CGRectInset(layer.rect.value_or(image), layer.inset, layer.inset);
    const bool stroked = layer.stroke && layer.strokeWidth > 0;
    const CGFloat sw = stroked ? layer.strokeWidth : 0;
    CGContextSaveGState(c);
    if (layer.shape == "polyline") {
        // Points are image pixels: a unit "square" places them as they are.
        const CGFloat t = layer.thickness.value_or(8);
        if (stroked) strokeLines(c, CGRectMake(0, 0, 1, 1), {layer.path}, t + 2 * sw, *layer.stroke);
        if (layer.fill) strokeLines(c, CGRectMake(0, 0, 1, 1), {layer.path}, t, *layer.fill);
        CGContextRestoreGState(c);
        return;
    }
    const auto lines = linesFor(layer.shape);
    if (!lines.empty()) {
        // Thick lines whose outline, when asked for, is a wider line underneath.
        const CGRect square = centredSquare(box);
        const CGFloat t = layer.thickness.value_or(square.size.width * 0.16);
        const CGRect inner = CGRectInset(square, sw, sw);
        if (stroked) strokeLines(c, inner, lines, t + 2 * sw, *layer.stroke);
        if (layer.gradient) {
            CGContextBeginTransparencyLayer(c);
            strokeLines(c, inner, lines, t, UIColor::whiteColor());
            CGContextSetBlendMode(c, kCGBlendModeSourceIn);
            drawGradient(c, layer, box);
            CGContextEndTransparencyLayer(c);
        } else if (layer.fill) {
            strokeLines(c, inner, lines, t, *layer.fill);
        }
        CGContextRestoreGState(c);
        return;
    }
    // Strokes stay inside the box.
    box = CGRectInset(box, sw / 2, sw / 2);
    const Outline o = outlineFor(layer, box);
    if (layer.gradient) {
        CGContextSaveGState(c);
        CGContextAddPath(c, o.path);
        if (o.evenOdd)
            CGContextEOClip(c);
        else
            CGContextClip(c);
        drawGradient(c, layer, box);
        CGContextRestoreGState(c);
    } else if (layer.fill) {
        CGContextSetFillColorWithColor(c, *layer.fill);
        CGContextAddPath(c, o.path);
        if (o.evenOdd)
            CGContextEOFillPath(c);
        else
            CGContextFillPath(c);
    }
    if (stroked) {
        CGContextSetStrokeColorWithColor(c, *layer.stroke);
        CGContextSetLineWidth(c, sw);
        CGContextSetLineJoin(c, kCGLineJoinRound);
        CGContextAddPath(c, o.path);
        CGContextStrokePath(c);
    }
    CGContextRestoreGState(c);
}

bool drawLabel(const CGContextRef& c, const Entry& entry, const Label& label, CGRect image) {
    const CGRect box = label.rect.value_or(image);
    const CGFloat size = label.fontSize.value_or(std::max<CGFloat>(1, box.size.height * 0.4));
    NSTextAttributes attributes;
    if (label.font) {
        attributes.font = UIFont::fontWithName(*label.font, size);
        if (!attributes.font) {
            std::fprintf(stderr, "artgen: %s: font \"%s\" is not installed\n", entry.where.c_str(),
                         label.font->c_str());
            return false;
        }
    } else {
        attributes.font = UIFont::boldSystemFontOfSize(size);
    }
    attributes.foregroundColor = label.color;
    attributes.alignment = NSTextAlignment::Center;
    const CGSize used = NSStringSizeWithAttributes(label.text, attributes, box.size.width);
    const CGFloat height = std::min(used.height, box.size.height);
    NSStringDrawInRectWithAttributes(
        c, label.text,
        CGRectMake(box.origin.x, box.origin.y + (box.size.height - height) / 2, box.size.width, height),
        attributes);
    return true;
}

bool render(const Entry& entry, const std::string& file, int factor, const std::string& outDir) {
    auto c = CGContext::create(entry.width * factor, entry.height * factor, factor, entry.jpeg);
    if (!c) {
        std::fprintf(stderr, "artgen: %s: cannot make a %d x %d bitmap\n", entry.where.c_str(),
                     entry.width * factor, entry.height * factor);
        return false;
    }
    const CGRect image = CGRectMake(0, 0, entry.width, entry.height);
    if (entry.background || entry.jpeg) {
        CGContextSetFillColorWithColor(c, entry.background.value_or(UIColor::whiteColor()));
        CGContextFillRect(c, image);
    }
    for (const Layer& layer : entry.layers)
        drawLayer(c, layer, image);
    if (entry.label && !drawLabel(c, entry, *entry.label, image)) return false;
    for (const Label& label : entry.labels)
        if (!drawLabel(c, entry, label, image)) return false;
    const auto bitmap = CGBitmapContextCreateImage(c);
    const Data bytes =
        entry.jpeg ? UIImageJPEGRepresentation(bitmap, entry.quality) : UIImagePNGRepresentation(bitmap);
    if (bytes.empty()) {
        std::fprintf(stderr, "artgen: %s: cannot encode %s\n", entry.where.c_str(), file.c_str());
        return false;
    }
    const std::string path = FileSystem::joinPath(outDir, file);
    if (!FileSystem::writeFileAtomically(path, bytes)) {
        std::fprintf(stderr, "artgen: %s: cannot write %s\n", entry.where.c_str(), path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    return ManifestTool::run(
        {"artgen", "images", "entry"}, argc, argv, readEntry,
        [](const Entry& entry) -> const auto& { return entry.variants; }, render);
}
