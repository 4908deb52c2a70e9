#include "platform/gl/TexelRegions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace {

constexpr int kTile = TexelRegions::kTile;

// The colour of a texel of alpha `a` at (x, y), premultiplied.
using Paint = std::function<std::array<std::uint8_t, 3>(int x, int y, std::uint8_t a)>;

// Grey as light as the texel is opaque: one colour wherever the picture is opaque.
std::array<std::uint8_t, 3> grey(int, int, std::uint8_t a) {
    return {a, a, a};
}

// A picture whose alpha at each texel is given by `alpha`, its colour by `paint`.
std::vector<std::uint8_t> picture(int width, int height, const std::function<int(int, int)>& alpha,
                                  const Paint& paint = grey) {
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto a = std::uint8_t(alpha(x, y));
            const auto colour = paint(x, y, a);
            std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            p[0] = colour[0];
            p[1] = colour[1];
            p[2] = colour[2];
            p[3] = a;
        }
    }
    return rgba;
}

// Stripes of two shades: no two texels side by side alike.
std::array<std::uint8_t, 3> striped(int x, int, std::uint8_t a) {
    return {std::uint8_t(x % 2 ? a : a / 2), a, a};
}

// Colours running down the rows, red and green each their own way: a vertical gradient, rows rounded.
Paint gradient(int height) {
    return [height](int, int y, std::uint8_t a) {
        const double t = double(y) / (height - 1);
        return std::array<std::uint8_t, 3>{std::uint8_t(std::lround((30 + 200 * t) * a / 255)),
                                           std::uint8_t(std::lround((220 - 90 * t) * a / 255)),
                                           std::uint8_t(std::lround(128.0 * a / 255))};
    };
}

int inside(const std::vector<TexelRect>& rects, int x, int y) {
    int count = 0;
    for (const TexelRect& r : rects)
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) ++count;
    return count;
}

struct Case {
    const char* name;
    int width, height;
    std::function<int(int, int)> alpha;
    Paint paint;
    std::size_t opaqueRects, mixedRects, flatRects;
    std::size_t rampRects = 0;
};

// Counts not given: the picture is cut on blocks, with more than two opaque or flat rectangles.
constexpr std::size_t kBlocks = std::size_t(-1);

// Every texel with ink is inside a rectangle; opaque, flat and ramp rectangles hold only opaque texels, and
// so do the texels one step around them (what linear sampling reads), those of a flat one all of its colour,
// those of a ramp within two levels of its line from its top row's colour to its bottom row's; clear texels
// outside all rectangles have only clear texels one step around them; no texel is in two mixed, flat or ramp
// rectangles; the showing rectangles are the rest of the picture once.
TEST(TexelRegionsTest, RectanglesCoverTheInkAndKeepOpaqueApart) {
    const int w = 10 * kTile, h = 20 * kTile;
    // A soft ring in opaque ground, in a picture `tiles` tiles a side.
    const auto ringOf = [&](int tiles) {
        return [tiles](int x, int y) {
            const int dx = x - tiles * kTile / 2, dy = y - tiles * kTile / 2, r2 = dx * dx + dy * dy;
            const int outer = tiles * 25 / 2, inner = tiles * 125 / 16; // texels
            return r2 > outer * outer || r2 < inner * inner ? 255 : r2 % 97 + 20;
        };
    };
    // Clear sky over soft hills over opaque ground.
    const auto landscape = [&](int x, int y) {
        return y < 12 * kTile ? 0 : y < 14 * kTile + x % 7 ? 100 : 255;
    };
    const std::vector<Case> cases = {
        {"all clear", w, h, [](int, int) { return 0; }, grey, 0, 0, 0},
        {"all opaque", w, h, [](int, int) { return 255; }, striped, 1, 0, 0},
        {"all opaque, one colour", w, h, [](int, int) { return 255; }, grey, 0, 0, 1},
        // Two colours meet: the tiles where they meet are read in both, and are only opaque.
        {"two colours side by side", w, h, [](int, int) { return 255; },
         [&](int x, int, std::uint8_t) {
             return std::array<std::uint8_t, 3>{std::uint8_t(x < w / 2 ? 200 : 90), 10, 10};
         },
         1, 0, 2},
        {"all half", w, h, [](int, int) { return 128; }, grey, 0, 1, 0},
        // A landscape deep enough in ground that drawing it unblended pays for a quad more.
        {"ground under clear sky", w, 2 * h, landscape, striped, 1, 1, 0},
        {"ground of one colour under clear sky", w, 2 * h, landscape, grey, 0, 1, 1},
        // A stroked frame: one texel of ink at each edge, clear inside.
        {"frame", w, h, [&](int x, int y) { return x == 0 || y == 0 || x == w - 1 || y == h - 1 ? 255 : 0; },
         grey, 0, 4, 0},
        // A ragged skyline of soft hills: a rectangle a step, each sparing the sky above it.
        {"hills over ground", 32 * kTile, 32 * kTile,
         [&](int x, int y) {
             const int skyline = (2 + x / (4 * kTile)) * 2 * kTile + 3; // two tiles lower every four
             return y < skyline ? 0 : y < 20 * kTile ? 100 : 255;
         },
         striped, 1, 8, 0},
        {"odd size, one dot", 37, 21, [](int x, int y) { return x == 30 && y == 20 ? 50 : 0; }, grey, 0, 1,
         0},
        // Scattered dots, each sparing the clear round it.
        {"scattered", 24 * kTile, 40 * kTile,
         [&](int x, int y) { return x % (8 * kTile) == 3 && y % (8 * kTile) == 5 ? 255 : 0; }, grey, 0, 15,
         0},
        // Dots a tile apart would need rectangles that spare a few tiles each: one round them all instead.
        {"dots in a row", w, h, [&](int x, int y) { return x % (4 * kTile) == 3 && y == 5 ? 255 : 0; }, grey,
         0, 1, 0},
        // A soft ring in opaque ground would need hundreds of rectangles of tiles: a large one is cut on
        // larger blocks, the ground inside and outside the ring still apart (of one colour or not); a small
        // one would spare too little blending for those quads, and is one rectangle.
        {"ring", 64 * kTile, 64 * kTile, ringOf(64), striped, kBlocks, kBlocks, kBlocks},
        {"ring in ground of one colour", 64 * kTile, 64 * kTile, ringOf(64), grey, kBlocks, kBlocks, kBlocks},
        {"small ring", 32 * kTile, 32 * kTile, ringOf(32), striped, 0, 1, 0},
        // A chequer of many flat colours is not worth a rectangle each: opaque as a whole.
        {"many colours", w, h, [](int, int) { return 255; },
         [](int x, int y, std::uint8_t) {
             return std::array<std::uint8_t, 3>{std::uint8_t(x / (3 * kTile) * 40),
                                                std::uint8_t(y / (3 * kTile) * 30), 0};
         },
         1, 0, 0},
        // Rows of one colour each, running evenly down: one ramp, whatever the picture's odd size.
        {"a gradient", w + 5, h + 9, [](int, int) { return 255; }, gradient(h + 9), 0, 0, 0, 1},
        {"a gradient ground under clear sky", w, 2 * h, landscape, gradient(2 * h), 0, 1, 0, 1},
        // A disc of another colour: ramps round it, the disc (and the tiles by its edge) opaque.
        {"a disc on a gradient", 48 * kTile, 64 * kTile, [](int, int) { return 255; },
         [&](int x, int y, std::uint8_t a) {
             const int dx = x - 20 * kTile, dy = y - 24 * kTile;
             return dx * dx + dy * dy < 36 * kTile * kTile ? std::array<std::uint8_t, 3>{250, 250, 250}
                                                           : gradient(64 * kTile)(x, y, a);
         },
         kBlocks, kBlocks, kBlocks, kBlocks},
        // Rows that run evenly only piece by piece (a curve): a ramp a piece; its flat start is one colour,
        // and where that turns into the rise, opaque.
        {"a curved gradient", w, 8 * h, [](int, int) { return 255; },
         [&](int, int y, std::uint8_t) {
             const double t = double(y) / (8 * h - 1);
             return std::array<std::uint8_t, 3>{std::uint8_t(std::lround(250 * t * t)), 40, 40};
         },
         1, 0, 1, 11},
        // Two gradients side by side: the tiles where they meet are read in both, and are only opaque.
        {"two gradients side by side", w, h, [](int, int) { return 255; },
         [&](int x, int y, std::uint8_t a) { return gradient(x < w / 2 ? h : 2 * h)(x, y, a); }, 1, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rgba = picture(c.width, c.height, c.alpha, c.paint);
        const TexelRegions regions = TexelRegions::find(rgba.data(), c.width, c.height);
        if (c.opaqueRects != kBlocks) {
            EXPECT_EQ(regions.opaque.size(), c.opaqueRects);
            EXPECT_EQ(regions.mixed.size(), c.mixedRects);
            EXPECT_EQ(regions.flat.size(), c.flatRects);
            EXPECT_EQ(regions.ramps.size(), c.rampRects);
        } else {
            EXPECT_GT(regions.opaque.size() + regions.flat.size() + regions.ramps.size(), 2u);
            EXPECT_LE(regions.opaque.size() + regions.mixed.size() + regions.flat.size() +
                          regions.ramps.size() + regions.showing.size(),
                      TexelRegions::kMaxRects);
        }
        if (c.rampRects == kBlocks) {
            EXPECT_FALSE(regions.ramps.empty());
        }
        auto texelAt = [&](int x, int y) {
            x = std::clamp(x, 0, c.width - 1); // as the texture's edges clamp
            y = std::clamp(y, 0, c.height - 1);
            const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(c.width) + std::size_t(x)) * 4];
            return std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]};
        };
        int faults = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const FlatTexels* flat = nullptr;
                int flats = 0;
                for (const FlatTexels& f : regions.flat) {
                    if (inside({f.rect}, x, y) == 0) continue;
                    flat = &f;
                    ++flats;
                }
                const RampTexels* ramp = nullptr;
                int ramps = 0;
                for (const RampTexels& r : regions.ramps) {
                    if (inside({r.rect}, x, y) == 0) continue;
                    ramp = &r;
                    ++ramps;
                }
                const bool opaque = inside(regions.opaque, x, y) > 0 || flat || ramp;
                const int mixed = inside(regions.mixed, x, y);
                // Drawn twice, blended over itself or shaded over another.
                if (mixed > 1 || flats + ramps > 1 || (mixed && ramps)) ++faults;
                // What lies under shows exactly where no opaque, flat or ramp rectangle is.
                const bool anyOpaque =
                    !regions.opaque.empty() || !regions.flat.empty() || !regions.ramps.empty();
                if (anyOpaque && inside(regions.showing, x, y) != (opaque ? 0 : 1)) ++faults;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const auto texel = texelAt(x + dx, y + dy);
                        if (opaque && texel[3] != 255) ++faults;
                        if (!opaque && !mixed && texel[3] != 0) ++faults;
                        if (flat &&
                            texel != std::array<std::uint8_t, 4>{flat->red, flat->green, flat->blue, 255})
                            ++faults;
                        if (ramp) {
                            const int row = std::clamp(y + dy, 0, c.height - 1);
                            const double t = ramp->rect.height == 1
                                                 ? 0
                                                 : double(row - ramp->rect.y) / (ramp->rect.height - 1);
                            for (int channel = 0; channel < 3; ++channel) {
                                const double expected =
                                    ramp->top[channel] + (ramp->bottom[channel] - ramp->top[channel]) * t;
                                if (std::fabs(texel[channel] - expected) > 2) ++faults;
                            }
                        }
                    }
                }
            }
        }
        EXPECT_EQ(faults, 0);
    }
    EXPECT_TRUE(TexelRegions::find(nullptr, 4, 4).empty());
}

TEST(TexelRegionsTest, OnlyAPictureWithInkEverywhereCoversWhole) {
    const auto half = picture(40, 40, [](int, int) { return 128; });
    EXPECT_TRUE(TexelRegions::find(half.data(), 40, 40).coversWhole(40, 40));
    const auto corner = picture(40, 40, [](int x, int y) { return x < 4 && y < 4 ? 128 : 0; });
    const TexelRegions regions = TexelRegions::find(corner.data(), 40, 40);
    EXPECT_FALSE(regions.coversWhole(40, 40));
    EXPECT_EQ(regions.mixed,
              std::vector<TexelRect>({{0, 0, 32, 32}})); // the corner's tile and those round it
}

// A picture changed in a rectangle: measuring only the tiles round the change gives what measuring the whole
// new picture gives (tiles, opacity, regions), wherever the change falls.
TEST(TexelRegionsTest, TilesMeasuredAgainWhereAPictureChangedMatchTheWholeNewPicture) {
    const int w = 10 * kTile + 5, h = 12 * kTile + 9; // partial tiles at the right and bottom
    struct Change {
        const char* name;
        std::function<int(int, int)> before, after;
        TexelRect changed;
        Paint paint = grey; // the colours after
    };
    auto ground = [&](int, int y) { return y < 3 * kTile ? 0 : 255; };
    const std::vector<Change> changes = {
        {"a hole erased in opaque ground",
         ground,
         [&](int x, int y) { return x >= 40 && x < 70 && y >= 100 && y < 120 ? 0 : ground(x, y); },
         {40, 100, 30, 20}},
        {"soft ink painted into clear sky",
         ground,
         [&](int x, int y) { return x >= 3 && x < 9 && y >= 2 && y < 5 ? 90 : ground(x, y); },
         {3, 2, 6, 3}},
        {"the hole filled again",
         [&](int x, int y) { return x < 20 && y > 150 ? 0 : 255; },
         [](int, int) { return 255; },
         {0, 150, 20, h - 150}},
        {"the odd corner",
         [](int, int) { return 255; },
         [&](int x, int y) { return x >= w - 2 && y >= h - 3 ? 10 : 255; },
         {w - 2, h - 3, 2, 3}},
        {"nothing changed", ground, ground, {0, 0, 0, 0}},
        {"a gradient painted over the ground", ground, ground, {0, 3 * kTile, w, h - 3 * kTile}, gradient(h)},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        TexelTiles tiles = TexelTiles::measure(picture(w, h, c.before).data(), w, h);
        const auto after = picture(w, h, c.after, c.paint);
        const TexelRect area = tiles.tileAligned(c.changed);
        if (c.changed.width > 0) {
            EXPECT_EQ(area.x % kTile, 0);
            EXPECT_EQ(area.y % kTile, 0);
            EXPECT_TRUE(area.x + area.width == w || area.width % kTile == 0);
            EXPECT_TRUE(area.y + area.height == h || area.height % kTile == 0);
            EXPECT_LE(area.x, c.changed.x);
            EXPECT_GE(area.x + area.width, c.changed.x + c.changed.width);
            // The area's texels alone, as a read of that rectangle gives them.
            std::vector<std::uint8_t> part;
            for (int y = area.y; y < area.y + area.height; ++y) {
                const auto* row = &after[(std::size_t(y) * std::size_t(w) + std::size_t(area.x)) * 4];
                part.insert(part.end(), row, row + std::size_t(area.width) * 4);
            }
            tiles.remeasure(part.data(), area);
        } else {
            EXPECT_EQ(area, TexelRect{});
        }
        const TexelTiles whole = TexelTiles::measure(after.data(), w, h);
        EXPECT_EQ(tiles.least, whole.least);
        EXPECT_EQ(tiles.most, whole.most);
        EXPECT_EQ(tiles.flat, whole.flat);
        EXPECT_EQ(tiles.top, whole.top);
        EXPECT_EQ(tiles.bottom, whole.bottom);
        EXPECT_EQ(tiles.opaque(), whole.opaque());
        const TexelRegions regions = TexelRegions::find(tiles);
        const TexelRegions expected = TexelRegions::find(after.data(), w, h);
        EXPECT_EQ(regions.opaque, expected.opaque);
        EXPECT_EQ(regions.mixed, expected.mixed);
        EXPECT_EQ(regions.flat, expected.flat);
        EXPECT_EQ(regions.ramps, expected.ramps);
    }
}

} // namespace
