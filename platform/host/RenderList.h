#pragma once
// One frame as a list of compositor commands, built from the view and node trees before anything is drawn:
// textures are rasterised and uploaded while building, so drawing never waits on Cairo, and the list's
// signature tells whether a frame would look different from the last one drawn.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gl/Compositor.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

class GLPixelTexture;
struct TexelRegions;

// Where a picture drawn as its parts with ink hides what lies under it: all of `bounds` (points) but the
// `showing` rectangles.
struct PartlyOpaque {
    CGRect bounds;
    std::vector<CGRect> showing;
};

// A texture on (0, 0, size) under `transform`, as RenderList::addQuad takes it; name only what differs
// from the defaults: `list.addQuad({.texture = t, .contentId = id, .transform = at, .size = size})`.
struct RenderQuad {
    std::shared_ptr<GLPixelTexture> texture;
    std::uint64_t contentId = 0;                             // what the texture holds, for the signature
    CGAffineTransform transform = CGAffineTransformIdentity; // (0, 0, size) to points
    CGSize size;                                             // points
    CGFloat alpha = 1;
    UIColor blendColor;           // the colour the texels are blended towards
    CGFloat colorBlendFactor = 0; // 0: the texels as they are; 1: all `blendColor`, the texel's alpha kept
    CGRect textureRect = CGRectMake(0, 0, 1, 1); // the part of the texture shown, in unit coordinates
    CompositorBlendMode blendMode = CompositorBlendMode::Alpha;
};

struct RenderCommand {
    enum class Kind : std::uint8_t { Quad, PushClipQuad, BeginMask, EndMask, PopClip };

    Kind kind = Kind::Quad;
    CompositorBlendMode blendMode = CompositorBlendMode::Alpha;
    std::shared_ptr<GLPixelTexture> texture; // Quad: nullptr draws `color` as a solid quad
    std::uint64_t contentId = 0;             // what the texture holds, for the signature
    CGAffineTransform transform;             // (0, 0, size) to points
    CGSize size;
    CGFloat alpha = 1;
    UIColor color;                // solid: the colour; textured: the colour-blend target
    CGFloat colorBlendFactor = 0; // textured only
    CGRect textureRect = CGRectMake(0, 0, 1, 1);
    CGFloat threshold = 0; // BeginMask
    CGRect bounds;         // Quad: bounding box in points, for batching
    bool opaque = false;   // Quad: covers every pixel it touches with full alpha (not in a mask)
    bool flat = false;     // Quad: the texels shown are all `color` (opaque): drawn as that colour, unread
    // Quad, flat: the texels shown are this ramp instead of `color`: drawn shaded from its colours, unread.
    std::optional<CompositorRamp> ramp;
    // Quad: the first part of an unturned picture drawn as its parts with ink, whose opaque parts hide what
    // lies under them.
    std::shared_ptr<const PartlyOpaque> hides;
};

class RenderList {
public:
    void clear();
    bool empty() const { return commands_.empty(); }
    std::size_t size() const { return commands_.size(); }
    const std::vector<RenderCommand>& commands() const { return commands_; }

    // Quads that cannot show are left out, and a picture known to be clear in places is drawn as the parts
    // that have ink (its opaque parts as opaque quads, and those of one colour, or of rows running evenly
    // from one colour to another, as those colours, without reading the texture). An opaque picture with
    // such parts is drawn as its parts too.
    void addQuad(const RenderQuad& quad);
    void addSolid(const UIColor& color, const CGAffineTransform& transform, CGSize size, CGFloat alpha,
                  CompositorBlendMode blendMode = CompositorBlendMode::Alpha);
    void pushClipQuad(const CGAffineTransform& transform, CGSize size);
    // Quads added until endMask form the mask; endMask pushes it like a clip.
    void beginMask(CGFloat threshold = Compositor::defaultMaskAlphaThreshold);
    void endMask();
    void popClip();
    bool inMask() const { return maskDepth_ > 0; }
    // What the clips in force while the list is built may show of `area` (points): its part within every
    // unturned rectangle clip and the bounding box of every turned one (a mask counts as showing all of
    // it); a null rectangle for nothing. nullopt while a mask is being built.
    std::optional<CGRect> clippedBounds(const CGRect& area) const;

    // Moves quads back to an earlier quad of the same texture and blend mode when no quad drawn between
    // them overlaps, so that they go out in one draw call; the picture stays the same.
    void batchByTexture();

    // Leaves out what cannot be seen. When an opaque quad covers the whole frame unclipped, what was drawn
    // before it cannot show: those quads are dropped, and a solid one becomes the frame's background, drawn
    // by clearing, while a textured one replaces the clear (as do opaque quads that cover the frame
    // together). Quads wholly under a later opaque quad are dropped too, and opaque quads are drawn without
    // blending (CompositorBlendMode::Opaque); an opaque quad partly under later ones is drawn only where it
    // shows: round the opaque quads over it, or where a picture with opaque parts over it lets it show.
    // A quad reaching well past the frame or its rectangle clips is drawn as the part they show, where that
    // leaves every pixel as it was at `scale` pixels a point (0: not known, and none is cut).
    void dropHiddenByBackground(CGSize frame, CGFloat scale = 0);
    // The colour to clear the frame with (black unless a covering quad gave one); nullopt when a covering
    // textured quad paints every pixel and no clear is needed.
    const std::optional<UIColor>& background() const { return background_; }

    // Changes whenever the picture the list draws would change.
    std::uint64_t signature() const;

    void play(Compositor& compositor) const;

private:
    // What dropCovered learns of each command, by its index.
    struct CoverWalk {
        std::vector<std::optional<CGRect>> paints;  // an opaque quad: where it surely paints
        std::vector<std::optional<CGRect>> hidesIn; // a picture with opaque parts: where it hides
        std::vector<std::optional<CGRect>> visible; // an unturned quad: its part the frame and clips show
        std::vector<bool> inMask;
        std::vector<bool> hidden;                      // cannot show
        std::vector<std::vector<RenderCommand>> parts; // drawn as these parts instead, if any
        CGFloat scale = 0;                             // pixels a point, if known
    };

    void addRegions(RenderCommand quad, const TexelRegions& regions);
    // The opaque quads (by index) and the part of the frame each surely paints; `cover` becomes the last
    // that paints the whole frame, if one does.
    std::vector<std::pair<std::size_t, CGRect>> framePainters(const CGRect& whole,
                                                              std::optional<std::size_t>& cover) const;
    void dropUnderCover(std::size_t cover);
    void fillAroundPainters(std::vector<CGRect> painters, const CGRect& whole);
    void dropCovered(const CGRect& whole, CGFloat scale);
    void findShown(CoverWalk& walk, const CGRect& whole);
    void keepShown(CoverWalk& walk);

    std::vector<RenderCommand> commands_;
    int maskDepth_ = 0;
    std::vector<std::optional<CGRect>> clipBounds_; // one per clip in force: its bounding box, if known
    std::optional<UIColor> background_ = UIColor::blackColor();
};
