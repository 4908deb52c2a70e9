/*
 * Parses the palette text into named colour lists and answers lookups by category and colour
 * number. Names are kept in file order in one list, and the colours in a map under those names, so
 * a category number is first turned into a name and then into colours. The shared palette is
 * filled at its first request. Lookups check their ranges and log a miss, and the blend mode
 * lookup also requires that the colour exists.
 */
#include "drawing/HairColor/HairColorConfig.h"

#include <charconv>
#include <memory>
#include <mutex>

#include "foundation/FolderUtility.h"
#include "foundation/UIColor+Tavik.h"
#include "platform/core/Log.h"

// Rows follow the order of categories in the palette file and columns the colour index, so
// reordering the file means reordering this table. Each entry is a mode that validBlendMode
// accepts.
const std::int64_t HairColorBestBlendModes[kHairColorCategoryRows][kHairColorColorColumns] = {
    {0, 4, 0, 4, 0, 4, 0, 4, 0, 0, 0, 0, 0, 0}, {0, 4, 0, 6, 4, 3, 0, 4, 0, 3, 4, 0, 0, 0},
    {0, 4, 4, 4, 0, 4, 4, 3, 4, 0, 3, 1, 1, 1}, {0, 0, 0, 1, 6, 0, 6, 4, 6, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 4, 0, 1, 1, 0, 1, 1, 1, 1, 0}, {0, 0, 4, 0, 4, 4, 1, 1, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 1, 1, 0, 4, 0, 0, 1, 0, 0, 0, 0}, {0, 0, 4, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0},
};

namespace {

std::mutex hairPaletteMutex;
std::unique_ptr<HairColorConfig> hairPalette;

// The pieces between single spaces: two spaces in a row leave an empty piece.
std::vector<std::string_view> splitAtSpaces(std::string_view line) {
    // The pieces are views into the given line and last only as long as its text. A trailing space
    // adds an empty last piece, so a colour line ending in one has five fields and is refused.
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t space = line.find(' '); space != std::string::npos; space = line.find(' ', start)) {
        fields.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

// The whole field as a decimal integer; nullopt for anything else, an overflow included.
std::optional<std::int64_t> integerField(std::string_view field) {
    std::int64_t value = 0;
    const char* end = field.data() + field.size();
    auto [stop, error] = std::from_chars(field.data(), end, value);
    // Checking the stop position refuses text such as "12a", where the number parses but
    // characters remain; an empty field already fails in from_chars.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

} // namespace

HairColorConfig& HairColorConfig::sharedInstance() {
    // The lock is held through the whole load, so a second first caller waits for a filled
    // palette. It does not cover later use of the returned reference.
    std::lock_guard lock(hairPaletteMutex);
    if (!hairPalette) {
        hairPalette = std::make_unique<HairColorConfig>();
        hairPalette->readLines(FolderUtility::readFileLineByLineWithName("color", "txt"));
    }
    return *hairPalette;
}

void HairColorConfig::resetForTesting() {
    std::lock_guard lock(hairPaletteMutex);
    // Destroys the palette, so references from earlier sharedInstance calls must not be used
    // afterwards.
    hairPalette.reset();
}

void HairColorConfig::readLines(const std::optional<std::vector<std::string>>& lines) {
    if (!lines) return;
    std::optional<std::string> name;
    std::vector<UIColor> colors;
    std::int64_t expectedIndex = 0;
    for (std::string_view line : *lines) {
        if (line.empty()) continue;
        if (line[0] == '#') {
            // A category is stored only when the next '#' line arrives, which is why this comes
            // before the "##" test: the end line also stores the last category. Without an end
            // line that last category is not stored. A repeated name replaces the earlier colours
            // but is listed twice.
            if (name) {
                map_[*name] = colors;
                array_.push_back(*name);
                TLOG_INFO("Store color category: name={}, count={}", Log::excerpt(*name), colors.size());
            }
            if (line.starts_with("##")) {
                TLOG_INFO("Finish color config...");
                return;
            }
            name = std::string(line.substr(1));
            colors.clear();
            expectedIndex = 0;
            continue;
        }
        auto color = readColorLine(line, expectedIndex);
        if (!color) continue;
        ++expectedIndex;
        if (name)
            colors.push_back(*color);
        else
            TLOG_ERROR("Color config line before any category: {}", Log::excerpt(line));
    }
    TLOG_ERROR("Can't find finish tag...");
}

std::optional<UIColor> HairColorConfig::readColorLine(std::string_view line,
                                                      std::int64_t expectedIndex) const {
    const auto fields = splitAtSpaces(line);
    std::optional<std::int64_t> values[4];
    bool wellFormed = fields.size() == 4;
    // The loop stops at the first bad field, and a wrong field count keeps it from starting, so
    // fields is not read past its end. The index has no byte limit, as it is compared with
    // expectedIndex below.
    for (std::size_t i = 0; wellFormed && i < 4; ++i) {
        values[i] = integerField(fields[i]);
        // Components are bytes; anything else would wrap or clamp into a colour nobody wrote.
        wellFormed = values[i] && (i == 0 || (*values[i] >= 0 && *values[i] <= 255));
    }
    if (!wellFormed) {
        TLOG_ERROR("Color config format error: {}", Log::excerpt(line));
        return std::nullopt;
    }
    if (*values[0] != expectedIndex) {
        TLOG_ERROR("Color config order({}) error: {}", expectedIndex, Log::excerpt(line));
        return std::nullopt;
    }
    return UIColorTavik::colorWithIntegerRed(int(*values[1]), int(*values[2]), int(*values[3]));
}

void HairColorConfig::setBestBlendMode(std::int64_t mode) {
    // A separate flag is needed because 0 is itself a valid mode and could not stand for "not
    // set".
    hasSetBestBlendMode_ = true;
    bestBlendMode_ = mode;
}

// The pointer leads into map_, so it must not be kept across a readLines call that could replace
// the colours.
const std::vector<UIColor>* HairColorConfig::colorsAt(std::int64_t category) const {
    if (category < 0 || category >= categoryCount()) {
        TLOG_ERROR("Color category {} is outside the palette of {}", category, categoryCount());
        return nullptr;
    }
    auto found = map_.find(array_[std::size_t(category)]);
    return found == map_.end() ? nullptr : &found->second;
}

std::vector<UIColor> HairColorConfig::colorsInCategory(std::int64_t category) const {
    const auto* colors = colorsAt(category);
    return colors ? *colors : std::vector<UIColor>();
}

std::int64_t HairColorConfig::colorsCountInCategory(std::int64_t category) const {
    const auto* colors = colorsAt(category);
    return colors ? std::int64_t(colors->size()) : 0;
}

std::optional<UIColor> HairColorConfig::colorInCategory(std::int64_t category, std::int64_t index) const {
    const auto* colors = colorsAt(category);
    if (!colors) return std::nullopt;
    if (index < 0 || index >= std::int64_t(colors->size())) {
        TLOG_ERROR("Color index {} is outside category {} of {} colours", index, category, colors->size());
        return std::nullopt;
    }
    return (*colors)[std::size_t(index)];
}

std::int64_t HairColorConfig::bestBlendModeInCategory(std::int64_t category, std::int64_t index) const {
    // The table's limits are checked apart from the palette's, since a file may hold more
    // categories or colours than the table.
    if (category < 0 || category >= kHairColorCategoryRows || index < 0 || index >= kHairColorColorColumns) {
        TLOG_ERROR("No best blend mode for category {} index {}: outside the table", category, index);
        return 0;
    }
    // Applies to the override too: a pair without a colour gives 0 whatever mode was set.
    if (!colorInCategory(category, index)) return 0;
    return hasSetBestBlendMode_ ? bestBlendMode_ : HairColorBestBlendModes[category][index];
}

bool HairColorConfig::validBlendMode(std::int64_t mode) {
    return mode >= 0 && mode <= 6 && mode != 5;
}
