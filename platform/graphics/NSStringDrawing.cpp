#include "platform/graphics/NSStringDrawing.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <optional>
#include <unordered_map>

#include <fmt/format.h>

#include "platform/graphics/CairoSupport.h"
#include "platform/graphics/FontRegistry.h"
#include "platform/graphics/PangoSupport.h"

namespace {

UIFont fontOf(const NSTextAttributes& attributes) {
    return attributes.font ? *attributes.font : UIFont::systemFontOfSize(12);
}

CGSize logicalSize(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return CGSizeMake(std::ceil(PangoSupport::toPoints(logical.width) - 1e-6),
                      std::ceil(PangoSupport::toPoints(logical.height) - 1e-6));
}

// Where the lines that fit in `height` end (always at least the first line): the bottom of the last line
// box that fits, and the top of the first line that does not (nullopt when all fit).
struct FittingLines {
    CGFloat bottom = 0;
    std::optional<CGFloat> cut;
};

FittingLines fittingLines(PangoLayout* layout, CGFloat height) {
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    FittingLines fit;
    bool first = true;
    do {
        PangoRectangle line;
        pango_layout_iter_get_line_extents(iter, nullptr, &line);
        const CGFloat lineBottom = PangoSupport::toPoints(line.y + line.height);
        if (!first && lineBottom > height + 0.5) {
            fit.cut = PangoSupport::toPoints(line.y);
            break;
        }
        fit.bottom = lineBottom;
        first = false;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return fit;
}

CGSize drawLayout(const CGContextRef& c, PangoLayout* layout, CGRect rect, const NSTextAttributes& attributes,
                  bool limitToRect) {
    const UIFont font = fontOf(attributes);
    const UIColor fill = attributes.foregroundColor ? *attributes.foregroundColor : UIColor::blackColor();
    const UIColor stroke = attributes.strokeColor ? *attributes.strokeColor : fill;
    CGSize used = logicalSize(layout);
    std::optional<CGFloat> cut;
    if (limitToRect && rect.size.height > 0) {
        const FittingLines fit = fittingLines(layout, rect.size.height);
        used.height = std::min(used.height, std::ceil(fit.bottom - 1e-6));
        cut = fit.cut;
    }
    if (limitToRect && rect.size.width > 0) used.width = std::min(used.width, std::ceil(rect.size.width));
    const CGFloat alpha = CairoSupport::alpha(*c);
    CairoSupport::paint(*c, [&](cairo_t* cr) {
        cairo_new_path(cr);
        if (cut) {
            // Lines that do not fit are left out. The ink of those that do may reach past their line boxes
            // (tall glyph tops, descenders of the last line) and past the sides: it is kept.
            cairo_rectangle(cr, rect.origin.x - 1e4, rect.origin.y - 1e4, 2e4 + rect.size.width, 1e4 + *cut);
            cairo_clip(cr);
        }
        if (attributes.obliqueness != 0 && std::isfinite(attributes.obliqueness)) {
            // A shear about the first line's baseline, so the text stays on its line.
            const CGFloat k = attributes.obliqueness;
            const CGFloat baseline =
                rect.origin.y + PangoSupport::toPoints(pango_layout_get_baseline(layout));
            cairo_matrix_t shear;
            cairo_matrix_init(&shear, 1, 0, -k, 1, k * baseline, 0);
            cairo_transform(cr, &shear);
        }
        cairo_move_to(cr, rect.origin.x, rect.origin.y);
        // The layout keeps its unhinted metrics; Cairo renders the glyphs under the current transform.
        const CGFloat width = attributes.strokeWidth;
        if (width == 0 || !std::isfinite(width)) {
            cairo_set_source_rgba(cr, fill.red(), fill.green(), fill.blue(), fill.alpha() * alpha);
            pango_cairo_show_layout(cr, layout);
            return;
        }
        pango_cairo_layout_path(cr, layout);
        if (width < 0) {
            cairo_set_source_rgba(cr, fill.red(), fill.green(), fill.blue(), fill.alpha() * alpha);
            cairo_fill_preserve(cr);
        }
        cairo_set_source_rgba(cr, stroke.red(), stroke.green(), stroke.blue(), stroke.alpha() * alpha);
        cairo_set_line_width(cr, std::fabs(width) / 100 * font.pointSize());
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    });
    return used;
}

} // namespace

CGSize NSStringSizeWithFont(const std::string& text, const UIFont& font, CGFloat maxWidth) {
    NSTextAttributes attributes;
    attributes.font = font;
    return NSStringSizeWithAttributes(text, attributes, maxWidth);
}

namespace {

// Sizes measured lately on this thread (Pango's contexts are per thread), by everything the size depends on:
// layouts measure the same short titles over and over (a button's title at each layout, a label's at each
// drawing), and laying the text out again costs far more than looking it up.
class MeasuredSizes {
public:
    std::optional<CGSize> find(const std::string& key) {
        auto found = sizes_.find(key);
        if (found == sizes_.end()) return std::nullopt;
        use_.splice(use_.begin(), use_, found->second.use);
        return found->second.size;
    }
    void add(const std::string& key, CGSize size) {
        if (sizes_.size() >= kCapacity) {
            sizes_.erase(use_.back());
            use_.pop_back();
        }
        use_.push_front(key);
        sizes_.emplace(key, Entry{size, use_.begin()});
    }

private:
    static constexpr std::size_t kCapacity = 1024;
    struct Entry {
        CGSize size;
        std::list<std::string>::iterator use;
    };
    std::unordered_map<std::string, Entry> sizes_;
    std::list<std::string> use_; // most recently used first
};

} // namespace

CGSize NSStringSizeWithAttributes(const std::string& text, const NSTextAttributes& attributes,
                                  CGFloat maxWidth) {
    if (text.empty()) return CGSizeZero;
    const UIFont font = fontOf(attributes);
    // Fonts registered since change what a name resolves to.
    const std::string key =
        fmt::format("{}|{}|{}|{:.4f}|{}|{}|{:.4f}|{}|{}|{}|{}", FontRegistry::sharedInstance().generation(),
                    font.fontName(), font.faceDescription(), font.pointSize(), font.isBold(), font.isItalic(),
                    maxWidth, int(attributes.alignment), int(attributes.lineBreakMode), text.size(), text);
    thread_local MeasuredSizes measured;
    if (auto size = measured.find(key)) return *size;
    PangoSupport::LayoutOptions options;
    options.maxWidth = maxWidth;
    options.alignment = attributes.alignment;
    options.lineBreakMode = attributes.lineBreakMode;
    PangoLayout* layout = PangoSupport::createLayout(text, font, options);
    const CGSize size = logicalSize(layout);
    g_object_unref(layout);
    measured.add(key, size);
    return size;
}

CGSize NSStringDrawInRect(const CGContextRef& c, const std::string& text, CGRect rect, const UIFont& font,
                          const UIColor& color, NSTextAlignment alignment, NSLineBreakMode lineBreakMode) {
    NSTextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = color;
    attributes.alignment = alignment;
    attributes.lineBreakMode = lineBreakMode;
    return NSStringDrawInRectWithAttributes(c, text, rect, attributes);
}

CGSize NSStringDrawInRectWithAttributes(const CGContextRef& c, const std::string& text, CGRect rect,
                                        const NSTextAttributes& attributes) {
    if (!c || text.empty()) return CGSizeZero;
    rect = CGRectStandardize(rect);
    PangoSupport::LayoutOptions options;
    options.maxWidth = rect.size.width;
    options.maxHeight = rect.size.height;
    options.alignment = attributes.alignment;
    options.lineBreakMode = attributes.lineBreakMode;
    PangoLayout* layout = PangoSupport::createLayout(text, fontOf(attributes), options);
    const CGSize used = drawLayout(c, layout, rect, attributes, true);
    g_object_unref(layout);
    return used;
}

CGSize NSStringDrawAtPoint(const CGContextRef& c, const std::string& text, CGPoint point, const UIFont& font,
                           const UIColor& color) {
    if (!c || text.empty()) return CGSizeZero;
    NSTextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = color;
    PangoLayout* layout = PangoSupport::createLayout(text, font, {});
    const CGSize used = drawLayout(c, layout, CGRectMake(point.x, point.y, 0, 0), attributes, false);
    g_object_unref(layout);
    return used;
}

CGRect NSStringInkRect(const std::string& text, const UIFont& font) {
    if (text.empty()) return CGRectZero;
    PangoLayout* layout = PangoSupport::createLayout(text, font, {});
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    g_object_unref(layout);
    if (ink.width <= 0 || ink.height <= 0) return CGRectZero;
    return CGRectMake(PangoSupport::toPoints(ink.x), PangoSupport::toPoints(ink.y),
                      PangoSupport::toPoints(ink.width), PangoSupport::toPoints(ink.height));
}
