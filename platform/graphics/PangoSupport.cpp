#include "platform/graphics/PangoSupport.h"

#include <cmath>

#include <pango/pangofc-fontmap.h>

#include "platform/graphics/FontRegistry.h"

namespace PangoSupport {

namespace {

struct ThreadContext {
    PangoContext* context = nullptr;
    unsigned generation = 0;
    ~ThreadContext() {
        if (context) g_object_unref(context);
    }
};

} // namespace

PangoContext* context() {
    thread_local ThreadContext tc;
    const unsigned generation = FontRegistry::sharedInstance().generation();
    if (tc.context && tc.generation == generation) return tc.context;
    PangoFontMap* fontMap = pango_cairo_font_map_get_default();
    if (tc.context) {
        // New application fonts: the font map must forget what it listed before.
        if (PANGO_IS_FC_FONT_MAP(fontMap)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(fontMap));
        g_object_unref(tc.context);
    }
    tc.context = pango_font_map_create_context(fontMap);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(tc.context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(tc.context, 72);
    pango_context_set_round_glyph_positions(tc.context, FALSE);
    tc.generation = generation;
    return tc.context;
}

PangoFontDescription* description(const UIFont& font) {
    PangoFontDescription* d = pango_font_description_from_string(font.pangoDescription().c_str());
    return d;
}

PangoLayout* createLayout(const std::string& text, const UIFont& font, const LayoutOptions& options) {
    PangoLayout* layout = pango_layout_new(context());
    PangoFontDescription* d = description(font);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    // Left and right mean the edges, not the paragraph's reading direction.
    pango_layout_set_auto_dir(layout, FALSE);
    switch (options.alignment) {
    case NSTextAlignment::Left:
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        break;
    case NSTextAlignment::Center:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case NSTextAlignment::Right:
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
    }
    if (options.maxWidth > 0 && std::isfinite(options.maxWidth)) {
        pango_layout_set_width(layout, int(std::min(options.maxWidth, 1e6) * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    if (options.lineBreakMode == NSLineBreakMode::TruncatingTail) {
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        if (options.maxHeight > 0 && std::isfinite(options.maxHeight))
            pango_layout_set_height(layout, int(std::min(options.maxHeight, 1e6) * PANGO_SCALE));
        else
            pango_layout_set_height(layout, -1); // one line per paragraph
    }
    gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
    return layout;
}

} // namespace PangoSupport

#if defined(__SANITIZE_ADDRESS__)
#define TAVIK_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVIK_LEAK_CHECKED 1
#endif
#endif
#ifdef TAVIK_LEAK_CHECKED
// Fontconfig keeps its configuration and the patterns that Pango's and Cairo's font caches hold in ways the
// leak checker cannot follow; every program that lays out text would report them at exit. SDL's video
// opens a D-Bus connection whose buffers libdbus keeps for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
#endif
