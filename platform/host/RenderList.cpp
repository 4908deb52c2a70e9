#include "platform/host/RenderList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/core/Log.h"
#include "platform/gl/GLPixelTexture.h"
#include "platform/gl/TexelRegions.h"

namespace {

// How far back a quad looks for a run of its texture; further runs stay apart (the search would cost more
// than the draw call it saves).
constexpr std::size_t kBatchLookBack = 24;
// Groups bigger than this are tested by their joint bounding box only.
constexpr std::size_t kMemberTestLimit = 32;

CGRect boundsOf(const CGAffineTransform& t, CGSize size) {
    return CGRectApplyAffineTransform(CGRectMake(0, 0, size.width, size.height), t);
}

bool overlaps(const CGRect& a, const CGRect& b) {
    // Quads that only share an edge cover different pixels (the rasteriser gives an edge's pixels to one
    // side); the tolerance only absorbs rounding in the transforms.
    constexpr CGFloat rounding = 1e-9;
    return a.origin.x < b.origin.x + b.size.width - rounding &&
           b.origin.x < a.origin.x + a.size.width - rounding &&
           a.origin.y < b.origin.y + b.size.height - rounding &&
           b.origin.y < a.origin.y + a.size.height - rounding;
}

// Where the texture's part [low, high] (unit coordinates along one axis) lies on a side of a quad of
// `length` that shows the texture from `origin` over `extent` (negative: the other way round).
struct SidePart {
    CGFloat start, length;               // along the side
    CGFloat textureStart, textureExtent; // as the side shows it, the same way round
};

std::optional<SidePart> partOfSide(CGFloat low, CGFloat high, CGFloat origin, CGFloat extent,
                                   CGFloat length) {
    low = std::max(low, std::min(origin, origin + extent));
    high = std::min(high, std::max(origin, origin + extent));
    if (!(high > low)) return std::nullopt;
    const CGFloat a = (low - origin) / extent, b = (high - origin) / extent; // fractions of the side
    const CGFloat from = std::min(a, b), to = std::max(a, b);
    return SidePart{from * length, (to - from) * length, origin + from * extent, (to - from) * extent};
}

// Blend modes for which a clear texel leaves the frame as it is, so that a picture's clear parts need not
// be drawn.
bool clearTexelsDrawNothing(CompositorBlendMode mode) {
    switch (mode) {
    case CompositorBlendMode::Alpha:
    case CompositorBlendMode::Add:
    case CompositorBlendMode::Subtract:
    case CompositorBlendMode::Multiply:
    case CompositorBlendMode::Screen:
        return true;
    case CompositorBlendMode::MultiplyX2: // the frame times the texel's colour, twice
    case CompositorBlendMode::Replace:
    case CompositorBlendMode::Opaque:
        return false;
    }
    return false;
}

// The parts of `whole` that no rectangle covers, as cells of the grid their edges make, joined down each
// column and across columns where as tall; nullopt when those parts are too many, or together too large, to
// be worth drawing one by one instead of clearing the whole frame. Only the largest few rectangles are tried;
// more would cost more than the clear they might save. Past `areaLimit` of `whole` uncovered, the parts are
// not worth drawing apart.
std::optional<std::vector<CGRect>> uncoveredParts(std::vector<CGRect> rects, const CGRect& whole,
                                                  CGFloat areaLimit, std::size_t partLimit = 16) {
    constexpr std::size_t limit = 16;
    auto area = [](const CGRect& r) { return r.size.width * r.size.height; };
    if (rects.size() > limit) {
        std::partial_sort(rects.begin(), rects.begin() + limit, rects.end(),
                          [&](const CGRect& a, const CGRect& b) { return area(a) > area(b); });
        rects.resize(limit);
    }
    if (rects.empty()) return std::nullopt;
    std::vector<CGFloat> xs = {CGRectGetMinX(whole), CGRectGetMaxX(whole)};
    std::vector<CGFloat> ys = {CGRectGetMinY(whole), CGRectGetMaxY(whole)};
    for (const CGRect& r : rects) {
        xs.push_back(std::clamp(CGRectGetMinX(r), xs[0], xs[1]));
        xs.push_back(std::clamp(CGRectGetMaxX(r), xs[0], xs[1]));
        ys.push_back(std::clamp(CGRectGetMinY(r), ys[0], ys[1]));
        ys.push_back(std::clamp(CGRectGetMaxY(r), ys[0], ys[1]));
    }
    for (auto* edges : {&xs, &ys}) {
        std::sort(edges->begin(), edges->end());
        edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }
    // Cells thinner than this are where two edges meet but for rounding: no pixel centre falls in them.
    constexpr CGFloat sliver = 1e-6;
    std::vector<CGRect> parts;
    // The parts that reach the column before (no pixel centre falls between it and this one), which a run
    // of this column as tall as one of them widens instead of starting another.
    std::vector<std::size_t> open, next;
    auto finish = [&](const CGRect& run) {
        const auto same = std::find_if(open.begin(), open.end(), [&](std::size_t k) {
            return CGRectGetMinY(parts[k]) == CGRectGetMinY(run) &&
                   CGRectGetMaxY(parts[k]) == CGRectGetMaxY(run);
        });
        if (same == open.end()) {
            next.push_back(parts.size());
            parts.push_back(run);
            return;
        }
        parts[*same].size.width = CGRectGetMaxX(run) - CGRectGetMinX(parts[*same]);
        next.push_back(*same);
        open.erase(same);
    };
    CGFloat uncovered = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        if (xs[i + 1] - xs[i] < sliver) continue;
        next.clear();
        std::optional<CGRect> run; // uncovered cells of this column, one above the other
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            if (ys[j + 1] - ys[j] < sliver) continue;
            const CGPoint centre = {(xs[i] + xs[i + 1]) / 2, (ys[j] + ys[j + 1]) / 2};
            const bool inside = std::any_of(rects.begin(), rects.end(), [&](const CGRect& r) {
                return centre.x > CGRectGetMinX(r) && centre.x < CGRectGetMaxX(r) &&
                       centre.y > CGRectGetMinY(r) && centre.y < CGRectGetMaxY(r);
            });
            const CGRect cell = CGRectMake(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]);
            if (inside) {
                if (run) finish(*run);
                run.reset();
                continue;
            }
            uncovered += area(cell);
            run = run ? CGRectUnion(*run, cell) : cell;
        }
        if (run) finish(*run);
        std::swap(open, next);
        if (parts.size() > partLimit || uncovered > areaLimit * area(whole)) return std::nullopt;
    }
    return parts;
}

// What of `shown` is left once painters that reach across its whole width (or height) have covered a band
// at its top or bottom (or side); the painters are tried twice, as one cut can let another reach across.
CGRect leftUncovered(CGRect shown, const std::vector<CGRect>& painters) {
    for (int pass = 0; pass < 2; ++pass) {
        for (const CGRect& p : painters) {
            if (CGRectIsEmpty(shown)) return shown;
            CGFloat x0 = CGRectGetMinX(shown), x1 = CGRectGetMaxX(shown);
            CGFloat y0 = CGRectGetMinY(shown), y1 = CGRectGetMaxY(shown);
            if (CGRectGetMinX(p) <= x0 && CGRectGetMaxX(p) >= x1) {
                if (CGRectGetMinY(p) <= y0 && CGRectGetMaxY(p) > y0) y0 = std::min(y1, CGRectGetMaxY(p));
                if (CGRectGetMaxY(p) >= y1 && CGRectGetMinY(p) < y1) y1 = std::max(y0, CGRectGetMinY(p));
            }
            if (CGRectGetMinY(p) <= y0 && CGRectGetMaxY(p) >= y1) {
                if (CGRectGetMinX(p) <= x0 && CGRectGetMaxX(p) > x0) x0 = std::min(x1, CGRectGetMaxX(p));
                if (CGRectGetMaxX(p) >= x1 && CGRectGetMinX(p) < x1) x1 = std::max(x0, CGRectGetMinX(p));
            }
            shown = CGRectMake(x0, y0, x1 - x0, y1 - y0);
        }
    }
    return shown;
}

// The part of an unturned quad that lies over `keep` (in points), widened to whole texels so that a quad
// drawn texel for pixel still is; nullopt when nothing of it would be cut.
std::optional<RenderCommand> cutTo(const RenderCommand& quad, const CGRect& keep) {
    const CGAffineTransform& t = quad.transform;
    if (t.a == 0 || t.d == 0) return std::nullopt;
    const CGFloat texelsAcross = quad.texture ? quad.texture->pixelWidth() : 0;
    const CGFloat texelsDown = quad.texture ? quad.texture->pixelHeight() : 0;
    // One axis: the kept span of the side as a part of the texture, in unit coordinates.
    auto side = [](CGFloat from, CGFloat to, CGFloat scale, CGFloat offset, CGFloat length, CGFloat origin,
                   CGFloat extent, CGFloat texels) -> std::optional<SidePart> {
        CGFloat a = (from - offset) / scale / length, b = (to - offset) / scale / length; // fractions
        CGFloat low = origin + std::min(a, b) * extent, high = origin + std::max(a, b) * extent;
        if (extent < 0) std::swap(low, high);
        if (texels > 0) {
            constexpr CGFloat rounding = 1e-6;
            low = std::floor(low * texels + rounding) / texels;
            high = std::ceil(high * texels - rounding) / texels;
        }
        return partOfSide(low, high, origin, extent, length);
    };
    const auto across = side(CGRectGetMinX(keep), CGRectGetMaxX(keep), t.a, t.tx, quad.size.width,
                             quad.textureRect.origin.x, quad.textureRect.size.width, texelsAcross);
    const auto down = side(CGRectGetMinY(keep), CGRectGetMaxY(keep), t.d, t.ty, quad.size.height,
                           quad.textureRect.origin.y, quad.textureRect.size.height, texelsDown);
    if (!across || !down) return std::nullopt;
    constexpr CGFloat whole = 1e-9;
    if (across->length >= quad.size.width - whole && down->length >= quad.size.height - whole)
        return std::nullopt;
    RenderCommand c = quad;
    c.transform =
        CGAffineTransformConcat(CGAffineTransformMakeTranslation(across->start, down->start), quad.transform);
    c.size = CGSizeMake(across->length, down->length);
    c.textureRect =
        CGRectMake(across->textureStart, down->textureStart, across->textureExtent, down->textureExtent);
    c.bounds = boundsOf(c.transform, c.size);
    return c;
}

// Opaque quads a quad is tested against for being covered.
constexpr std::size_t kPainterLimit = 8;

bool axisAligned(const CGAffineTransform& t) {
    return t.b == 0 && t.c == 0;
}

// Points of fill a quad more must spare to be worth its setup, at any scale a frame is drawn.
constexpr CGFloat kSparedAPart = 16 * 16;

// A picture with opaque parts, over the part of the frame it surely paints (its bounds within the clips).
struct Cover {
    CGRect area;
    std::shared_ptr<const PartlyOpaque> picture;
};

// Where an opaque unturned quad may still show under what is drawn after it: through the other parts of a
// picture with opaque parts that holds it, or round the painters over it; each a point wider, as a quad moved
// onto the pixel grid when drawn (by up to half a pixel) then leaves no pixel between. Empty: it shows
// nowhere; nullopt: it is best drawn whole.
std::optional<std::vector<CGRect>> partsShown(const RenderCommand& quad, const CGRect& whole,
                                              const std::vector<CGRect>& painters,
                                              const std::vector<Cover>& covers, bool exactCut) {
    const CGRect shown = CGRectIntersection(quad.bounds, whole);
    if (CGRectIsNull(shown) || CGRectIsEmpty(shown)) return std::nullopt;
    constexpr CGFloat rounding = 1e-6;
    const auto cover = std::find_if(covers.begin(), covers.end(), [&](const Cover& c) {
        return CGRectContainsRect(CGRectInset(c.area, -rounding, -rounding), shown);
    });
    std::vector<CGRect> through;
    if (cover != covers.end()) {
        through = cover->picture->showing;
    } else {
        std::vector<CGRect> over;
        for (const CGRect& p : painters)
            if (overlaps(p, shown)) over.push_back(p);
        // Cut only where that spares a good part of the quad's fill, and more than the parts cost; one whose
        // parts fill their pixels as the whole did (strips over a background drawn texel for pixel) is cut
        // for less, in more parts.
        const CGFloat areaLimit = exactCut ? 0.95 : 0.75;
        const std::size_t partLimit = exactCut ? 32 : 16;
        auto uncovered =
            over.empty() ? std::nullopt : uncoveredParts(std::move(over), shown, areaLimit, partLimit);
        if (!uncovered) return std::nullopt;
        CGFloat spared = shown.size.width * shown.size.height;
        for (const CGRect& r : *uncovered)
            spared -= r.size.width * r.size.height;
        if (spared < kSparedAPart * CGFloat(uncovered->size())) return std::nullopt;
        through = std::move(*uncovered);
    }
    std::vector<CGRect> parts;
    for (const CGRect& r : through) {
        const CGRect part = CGRectIntersection(CGRectInset(r, -1, -1), shown);
        if (CGRectIsNull(part) || CGRectIsEmpty(part)) continue;
        if (CGRectContainsRect(part, shown)) return std::nullopt;
        parts.push_back(part);
    }
    return parts;
}

// Whether a quad cut at whole texels, its edges off the frame, fills the pixels it still covers as the whole
// did: its texels drawn one to a pixel and sampled at their centres, as the compositor draws a quad of its
// texture's size at 2 or more pixels a point, moved onto the pixel grid; unless its corner lies half a pixel
// off the grid, where rounding could move the cut quad the other way. Colours the rasteriser spreads over a
// quad (solid, flat, ramps), and a stretched quad's samples between texels, come out a unit apart here and
// there with new corners: those stay whole.
bool cutLeavesPixels(const RenderCommand& c, CGFloat scale) {
    if (!c.texture || c.flat || c.ramp) return false;
    if (scale < 2 || !axisAligned(c.transform)) return false;
    constexpr CGFloat tolerance = 1e-3;
    const CGFloat texelsAcross = std::fabs(c.textureRect.size.width) * c.texture->pixelWidth();
    const CGFloat texelsDown = std::fabs(c.textureRect.size.height) * c.texture->pixelHeight();
    auto whole = [](CGFloat v) { return std::fabs(v - std::round(v)) < tolerance; };
    auto halfway = [](CGFloat v) { return std::fabs(std::fabs(v - std::floor(v)) - 0.5) < tolerance; };
    if (halfway(c.transform.tx * scale) || halfway(c.transform.ty * scale)) return false;
    return std::fabs(std::fabs(c.transform.a * c.size.width) * scale - texelsAcross) < tolerance &&
           std::fabs(std::fabs(c.transform.d * c.size.height) * scale - texelsDown) < tolerance &&
           whole(c.textureRect.origin.x * c.texture->pixelWidth()) &&
           whole(c.textureRect.origin.y * c.texture->pixelHeight());
}

// Cuts an unturned quad reaching well past what the frame and the scissor show (a scrolling background, a
// strip sliding in) to the part shown and a point round it: the rest costs vertices and setup for nothing.
// Cut at whole texels, the part shown samples the texels it did.
void cutToVisible(RenderCommand& c, const CGRect& visible) {
    const CGRect kept = CGRectIntersection(CGRectInset(visible, -1, -1), c.bounds);
    if (CGRectIsNull(kept)) return;
    const CGFloat spared = c.bounds.size.width * c.bounds.size.height - kept.size.width * kept.size.height;
    if (spared < kSparedAPart) return;
    if (auto part = cutTo(c, kept)) {
        const bool wasOpaque = c.opaque;
        c = std::move(*part);
        c.opaque = wasOpaque;
    }
}

// Cuts an unturned quad with a band painted over (a sky under the ground) to the rest; false when the
// painters leave nothing of it.
bool cutUnderPainters(RenderCommand& c, const CGRect& whole, const std::vector<CGRect>& painters) {
    if (!axisAligned(c.transform) || painters.empty()) return true;
    const CGRect shown = CGRectIntersection(c.bounds, whole);
    const CGRect left = CGRectIsNull(shown) ? shown : leftUncovered(shown, painters);
    if (!CGRectIsNull(left) && CGRectIsEmpty(left)) return false;
    // A point more than the part left, under the painters: one moved onto the pixel grid when drawn (by up
    // to half a pixel) then leaves no pixel between.
    if (!CGRectIsNull(left) && !CGRectEqualToRect(left, shown)) {
        if (auto part = cutTo(c, CGRectInset(left, -1, -1))) {
            const bool wasOpaque = c.opaque;
            c = std::move(*part);
            c.opaque = wasOpaque;
        }
    }
    return true;
}

// The list walked in order with the clips around each command: what a rectangle clip (the scissor) leaves
// of a quad is known exactly; under a mask or a turned clip only some unknown part shows.
class ClipWalk {
public:
    // Takes the next command; true when it is a quad under no mask.
    bool step(const RenderCommand& c) {
        switch (c.kind) {
        case RenderCommand::Kind::PushClipQuad:
            clips_.push_back(axisAligned(c.transform) ? std::optional<CGRect>(boundsOf(c.transform, c.size))
                                                      : std::nullopt);
            return false;
        case RenderCommand::Kind::BeginMask:
            ++maskDepth_;
            return false;
        case RenderCommand::Kind::EndMask:
            --maskDepth_;
            clips_.push_back(std::nullopt);
            return false;
        case RenderCommand::Kind::PopClip:
            if (!clips_.empty()) clips_.pop_back();
            return false;
        case RenderCommand::Kind::Quad:
            return maskDepth_ == 0;
        }
        return false;
    }
    // What the clips around the command last taken leave of `r`; nullopt for nothing, or for an unknown part.
    std::optional<CGRect> clipped(const CGRect& r) const {
        std::optional<CGRect> area = r;
        for (const auto& clip : clips_)
            area = clip && area ? std::optional<CGRect>(CGRectIntersection(*area, *clip)) : std::nullopt;
        if (!area || CGRectIsNull(*area) || CGRectIsEmpty(*area)) return std::nullopt;
        return area;
    }

private:
    std::vector<std::optional<CGRect>> clips_; // one per clip pushed: its rectangle, nullopt if none
    int maskDepth_ = 0;
};

// Solid quads of `colour` over `parts` of the frame, each a point wider: a painter drawn at its texture's
// size is moved onto the pixel grid (by up to half a pixel), which can leave its edge pixel to the part.
std::vector<RenderCommand> solidParts(const std::vector<CGRect>& parts, const UIColor& colour,
                                      const CGRect& whole) {
    std::vector<RenderCommand> filled;
    for (const CGRect& part : parts) {
        const CGRect grown = CGRectIntersection(CGRectInset(part, -1, -1), whole);
        RenderCommand c;
        c.color = colour;
        c.transform = CGAffineTransformMakeTranslation(grown.origin.x, grown.origin.y);
        c.size = grown.size;
        c.bounds = grown;
        c.opaque = true;
        filled.push_back(std::move(c));
    }
    return filled;
}

// The largest few rectangles painted so far, from the top of the list down.
class Painters {
public:
    void add(const CGRect& paints) {
        if (rects_.size() < kPainterLimit) {
            rects_.push_back(paints);
            return;
        }
        auto smallest = std::min_element(rects_.begin(), rects_.end(),
                                         [](const CGRect& a, const CGRect& b) { return area(a) < area(b); });
        if (area(*smallest) < area(paints)) *smallest = paints;
    }
    bool cover(const CGRect& r) const {
        return std::any_of(rects_.begin(), rects_.end(),
                           [&](const CGRect& p) { return CGRectContainsRect(p, r); });
    }
    const std::vector<CGRect>& rects() const { return rects_; }

private:
    static CGFloat area(const CGRect& r) { return r.size.width * r.size.height; }
    std::vector<CGRect> rects_;
};

struct Hasher {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    void number(double v) { bytes(&v, sizeof v); }
    void integer(std::uint64_t v) { bytes(&v, sizeof v); }
};

} // namespace

void RenderList::clear() {
    commands_.clear();
    maskDepth_ = 0;
    clipBounds_.clear();
    background_ = UIColor::blackColor();
}

void RenderList::addQuad(const RenderQuad& quad) {
    const auto& texture = quad.texture;
    const CompositorBlendMode blendMode = quad.blendMode;
    if (!texture || quad.size.width == 0 || quad.size.height == 0) return;
    if (!(quad.alpha > 0) && blendMode != CompositorBlendMode::Replace && maskDepth_ == 0) return;
    RenderCommand c;
    c.kind = RenderCommand::Kind::Quad;
    c.blendMode = blendMode;
    c.texture = texture;
    c.contentId = quad.contentId;
    c.transform = quad.transform;
    c.size = quad.size;
    c.alpha = quad.alpha;
    c.color = quad.blendColor;
    c.colorBlendFactor = quad.colorBlendFactor;
    c.textureRect = quad.textureRect;
    c.bounds = boundsOf(quad.transform, quad.size);
    // Colour blend keeps the texel's alpha; Replace with full alpha writes what Alpha would.
    c.opaque = texture->isOpaque() && quad.alpha >= 1 && maskDepth_ == 0 &&
               (blendMode == CompositorBlendMode::Alpha || blendMode == CompositorBlendMode::Replace);
    const TexelRegions* regions = texture->regions().get();
    // An opaque picture is cut only for the parts drawn without reading it.
    const bool cut = regions && (!c.opaque || !regions->flat.empty() || !regions->ramps.empty());
    if (cut && maskDepth_ == 0 && clearTexelsDrawNothing(blendMode) && !texture->isFlipped() &&
        quad.textureRect.size.width != 0 && quad.textureRect.size.height != 0) {
        addRegions(std::move(c), *regions);
        return;
    }
    commands_.push_back(std::move(c));
}

void RenderList::addRegions(RenderCommand quad, const TexelRegions& regions) {
    const CGFloat width = quad.texture->pixelWidth(), height = quad.texture->pixelHeight();
    const CGRect shown = quad.textureRect; // either way round on each axis (scenes show textures upside down)
    // The part of the quad that shows these texels; nullopt when it shows none of them.
    auto partOf = [&](const TexelRect& texels) -> std::optional<RenderCommand> {
        const auto across = partOfSide(texels.x / width, (texels.x + texels.width) / width, shown.origin.x,
                                       shown.size.width, quad.size.width);
        const auto down = partOfSide(texels.y / height, (texels.y + texels.height) / height, shown.origin.y,
                                     shown.size.height, quad.size.height);
        if (!across || !down) return std::nullopt;
        RenderCommand c = quad;
        c.transform = CGAffineTransformConcat(CGAffineTransformMakeTranslation(across->start, down->start),
                                              quad.transform);
        c.size = CGSizeMake(across->length, down->length);
        c.textureRect =
            CGRectMake(across->textureStart, down->textureStart, across->textureExtent, down->textureExtent);
        c.bounds = boundsOf(c.transform, c.size);
        return c;
    };
    const bool hides = quad.alpha >= 1 && quad.blendMode == CompositorBlendMode::Alpha;
    const std::size_t first = commands_.size();
    bool anyOpaque = false;
    // Flat parts and ramps are opaque parts drawn as their colours; a colour blend would change those, so
    // then they are drawn from their texels like the others.
    const bool flatDrawn = !(quad.colorBlendFactor > 0);
    auto addOpaque = [&](const TexelRect& texels, const FlatTexels* flat, const RampTexels* ramp) {
        auto c = partOf(texels);
        if (!c) return;
        c->opaque = hides;
        if (flat && flatDrawn) {
            c->flat = true;
            c->color = UIColor(flat->red / 255.0, flat->green / 255.0, flat->blue / 255.0, 1);
        }
        if (ramp && flatDrawn) {
            // The colours are those of the first and last rows' centres.
            auto colour = [](const std::array<std::uint8_t, 3>& rgb) {
                return UIColor(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, 1);
            };
            c->flat = true;
            c->ramp = CompositorRamp{(texels.y + 0.5) / height, (texels.y + texels.height - 0.5) / height,
                                     colour(ramp->top), colour(ramp->bottom)};
        }
        anyOpaque = true;
        commands_.push_back(std::move(*c));
    };
    for (const FlatTexels& flat : regions.flat)
        addOpaque(flat.rect, &flat, nullptr);
    for (const RampTexels& ramp : regions.ramps)
        addOpaque(ramp.rect, nullptr, &ramp);
    for (const TexelRect& texels : regions.opaque)
        addOpaque(texels, nullptr, nullptr);
    for (const TexelRect& texels : regions.mixed) {
        if (auto c = partOf(texels)) commands_.push_back(std::move(*c));
    }
    // What lies under an unturned picture shows only through its other parts: it need be drawn only there.
    if (hides && anyOpaque && axisAligned(quad.transform)) {
        auto cover = std::make_shared<PartlyOpaque>();
        cover->bounds = quad.bounds;
        for (const TexelRect& texels : regions.showing) {
            if (auto c = partOf(texels)) cover->showing.push_back(c->bounds);
        }
        commands_[first].hides = std::move(cover);
    }
}

void RenderList::addSolid(const UIColor& color, const CGAffineTransform& transform, CGSize size,
                          CGFloat alpha, CompositorBlendMode blendMode) {
    if (size.width == 0 || size.height == 0) return;
    if (!(alpha * color.alpha() > 0) && blendMode != CompositorBlendMode::Replace && maskDepth_ == 0) return;
    RenderCommand c;
    c.kind = RenderCommand::Kind::Quad;
    c.blendMode = blendMode;
    c.transform = transform;
    c.size = size;
    c.alpha = alpha;
    c.color = color;
    c.bounds = boundsOf(transform, size);
    c.opaque = alpha >= 1 && color.alpha() >= 1 && maskDepth_ == 0 &&
               (blendMode == CompositorBlendMode::Alpha || blendMode == CompositorBlendMode::Replace);
    commands_.push_back(std::move(c));
}

void RenderList::pushClipQuad(const CGAffineTransform& transform, CGSize size) {
    RenderCommand c;
    c.kind = RenderCommand::Kind::PushClipQuad;
    c.transform = transform;
    c.size = size;
    commands_.push_back(std::move(c));
    clipBounds_.emplace_back(boundsOf(transform, size));
}

void RenderList::beginMask(CGFloat threshold) {
    RenderCommand c;
    c.kind = RenderCommand::Kind::BeginMask;
    c.threshold = threshold;
    commands_.push_back(std::move(c));
    ++maskDepth_;
}

void RenderList::endMask() {
    if (maskDepth_ == 0) {
        TLOG_ERROR("RenderList endMask without beginMask");
        return;
    }
    --maskDepth_;
    // A mask of one unturned rectangle that passes everywhere keeps just that rectangle: a clip does the
    // same with the scissor, sparing the stencil and the fill outside it (a crop window over a whole world).
    const std::size_t n = commands_.size();
    if (n >= 2 && commands_[n - 2].kind == RenderCommand::Kind::BeginMask &&
        commands_[n - 1].kind == RenderCommand::Kind::Quad && axisAligned(commands_[n - 1].transform)) {
        const RenderCommand& quad = commands_[n - 1];
        const CGFloat threshold = commands_[n - 2].threshold;
        const bool passes = quad.texture ? quad.texture->isOpaque() && quad.alpha >= threshold
                                         : quad.color.alpha() * quad.alpha >= threshold;
        if (passes) {
            const CGAffineTransform transform = quad.transform;
            const CGSize size = quad.size;
            commands_.resize(n - 2);
            pushClipQuad(transform, size);
            return;
        }
    }
    RenderCommand c;
    c.kind = RenderCommand::Kind::EndMask;
    commands_.push_back(std::move(c));
    clipBounds_.emplace_back(std::nullopt);
}

void RenderList::popClip() {
    RenderCommand c;
    c.kind = RenderCommand::Kind::PopClip;
    commands_.push_back(std::move(c));
    if (!clipBounds_.empty()) clipBounds_.pop_back();
}

std::optional<CGRect> RenderList::clippedBounds(const CGRect& area) const {
    if (maskDepth_ > 0) return std::nullopt;
    CGRect shown = area;
    for (const auto& clip : clipBounds_) {
        if (clip) shown = CGRectIntersection(shown, *clip);
    }
    return shown;
}

void RenderList::batchByTexture() {
    struct Group {
        const GLPixelTexture* texture;
        CompositorBlendMode blendMode;
        CGRect bounds;
        std::vector<std::size_t> members;
    };
    std::vector<RenderCommand> out;
    out.reserve(commands_.size());
    std::vector<Group> groups;
    auto flushGroups = [&] {
        for (const auto& g : groups)
            for (std::size_t i : g.members)
                out.push_back(std::move(commands_[i]));
        groups.clear();
    };
    int maskDepth = 0;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        RenderCommand& c = commands_[i];
        if (c.kind != RenderCommand::Kind::Quad || maskDepth > 0) {
            flushGroups();
            if (c.kind == RenderCommand::Kind::BeginMask) ++maskDepth;
            if (c.kind == RenderCommand::Kind::EndMask) --maskDepth;
            out.push_back(std::move(c));
            continue;
        }
        // nullptr: the compositor's one white texture, which flat parts are drawn with too.
        const GLPixelTexture* texture = c.flat ? nullptr : c.texture.get();
        std::size_t target = groups.size();
        const std::size_t stop = groups.size() > kBatchLookBack ? groups.size() - kBatchLookBack : 0;
        for (std::size_t g = groups.size(); g-- > stop;) {
            Group& group = groups[g];
            if (group.texture == texture && group.blendMode == c.blendMode) {
                target = g;
                break;
            }
            if (!overlaps(group.bounds, c.bounds)) continue;
            bool blocked = group.members.size() > kMemberTestLimit;
            for (std::size_t m = 0; !blocked && m < group.members.size(); ++m)
                blocked = overlaps(commands_[group.members[m]].bounds, c.bounds);
            if (blocked) break;
        }
        if (target == groups.size()) {
            groups.push_back(Group{texture, c.blendMode, c.bounds, {i}});
        } else {
            groups[target].members.push_back(i);
            groups[target].bounds = CGRectUnion(groups[target].bounds, c.bounds);
        }
    }
    flushGroups();
    commands_ = std::move(out);
}

void RenderList::dropHiddenByBackground(CGSize frame, CGFloat scale) {
    const CGRect whole = CGRectMake(0, 0, frame.width, frame.height);
    std::optional<std::size_t> cover;
    const auto painters = framePainters(whole, cover);
    if (cover) dropUnderCover(*cover);
    if (background_) {
        std::vector<CGRect> over;
        for (const auto& [index, bounds] : painters)
            if (!cover || index > *cover) over.push_back(bounds);
        fillAroundPainters(std::move(over), whole);
    }
    dropCovered(whole, scale);
}

std::vector<std::pair<std::size_t, CGRect>>
RenderList::framePainters(const CGRect& whole, std::optional<std::size_t>& cover) const {
    std::vector<std::pair<std::size_t, CGRect>> painters;
    ClipWalk walk;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        const RenderCommand& c = commands_[i];
        if (!walk.step(c) || !c.opaque || !axisAligned(c.transform)) continue;
        // An opaque picture drawn as its parts paints its bounds as the whole would (this is its first).
        if (c.hides && c.hides->showing.empty()) {
            if (auto picture = walk.clipped(c.hides->bounds)) {
                if (CGRectContainsRect(*picture, whole)) cover = i;
                painters.emplace_back(i, *picture);
            }
        }
        const auto area = walk.clipped(c.bounds);
        if (!area) continue;
        if (CGRectContainsRect(*area, whole)) cover = i;
        painters.emplace_back(i, *area);
    }
    return painters;
}

void RenderList::dropUnderCover(std::size_t cover) {
    // A solid cover (or a flat part of a picture) is the clear itself; a textured one is drawn, and no
    // clear goes under it.
    const bool solid = !commands_[cover].texture || (commands_[cover].flat && !commands_[cover].ramp);
    background_ = solid ? std::optional<UIColor>(commands_[cover].color) : std::nullopt;
    std::vector<RenderCommand> kept;
    kept.reserve(commands_.size() - cover);
    int maskDepth = 0;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        RenderCommand& c = commands_[i];
        if (c.kind == RenderCommand::Kind::BeginMask) ++maskDepth;
        if (c.kind == RenderCommand::Kind::EndMask) --maskDepth;
        // Mask quads stay: they shape clips that later quads may still be drawn under.
        const bool hidden = i < cover || (i == cover && solid);
        if (hidden && c.kind == RenderCommand::Kind::Quad && maskDepth == 0) continue;
        kept.push_back(std::move(c));
    }
    commands_ = std::move(kept);
}

void RenderList::fillAroundPainters(std::vector<CGRect> painters, const CGRect& whole) {
    // Opaque quads side by side over the background (tiles of a scrolling sky, panels) paint every pixel
    // between them: no clear under them either. What little they leave gets the background's colour (black,
    // or that of an opaque quad) from solid quads drawn first, which cost less than clearing the whole frame.
    // Past a quarter of the frame a clear is cheaper: it writes every pixel, but faster than quads do.
    auto parts = uncoveredParts(std::move(painters), whole, 0.25);
    if (!parts) return;
    std::vector<RenderCommand> filled = solidParts(*parts, *background_, whole);
    filled.reserve(filled.size() + commands_.size());
    std::move(commands_.begin(), commands_.end(), std::back_inserter(filled));
    commands_ = std::move(filled);
    background_ = std::nullopt;
}

void RenderList::dropCovered(const CGRect& whole, CGFloat scale) {
    // Where each opaque quad surely paints: its bounds within the rectangle clips around it, and where each
    // picture with opaque parts hides what is under it. Under a mask or a turned clip it paints some unknown
    // part, so it hides nothing.
    CoverWalk walk;
    walk.scale = scale;
    walk.paints.resize(commands_.size());
    walk.hidesIn.resize(commands_.size());
    walk.inMask.resize(commands_.size(), false);
    walk.visible.resize(commands_.size());
    ClipWalk clips;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        const RenderCommand& c = commands_[i];
        const bool unmasked = clips.step(c);
        if (c.kind != RenderCommand::Kind::Quad) continue;
        walk.inMask[i] = !unmasked;
        if (!unmasked) continue;
        if (c.hides) walk.hidesIn[i] = clips.clipped(c.hides->bounds);
        if (!axisAligned(c.transform)) continue;
        walk.visible[i] = clips.clipped(CGRectIntersection(c.bounds, whole));
        if (c.opaque) walk.paints[i] = clips.clipped(c.bounds);
    }
    findShown(walk, whole);
    keepShown(walk);
}

void RenderList::findShown(CoverWalk& walk, const CGRect& whole) {
    // From the top down: a quad inside what a later opaque quad paints cannot show, and an unturned one
    // with a band painted over (a sky under the ground) is cut to the rest. The largest few painters are
    // enough; testing every one would cost more than the quads it saves. An opaque quad is then drawn only
    // where it shows: round the painters over it, or through the parts of a picture with opaque parts over
    // it; its parts may overlap.
    Painters painters;
    std::vector<Cover> covers;
    walk.hidden.assign(commands_.size(), false);
    walk.parts.assign(commands_.size(), {});
    std::optional<Cover> above; // the picture of the quad before, for the quads under it
    for (std::size_t i = commands_.size(); i-- > 0;) {
        if (above) covers.push_back(*std::exchange(above, std::nullopt));
        RenderCommand& c = commands_[i];
        if (c.kind != RenderCommand::Kind::Quad || walk.inMask[i]) continue;
        if (walk.hidesIn[i]) above = Cover{*walk.hidesIn[i], c.hides};
        if (walk.visible[i] && cutLeavesPixels(c, walk.scale)) cutToVisible(c, *walk.visible[i]);
        walk.hidden[i] = painters.cover(c.bounds) || !cutUnderPainters(c, whole, painters.rects());
        if (walk.hidden[i]) continue;
        if (c.opaque && axisAligned(c.transform)) {
            if (auto keep = partsShown(c, whole, painters.rects(), covers, cutLeavesPixels(c, walk.scale))) {
                if (keep->empty()) {
                    walk.hidden[i] = true;
                    continue;
                }
                // (A part widened to whole texels may be the whole quad again.)
                for (const CGRect& r : *keep) {
                    auto part = cutTo(c, r);
                    walk.parts[i].push_back(part ? std::move(*part) : c);
                }
            }
        }
        if (walk.paints[i]) painters.add(*walk.paints[i]);
        // An opaque picture drawn as its parts paints all it covers, as the whole would (this is its first).
        if (walk.hidesIn[i] && c.hides->showing.empty()) painters.add(*walk.hidesIn[i]);
    }
}

void RenderList::keepShown(CoverWalk& walk) {
    std::vector<RenderCommand> kept;
    kept.reserve(commands_.size());
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        if (walk.hidden[i]) continue;
        RenderCommand& c = commands_[i];
        if (c.kind == RenderCommand::Kind::Quad && c.opaque) c.blendMode = CompositorBlendMode::Opaque;
        if (walk.parts[i].empty()) {
            kept.push_back(std::move(c));
            continue;
        }
        for (RenderCommand& part : walk.parts[i]) {
            part.blendMode = c.blendMode;
            part.hides = nullptr;
            kept.push_back(std::move(part));
        }
    }
    commands_ = std::move(kept);
}

std::uint64_t RenderList::signature() const {
    Hasher h;
    const UIColor background = background_.value_or(UIColor(0, 0, 0, 0));
    h.integer(background_.has_value());
    h.number(background.red());
    h.number(background.green());
    h.number(background.blue());
    h.number(background.alpha());
    for (const auto& c : commands_) {
        h.integer(std::uint64_t(c.kind) | std::uint64_t(c.blendMode) << 8 | std::uint64_t(c.flat) << 16);
        switch (c.kind) {
        case RenderCommand::Kind::Quad:
            // Whole: a texture refilled in place keeps its address, and only its content id tells.
            h.integer(c.texture ? 1 : 0);
            h.integer(c.contentId);
            h.integer(std::uint64_t(reinterpret_cast<std::uintptr_t>(c.texture.get())));
            h.number(c.alpha);
            h.number(c.color.red());
            h.number(c.color.green());
            h.number(c.color.blue());
            h.number(c.color.alpha());
            h.number(c.colorBlendFactor);
            h.bytes(&c.textureRect, sizeof c.textureRect);
            if (c.ramp) {
                h.number(c.ramp->from);
                h.number(c.ramp->to);
                for (const UIColor& colour : {c.ramp->top, c.ramp->bottom}) {
                    h.number(colour.red());
                    h.number(colour.green());
                    h.number(colour.blue());
                }
            }
            [[fallthrough]];
        case RenderCommand::Kind::PushClipQuad:
            h.bytes(&c.transform, sizeof c.transform);
            h.bytes(&c.size, sizeof c.size);
            break;
        case RenderCommand::Kind::BeginMask:
            h.number(c.threshold);
            break;
        case RenderCommand::Kind::EndMask:
        case RenderCommand::Kind::PopClip:
            break;
        }
    }
    return h.h;
}

void RenderList::play(Compositor& compositor) const {
    for (const auto& c : commands_) {
        switch (c.kind) {
        case RenderCommand::Kind::Quad:
            compositor.setBlendMode(c.blendMode);
            if (c.ramp) {
                compositor.drawRampQuad(c.texture, c.transform, c.size, c.alpha, *c.ramp, c.textureRect);
            } else if (c.flat) {
                compositor.drawFlatQuad(c.texture, c.transform, c.size, c.alpha, c.color, c.textureRect);
            } else if (c.texture) {
                compositor.drawQuad(c.texture, c.transform, c.size, c.alpha, c.color, c.colorBlendFactor,
                                    c.textureRect);
            } else {
                compositor.drawSolidQuad(c.color, c.transform, c.size, c.alpha);
            }
            break;
        case RenderCommand::Kind::PushClipQuad:
            compositor.pushClipQuad(c.transform, c.size);
            break;
        case RenderCommand::Kind::BeginMask:
            compositor.beginMask(c.threshold);
            break;
        case RenderCommand::Kind::EndMask:
            compositor.endMask();
            break;
        case RenderCommand::Kind::PopClip:
            compositor.popClip();
            break;
        }
    }
    compositor.setBlendMode(CompositorBlendMode::Alpha);
}
