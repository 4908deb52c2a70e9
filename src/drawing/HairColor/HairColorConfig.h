#pragma once
// The palette of the hair-colour tools: named categories of colours, read once from the bundle's "color.txt",
// and for each colour the blend mode of the hair-colour canvas that suits it best (a fixed table, unless the
// host overrides it for every colour).
//
// The file: a "#Name" line opens a category, colour lines "index red green blue" (single spaces, the index
// counting 0, 1, 2, ... in each category, components 0 to 255) follow, and a line beginning "##" ends it.
//
//     auto& palette = HairColorConfig::sharedInstance();
//     auto colour = palette.colorInCategory(0, 3);             // nullopt, logged, outside the palette
//     auto mode = palette.bestBlendModeInCategory(0, 3);        // a mode of GLHairColorView

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/UIColor.h"

// The default best blend mode per category (row) and colour index (column).
inline constexpr int kHairColorCategoryRows = 8;
inline constexpr int kHairColorColorColumns = 14;
extern const std::int64_t HairColorBestBlendModes[kHairColorCategoryRows][kHairColorColorColumns];

class HairColorConfig {
public:
    // The process's palette, read from the bundle at the first call (under a once-only guard).
    static HairColorConfig& sharedInstance();
    // An empty palette.
    HairColorConfig() = default;

    // Reads the palette from lines as the bundle reader splits a file; nullopt (an unreadable file) leaves
    // it empty. Every dropped line is logged.
    void readLines(const std::optional<std::vector<std::string>>& lines);

    // From now on every category and colour answers this mode; it cannot be cleared.
    void setBestBlendMode(std::int64_t mode);
    const std::vector<std::string>& categoryNames() const { return array_; }
    std::int64_t categoryCount() const { return std::int64_t(array_.size()); }
    // Empty, logged, for a category outside the palette.
    std::vector<UIColor> colorsInCategory(std::int64_t category) const;
    std::int64_t colorsCountInCategory(std::int64_t category) const;
    // nullopt, logged, outside the palette.
    std::optional<UIColor> colorInCategory(std::int64_t category, std::int64_t index) const;
    // The override when one is set, else the table's; 0, logged, for a pair outside the table or the palette.
    std::int64_t bestBlendModeInCategory(std::int64_t category, std::int64_t index) const;
    // 0, 1, 2, 3, 4 and 6.
    static bool validBlendMode(std::int64_t mode);

    const std::map<std::string, std::vector<UIColor>>& map() const { return map_; }
    const std::vector<std::string>& array() const { return array_; }

    // Tests: the next sharedInstance reads the bundle again, with no override.
    static void resetForTesting();

private:
    // The category's colours; nullptr, logged, outside the palette.
    const std::vector<UIColor>* colorsAt(std::int64_t category) const;
    // The colour of a colour line, or nullopt (logged) when the line breaks the grammar.
    std::optional<UIColor> readColorLine(std::string_view line, std::int64_t expectedIndex) const;

    bool hasSetBestBlendMode_ = false;
    std::int64_t bestBlendMode_ = 0;
    std::map<std::string, std::vector<UIColor>> map_;
    std::vector<std::string> array_;
};
