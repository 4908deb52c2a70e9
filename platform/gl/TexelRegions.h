#pragma once
// Where a picture has ink: a few rectangles of texels that cover everything not fully transparent, each
// either opaque throughout (drawn without blending) or mixed. Opaque rectangles may overlap a mixed one
// (drawing an opaque texel over itself changes nothing); mixed ones do not overlap each other. The rest of
// the picture is clear: a quad of it needs no fill there. Found once when a texture is uploaded, on a grid of
// tiles.
//
// Safe for linear sampling: a tile counts as clear (or opaque) only when it and the tiles around it are, so
// a sample taken anywhere in it reads only clear (or only opaque) texels, whatever the scale.
//
//   auto regions = TexelRegions::find(pixels, width, height);
//   for (const TexelRect& r : regions.opaque) ... // draw this part with blending off
//   for (const TexelRect& r : regions.mixed) ...  // and this part blended

#include <cstdint>
#include <vector>

struct TexelRect {
    int x = 0, y = 0, width = 0, height = 0; // texels; row 0 at the top of the picture
    bool operator==(const TexelRect&) const = default;
};

struct TexelRegions {
    // Side of the square tiles in texels.
    static constexpr int kTile = 16;
    // More rectangles than this cost more draws than they save: fewer, larger ones then.
    static constexpr std::size_t kMaxRects = 12;

    std::vector<TexelRect> opaque;
    std::vector<TexelRect> mixed;

    // From premultiplied RGBA (4 * width * height bytes, row 0 at the top).
    static TexelRegions find(const std::uint8_t* rgba, int width, int height);
    // Nothing to trim: the whole picture is one mixed rectangle.
    bool coversWhole(int width, int height) const;
    bool empty() const { return opaque.empty() && mixed.empty(); }
};
