#pragma once
// Where a picture has ink: rectangles of texels that cover everything not fully transparent, each either
// opaque throughout (drawn without blending), opaque in one colour throughout (flat: drawn as that colour,
// without reading the texture), opaque with each row one colour and the colours running evenly down the rows
// (a ramp, as a vertical gradient paints: drawn shaded from its top row's colour to its bottom row's, without
// reading the texture) or mixed. Opaque rectangles may overlap a mixed one (drawing an opaque texel over
// itself changes nothing); mixed ones do not overlap each other, nor flat ones or ramps. The rest of the
// picture is clear: a quad of it needs no fill there. Where the opaque, flat and ramp rectangles are, what
// lies under the picture cannot show: `showing` holds the rest. Found once when a texture is uploaded, on a
// grid of tiles.
//
// Safe for linear sampling: a tile counts as clear (or opaque, or flat, or part of a ramp) only when it and
// the tiles around it are (flat in the same colour, or rows of the same ramp), so a sample taken anywhere in
// it reads only clear (or only opaque, or only that colour's, or only that ramp's) texels, whatever the
// scale.
//
//   auto regions = TexelRegions::find(pixels, width, height);
//   for (const TexelRect& r : regions.opaque) ... // draw this part with blending off
//   for (const TexelRect& r : regions.mixed) ...  // and this part blended
//   for (const FlatTexels& f : regions.flat) ...   // and this one as a solid colour
//   for (const RampTexels& r : regions.ramps) ...  // and this one shaded from top to bottom

#include <array>
#include <cstdint>
#include <vector>

struct TexelRect {
    int x = 0, y = 0, width = 0, height = 0; // texels; row 0 at the top of the picture
    bool operator==(const TexelRect&) const = default;
};

// Opaque texels all of one colour.
struct FlatTexels {
    TexelRect rect;
    std::uint8_t red = 0, green = 0, blue = 0; // the texels' colour (opaque, so the same premultiplied)
    bool operator==(const FlatTexels&) const = default;
};

// Opaque texels whose rows are each one colour, running evenly (within a level a channel) from the top row's
// colour to the bottom row's.
struct RampTexels {
    TexelRect rect;
    std::array<std::uint8_t, 3> top{}, bottom{}; // red, green, blue of the top and bottom rows
    bool operator==(const RampTexels&) const = default;
};

struct TexelTiles;

struct TexelRegions {
    // Side of the square tiles in texels.
    static constexpr int kTile = 16;
    // Each rectangle is a quad, which costs llvmpipe's calling thread a few microseconds of setup that its
    // rasteriser threads cannot share: about as long as they take to blend this many tiles
    // (bench_compositor's BM_SquaresInStrips). A picture is cut only where the fill spared pays for that.
    static constexpr std::size_t kTilesARect = 16;
    // No cut takes more rectangles than this (those showing counted). Besides its tiles, a picture is weighed
    // cut on blocks of 2, then up to kLargestBlock tiles a side, and as one rectangle round its ink.
    static constexpr std::size_t kMaxRects = 64;
    static constexpr int kLargestBlock = 4;

    std::vector<TexelRect> opaque;
    std::vector<TexelRect> mixed;
    std::vector<FlatTexels> flat;
    std::vector<RampTexels> ramps;
    // Where no opaque, flat or ramp rectangle is (clear and mixed texels), without overlaps; empty when none
    // is.
    std::vector<TexelRect> showing;

    // From premultiplied RGBA (4 * width * height bytes, row 0 at the top).
    static TexelRegions find(const std::uint8_t* rgba, int width, int height);
    // The same from a picture's tile grid (below).
    static TexelRegions find(const TexelTiles& tiles);
    // Nothing to trim: the whole picture is one mixed rectangle.
    bool coversWhole(int width, int height) const;
    bool empty() const { return opaque.empty() && mixed.empty() && flat.empty() && ramps.empty(); }
};

// The least and most alpha of each tile of a picture, its colour when all its texels are opaque and alike,
// and its first and last rows' colours when its rows run evenly from one to the other, kept by an owner that
// changes the picture in parts (a GL view's drawable refilled where a stroke painted): the tiles a change
// touches are measured again from the new texels alone, and the regions found from the grid are those of the
// whole picture.
//
//   TexelTiles tiles = TexelTiles::measure(rgba, width, height);
//   const TexelRect area = tiles.tileAligned(changed); // read these texels of the new picture
//   tiles.remeasure(areaRGBA, area);
//   TexelRegions regions = TexelRegions::find(tiles);
struct TexelTiles {
    int width = 0, height = 0, columns = 0, rows = 0;
    std::vector<std::uint8_t> least, most; // per tile, row by row
    std::vector<std::uint32_t> flat; // per tile: its texels' RGBA bytes when all alike and opaque, else 0
    // Per tile: the RGBA bytes of its first and last rows when each of its rows is one opaque colour and
    // the colours run evenly from the one to the other (within a level a channel), else 0.
    std::vector<std::uint32_t> top, bottom;

    static TexelTiles measure(const std::uint8_t* rgba, int width, int height);
    // The tile grid of a picture whose tiles are measured later, as its texels come (remeasure).
    static TexelTiles unmeasured(int width, int height);
    // `area` grown to whole tiles and clipped to the picture (empty when it misses it).
    TexelRect tileAligned(const TexelRect& area) const;
    // Measures the tiles of `area` (whole tiles, as tileAligned gives) again from its texels (premultiplied
    // RGBA, 4 * area.width bytes a row, its top row first).
    void remeasure(const std::uint8_t* rgba, const TexelRect& area);
    // Every texel has full alpha; none has any.
    bool opaque() const;
    bool clear() const;
};
