#include "platform/gl/TexelRegions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// What a tile is, with its neighbours: clear, mixed, opaque, rows of a ramp, or flat in a colour (kFlat | its
// RGBA bytes).
using TileLabel = std::uint64_t;
constexpr TileLabel kClear = 0, kMixed = 1, kOpaque = 2, kRamp = 3, kFlat = TileLabel(1) << 32;

struct TileGrid {
    int columns = 0, rows = 0, width = 0, height = 0;
    int tile = TexelRegions::kTile; // side of a cell in texels
    std::vector<TileLabel> labels;
    const TexelTiles* tiles = nullptr; // what the cells are when they are tiles: their ramps' colours

    TileLabel at(int column, int row) const {
        return labels[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
    }
    TexelRect texels(int column0, int column1, int row0, int row1) const {
        const int x = column0 * tile, y = row0 * tile;
        return {x, y, std::min(column1 * tile, width) - x, std::min(row1 * tile, height) - y};
    }
};

std::array<std::uint8_t, 4> bytesOf(std::uint32_t rgba) {
    std::array<std::uint8_t, 4> bytes;
    std::memcpy(bytes.data(), &rgba, 4);
    return bytes;
}

// Whether `colour` (RGBA bytes) at row y lies within a level a channel of the line from `first` at row y0 to
// `last` at row y1: a gradient drawn as such, each row rounded, does.
bool onLine(std::uint32_t first, int y0, std::uint32_t last, int y1, std::uint32_t colour, int y) {
    const auto a = bytesOf(first), b = bytesOf(last), c = bytesOf(colour);
    const double along = y1 == y0 ? 0 : double(y - y0) / double(y1 - y0);
    for (int channel = 0; channel < 3; ++channel) {
        const double expected = a[channel] + (b[channel] - a[channel]) * along;
        if (std::fabs(c[channel] - expected) > 1 + 1e-9) return false;
    }
    return true;
}

// Whether `count` rows' colours (0: not one opaque colour) run evenly from the first to the last.
bool evenRows(const std::uint32_t* colours, int count) {
    for (int row = 0; row < count; ++row)
        if (colours[row] == 0 || !onLine(colours[0], 0, colours[count - 1], count - 1, colours[row], row))
            return false;
    return true;
}

// The first and last texel rows of a row of tiles.
int firstRow(int row) {
    return row * TexelRegions::kTile;
}
int lastRow(const TexelTiles& tiles, int row) {
    return std::min(tiles.height, (row + 1) * TexelRegions::kTile) - 1;
}

// Whether the rows of tiles row0...row1 of a column run evenly from the first's top to the last's bottom.
bool evenDown(const TexelTiles& tiles, int column, int row0, int row1) {
    auto at = [&](int row) { return std::size_t(row) * std::size_t(tiles.columns) + std::size_t(column); };
    const std::uint32_t first = tiles.top[at(row0)], last = tiles.bottom[at(row1)];
    const int y0 = firstRow(row0), y1 = lastRow(tiles, row1);
    for (int row = row0; row <= row1; ++row) {
        if (tiles.top[at(row)] == 0 || !onLine(first, y0, last, y1, tiles.top[at(row)], firstRow(row)) ||
            !onLine(first, y0, last, y1, tiles.bottom[at(row)], lastRow(tiles, row)))
            return false;
    }
    return true;
}

// Whether a tile and those around it are rows of one ramp: alike across each row of tiles, running evenly
// down all three.
bool rampAround(const TexelTiles& tiles, int column, int row) {
    const int row0 = std::max(0, row - 1), row1 = std::min(tiles.rows - 1, row + 1);
    for (int r = row0; r <= row1; ++r) {
        const std::size_t middle = std::size_t(r) * std::size_t(tiles.columns) + std::size_t(column);
        if (tiles.top[middle] == 0) return false;
        for (int c = std::max(0, column - 1); c <= std::min(tiles.columns - 1, column + 1); ++c) {
            const std::size_t i = std::size_t(r) * std::size_t(tiles.columns) + std::size_t(c);
            if (tiles.top[i] != tiles.top[middle] || tiles.bottom[i] != tiles.bottom[middle]) return false;
        }
    }
    return evenDown(tiles, column, row0, row1);
}

// The tiles labelled by what they and their neighbours hold; flat ones and ramps only when `flat`, else
// opaque.
TileGrid labelTiles(const TexelTiles& tiles, bool flat) {
    TileGrid grid;
    grid.width = tiles.width;
    grid.height = tiles.height;
    grid.columns = tiles.columns;
    grid.rows = tiles.rows;
    grid.labels.resize(tiles.least.size());
    grid.tiles = &tiles;
    const bool ramps = flat && tiles.top.size() == tiles.least.size();
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            const std::size_t at = std::size_t(row) * std::size_t(grid.columns) + std::size_t(column);
            bool clear = true, opaque = true;
            std::uint32_t colour = flat && at < tiles.flat.size() ? tiles.flat[at] : 0;
            for (int r = std::max(0, row - 1); r <= std::min(grid.rows - 1, row + 1); ++r) {
                for (int c = std::max(0, column - 1); c <= std::min(grid.columns - 1, column + 1); ++c) {
                    const std::size_t i = std::size_t(r) * std::size_t(grid.columns) + std::size_t(c);
                    clear = clear && tiles.most[i] == 0;
                    opaque = opaque && tiles.least[i] == 255;
                    if (colour != 0 && tiles.flat[i] != colour) colour = 0;
                }
            }
            const bool ramp = ramps && opaque && colour == 0 && rampAround(tiles, column, row);
            grid.labels[at] = clear         ? kClear
                              : !opaque     ? kMixed
                              : colour != 0 ? kFlat | colour
                              : ramp        ? kRamp
                                            : kOpaque;
        }
    }
    return grid;
}

// The grid with its flat and ramp cells taken as opaque ones.
TileGrid withoutFlat(TileGrid grid) {
    for (TileLabel& label : grid.labels)
        if (label >= kFlat || label == kRamp) label = kOpaque;
    return grid;
}

// The grid in blocks of `factor` x `factor` cells: clear (flat in a colour, or ramps) where all its cells
// are, opaque where all are opaque, flat or ramps, mixed elsewhere.
TileGrid blocksOf(const TileGrid& grid, int factor) {
    TileGrid blocks;
    blocks.width = grid.width;
    blocks.height = grid.height;
    blocks.tile = grid.tile * factor;
    blocks.columns = (grid.columns + factor - 1) / factor;
    blocks.rows = (grid.rows + factor - 1) / factor;
    blocks.labels.resize(std::size_t(blocks.columns) * std::size_t(blocks.rows));
    for (int row = 0; row < blocks.rows; ++row) {
        for (int column = 0; column < blocks.columns; ++column) {
            const TileLabel first = grid.at(column * factor, row * factor);
            bool alike = true, opaque = true;
            for (int r = row * factor; r < std::min(grid.rows, (row + 1) * factor); ++r) {
                for (int c = column * factor; c < std::min(grid.columns, (column + 1) * factor); ++c) {
                    alike = alike && grid.at(c, r) == first;
                    opaque = opaque && grid.at(c, r) >= kOpaque;
                }
            }
            TileLabel label = kMixed;
            if (opaque) label = kOpaque;
            if (alike) label = first;
            blocks.labels[std::size_t(row) * std::size_t(blocks.columns) + std::size_t(column)] = label;
        }
    }
    return blocks;
}

// Whether a run of cells may join the rectangle above it, which starts at row0 in column0: always, for all
// labels but ramps.
using Joins = bool (*)(const TileGrid& grid, int column0, int row0, int row);

// Cells of one label as rectangles: runs along each row of cells, each joined to the rectangle above when
// it spans the same columns (and `joins` lets it).
std::vector<TexelRect> rectanglesOf(const TileGrid& grid, TileLabel kind, Joins joins = nullptr) {
    struct Open {
        int column0, column1, row0;
    };
    std::vector<TexelRect> out;
    std::vector<Open> open, next;
    for (int row = 0; row < grid.rows; ++row) {
        next.clear();
        for (int column = 0; column < grid.columns;) {
            if (grid.at(column, row) != kind) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < grid.columns && grid.at(column, row) == kind)
                ++column;
            auto above = std::find_if(open.begin(), open.end(), [&](const Open& o) {
                return o.column0 == start && o.column1 == column &&
                       (!joins || joins(grid, start, o.row0, row));
            });
            if (above != open.end()) {
                next.push_back(*above);
                open.erase(above);
            } else {
                next.push_back({start, column, row});
            }
        }
        for (const Open& o : open)
            out.push_back(grid.texels(o.column0, o.column1, o.row0, row));
        std::swap(open, next);
    }
    for (const Open& o : open)
        out.push_back(grid.texels(o.column0, o.column1, o.row0, grid.rows));
    return out;
}

TexelRect boundingBox(const std::vector<TexelRect>& rects) {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (const TexelRect& r : rects) {
        x0 = std::min(x0, r.x);
        y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.width);
        y1 = std::max(y1, r.y + r.height);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// The tiles in a rectangle of cells `cell` texels a side.
std::size_t tilesIn(const TexelRect& r, int cell) {
    const auto scale = std::size_t(cell / TexelRegions::kTile);
    return std::size_t((r.width + cell - 1) / cell) * std::size_t((r.height + cell - 1) / cell) * scale *
           scale;
}

bool contains(const TexelRect& outer, const TexelRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// The cells of a rectangle of the grid's, labelled anew.
void relabel(TileGrid& grid, const TexelRect& r, TileLabel label) {
    for (int row = r.y / grid.tile; row * grid.tile < r.y + r.height; ++row)
        for (int column = r.x / grid.tile; column * grid.tile < r.x + r.width; ++column)
            grid.labels[std::size_t(row) * std::size_t(grid.columns) + std::size_t(column)] = label;
}

// The ramp cells of a grid as rectangles, found on the tiles under them (`tiles`, which knows the ramps'
// colours): a run of tiles joins the rectangle above only while the rows of the whole still run evenly from
// its top to its bottom.
std::vector<RampTexels> rampsOf(const TileGrid& cells, const TileGrid& tiles) {
    std::vector<RampTexels> ramps;
    if (!tiles.tiles) return ramps;
    const TexelTiles& measured = *tiles.tiles;
    TileGrid under = tiles;
    const int factor = cells.tile / tiles.tile;
    for (int row = 0; row < under.rows; ++row) {
        for (int column = 0; column < under.columns; ++column) {
            TileLabel& label =
                under.labels[std::size_t(row) * std::size_t(under.columns) + std::size_t(column)];
            if (cells.at(column / factor, row / factor) != kRamp) label = kClear;
        }
    }
    const Joins evenly = [](const TileGrid& g, int column0, int row0, int row) {
        return evenDown(*g.tiles, column0, row0, row);
    };
    for (const TexelRect& rect : rectanglesOf(under, kRamp, evenly)) {
        const std::size_t column = std::size_t(rect.x / tiles.tile), columns = std::size_t(measured.columns);
        const auto top = bytesOf(measured.top[std::size_t(rect.y / tiles.tile) * columns + column]);
        const auto bottom =
            bytesOf(measured.bottom[std::size_t((rect.y + rect.height - 1) / tiles.tile) * columns + column]);
        ramps.push_back({rect, {top[0], top[1], top[2]}, {bottom[0], bottom[1], bottom[2]}});
    }
    return ramps;
}

// The rectangles of each label of a grid (those showing left for findShowing), its ramps found on `tiles`;
// nullopt when the flat cells come in more colours than rectangles are worth.
std::optional<TexelRegions> regionsOf(const TileGrid& grid, const TileGrid& tiles) {
    TexelRegions regions;
    std::vector<TileLabel> flats;
    for (TileLabel label : grid.labels) {
        if (label < kFlat || std::find(flats.begin(), flats.end(), label) != flats.end()) continue;
        flats.push_back(label);
        if (flats.size() > TexelRegions::kMaxRects) return std::nullopt;
    }
    for (TileLabel label : flats) {
        for (const TexelRect& rect : rectanglesOf(grid, label)) {
            // The bytes in memory order: red first.
            const auto rgba = std::uint32_t(label);
            std::uint8_t bytes[4];
            std::memcpy(bytes, &rgba, 4);
            regions.flat.push_back({rect, bytes[0], bytes[1], bytes[2]});
        }
    }
    regions.ramps = rampsOf(grid, tiles);
    regions.opaque = rectanglesOf(grid, kOpaque);
    regions.mixed = rectanglesOf(grid, kMixed);
    // Ragged ink (dots close together) would need many rectangles that each spare little fill: one round
    // its mixed part instead, keeping the opaque and flat rectangles outside it.
    if (regions.mixed.size() > 1) {
        const TexelRect box = boundingBox(regions.mixed);
        const auto mixed = std::size_t(std::count(grid.labels.begin(), grid.labels.end(), kMixed));
        const std::size_t spared =
            tilesIn(box, grid.tile) - mixed * tilesIn({0, 0, grid.tile, grid.tile}, grid.tile);
        if (spared < TexelRegions::kTilesARect * (regions.mixed.size() - 1)) {
            std::erase_if(regions.opaque, [&](const TexelRect& r) { return contains(box, r); });
            std::erase_if(regions.flat, [&](const FlatTexels& f) { return contains(box, f.rect); });
            std::erase_if(regions.ramps, [&](const RampTexels& r) { return contains(box, r.rect); });
            regions.mixed = {box};
        }
    }
    return regions;
}

// The cells of a grid that the opaque, flat and ramp rectangles of its regions leave.
void findShowing(TexelRegions& regions, const TileGrid& grid) {
    if (regions.opaque.empty() && regions.flat.empty() && regions.ramps.empty()) return;
    TileGrid left = grid;
    std::fill(left.labels.begin(), left.labels.end(), kMixed);
    for (const TexelRect& r : regions.opaque)
        relabel(left, r, kOpaque);
    for (const FlatTexels& f : regions.flat)
        relabel(left, f.rect, kOpaque);
    for (const RampTexels& r : regions.ramps)
        relabel(left, r.rect, kOpaque);
    regions.showing = rectanglesOf(left, kMixed);
}

std::size_t drawnCount(const TexelRegions& regions) {
    return regions.opaque.size() + regions.mixed.size() + regions.flat.size() + regions.ramps.size();
}

std::size_t rectangleCount(const TexelRegions& regions) {
    return drawnCount(regions) + regions.showing.size();
}

// The rasteriser's work to draw the regions, in tiles of blended fill: each quad costs its setup, and a
// tile drawn without blending about two thirds of a blended one, one drawn as a flat colour or a ramp a
// third.
std::size_t costOf(const TexelRegions& regions) {
    std::size_t thirds = 3 * TexelRegions::kTilesARect * drawnCount(regions);
    for (const TexelRect& r : regions.mixed)
        thirds += 3 * tilesIn(r, TexelRegions::kTile);
    for (const TexelRect& r : regions.opaque)
        thirds += 2 * tilesIn(r, TexelRegions::kTile);
    for (const FlatTexels& f : regions.flat)
        thirds += tilesIn(f.rect, TexelRegions::kTile);
    for (const RampTexels& r : regions.ramps)
        thirds += tilesIn(r.rect, TexelRegions::kTile);
    return thirds;
}

// All the ink as one mixed rectangle.
TexelRegions oneRectangle(const TileGrid& grid) {
    int column0 = grid.columns, column1 = 0, row0 = grid.rows, row1 = 0;
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            if (grid.at(column, row) == kClear) continue;
            column0 = std::min(column0, column);
            column1 = std::max(column1, column + 1);
            row0 = std::min(row0, row);
            row1 = row + 1;
        }
    }
    TexelRegions regions;
    regions.mixed = {grid.texels(column0, column1, row0, row1)};
    return regions;
}

} // namespace

TexelRegions TexelRegions::find(const std::uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return {};
    return find(TexelTiles::measure(rgba, width, height));
}

TexelRegions TexelRegions::find(const TexelTiles& tiles) {
    if (tiles.columns <= 0 || tiles.rows <= 0) return {};
    const TileGrid grid = labelTiles(tiles, true);
    if (std::all_of(grid.labels.begin(), grid.labels.end(), [](TileLabel l) { return l == kClear; }))
        return {};
    const bool anyFlat = std::any_of(grid.labels.begin(), grid.labels.end(),
                                     [](TileLabel l) { return l >= kFlat || l == kRamp; });
    // Of the ways to cut the picture (on tiles, or on blocks of 2 or kLargestBlock tiles, with its flat
    // parts and ramps or without, or not at all), the one the rasteriser draws fastest.
    TexelRegions best = oneRectangle(grid);
    std::size_t bestCost = costOf(best);
    // (Where what is under the picture shows is found only for a cut that would win.)
    auto consider = [&](std::optional<TexelRegions> regions, const TileGrid& cells) {
        if (!regions || drawnCount(*regions) > kMaxRects) return;
        const std::size_t cost = costOf(*regions);
        if (cost >= bestCost) return;
        findShowing(*regions, cells);
        if (rectangleCount(*regions) > kMaxRects) return;
        bestCost = cost;
        best = std::move(*regions);
    };
    for (int factor = 1; factor <= kLargestBlock; factor *= 2) {
        const TileGrid cells = factor == 1 ? grid : blocksOf(grid, factor);
        consider(regionsOf(anyFlat ? withoutFlat(cells) : cells, grid), cells);
        if (anyFlat) consider(regionsOf(cells, grid), cells);
    }
    return best;
}

TexelTiles TexelTiles::unmeasured(int width, int height) {
    constexpr int kTile = TexelRegions::kTile;
    TexelTiles tiles;
    tiles.width = width;
    tiles.height = height;
    tiles.columns = (width + kTile - 1) / kTile;
    tiles.rows = (height + kTile - 1) / kTile;
    const std::size_t count = std::size_t(tiles.columns) * std::size_t(tiles.rows);
    tiles.least.assign(count, 255);
    tiles.most.assign(count, 0);
    tiles.flat.assign(count, 0);
    tiles.top.assign(count, 0);
    tiles.bottom.assign(count, 0);
    return tiles;
}

TexelTiles TexelTiles::measure(const std::uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return {};
    TexelTiles tiles = unmeasured(width, height);
    tiles.remeasure(rgba, {0, 0, width, height});
    return tiles;
}

TexelRect TexelTiles::tileAligned(const TexelRect& area) const {
    constexpr int kTile = TexelRegions::kTile;
    const int x0 = std::max(0, area.x) / kTile * kTile;
    const int y0 = std::max(0, area.y) / kTile * kTile;
    const int x1 = std::min(width, (std::min(width, area.x + area.width) + kTile - 1) / kTile * kTile);
    const int y1 = std::min(height, (std::min(height, area.y + area.height) + kTile - 1) / kTile * kTile);
    if (area.width <= 0 || area.height <= 0 || x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

void TexelTiles::remeasure(const std::uint8_t* rgba, const TexelRect& area) {
    constexpr int kTile = TexelRegions::kTile;
    if (!rgba || area.width <= 0 || area.height <= 0) return;
    const int column0 = area.x / kTile, column1 = (area.x + area.width + kTile - 1) / kTile;
    const int row0 = area.y / kTile, row1 = (area.y + area.height + kTile - 1) / kTile;
    const std::size_t stride = std::size_t(area.width) * 4;
    auto texel = [&](int x, int y) { // the RGBA bytes of a texel of the area, as one number
        std::uint32_t v;
        std::memcpy(&v, rgba + std::size_t(y - area.y) * stride + std::size_t(x - area.x) * 4, 4);
        return v;
    };
    // A tile is taken as flat in the colour of its first texel until a texel differs or is not opaque; a
    // row of it, as one colour in that of its first texel likewise.
    std::uint32_t opaqueBits;
    const std::uint8_t opaqueAlpha[4] = {0, 0, 0, 255};
    std::memcpy(&opaqueBits, opaqueAlpha, 4);
    for (int row = row0; row < row1; ++row) {
        const std::size_t at = std::size_t(row) * std::size_t(columns);
        std::fill(least.begin() + at + column0, least.begin() + at + column1, 255);
        std::fill(most.begin() + at + column0, most.begin() + at + column1, 0);
        for (int column = column0; column < column1; ++column) {
            const std::uint32_t first =
                texel(std::max(area.x, column * kTile), std::max(area.y, row * kTile));
            flat[at + column] = (first & opaqueBits) == opaqueBits ? first : 0;
        }
    }
    // The colour of each row of each tile of the current row of tiles (0 where not one opaque colour).
    std::vector<std::uint32_t> rowColours(std::size_t(column1 - column0) * kTile);
    for (int y = 0; y < area.height; ++y) {
        const std::uint8_t* line = rgba + std::size_t(y) * stride;
        const std::size_t tileRow = std::size_t((area.y + y) / kTile) * std::size_t(columns);
        const int rowInTile = (area.y + y) % kTile; // the area starts on a tile's first row
        for (int column = column0; column < column1; ++column) {
            std::uint8_t lo = least[tileRow + column], hi = most[tileRow + column];
            std::uint32_t colour = flat[tileRow + column];
            const int start = std::max(area.x, column * kTile);
            const int end = std::min(area.x + area.width, (column + 1) * kTile);
            std::uint32_t rowColour = texel(start, area.y + y);
            if ((rowColour & opaqueBits) != opaqueBits) rowColour = 0;
            for (int x = start; x < end; ++x) {
                const std::uint8_t* p = line + std::size_t(x - area.x) * 4;
                lo = std::min(lo, p[3]);
                hi = std::max(hi, p[3]);
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                if (v != colour) colour = 0;
                if (v != rowColour) rowColour = 0;
            }
            least[tileRow + column] = lo;
            most[tileRow + column] = hi;
            flat[tileRow + column] = colour;
            rowColours[std::size_t(column - column0) * kTile + std::size_t(rowInTile)] = rowColour;
        }
        if (rowInTile == kTile - 1 || y == area.height - 1) {
            for (int column = column0; column < column1; ++column) {
                const std::uint32_t* rows = &rowColours[std::size_t(column - column0) * kTile];
                const bool even = evenRows(rows, rowInTile + 1);
                top[tileRow + column] = even ? rows[0] : 0;
                bottom[tileRow + column] = even ? rows[rowInTile] : 0;
            }
        }
    }
}

bool TexelTiles::opaque() const {
    return !least.empty() && std::all_of(least.begin(), least.end(), [](std::uint8_t a) { return a == 255; });
}

bool TexelTiles::clear() const {
    return std::all_of(most.begin(), most.end(), [](std::uint8_t a) { return a == 0; });
}

bool TexelRegions::coversWhole(int width, int height) const {
    return opaque.empty() && mixed.size() == 1 && mixed[0] == TexelRect{0, 0, width, height};
}
