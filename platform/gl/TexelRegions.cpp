#include "platform/gl/TexelRegions.h"

#include <algorithm>
#include <climits>

namespace {

enum class TileKind : std::uint8_t { Clear, Opaque, Mixed };

struct TileGrid {
    int columns = 0, rows = 0, width = 0, height = 0;
    int tile = TexelRegions::kTile; // side of a cell in texels
    std::vector<TileKind> kinds;

    TileKind at(int column, int row) const { return kinds[std::size_t(row) * std::size_t(columns) + column]; }
    TexelRect texels(int column0, int column1, int row0, int row1) const {
        const int x = column0 * tile, y = row0 * tile;
        return {x, y, std::min(column1 * tile, width) - x, std::min(row1 * tile, height) - y};
    }
};

// The grid in blocks of `factor` x `factor` cells: opaque (clear) where all its cells are, mixed elsewhere.
TileGrid blocksOf(const TileGrid& grid, int factor) {
    TileGrid blocks;
    blocks.width = grid.width;
    blocks.height = grid.height;
    blocks.tile = grid.tile * factor;
    blocks.columns = (grid.columns + factor - 1) / factor;
    blocks.rows = (grid.rows + factor - 1) / factor;
    blocks.kinds.resize(std::size_t(blocks.columns) * std::size_t(blocks.rows));
    for (int row = 0; row < blocks.rows; ++row) {
        for (int column = 0; column < blocks.columns; ++column) {
            bool clear = true, opaque = true;
            for (int r = row * factor; r < std::min(grid.rows, (row + 1) * factor); ++r) {
                for (int c = column * factor; c < std::min(grid.columns, (column + 1) * factor); ++c) {
                    clear = clear && grid.at(c, r) == TileKind::Clear;
                    opaque = opaque && grid.at(c, r) == TileKind::Opaque;
                }
            }
            TileKind kind = TileKind::Mixed;
            if (clear) kind = TileKind::Clear;
            if (opaque) kind = TileKind::Opaque;
            blocks.kinds[std::size_t(row) * std::size_t(blocks.columns) + column] = kind;
        }
    }
    return blocks;
}

// Tiles of one kind as rectangles: runs along each row of tiles, each joined to the rectangle above when
// it spans the same columns.
std::vector<TexelRect> rectanglesOf(const TileGrid& grid, TileKind kind) {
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
                return o.column0 == start && o.column1 == column;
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

bool contains(const TexelRect& outer, const TexelRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// The rectangles of a grid's opaque and mixed cells, and of the cells the opaque ones leave.
TexelRegions regionsOf(const TileGrid& grid) {
    TexelRegions regions;
    regions.opaque = rectanglesOf(grid, TileKind::Opaque);
    regions.mixed = rectanglesOf(grid, TileKind::Mixed);
    // Ragged ink (dots close together) would need many rectangles that each spare little fill: one round
    // its mixed part instead, keeping the opaque rectangles outside it.
    if (regions.mixed.size() > 1) {
        const TexelRect box = boundingBox(regions.mixed);
        const auto cells = [&](const TexelRect& r) {
            return std::size_t((r.width + grid.tile - 1) / grid.tile) *
                   std::size_t((r.height + grid.tile - 1) / grid.tile);
        };
        const auto mixed = std::size_t(std::count(grid.kinds.begin(), grid.kinds.end(), TileKind::Mixed));
        const std::size_t spared = (cells(box) - mixed) * std::size_t(grid.tile / TexelRegions::kTile) *
                                   std::size_t(grid.tile / TexelRegions::kTile);
        if (spared < TexelRegions::kTilesARect * (regions.mixed.size() - 1)) {
            std::erase_if(regions.opaque, [&](const TexelRect& r) { return contains(box, r); });
            regions.mixed = {box};
        }
    }
    if (!regions.opaque.empty()) {
        TileGrid left = grid;
        std::fill(left.kinds.begin(), left.kinds.end(), TileKind::Mixed);
        for (const TexelRect& r : regions.opaque) {
            for (int row = r.y / grid.tile; row * grid.tile < r.y + r.height; ++row)
                for (int column = r.x / grid.tile; column * grid.tile < r.x + r.width; ++column)
                    left.kinds[std::size_t(row) * std::size_t(grid.columns) + column] = TileKind::Opaque;
        }
        regions.showing = rectanglesOf(left, TileKind::Mixed);
    }
    return regions;
}

std::size_t rectangleCount(const TexelRegions& regions) {
    return regions.opaque.size() + regions.mixed.size() + regions.showing.size();
}

} // namespace

TexelRegions TexelRegions::find(const std::uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return {};
    return find(TexelTiles::measure(rgba, width, height));
}

TexelRegions TexelRegions::find(const TexelTiles& tiles) {
    TexelRegions regions;
    if (tiles.columns <= 0 || tiles.rows <= 0) return regions;
    TileGrid grid;
    grid.width = tiles.width;
    grid.height = tiles.height;
    grid.columns = tiles.columns;
    grid.rows = tiles.rows;
    const std::vector<std::uint8_t>& least = tiles.least;
    const std::vector<std::uint8_t>& most = tiles.most;
    // A tile is clear (opaque) only when its neighbours are too: linear samples near its edges read them.
    grid.kinds.resize(least.size());
    bool anyInk = false;
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            bool clear = true, opaque = true;
            for (int r = std::max(0, row - 1); r <= std::min(grid.rows - 1, row + 1); ++r) {
                for (int c = std::max(0, column - 1); c <= std::min(grid.columns - 1, column + 1); ++c) {
                    const std::size_t i = std::size_t(r) * std::size_t(grid.columns) + c;
                    clear = clear && most[i] == 0;
                    opaque = opaque && least[i] == 255;
                }
            }
            const TileKind kind = clear ? TileKind::Clear : opaque ? TileKind::Opaque : TileKind::Mixed;
            grid.kinds[std::size_t(row) * std::size_t(grid.columns) + column] = kind;
            anyInk = anyInk || kind != TileKind::Clear;
        }
    }
    if (!anyInk) return regions;
    // Each rectangle is a quad, whose setup in a software rasteriser costs about as much as the fill of a
    // few tiles: a picture that needs too many is cut on a grid of larger blocks instead, with fewer
    // rectangles round its ink.
    regions = regionsOf(grid);
    for (int factor = 2; factor <= kLargestBlock && rectangleCount(regions) > kMaxRects; factor *= 2)
        regions = regionsOf(blocksOf(grid, factor));
    if (regions.opaque.size() + regions.mixed.size() > kMaxRects) {
        regions.mixed.insert(regions.mixed.end(), regions.opaque.begin(), regions.opaque.end());
        regions.mixed = {boundingBox(regions.mixed)};
        regions.opaque.clear();
        regions.showing.clear();
    }
    return regions;
}

TexelTiles TexelTiles::measure(const std::uint8_t* rgba, int width, int height) {
    TexelTiles tiles;
    if (!rgba || width <= 0 || height <= 0) return tiles;
    constexpr int kTile = TexelRegions::kTile;
    tiles.width = width;
    tiles.height = height;
    tiles.columns = (width + kTile - 1) / kTile;
    tiles.rows = (height + kTile - 1) / kTile;
    const std::size_t count = std::size_t(tiles.columns) * std::size_t(tiles.rows);
    tiles.least.assign(count, 255);
    tiles.most.assign(count, 0);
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
    for (int row = row0; row < row1; ++row) {
        const std::size_t at = std::size_t(row) * std::size_t(columns);
        std::fill(least.begin() + at + column0, least.begin() + at + column1, 255);
        std::fill(most.begin() + at + column0, most.begin() + at + column1, 0);
    }
    const std::size_t stride = std::size_t(area.width) * 4;
    for (int y = 0; y < area.height; ++y) {
        const std::uint8_t* line = rgba + std::size_t(y) * stride;
        const std::size_t tileRow = std::size_t((area.y + y) / kTile) * std::size_t(columns);
        for (int column = column0; column < column1; ++column) {
            std::uint8_t lo = least[tileRow + column], hi = most[tileRow + column];
            const int end = std::min(area.x + area.width, (column + 1) * kTile);
            for (int x = std::max(area.x, column * kTile); x < end; ++x) {
                const std::uint8_t a = line[std::size_t(x - area.x) * 4 + 3];
                lo = std::min(lo, a);
                hi = std::max(hi, a);
            }
            least[tileRow + column] = lo;
            most[tileRow + column] = hi;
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
