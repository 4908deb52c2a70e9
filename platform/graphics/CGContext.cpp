/*
 * Carries out the Core Graphics drawing calls on a Cairo image surface laid over memory the
 * context owns. The transform, path, path clip and line style live in the cairo_t; colours, alpha,
 * blend mode, interpolation, shadow and mask live in State, and saving or restoring must move both
 * together. Painting calls hand a step to CairoSupport::paint, which sets the blend mode, runs the
 * step under the shadow and limits the result by the mask; only an image blended directly through
 * a mask goes round it. The surface holds premultiplied ARGB words, turned into RGBA bytes when
 * the pixels are copied or taken out.
 */
#include "platform/graphics/CGContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/core/Log.h"
#include "platform/graphics/CairoSupport.h"
#include "platform/graphics/HugePages.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ParallelBands.h"
#include "platform/graphics/PixelBufferPool.h"
#include "platform/graphics/UIImage.h"

namespace {

// Cairo image surfaces are limited to 32767 pixels a side.
constexpr int kMaxSide = 32767;

// Takes over the one Cairo reference it is given. States share it through a shared_ptr, so the
// surface goes when the last state that uses it does.
struct MaskSurface {
    cairo_surface_t* surface;
    explicit MaskSurface(cairo_surface_t* s) : surface(s) {}
    ~MaskSurface() { cairo_surface_destroy(surface); }
    MaskSurface(const MaskSurface&) = delete;
    MaskSurface& operator=(const MaskSurface&) = delete;
};

// Copied whole by a save and by a transparency layer. The copy shares the mask surface, which
// works because a mask is not drawn into once it is set: clipping again makes a new surface and
// leaves the old one to the saved states.
struct State {
    UIColor fill = UIColor::blackColor();
    UIColor stroke = UIColor::blackColor();
    CGFloat alpha = 1;
    CGBlendMode blendMode = kCGBlendModeNormal;
    CGInterpolationQuality interpolation = kCGInterpolationDefault;
    // The mask clips in device pixels; the path clip lives in Cairo's own state.
    std::shared_ptr<MaskSurface> mask;
    // A shadow colour with no alpha means no shadow.
    CGSize shadowOffset;
    CGFloat shadowBlur = 0;
    UIColor shadowColor;
};

// The return after the switch catches a value outside the enumeration, which then draws as normal
// blending.
cairo_operator_t cairoOperator(CGBlendMode mode) {
    switch (mode) {
    case kCGBlendModeNormal:
        return CAIRO_OPERATOR_OVER;
    case kCGBlendModeMultiply:
        return CAIRO_OPERATOR_MULTIPLY;
    case kCGBlendModeScreen:
        return CAIRO_OPERATOR_SCREEN;
    case kCGBlendModeOverlay:
        return CAIRO_OPERATOR_OVERLAY;
    case kCGBlendModeDarken:
        return CAIRO_OPERATOR_DARKEN;
    case kCGBlendModeLighten:
        return CAIRO_OPERATOR_LIGHTEN;
    case kCGBlendModeColorDodge:
        return CAIRO_OPERATOR_COLOR_DODGE;
    case kCGBlendModeColorBurn:
        return CAIRO_OPERATOR_COLOR_BURN;
    case kCGBlendModeSoftLight:
        return CAIRO_OPERATOR_SOFT_LIGHT;
    case kCGBlendModeHardLight:
        return CAIRO_OPERATOR_HARD_LIGHT;
    case kCGBlendModeDifference:
        return CAIRO_OPERATOR_DIFFERENCE;
    case kCGBlendModeExclusion:
        return CAIRO_OPERATOR_EXCLUSION;
    case kCGBlendModeHue:
        return CAIRO_OPERATOR_HSL_HUE;
    case kCGBlendModeSaturation:
        return CAIRO_OPERATOR_HSL_SATURATION;
    case kCGBlendModeColor:
        return CAIRO_OPERATOR_HSL_COLOR;
    case kCGBlendModeLuminosity:
        return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case kCGBlendModeClear:
        return CAIRO_OPERATOR_CLEAR;
    case kCGBlendModeCopy:
        return CAIRO_OPERATOR_SOURCE;
    case kCGBlendModeSourceIn:
        return CAIRO_OPERATOR_IN;
    case kCGBlendModeSourceOut:
        return CAIRO_OPERATOR_OUT;
    case kCGBlendModeSourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case kCGBlendModeDestinationOver:
        return CAIRO_OPERATOR_DEST_OVER;
    case kCGBlendModeDestinationIn:
        return CAIRO_OPERATOR_DEST_IN;
    case kCGBlendModeDestinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    case kCGBlendModeDestinationAtop:
        return CAIRO_OPERATOR_DEST_ATOP;
    case kCGBlendModeXOR:
        return CAIRO_OPERATOR_XOR;
    // Cairo has no operator of this kind; multiply takes its place, which darkens too.
    case kCGBlendModePlusDarker:
        return CAIRO_OPERATOR_MULTIPLY;
    case kCGBlendModePlusLighter:
        return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

// The default and medium qualities leave the switch and, like an unknown value, end at the good
// filter.
cairo_filter_t cairoFilter(CGInterpolationQuality quality) {
    switch (quality) {
    case kCGInterpolationNone:
        return CAIRO_FILTER_NEAREST;
    case kCGInterpolationLow:
        return CAIRO_FILTER_FAST;
    case kCGInterpolationHigh:
        return CAIRO_FILTER_BEST;
    case kCGInterpolationDefault:
    case kCGInterpolationMedium:
        break;
    }
    return CAIRO_FILTER_GOOD;
}

// Keeps the current path through a step that builds and consumes its own.
class PathKeeper {
public:
    // cairo_save does not cover the path, so it is copied here and cleared for the step to start
    // from nothing. The copy is in user coordinates: the transform must be the same again when the
    // destructor appends it, or the path would come back somewhere else.
    explicit PathKeeper(cairo_t* cr) : cr_(cr), path_(cairo_copy_path(cr)) { cairo_new_path(cr); }
    ~PathKeeper() {
        cairo_new_path(cr_);
        // A copy that failed carries an error status, and appending it would put the whole context
        // into that error.
        if (path_->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr_, path_);
        cairo_path_destroy(path_);
    }
    PathKeeper(const PathKeeper&) = delete;
    PathKeeper& operator=(const PathKeeper&) = delete;

private:
    cairo_t* cr_;
    cairo_path_t* path_;
};

// The brightness a grey bitmap keeps of a colour, with the weights CGContextClipToMask reads it back with.
std::uint8_t grayLevel(std::uint32_t argb) {
    // The weights add up to 1, so the result stays within 0...255: white gives 255, pure red
    // 76.245 and so 76.
    return std::uint8_t(
        std::lround(0.299 * ((argb >> 16) & 0xFF) + 0.587 * ((argb >> 8) & 0xFF) + 0.114 * (argb & 0xFF)));
}

bool finite(CGRect r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// Where the current transform is a positive scale and a translation: the device pixels a user rectangle
// covers, if its edges fall on whole pixels.
bool devicePixelRect(const cairo_matrix_t& m, double x, double y, double w, double h, int* out) {
    // Left, top, right, bottom. The terms for turning and shearing are left out, so callers check
    // first that m.xy and m.yx are 0. At scale 2 an edge at 10.5 lands on pixel 21 and is taken;
    // one at 10.25 lands on 20.5 and is refused.
    const double edges[4] = {m.xx * x + m.x0, m.yy * y + m.y0, m.xx * (x + w) + m.x0, m.yy * (y + h) + m.y0};
    for (int i = 0; i < 4; ++i) {
        const double e = std::round(edges[i]);
        // The tolerance takes up rounding in the transform. The bound comes before the cast, since
        // a double beyond the range of int has no defined conversion.
        if (std::abs(edges[i] - e) > 1e-6 || std::abs(e) > kMaxSide * 2.0) return false;
        out[i] = int(e);
    }
    return true;
}

// One of Cairo's premultiplied ARGB words as the RGBA bytes pictures hold.
inline void storeRgba(std::uint32_t argb, std::uint8_t* out) {
    // Shifts rather than a copy of the word, so the byte order of the machine does not matter.
    out[0] = std::uint8_t(argb >> 16);
    out[1] = std::uint8_t(argb >> 8);
    out[2] = std::uint8_t(argb);
    out[3] = std::uint8_t(argb >> 24);
}

// a × b / 255, rounded, as the compositor multiplies 8-bit values.
inline std::uint32_t multiplyUnit(std::uint32_t a, std::uint32_t b) {
    // Division by 255 without a divide, for factors up to 255. With 255 and 200: t = 51000 + 128 =
    // 51128, t >> 8 = 199, and 51327 >> 8 = 200, so full coverage leaves a value as it was.
    const std::uint32_t t = a * b + 0x80;
    return (t + (t >> 8)) >> 8;
}

} // namespace

struct CGContext::Impl {
    std::vector<std::uint8_t> bitmap; // the colour surface's memory, ours so that it can be handed over
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int width = 0;
    int height = 0;
    CGFloat scale = 1;
    bool opaque = false;
    bool gray = false;
    State state;
    // Runs beside Cairo's own stack: an entry here answers one cairo_save made by
    // CGContextSaveGState, and the two are popped together.
    std::vector<State> saved;
    // What an open transparency layer needs at its end: the state to blend the layer with, and how
    // many saved states were there when it began, below which a restore inside the layer may not
    // go.
    struct Layer {
        State outer;
        std::size_t savedDepth;
    };
    std::vector<Layer> layers;

    // The surface points into the bitmap, so Cairo's objects go before the memory is given back.
    // After takePixels both pointers are null and the bitmap has been moved away, so nothing is
    // freed twice or handed to the pool.
    ~Impl() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
        // For the next context's bitmap: its pages are mapped already.
        if (!bitmap.empty())
            PixelBufferPool::giveBack(std::make_unique<std::vector<std::uint8_t>>(std::move(bitmap)));
    }

    // Sets a colour (or a pattern image) as the source, with the global alpha.
    void setColorSource(const UIColor& color) {
        // The colour's own alpha and the context's multiply: 0.5 under a global 0.5 paints at
        // 0.25.
        const CGFloat a = std::clamp(color.alpha() * state.alpha, 0.0, 1.0);
        if (const auto& image = color.patternImage()) {
            // cairo_fill and cairo_stroke take no alpha, so for a pattern it has to be in the
            // tile's pixels already.
            auto tile = a < 1 ? image->imageWithAlpha(a) : image;
            cairo_surface_t* s = CairoSupport::createSurface(*tile);
            if (s) {
                cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
                cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
                cairo_pattern_set_filter(p, cairoFilter(state.interpolation));
                // A pattern matrix leads from user space to the pattern's pixels, the reverse of
                // placing it. For an image of scale 2 one unit is two pixels, so a tile of 20
                // pixels repeats every 10 units.
                cairo_matrix_t m;
                cairo_matrix_init_scale(&m, image->scale(), image->scale());
                cairo_pattern_set_matrix(p, &m);
                cairo_set_source(cr, p);
                // The context holds its own reference to the pattern, and the pattern one to the
                // surface, so both can be let go here.
                cairo_pattern_destroy(p);
                cairo_surface_destroy(s);
                return;
            }
        }
        // Also reached when a pattern's surface could not be made; the colour's components are
        // used then.
        cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), a);
    }
};

namespace {

// cairo_fill uses the path up. Calls that promise to leave the caller's path alone put a
// PathKeeper around this one. The fill rule and source are set inside paint's save, so neither
// outlasts the fill.
void fillCurrentPath(CGContext& c, bool evenOdd) {
    auto& d = c.impl();
    CairoSupport::paint(c, [&](cairo_t* cr) {
        cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        d.setColorSource(d.state.fill);
        cairo_fill(cr);
    });
}

} // namespace

CGContext::CGContext() : impl_(std::make_unique<Impl>()) {}

CGContext::~CGContext() = default;

std::shared_ptr<CGContext> CGContext::create(int pixelWidth, int pixelHeight, CGFloat scale, bool opaque) {
    // Refused sizes give a null context, which the CGContext functions below accept and ignore.
    if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > kMaxSide || pixelHeight > kMaxSide ||
        std::int64_t(pixelWidth) * pixelHeight > ImageCodec::kMaxPixels) {
        TLOG_ERROR("Create bitmap context error: {}x{} pixels", pixelWidth, pixelHeight);
        return nullptr;
    }
    // Written as a negation so that NaN falls back to 1 as well as zero and negative scales.
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    std::shared_ptr<CGContext> context(new CGContext());
    Impl& d = *context->impl_;
    // For four-byte pixels the stride is exactly four times the width. takePixels counts on that:
    // it walks the bitmap as width x height words with no gap between rows.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, pixelWidth);
    // The surface keeps a bare pointer into this vector, so it must have its full size before the
    // surface is made and must not be resized while the surface lives.
    d.bitmap = std::move(*PixelBufferPool::takeCleared(std::size_t(stride) * std::size_t(pixelHeight)));
    d.surface = cairo_image_surface_create_for_data(d.bitmap.data(), CAIRO_FORMAT_ARGB32, pixelWidth,
                                                    pixelHeight, stride);
    if (cairo_surface_status(d.surface) != CAIRO_STATUS_SUCCESS) {
        TLOG_ERROR("Create bitmap context error: {}",
                   cairo_status_to_string(cairo_surface_status(d.surface)));
        // Dropping the context cleans up: its destructor destroys the failed surface and gives the
        // bitmap back, and there is no cairo_t yet.
        return nullptr;
    }
    d.cr = cairo_create(d.surface);
    d.width = pixelWidth;
    d.height = pixelHeight;
    d.scale = scale;
    d.opaque = opaque;
    // An opaque context starts as solid black rather than clear, so blending has a full alpha
    // underneath from the first drawing on.
    if (opaque) {
        cairo_set_source_rgb(d.cr, 0, 0, 0);
        cairo_paint(d.cr);
    }
    // User units are points from here on: 100 pixels at scale 2 are 50 units. No flip is applied,
    // so the origin is the top left corner and y grows downwards.
    cairo_scale(d.cr, scale, scale);
    // Cairo starts with a line width of 2, Core Graphics with 1.
    cairo_set_line_width(d.cr, 1);
    cairo_set_miter_limit(d.cr, 10);
    return context;
}

std::shared_ptr<CGContext> CGContext::createGray(int pixelWidth, int pixelHeight) {
    // Underneath, an ordinary colour surface at scale 1, opaque from the start. copyPixels and
    // pixelAt reduce the colours to brightness as they read.
    auto context = create(pixelWidth, pixelHeight, 1, true);
    if (context) context->impl_->gray = true;
    return context;
}

int CGContext::pixelWidth() const {
    return impl_->width;
}
int CGContext::pixelHeight() const {
    return impl_->height;
}
CGFloat CGContext::scale() const {
    return impl_->scale;
}
bool CGContext::isOpaque() const {
    return impl_->opaque;
}
bool CGContext::isGray() const {
    return impl_->gray;
}
CGSize CGContext::size() const {
    return CGSizeMake(impl_->width / impl_->scale, impl_->height / impl_->scale);
}

std::vector<std::uint8_t> CGContext::copyPixels() const {
    const Impl& d = *impl_;
    // Cairo may still hold drawing back; the flush completes it before the memory is read
    // directly.
    cairo_surface_flush(d.surface);
    const unsigned char* data = cairo_image_surface_get_data(d.surface);
    const int stride = cairo_image_surface_get_stride(d.surface);
    const std::size_t bytes = std::size_t(d.width) * std::size_t(d.height) * 4;
    std::vector<std::uint8_t> out;
    resizeOnHugePages(out, bytes);
    std::uint8_t* o = out.data();
    // One loop per kind, each without a branch per pixel: this copy is on every view's way to the screen.
    const std::uint32_t alphaFill = d.opaque ? 0xFF000000u : 0;
    // In an opaque context a clear or a copy can still lower the alpha in the surface. The fill
    // puts it back to 255, so a cleared pixel, word 0, reads as solid black.
    for (int y = 0; y < d.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        if (d.gray) {
            for (int x = 0; x < d.width; ++x, o += 4) {
                const std::uint8_t g = grayLevel(row[x]);
                o[0] = o[1] = o[2] = g;
                o[3] = 255;
            }
            continue;
        }
        for (int x = 0; x < d.width; ++x, o += 4)
            storeRgba(row[x] | alphaFill, o);
    }
    return out;
}

// Empties the caller's pointer whichever way it goes. A sole owner gets the context's own bitmap,
// converted where it stands, without a second buffer; if others still hold the context, it has to
// stay usable for them and the pixels are copied.
std::vector<std::uint8_t> CGContext::takePixels(std::shared_ptr<CGContext>&& context) {
    if (!context) return {};
    Impl& d = *context->impl_;
    // Grey contexts keep Cairo's own memory, one byte a pixel.
    if (context.use_count() > 1 || d.bitmap.empty()) {
        auto pixels = context->copyPixels();
        context.reset();
        return pixels;
    }
    // Cairo lets go of the bitmap first: nothing it holds may write to it after.
    cairo_destroy(d.cr);
    // Null, so that the destructor does not destroy it a second time; the surface below likewise.
    d.cr = nullptr;
    cairo_surface_finish(d.surface);
    cairo_surface_destroy(d.surface);
    d.surface = nullptr;
    // Each word becomes its four bytes where it stood.
    const std::uint32_t alphaFill = d.opaque ? 0xFF000000u : 0;
    std::uint8_t* o = d.bitmap.data();
    const std::size_t count = std::size_t(d.width) * std::size_t(d.height);
    for (std::size_t i = 0; i < count; ++i, o += 4) {
        // The word is read whole before its bytes are written over: 0xFF102030 becomes 10 20 30 FF
        // in the same place. memcpy reads it without treating the byte buffer as an array of
        // words.
        std::uint32_t p;
        std::memcpy(&p, o, 4);
        storeRgba(p | alphaFill, o);
    }
    // The move must come before the reset, or the context's destructor would give these pixels to
    // the pool.
    auto pixels = std::move(d.bitmap);
    context.reset();
    return pixels;
}

// The result is 0xRRGGBBAA, not the surface's order: the word 0xFF102030 comes back as 0x102030FF.
// The colours stay premultiplied, and a point outside the bitmap gives 0.
std::uint32_t CGContext::pixelAt(int x, int y) const {
    const Impl& d = *impl_;
    if (x < 0 || y < 0 || x >= d.width || y >= d.height) return 0;
    cairo_surface_flush(d.surface);
    const unsigned char* data = cairo_image_surface_get_data(d.surface);
    const int stride = cairo_image_surface_get_stride(d.surface);
    const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride)[x];
    if (d.gray) {
        const std::uint32_t g = grayLevel(p);
        return g << 24 | g << 16 | g << 8 | 255;
    }
    const std::uint32_t a = d.opaque ? 255 : p >> 24;
    return ((p >> 16) & 0xFF) << 24 | ((p >> 8) & 0xFF) << 16 | (p & 0xFF) << 8 | a;
}

// ---- internal bridge

namespace CairoSupport {

cairo_t* cairo(CGContext& c) {
    return c.impl().cr;
}

CGFloat alpha(CGContext& c) {
    return c.impl().state.alpha;
}

namespace {

// Three box blurs in each direction come close to a Gaussian of about `radius` pixels.
void blurAlpha(cairo_surface_t* surface, int radius) {
    // A blur that rounds to no pixels leaves the shadow's edge sharp.
    if (radius <= 0) return;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<unsigned char> line(std::size_t(std::max(w, h)));
    // One box blur along `count` lines of `length` pixels. `address` finds pixel k of line i, so
    // the same code serves rows and columns. The line is copied out first, because the results
    // overwrite pixels the window still has to subtract.
    auto pass = [&](int count, int length, auto&& address) {
        for (int i = 0; i < count; ++i) {
            for (int k = 0; k < length; ++k)
                line[std::size_t(k)] = *address(i, k);
            // The window of 2 x radius + 1 pixels around the first one; positions off the line
            // repeat its end pixel.
            int sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += line[std::size_t(std::clamp(k, 0, length - 1))];
            for (int k = 0; k < length; ++k) {
                *address(i, k) = (unsigned char)(sum / (2 * radius + 1));
                sum += line[std::size_t(std::min(k + radius + 1, length - 1))];
                sum -= line[std::size_t(std::max(k - radius, 0))];
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(h, w, [&](int y, int x) { return data + std::size_t(y) * stride + x; });
        pass(w, h, [&](int x, int y) { return data + std::size_t(y) * stride + x; });
    }
    cairo_surface_mark_dirty(surface);
}

// Draws the step's result with the context's shadow under it.
void drawWithShadow(CGContext::Impl& d, cairo_t* cr, const std::function<void(cairo_t*)>& step) {
    // Without a shadow the step draws straight to the target. With one it draws into a group
    // first, so that everything it paints casts a single shadow and its parts cast none on each
    // other.
    const UIColor& color = d.state.shadowColor;
    if (color.alpha() <= 0) {
        step(cr);
        return;
    }
    cairo_push_group(cr);
    // Within the group the parts simply lie over one another. Popping the group brings back the
    // operator paint set, so the context's blend mode applies to the shadow and then to the shape.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    step(cr);
    // The pop takes the group off the context; this extra reference keeps its surface for drawing
    // the shadow from, and is released at the end.
    cairo_surface_t* group = cairo_surface_reference(cairo_get_group_target(cr));
    cairo_pattern_t* shape = cairo_pop_group(cr);

    // The shadow's offset and blur are in units of the context, not of the current transform.
    cairo_surface_t* shadow = cairo_image_surface_create(CAIRO_FORMAT_A8, d.width, d.height);
    cairo_t* sc = cairo_create(shadow);
    // Only the shape's alpha matters on an alpha-only surface. The offset goes from units to
    // pixels: 3 units at scale 2 move the shadow by 6 pixels, and a positive height moves it down.
    cairo_set_source_surface(sc, group, d.state.shadowOffset.width * d.scale,
                             d.state.shadowOffset.height * d.scale);
    cairo_paint(sc);
    cairo_destroy(sc);
    // The box radius is half the blur, in pixels: a blur of 6 at scale 2 gives 6. The cap keeps a
    // huge blur from making an equally huge window.
    blurAlpha(shadow, int(std::lround(std::min(d.state.shadowBlur, 1000.0) * d.scale / 2)));

    cairo_save(cr);
    // The shadow surface is laid out in device pixels, so it is painted without the transform. The
    // restore must come before the shape is drawn, since the group's pattern is placed for the
    // transform it was popped under.
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), std::min(color.alpha(), 1.0));
    cairo_mask_surface(cr, shadow, 0, 0);
    cairo_restore(cr);
    cairo_set_source(cr, shape);
    cairo_paint(cr);

    cairo_pattern_destroy(shape);
    cairo_surface_destroy(shadow);
    cairo_surface_destroy(group);
}

} // namespace

// The save and restore confine whatever the step changes: source, clip, fill rule, operator. The
// blend mode is only set beforehand, so a step can replace it, as CGContextClearRect does.
void paint(CGContext& c, const std::function<void(cairo_t*)>& step) {
    auto& d = c.impl();
    cairo_t* cr = d.cr;
    cairo_save(cr);
    cairo_set_operator(cr, cairoOperator(d.state.blendMode));
    if (!d.state.mask) {
        drawWithShadow(d, cr, step);
        cairo_restore(cr);
        return;
    }
    // Under a mask: draw into a copy of what is there, then blend the copy back through the mask, so every
    // blend mode (copy and clear included) is limited by the mask exactly as by a path clip.
    cairo_surface_t* target = cairo_get_group_target(cr);
    // The target was fetched before this push; afterwards the same call would name the new group.
    cairo_push_group(cr);
    cairo_save(cr);
    // Both surfaces are in device pixels, so the copy is made without the transform. The restore
    // then brings back the transform and the blend mode for the step, which blends with the copy
    // as it would with the target.
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, target, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    drawWithShadow(d, cr, step);
    cairo_pop_group_to_source(cr);
    // The popped group was fixed in place under the old transform, so this moves only the mask,
    // which is in device pixels.
    cairo_identity_matrix(cr);
    // With the source operator a mask mixes old and new by its coverage: at 64 of 255, about a
    // quarter, a channel of 100 with 200 in the copy becomes 125. Blending with over instead would
    // count what was already there twice.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_mask_surface(cr, d.state.mask->surface, 0, 0);
    cairo_restore(cr);
}

// The caller owns the surface. Null for an image with an empty or too long side, or when Cairo
// cannot make the surface.
cairo_surface_t* createSurface(const UIImage& image) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const std::uint8_t* in = image.pixels().data();
    // The channels are only reordered, not multiplied, so the image's pixels have to be
    // premultiplied already. The input runs on without gaps while the surface is addressed by its
    // stride.
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < w; ++x, in += 4)
            row[x] =
                std::uint32_t(in[3]) << 24 | std::uint32_t(in[0]) << 16 | std::uint32_t(in[1]) << 8 | in[2];
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// Keeps track of the last point itself, as a quadratic curve needs its starting point to be turned
// into a cubic one.
void appendPath(cairo_t* cr, const CGPath& path) {
    double lastX = 0, lastY = 0;
    if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &lastX, &lastY);
    for (const auto& e : path.elements()) {
        const auto& p = e.points;
        switch (e.type) {
        case CGPathElementType::MoveToPoint:
            cairo_move_to(cr, p[0].x, p[0].y);
            lastX = p[0].x, lastY = p[0].y;
            break;
        case CGPathElementType::AddLineToPoint:
            cairo_line_to(cr, p[0].x, p[0].y);
            lastX = p[0].x, lastY = p[0].y;
            break;
        case CGPathElementType::AddQuadCurveToPoint:
            // Each cubic control point lies two thirds of the way from an end to the quadratic
            // one. From (0, 0) by (3, 3) to (6, 0) the control points are (2, 2) and (4, 2), and
            // the curve is the same.
            cairo_curve_to(cr, lastX + 2.0 / 3 * (p[0].x - lastX), lastY + 2.0 / 3 * (p[0].y - lastY),
                           p[1].x + 2.0 / 3 * (p[0].x - p[1].x), p[1].y + 2.0 / 3 * (p[0].y - p[1].y), p[1].x,
                           p[1].y);
            lastX = p[1].x, lastY = p[1].y;
            break;
        case CGPathElementType::AddCurveToPoint:
            cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            lastX = p[2].x, lastY = p[2].y;
            break;
        case CGPathElementType::CloseSubpath:
            cairo_close_path(cr);
            // Closing takes the current point back to the start of the subpath, which is not
            // tracked here, so Cairo is asked.
            if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &lastX, &lastY);
            break;
        }
    }
}

namespace {

// One axis of a resizable image: the source pixel spans of the two caps and the middle, and the point spans
// they cover in the drawn rectangle.
struct CapSpans {
    // Four boundaries make three spans: span i runs from entry i to entry i + 1.
    int source[4];
    CGFloat drawn[4];
};

CapSpans capSpans(int pixels, CGFloat scale, CGFloat capStart, CGFloat capEnd, CGFloat origin,
                  CGFloat length) {
    // An image of 40 pixels at scale 2 with caps of 5 points has start = end = 10 and source
    // boundaries 0, 10, 30, 40. Drawn 100 long from 0, the boundaries are 0, 5, 95, 100, so the
    // middle 20 pixels cover 90 units.
    int start = int(std::min<CGFloat>(std::lround(capStart * scale), pixels));
    int end = int(std::min<CGFloat>(std::lround(capEnd * scale), pixels));
    // Caps that leave nothing between them have nothing to fill with: that axis stretches as a whole.
    if (start + end >= pixels) start = end = 0;
    CGFloat startPoints = start / scale, endPoints = end / scale;
    // A rectangle smaller than the caps shrinks them, as the platform does.
    if (startPoints + endPoints > length) {
        // Both caps shrink by the same factor: two caps of 5 in a length of 6 get 3 each, and the
        // middle gets nothing.
        const CGFloat f = length / (startPoints + endPoints);
        startPoints *= f;
        endPoints *= f;
    }
    return {{0, start, pixels - end, pixels},
            {origin, origin + startPoints, origin + length - endPoints, origin + length}};
}

void drawResizableImage(CGContext& c, CGRect rect, const UIImage& image, cairo_surface_t* s) {
    const CGFloat scale = image.scale();
    const UIEdgeInsets caps = image.capInsets();
    const CapSpans xs =
        capSpans(image.pixelWidth(), scale, caps.left, caps.right, rect.origin.x, rect.size.width);
    const CapSpans ys =
        capSpans(image.pixelHeight(), scale, caps.top, caps.bottom, rect.origin.y, rect.size.height);
    const bool tile = image.resizingMode() == UIImageResizingMode::Tile;
    auto& d = c.impl();
    // The clips of the pieces use up a path, which must not be the caller's.
    PathKeeper keep(d.cr);
    paint(c, [&](cairo_t* cr) {
        const CGFloat alpha = std::clamp(d.state.alpha, 0.0, 1.0);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                const int sx = xs.source[column], sw = xs.source[column + 1] - sx;
                const int sy = ys.source[row], sh = ys.source[row + 1] - sy;
                const CGFloat dx = xs.drawn[column], dw = xs.drawn[column + 1] - dx;
                const CGFloat dy = ys.drawn[row], dh = ys.drawn[row + 1] - dy;
                // Skips spans without extent, such as the caps of an axis that stretches whole. It
                // also keeps dw and dh from dividing by zero below.
                if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
                // The piece on its own surface, so that tiling repeats the piece and not the whole image.
                cairo_surface_t* piece = cairo_surface_create_similar_image(s, CAIRO_FORMAT_ARGB32, sw, sh);
                cairo_t* pc = cairo_create(piece);
                cairo_set_operator(pc, CAIRO_OPERATOR_SOURCE);
                // The negative offset brings the piece's top left pixel to the origin of its own
                // surface.
                cairo_set_source_surface(pc, s, -sx, -sy);
                cairo_paint(pc);
                cairo_destroy(pc);
                // The middle column and row tile at the image's own scale; caps and stretched parts fit.
                const bool tileX = tile && column == 1, tileY = tile && row == 1;
                cairo_pattern_t* p = cairo_pattern_create_for_surface(piece);
                cairo_matrix_t m;
                // Pixels of the piece per unit drawn. Stretched, 20 pixels over 90 units are 0.22
                // a unit; tiled at scale 2 they are 2 a unit, so the piece repeats every 10.
                cairo_matrix_init_scale(&m, tileX ? scale : sw / dw, tileY ? scale : sh / dh);
                cairo_matrix_translate(&m, -dx, -dy);
                cairo_pattern_set_matrix(p, &m);
                // Repeating acts on both axes, but along one that does not tile the piece fits its
                // span exactly once. Padding keeps smoothing at the edges from mixing in clear
                // pixels.
                cairo_pattern_set_extend(p, tileX || tileY ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
                cairo_pattern_set_filter(p, cairoFilter(d.state.interpolation));
                cairo_save(cr);
                cairo_rectangle(cr, dx, dy, dw, dh);
                cairo_clip(cr);
                cairo_set_source(cr, p);
                cairo_paint_with_alpha(cr, alpha);
                cairo_restore(cr);
                cairo_pattern_destroy(p);
                cairo_surface_destroy(piece);
            }
        }
    });
}

// An image drawn pixel for pixel through the mask, with normal blending, full alpha and no shadow, is blended
// here in one pass straight from its pixels: the general way copies the bitmap into a group, draws the
// image's own surface into it and blends the group back through the mask, three passes over fresh memory for
// a photo. The arithmetic is the general way's, each step rounded as Cairo's compositor rounds it: the image
// over what is there, then what was there taken out by the mask and the result added through it. False when
// it does not apply (turned or scaled pixels, a clip that is not whole-pixel rectangles, a transparency
// layer).
bool drawImageThroughMask(CGContext::Impl& d, CGRect rect, const UIImage& image) {
    // The last test matters when a group is open: drawing then belongs in the group, while this
    // code writes to the bitmap itself.
    if (!d.state.mask || d.state.blendMode != kCGBlendModeNormal || d.state.alpha < 1 ||
        d.state.shadowColor.alpha() > 0 || image.isResizable() || !d.layers.empty() ||
        cairo_get_group_target(d.cr) != d.surface)
        return false;
    // With a positive scale and no turn, image pixels can fall on device pixels one to one. At
    // scale 2 that is an image of 100 x 50 pixels drawn into 50 x 25 units.
    cairo_matrix_t m;
    cairo_get_matrix(d.cr, &m);
    int drawn[4];
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0) ||
        !devicePixelRect(m, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, drawn) ||
        drawn[2] - drawn[0] != image.pixelWidth() || drawn[3] - drawn[1] != image.pixelHeight())
        return false;
    // Cairo lists the clip in user space, so the rectangles go through the same transform below. A
    // clip that is no set of rectangles gives an error status instead.
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(d.cr);
    std::vector<std::array<int, 4>> areas;
    bool aligned = clip->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; aligned && i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clip->rectangles[i];
        int area[4];
        aligned = devicePixelRect(m, r.x, r.y, r.width, r.height, area);
        // The clip cut to the drawn rectangle and the bitmap.
        const std::array<int, 4> cut = {std::max({area[0], drawn[0], 0}), std::max({area[1], drawn[1], 0}),
                                        std::min({area[2], drawn[2], d.width}),
                                        std::min({area[3], drawn[3], d.height})};
        if (aligned && cut[2] > cut[0] && cut[3] > cut[1]) areas.push_back(cut);
    }
    cairo_rectangle_list_destroy(clip);
    // Nothing has been written up to here, so the caller can still draw the general way. An empty
    // list of areas is no failure: the image is clipped away entirely, and true is returned with
    // nothing drawn.
    if (!aligned) return false;

    // The bitmap and mask are reached directly from here on, so Cairo must finish its pending work
    // on both; the bitmap is marked dirty after the writes.
    cairo_surface_flush(d.surface);
    cairo_surface_flush(d.state.mask->surface);
    unsigned char* target = cairo_image_surface_get_data(d.surface);
    const int stride = cairo_image_surface_get_stride(d.surface);
    const unsigned char* coverage = cairo_image_surface_get_data(d.state.mask->surface);
    const int maskStride = cairo_image_surface_get_stride(d.state.mask->surface);
    const std::uint8_t* pixels = image.pixels().data();
    for (const auto& area : areas) {
        const int width = area[2] - area[0];
        // A band writes only its own rows of the bitmap and only reads the image and the mask, so
        // bands need no lock between them.
        ParallelBands::forEachBand(area[3] - area[1], double(width) * 8, [&](int begin, int end) {
            for (int y = area[1] + begin; y < area[1] + end; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(target + std::size_t(y) * stride) + area[0];
                const unsigned char* cover = coverage + std::size_t(y) * maskStride + area[0];
                // The image pixel under the area's left edge. An image placed at x = -10 whose
                // area starts at 0 begins reading at its column 10.
                const std::uint8_t* in =
                    pixels + (std::size_t(y - drawn[1]) * std::size_t(image.pixelWidth()) +
                              std::size_t(area[0] - drawn[0])) *
                                 4;
                for (int x = 0; x < width; ++x, in += 4) {
                    const std::uint32_t k = cover[x];
                    // No coverage leaves the pixel as it is, whatever the image holds there.
                    if (k == 0) continue;
                    const std::uint32_t under = row[x];
                    // The source in the bitmap's order: alpha, red, green, blue from the top byte down.
                    const std::uint32_t source[4] = {in[3], in[0], in[1], in[2]};
                    std::uint32_t blended = 0;
                    for (int c = 0; c < 4; ++c) {
                        // A channel of 100 under a source of 60 with alpha 128 gives over = 60 +
                        // 50 = 110. At coverage 128 the old value keeps 50 and the new one adds
                        // 55, so 105 is stored. The caps at 255 catch sums whose two parts were
                        // both rounded up.
                        const std::uint32_t was = (under >> (24 - 8 * c)) & 0xFF;
                        const std::uint32_t over = std::min(255u, source[c] + multiplyUnit(was, 255 - in[3]));
                        const std::uint32_t mixed =
                            std::min(255u, multiplyUnit(was, 255 - k) + multiplyUnit(over, k));
                        blended |= mixed << (24 - 8 * c);
                    }
                    row[x] = blended;
                }
            }
        });
        cairo_surface_mark_dirty_rectangle(d.surface, area[0], area[1], width, area[3] - area[1]);
    }
    return true;
}

} // namespace

void drawImage(CGContext& c, CGRect rect, const UIImage& image) {
    // A negative width or height becomes a positive one with its origin moved, so the image lands
    // in the same place and is not mirrored.
    rect = CGRectStandardize(rect);
    if (!finite(rect) || rect.size.width <= 0 || rect.size.height <= 0) return;
    // Tried before the image's surface is made, since it does without one. True means that the
    // drawing is done.
    if (drawImageThroughMask(c.impl(), rect, image)) return;
    cairo_surface_t* s = createSurface(image);
    if (s && image.isResizable()) {
        drawResizableImage(c, rect, image, s);
        cairo_surface_destroy(s);
        return;
    }
    if (!s) return;
    auto& d = c.impl();
    PathKeeper keep(d.cr);
    paint(c, [&](cairo_t* cr) {
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        const CGFloat alpha = std::clamp(d.state.alpha, 0.0, 1.0);
        // Filling the rectangle is cheaper than clipping to it; partial alpha needs the clip.
        if (alpha < 1) cairo_clip(cr);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
        cairo_matrix_t m;
        // From user space to image pixels: an image 200 pixels wide in a rectangle 50 wide takes 4
        // pixels a unit. The translation is applied to a point first, so the rectangle's origin
        // meets the image's first pixel.
        cairo_matrix_init_scale(&m, image.pixelWidth() / rect.size.width,
                                image.pixelHeight() / rect.size.height);
        cairo_matrix_translate(&m, -rect.origin.x, -rect.origin.y);
        cairo_pattern_set_matrix(p, &m);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(p, cairoFilter(d.state.interpolation));
        cairo_set_source(cr, p);
        if (alpha < 1)
            cairo_paint_with_alpha(cr, alpha);
        else
            cairo_fill(cr);
        cairo_pattern_destroy(p);
    });
    cairo_surface_destroy(s);
}

} // namespace CairoSupport

// ---- bitmap contexts

CGContextRef CGBitmapContextCreate(int pixelWidth, int pixelHeight) {
    return CGContext::create(pixelWidth, pixelHeight);
}

CGContextRef CGBitmapContextCreateGray(int pixelWidth, int pixelHeight) {
    return CGContext::createGray(pixelWidth, pixelHeight);
}

std::shared_ptr<UIImage> CGBitmapContextCreateImage(const CGContextRef& c) {
    if (!c) return nullptr;
    // The pixels are copied, so later drawing in the context does not change the image.
    return UIImage::imageWithPixels(c->pixelWidth(), c->pixelHeight(), c->copyPixels(), 1);
}

int CGBitmapContextGetWidth(const CGContextRef& c) {
    return c ? c->pixelWidth() : 0;
}
int CGBitmapContextGetHeight(const CGContextRef& c) {
    return c ? c->pixelHeight() : 0;
}

void* CGBitmapContextGetData(const CGContextRef& c) {
    // The pointer leads into the context's own surface and is good only as long as that lives. The
    // bytes are Cairo's premultiplied ARGB words, not the RGBA of copyPixels. Ask again after more
    // drawing, so that the flush and the dirty mark cover it.
    if (!c) return nullptr;
    cairo_surface_t* surface = c->impl().surface;
    cairo_surface_flush(surface);
    // The caller may write: Cairo must not keep anything it drew from the old bytes.
    cairo_surface_mark_dirty(surface);
    return cairo_image_surface_get_data(surface);
}

std::size_t CGBitmapContextGetBytesPerRow(const CGContextRef& c) {
    return c ? std::size_t(cairo_image_surface_get_stride(c->impl().surface)) : 0;
}

// ---- graphics state

void CGContextSaveGState(const CGContextRef& c) {
    if (!c) return;
    auto& d = c->impl();
    // Cairo's half and ours are saved together; CGContextRestoreGState relies on finding them in
    // step.
    cairo_save(d.cr);
    d.saved.push_back(d.state);
}

void CGContextRestoreGState(const CGContextRef& c) {
    if (!c) return;
    auto& d = c->impl();
    // States saved before the innermost layer are out of reach inside it. With two saves and then
    // a layer the floor is 2, so a restore straight away is refused; passing it on would break
    // Cairo's nesting of the group.
    const std::size_t floor = d.layers.empty() ? 0 : d.layers.back().savedDepth;
    if (d.saved.size() <= floor) {
        TLOG_ERROR("CGContextRestoreGState: no saved state");
        return;
    }
    cairo_restore(d.cr);
    d.state = d.saved.back();
    d.saved.pop_back();
}

void CGContextTranslateCTM(const CGContextRef& c, CGFloat tx, CGFloat ty) {
    if (c) cairo_translate(c->impl().cr, tx, ty);
}

void CGContextScaleCTM(const CGContextRef& c, CGFloat sx, CGFloat sy) {
    // A singular matrix would put Cairo in an error state for good.
    if (c && sx != 0 && sy != 0 && std::isfinite(sx) && std::isfinite(sy)) cairo_scale(c->impl().cr, sx, sy);
}

void CGContextRotateCTM(const CGContextRef& c, CGFloat angle) {
    if (c && std::isfinite(angle)) cairo_rotate(c->impl().cr, angle);
}

void CGContextConcatCTM(const CGContextRef& c, CGAffineTransform t) {
    if (!c) return;
    // A zero determinant means the transform flattens the plane and cannot be inverted, which
    // Cairo answers with a lasting error. Such a transform is ignored and the old one stays.
    const CGFloat det = t.a * t.d - t.b * t.c;
    if (det == 0 || !std::isfinite(det) || !std::isfinite(t.tx) || !std::isfinite(t.ty)) return;
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    // The new transform acts on points before the one already in force.
    cairo_transform(c->impl().cr, &m);
}

CGAffineTransform CGContextGetCTM(const CGContextRef& c) {
    if (!c) return CGAffineTransformIdentity;
    cairo_matrix_t m;
    cairo_get_matrix(c->impl().cr, &m);
    // The scale given at creation is part of this: a fresh context of scale 2 reports a = d = 2.
    return CGAffineTransformMake(m.xx, m.yx, m.xy, m.yy, m.x0, m.y0);
}

void CGContextSetFillColorWithColor(const CGContextRef& c, const UIColor& color) {
    // Only kept here. setColorSource gives it to Cairo when something is painted, so an alpha set
    // after the colour still counts.
    if (c) c->impl().state.fill = color;
}

void CGContextSetStrokeColorWithColor(const CGContextRef& c, const UIColor& color) {
    if (c) c->impl().state.stroke = color;
}

void CGContextSetRGBFillColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    CGContextSetFillColorWithColor(c, UIColor(r, g, b, a));
}

void CGContextSetRGBStrokeColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    CGContextSetStrokeColorWithColor(c, UIColor(r, g, b, a));
}

void CGContextSetGrayFillColor(const CGContextRef& c, CGFloat gray, CGFloat a) {
    CGContextSetFillColorWithColor(c, UIColor::colorWithWhite(gray, a));
}

void CGContextSetGrayStrokeColor(const CGContextRef& c, CGFloat gray, CGFloat a) {
    CGContextSetStrokeColorWithColor(c, UIColor::colorWithWhite(gray, a));
}

void CGContextSetLineWidth(const CGContextRef& c, CGFloat width) {
    // A negative, infinite or NaN width is ignored and the old one stays; NaN fails the first
    // comparison.
    if (c && width >= 0 && std::isfinite(width)) cairo_set_line_width(c->impl().cr, width);
}

void CGContextSetLineCap(const CGContextRef& c, CGLineCap cap) {
    if (!c) return;
    cairo_set_line_cap(c->impl().cr, cap == kCGLineCapRound    ? CAIRO_LINE_CAP_ROUND
                                     : cap == kCGLineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                               : CAIRO_LINE_CAP_BUTT);
}

void CGContextSetLineJoin(const CGContextRef& c, CGLineJoin join) {
    if (!c) return;
    cairo_set_line_join(c->impl().cr, join == kCGLineJoinRound   ? CAIRO_LINE_JOIN_ROUND
                                      : join == kCGLineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                                 : CAIRO_LINE_JOIN_MITER);
}

void CGContextSetMiterLimit(const CGContextRef& c, CGFloat limit) {
    if (c && limit > 0 && std::isfinite(limit)) cairo_set_miter_limit(c->impl().cr, limit);
}

void CGContextSetLineDash(const CGContextRef& c, CGFloat phase, const std::vector<CGFloat>& lengths) {
    if (!c) return;
    // Cairo goes into an error state on a negative length or when all are zero, so those, like an
    // empty list, give a solid line. Valid lengths alternate between on and off: {4, 2} draws 4
    // and leaves 2.
    bool valid = !lengths.empty();
    CGFloat total = 0;
    for (CGFloat l : lengths) {
        valid = valid && l >= 0 && std::isfinite(l);
        total += l;
    }
    if (!valid || total <= 0) {
        cairo_set_dash(c->impl().cr, nullptr, 0, 0);
        return;
    }
    cairo_set_dash(c->impl().cr, lengths.data(), int(lengths.size()), phase);
}

void CGContextSetAlpha(const CGContextRef& c, CGFloat alpha) {
    // NaN is kept out because clamp would let it through; infinities are clamped to 0 or 1.
    if (c && !std::isnan(alpha)) c->impl().state.alpha = std::clamp(alpha, 0.0, 1.0);
}

void CGContextSetBlendMode(const CGContextRef& c, CGBlendMode mode) {
    if (c) c->impl().state.blendMode = mode;
}

void CGContextSetShadowWithColor(const CGContextRef& c, CGSize offset, CGFloat blur, const UIColor& color) {
    if (!c) return;
    auto& state = c->impl().state;
    // One value that is not finite turns the shadow off altogether, through a clear colour. A
    // negative blur counts as none.
    const bool usable = std::isfinite(offset.width) && std::isfinite(offset.height) && std::isfinite(blur);
    state.shadowOffset = usable ? offset : CGSizeZero;
    state.shadowBlur = usable ? std::max(blur, 0.0) : 0;
    state.shadowColor = usable ? color : UIColor::clearColor();
}

void CGContextSetShadow(const CGContextRef& c, CGSize offset, CGFloat blur) {
    // Black at one third, the shadow Core Graphics draws when no colour is given.
    CGContextSetShadowWithColor(c, offset, blur, UIColor(0, 0, 0, 1.0 / 3));
}

void CGContextSetInterpolationQuality(const CGContextRef& c, CGInterpolationQuality quality) {
    if (c) c->impl().state.interpolation = quality;
}

void CGContextSetShouldAntialias(const CGContextRef& c, bool antialias) {
    if (c) cairo_set_antialias(c->impl().cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

// ---- the current path

void CGContextBeginPath(const CGContextRef& c) {
    if (c) cairo_new_path(c->impl().cr);
}

// Cairo transforms a point as it is added, so changing the transform later does not move the part
// of the path already built.
void CGContextMoveToPoint(const CGContextRef& c, CGFloat x, CGFloat y) {
    if (c) cairo_move_to(c->impl().cr, x, y);
}

void CGContextAddLineToPoint(const CGContextRef& c, CGFloat x, CGFloat y) {
    if (c) cairo_line_to(c->impl().cr, x, y);
}

void CGContextAddCurveToPoint(const CGContextRef& c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y,
                              CGFloat x, CGFloat y) {
    if (c) cairo_curve_to(c->impl().cr, cp1x, cp1y, cp2x, cp2y, x, y);
}

void CGContextAddQuadCurveToPoint(const CGContextRef& c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y) {
    if (!c) return;
    cairo_t* cr = c->impl().cr;
    // Without a starting point the control point takes its place, so the curve becomes a straight
    // line from there.
    if (!cairo_has_current_point(cr)) {
        cairo_move_to(cr, cpx, cpy);
    }
    double x0, y0;
    cairo_get_current_point(cr, &x0, &y0);
    // The quadratic curve raised to a cubic, with the same two thirds as in appendPath.
    cairo_curve_to(cr, x0 + 2.0 / 3 * (cpx - x0), y0 + 2.0 / 3 * (cpy - y0), x + 2.0 / 3 * (cpx - x),
                   y + 2.0 / 3 * (cpy - y), x, y);
}

void CGContextAddArc(const CGContextRef& c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, bool clockwise) {
    if (!c) return;
    CGPath arc;
    cairo_t* cr = c->impl().cr;
    // The arc is worked out on a CGPath. The context's point is put in first so that the arc is
    // joined to it as it would be in the context.
    if (cairo_has_current_point(cr)) {
        double px, py;
        cairo_get_current_point(cr, &px, &py);
        CGPathMoveToPoint(arc, nullptr, px, py);
    }
    CGPathAddArc(arc, nullptr, x, y, radius, startAngle, endAngle, clockwise);
    CGPath rest;
    const auto& elements = arc.elements();
    // The move that only carried the current point is already in the context.
    const std::size_t first = cairo_has_current_point(cr) ? 1 : 0;
    // Replaying that move would start a new subpath and cut the arc off from what precedes it.
    for (std::size_t i = first; i < elements.size(); ++i)
        rest.append(elements[i]);
    CairoSupport::appendPath(cr, rest);
}

void CGContextAddArcToPoint(const CGContextRef& c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2,
                            CGFloat radius) {
    if (!c) return;
    cairo_t* cr = c->impl().cr;
    // Without a current point there is no first side to round off, so the corner only becomes the
    // starting point.
    if (!cairo_has_current_point(cr)) {
        cairo_move_to(cr, x1, y1);
        return;
    }
    double px, py;
    cairo_get_current_point(cr, &px, &py);
    CGPath arc;
    CGPathMoveToPoint(arc, nullptr, px, py);
    CGPathAddArcToPoint(arc, nullptr, x1, y1, x2, y2, radius);
    CGPath rest;
    // Element 0 is the move to the context's point, left out here so that the subpath goes on
    // unbroken.
    for (std::size_t i = 1; i < arc.elements().size(); ++i)
        rest.append(arc.elements()[i]);
    CairoSupport::appendPath(cr, rest);
}

void CGContextClosePath(const CGContextRef& c) {
    if (c) cairo_close_path(c->impl().cr);
}

void CGContextAddRect(const CGContextRef& c, CGRect r) {
    // The rectangle is not standardized. One negative side makes its outline run the other way
    // round, which counts under the winding rule when shapes overlap.
    if (c) cairo_rectangle(c->impl().cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
}

void CGContextAddRects(const CGContextRef& c, const std::vector<CGRect>& rects) {
    for (const auto& r : rects)
        CGContextAddRect(c, r);
}

void CGContextAddLines(const CGContextRef& c, const std::vector<CGPoint>& points) {
    if (!c) return;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            cairo_move_to(c->impl().cr, points[i].x, points[i].y);
        else
            cairo_line_to(c->impl().cr, points[i].x, points[i].y);
    }
}

void CGContextAddEllipseInRect(const CGContextRef& c, CGRect rect) {
    if (c) CairoSupport::appendPath(c->impl().cr, CGPathCreateWithEllipseInRect(rect));
}

void CGContextAddPath(const CGContextRef& c, const CGPath& path) {
    if (c) CairoSupport::appendPath(c->impl().cr, path);
}

CGPath CGContextCopyPath(const CGContextRef& c) {
    CGPath out;
    if (!c) return out;
    cairo_path_t* path = cairo_copy_path(c->impl().cr);
    if (path->status == CAIRO_STATUS_SUCCESS) {
        // The header's length counts itself and the points behind it, 4 for a curve, so adding it
        // leads to the next header and the points start at d[1]. Quadratic curves come back as the
        // cubic ones they were added as.
        for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
            const cairo_path_data_t* d = &path->data[i];
            switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO:
                CGPathMoveToPoint(out, nullptr, d[1].point.x, d[1].point.y);
                break;
            case CAIRO_PATH_LINE_TO:
                CGPathAddLineToPoint(out, nullptr, d[1].point.x, d[1].point.y);
                break;
            case CAIRO_PATH_CURVE_TO:
                CGPathAddCurveToPoint(out, nullptr, d[1].point.x, d[1].point.y, d[2].point.x, d[2].point.y,
                                      d[3].point.x, d[3].point.y);
                break;
            case CAIRO_PATH_CLOSE_PATH:
                CGPathCloseSubpath(out);
                break;
            }
        }
    }
    cairo_path_destroy(path);
    return out;
}

bool CGContextIsPathEmpty(const CGContextRef& c) {
    return !c || CGContextCopyPath(c).isEmpty();
}

CGPoint CGContextGetPathCurrentPoint(const CGContextRef& c) {
    if (!c || !cairo_has_current_point(c->impl().cr)) return CGPointZero;
    double x, y;
    cairo_get_current_point(c->impl().cr, &x, &y);
    return CGPointMake(x, y);
}

CGRect CGContextGetPathBoundingBox(const CGContextRef& c) {
    if (!c) return CGRectNull;
    return CGPathGetPathBoundingBox(CGContextCopyPath(c));
}

// ---- painting paths

void CGContextFillPath(const CGContextRef& c) {
    if (c) fillCurrentPath(*c, false);
}

void CGContextEOFillPath(const CGContextRef& c) {
    if (c) fillCurrentPath(*c, true);
}

void CGContextStrokePath(const CGContextRef& c) {
    if (!c) return;
    auto& d = c->impl();
    // The stroke ends the current path. Its width, caps, joins and dashes are already in Cairo's
    // state.
    CairoSupport::paint(*c, [&](cairo_t* cr) {
        d.setColorSource(d.state.stroke);
        cairo_stroke(cr);
    });
}

void CGContextDrawPath(const CGContextRef& c, CGPathDrawingMode mode) {
    if (!c) return;
    auto& d = c->impl();
    switch (mode) {
    case kCGPathFill:
        CGContextFillPath(c);
        return;
    case kCGPathEOFill:
        CGContextEOFillPath(c);
        return;
    case kCGPathStroke:
        CGContextStrokePath(c);
        return;
    case kCGPathFillStroke:
    case kCGPathEOFillStroke:
        // Fill and stroke share one paint, so they cast one shadow and pass through the mask once.
        // The preserving fill leaves the path for the stroke, which comes second and so covers the
        // inner half of the outline.
        CairoSupport::paint(*c, [&](cairo_t* cr) {
            cairo_set_fill_rule(cr, mode == kCGPathEOFillStroke ? CAIRO_FILL_RULE_EVEN_ODD
                                                                : CAIRO_FILL_RULE_WINDING);
            d.setColorSource(d.state.fill);
            cairo_fill_preserve(cr);
            d.setColorSource(d.state.stroke);
            cairo_stroke(cr);
        });
        return;
    }
}

// ---- painting shapes

void CGContextFillRect(const CGContextRef& c, CGRect rect) {
    CGContextFillRects(c, {rect});
}

void CGContextFillRects(const CGContextRef& c, const std::vector<CGRect>& rects) {
    if (!c) return;
    // Sets the caller's path aside so that only the rectangles are filled, then puts it back. They
    // are filled as one path, so where rectangles of the same direction overlap, a translucent
    // colour is laid on once.
    PathKeeper keep(c->impl().cr);
    CGContextAddRects(c, rects);
    fillCurrentPath(*c, false);
}

void CGContextStrokeRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    PathKeeper keep(c->impl().cr);
    CGContextAddRect(c, rect);
    CGContextStrokePath(c);
}

void CGContextStrokeRectWithWidth(const CGContextRef& c, CGRect rect, CGFloat width) {
    if (!c) return;
    cairo_t* cr = c->impl().cr;
    // Cairo's own width is put back directly at the end. If the given width is refused by
    // CGContextSetLineWidth, the rectangle is stroked with the current one.
    const double old = cairo_get_line_width(cr);
    CGContextSetLineWidth(c, width);
    CGContextStrokeRect(c, rect);
    cairo_set_line_width(cr, old);
}

void CGContextClearRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    auto& d = c->impl();
    PathKeeper keep(d.cr);
    // Clearing casts no shadow.
    const UIColor shadow = d.state.shadowColor;
    // With a shadow on, the step would run in a fresh group, where clearing reaches nothing
    // underneath. The colour is put back after the paint.
    d.state.shadowColor = UIColor::clearColor();
    CairoSupport::paint(*c, [&](cairo_t* cr) {
        // Replaces the blend mode paint has set. A mask still limits the clearing, because paint
        // blends the cleared copy back through it.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_fill(cr);
    });
    d.state.shadowColor = shadow;
}

void CGContextFillEllipseInRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    PathKeeper keep(c->impl().cr);
    CGContextAddEllipseInRect(c, rect);
    fillCurrentPath(*c, false);
}

void CGContextStrokeEllipseInRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    PathKeeper keep(c->impl().cr);
    CGContextAddEllipseInRect(c, rect);
    CGContextStrokePath(c);
}

void CGContextStrokeLineSegments(const CGContextRef& c, const std::vector<CGPoint>& points) {
    if (!c) return;
    PathKeeper keep(c->impl().cr);
    // Points are taken in pairs, each a line of its own. Of five points the last has no partner
    // and is ignored.
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
        cairo_move_to(c->impl().cr, points[i].x, points[i].y);
        cairo_line_to(c->impl().cr, points[i + 1].x, points[i + 1].y);
    }
    CGContextStrokePath(c);
}

// ---- clipping

void CGContextClip(const CGContextRef& c) {
    if (!c) return;
    // Cairo remembers the last fill rule, so it is set each time. Clipping uses the path up and
    // can only narrow the clip; restoring a saved state widens it again.
    cairo_set_fill_rule(c->impl().cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(c->impl().cr);
}

void CGContextEOClip(const CGContextRef& c) {
    if (!c) return;
    cairo_set_fill_rule(c->impl().cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(c->impl().cr);
    // Back to winding for code that clips without naming a rule, such as the linear gradient's
    // half-plane.
    cairo_set_fill_rule(c->impl().cr, CAIRO_FILL_RULE_WINDING);
}

void CGContextClipToRect(const CGContextRef& c, CGRect rect) {
    CGContextClipToRects(c, {rect});
}

void CGContextClipToRects(const CGContextRef& c, const std::vector<CGRect>& rects) {
    if (!c) return;
    // The clip uses up the rectangles, not the caller's path. An empty list is an empty path and
    // clips everything away.
    PathKeeper keep(c->impl().cr);
    CGContextAddRects(c, rects);
    CGContextClip(c);
}

void CGContextClipToMask(const CGContextRef& c, CGRect rect, const std::shared_ptr<UIImage>& mask) {
    if (!c) return;
    // Comes first and stays even if the mask is missing or cannot be made: drawing is then limited
    // by the rectangle alone.
    CGContextClipToRect(c, rect);
    if (!mask) {
        TLOG_ERROR("CGContextClipToMask: no mask image");
        return;
    }
    rect = CGRectStandardize(rect);
    if (!finite(rect) || rect.size.width <= 0 || rect.size.height <= 0) return;
    auto& d = c->impl();

    // The mask's coverage as an alpha-only image: its alpha, or its brightness when it is opaque.
    const int mw = mask->pixelWidth(), mh = mask->pixelHeight();
    const std::uint8_t* px = mask->pixels().data();
    const bool hasAlpha = !mask->isOpaque();
    // White in an opaque mask lets drawing through and black blocks it; in a mask with alpha the
    // colours are not looked at.
    const auto coverageAt = [&](std::size_t pixel) {
        const std::uint8_t* p = px + pixel * 4;
        return hasAlpha ? p[3] : std::uint8_t(std::lround(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]));
    };
    // As large as the bitmap and in its pixels, so that paint can use it without a transform. It
    // starts at zero, so nothing outside the mask image is covered.
    cairo_surface_t* m = cairo_image_surface_create(CAIRO_FORMAT_A8, d.width, d.height);
    if (cairo_surface_status(m) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m);
        return;
    }
    preferHugePages(cairo_image_surface_get_data(m),
                    std::size_t(cairo_image_surface_get_stride(m)) * std::size_t(d.height));
    cairo_matrix_t ctm;
    cairo_get_matrix(d.cr, &ctm);
    int placed[4];
    if (ctm.xy == 0 && ctm.yx == 0 && ctm.xx > 0 && ctm.yy > 0 &&
        devicePixelRect(ctm, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, placed) &&
        placed[2] - placed[0] == mw && placed[3] - placed[1] == mh) {
        // Pixel for pixel (a mask made for the bitmap): its coverage goes straight into place.
        cairo_surface_flush(m);
        unsigned char* md = cairo_image_surface_get_data(m);
        const int mstride = cairo_image_surface_get_stride(m);
        // The part of the placed mask that lies on the bitmap; a mask wholly outside leaves the
        // surface at zero, and nothing can be drawn.
        const int x0 = std::max(placed[0], 0), x1 = std::min(placed[2], d.width);
        const int y0 = std::max(placed[1], 0), y1 = std::min(placed[3], d.height);
        if (x1 > x0 && y1 > y0)
            ParallelBands::forEachBand(y1 - y0, double(x1 - x0) * 4, [&](int begin, int end) {
                for (int y = y0 + begin; y < y0 + end; ++y) {
                    // Left edge taken off ahead of time, so x can be added as a device column.
                    // With the mask placed at column 10 its first row starts at minus 10, which
                    // wraps round as unsigned, and adding x = 10 brings it back to pixel 0.
                    const std::size_t from =
                        std::size_t(y - placed[1]) * std::size_t(mw) - std::size_t(placed[0]);
                    unsigned char* row = md + std::size_t(y) * mstride;
                    for (int x = x0; x < x1; ++x)
                        row[x] = coverageAt(from + std::size_t(x));
                }
            });
        cairo_surface_mark_dirty(m);
    } else {
        // A turned, scaled or unaligned mask is drawn by Cairo, which does the sampling. Its
        // coverage first becomes a surface of the image's own size.
        cairo_surface_t* coverage = cairo_image_surface_create(CAIRO_FORMAT_A8, mw, mh);
        if (cairo_surface_status(coverage) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(coverage);
            cairo_surface_destroy(m);
            return;
        }
        cairo_surface_flush(coverage);
        unsigned char* cd = cairo_image_surface_get_data(coverage);
        const int cstride = cairo_image_surface_get_stride(coverage);
        for (int y = 0; y < mh; ++y)
            for (int x = 0; x < mw; ++x)
                cd[std::size_t(y) * cstride + x] = coverageAt(std::size_t(y) * mw + x);
        cairo_surface_mark_dirty(coverage);
        cairo_t* mc = cairo_create(m);
        // The mask is drawn under the context's present transform; changing that later does not
        // move it.
        cairo_set_matrix(mc, &ctm);
        cairo_rectangle(mc, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_clip(mc);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(coverage);
        cairo_matrix_t pm;
        cairo_matrix_init_scale(&pm, mw / rect.size.width, mh / rect.size.height);
        cairo_matrix_translate(&pm, -rect.origin.x, -rect.origin.y);
        cairo_pattern_set_matrix(p, &pm);
        // Keeps the edge pixels' coverage full where smoothing reaches past the image; the clip
        // above ends the mask at the rectangle.
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        cairo_set_source(mc, p);
        cairo_paint(mc);
        cairo_pattern_destroy(p);
        cairo_destroy(mc);
        cairo_surface_destroy(coverage);
    }
    if (d.state.mask) {
        cairo_t* mc = cairo_create(m);
        // Multiplies the new coverage by the old: 128 under 128 leaves 64. The result goes into
        // the new surface, because saved states may still hold the old one.
        cairo_set_operator(mc, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_surface(mc, d.state.mask->surface, 0, 0);
        cairo_paint(mc);
        cairo_destroy(mc);
    }
    d.state.mask = std::make_shared<MaskSurface>(m);
}

CGRect CGContextGetClipBoundingBox(const CGContextRef& c) {
    if (!c) return CGRectNull;
    double x1, y1, x2, y2;
    // In user space, and from Cairo's clip alone: a mask counts by its rectangle, not by where its
    // pixels let drawing through.
    cairo_clip_extents(c->impl().cr, &x1, &y1, &x2, &y2);
    return CGRectMake(x1, y1, x2 - x1, y2 - y1);
}

// ---- gradients

namespace {

// Returns the pattern it was given, so that making one and adding its stops fit in one expression.
// The context's alpha is left out of the stops; paintGradient applies it.
cairo_pattern_t* withStops(cairo_pattern_t* p, const CGGradient& g) {
    for (std::size_t i = 0; i < g.colors.size(); ++i) {
        const UIColor& color = g.colors[i];
        const CGFloat at = i < g.locations.size() ? std::clamp(g.locations[i], 0.0, 1.0) : 0;
        cairo_pattern_add_color_stop_rgba(p, at, color.red(), color.green(), color.blue(), color.alpha());
    }
    return p;
}

// Takes over the pattern and destroys it. `limit` may clip to one side of the gradient; it runs
// inside paint's save, so that clip ends with the gradient, and the PathKeeper guards the caller's
// path from what it builds.
void paintGradient(const CGContextRef& c, cairo_pattern_t* pattern,
                   const std::function<void(cairo_t*)>& limit) {
    auto& d = c->impl();
    PathKeeper keep(d.cr);
    CairoSupport::paint(*c, [&](cairo_t* cr) {
        limit(cr);
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, d.state.alpha);
    });
    cairo_pattern_destroy(pattern);
}

// Far enough to cover any bitmap, near enough for Cairo's fixed-point coordinates.
constexpr CGFloat kFar = 1e5;

} // namespace

void CGContextDrawLinearGradient(const CGContextRef& c, const CGGradient& gradient, CGPoint start,
                                 CGPoint end, unsigned options) {
    if (!c || gradient.colors.empty()) return;
    const bool before = options & kCGGradientDrawsBeforeStartLocation;
    const bool after = options & kCGGradientDrawsAfterEndLocation;
    cairo_pattern_t* p = withStops(cairo_pattern_create_linear(start.x, start.y, end.x, end.y), gradient);
    // Cairo can extend a gradient past both ends or neither. For one end it is extended past both,
    // and the unwanted side is clipped off below.
    cairo_pattern_set_extend(p, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    const CGFloat dx = end.x - start.x, dy = end.y - start.y, len = std::hypot(dx, dy);
    paintGradient(c, p, [&](cairo_t* cr) {
        // With both sides or neither the extend mode does it all. Start and end in one place give
        // no direction to cut along.
        if (before == after || len == 0) return;
        // Padding on one side only: keep the half-plane on that side of the other end.
        const CGFloat ux = dx / len, uy = dy / len, nx = -uy * kFar, ny = ux * kFar;
        // From (0, 0) to (10, 0) with only the start side extended, the edge runs upright through
        // x = 10 and the area reaches far to the left of it: colour everywhere up to 10, none
        // beyond.
        const CGPoint edge = before ? end : start;
        const CGFloat sx = before ? -ux * kFar : ux * kFar, sy = before ? -uy * kFar : uy * kFar;
        cairo_move_to(cr, edge.x + nx, edge.y + ny);
        cairo_line_to(cr, edge.x - nx, edge.y - ny);
        cairo_line_to(cr, edge.x - nx + sx, edge.y - ny + sy);
        cairo_line_to(cr, edge.x + nx + sx, edge.y + ny + sy);
        cairo_close_path(cr);
        cairo_clip(cr);
    });
}

void CGContextDrawRadialGradient(const CGContextRef& c, const CGGradient& gradient, CGPoint startCenter,
                                 CGFloat startRadius, CGPoint endCenter, CGFloat endRadius,
                                 unsigned options) {
    if (!c || gradient.colors.empty()) return;
    const bool before = options & kCGGradientDrawsBeforeStartLocation;
    const bool after = options & kCGGradientDrawsAfterEndLocation;
    cairo_pattern_t* p =
        withStops(cairo_pattern_create_radial(startCenter.x, startCenter.y, std::fabs(startRadius),
                                              endCenter.x, endCenter.y, std::fabs(endRadius)),
                  gradient);
    cairo_pattern_set_extend(p, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    paintGradient(c, p, [&](cairo_t* cr) {
        if (before && !after) {
            // Inside the end circle only.
            cairo_arc(cr, endCenter.x, endCenter.y, std::fabs(endRadius), 0, 2 * std::numbers::pi);
            cairo_clip(cr);
        } else if (after && !before) {
            // Outside the start circle only.
            cairo_rectangle(cr, -kFar, -kFar, 2 * kFar, 2 * kFar);
            // Without this a line would join the rectangle's corner to the start of the arc. Under
            // the even-odd rule the circle is then a hole in the rectangle.
            cairo_new_sub_path(cr);
            cairo_arc(cr, startCenter.x, startCenter.y, std::fabs(startRadius), 0, 2 * std::numbers::pi);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_clip(cr);
        }
    });
}

// ---- transparency layers

void CGContextBeginTransparencyLayer(const CGContextRef& c) {
    if (!c) return;
    auto& d = c->impl();
    // Must come before the resets below: the layer's end blends with the alpha, mode, mask and
    // shadow kept here.
    d.layers.push_back({d.state, d.saved.size()});
    cairo_push_group(d.cr);
    // These belong to the layer as a whole and are applied once at its end. Two overlapping shapes
    // in a layer at alpha 0.5 are drawn solid and then faded together, so the overlap does not
    // show. Colours and interpolation carry on into the layer.
    d.state.alpha = 1;
    d.state.blendMode = kCGBlendModeNormal;
    d.state.mask.reset();
    d.state.shadowColor = UIColor::clearColor();
}

void CGContextEndTransparencyLayer(const CGContextRef& c) {
    if (!c) return;
    auto& d = c->impl();
    if (d.layers.empty()) {
        TLOG_ERROR("CGContextEndTransparencyLayer: no transparency layer");
        return;
    }
    auto layer = d.layers.back();
    d.layers.pop_back();
    // States saved inside the layer and never restored end with it.
    while (d.saved.size() > layer.savedDepth) {
        // Cairo nests saves and groups, so the inner saves must be undone before the group can be
        // popped.
        cairo_restore(d.cr);
        d.saved.pop_back();
    }
    cairo_pop_group_to_source(d.cr);
    // Put back before painting, as paint takes the blend mode, mask and shadow from it. The layer
    // is drawn like any other step, one whose source was already set by the pop.
    d.state = layer.outer;
    PathKeeper keep(d.cr);
    CairoSupport::paint(*c, [&](cairo_t* cr) { cairo_paint_with_alpha(cr, d.state.alpha); });
}

// ---- images

void CGContextDrawImage(const CGContextRef& c, CGRect rect, const std::shared_ptr<UIImage>& image) {
    if (!c || !image) return;
    CairoSupport::drawImage(*c, rect, *image);
}

void CGContextDrawTiledImage(const CGContextRef& c, CGRect rect, const std::shared_ptr<UIImage>& image) {
    if (!c || !image) return;
    // The rectangle is one tile, not the area to cover: copies spread from it in all directions
    // over the whole clip.
    rect = CGRectStandardize(rect);
    if (!finite(rect) || rect.size.width <= 0 || rect.size.height <= 0) return;
    cairo_surface_t* s = CairoSupport::createSurface(*image);
    if (!s) return;
    auto& d = c->impl();
    PathKeeper keep(d.cr);
    CairoSupport::paint(*c, [&](cairo_t* cr) {
        cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
        cairo_matrix_t m;
        // The whole image goes into one tile: 40 pixels in a rectangle 20 wide are 2 a unit, so it
        // repeats every 20 units, with one copy starting at the rectangle's origin.
        cairo_matrix_init_scale(&m, image->pixelWidth() / rect.size.width,
                                image->pixelHeight() / rect.size.height);
        cairo_matrix_translate(&m, -rect.origin.x, -rect.origin.y);
        cairo_pattern_set_matrix(p, &m);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(p, cairoFilter(d.state.interpolation));
        cairo_set_source(cr, p);
        cairo_paint_with_alpha(cr, d.state.alpha);
        cairo_pattern_destroy(p);
    });
    cairo_surface_destroy(s);
}
