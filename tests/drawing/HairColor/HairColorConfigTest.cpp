// The hair-colour palette: the file's grammar with its logs, the queries, and the best blend modes.
#include <gtest/gtest.h>

#include "drawing/HairColor/HairColorConfig.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

namespace {

using Lines = std::vector<std::string>;

// Channels are given as 0 to 255 and divided by 255.0, so 120 becomes about 0.47 with no integer
// division. The tests compare these colours with ==, so the palette's own colours must come out as
// the same values.
UIColor bytes(int red, int green, int blue) {
    return UIColor(red / 255.0, green / 255.0, blue / 255.0, 1);
}

class HairColorConfigTest : public ::testing::Test {
protected:
    // The shared palette and the main bundle outlive a test. Without these two resets, the blend
    // mode override and the bundle path set further down would carry over into the next test run
    // in the same process.
    void TearDown() override {
        HairColorConfig::resetForTesting();
        Bundle::mainBundle().resetForTesting();
    }
    LogCapture log{true};
};

TEST_F(HairColorConfigTest, AWarmFileOfFourLinesGivesOneCategoryAndLogsStoreAndFinish) {
    HairColorConfig config;
    // A # line opens a category, a colour line holds index, red, green and blue, and ## stores the
    // open category and ends the file.
    config.readLines(Lines{"#Warm", "0 120 60 30", "1 200 100 50", "##"});
    ASSERT_EQ(config.categoryNames(), Lines{"Warm"});
    EXPECT_EQ(config.categoryCount(), 1);
    EXPECT_EQ(config.colorsInCategory(0), (std::vector<UIColor>{bytes(120, 60, 30), bytes(200, 100, 50)}));
    EXPECT_EQ(config.colorsCountInCategory(0), 2);
    EXPECT_EQ(config.colorInCategory(0, 1), bytes(200, 100, 50));
    EXPECT_EQ(log.messages(), (Lines{"Store color category: name=Warm, count=2", "Finish color config..."}));
}

// Each file, the categories and colour counts it keeps, and the error lines it logs.
struct PaletteCase {
    const char* name;
    Lines lines;
    Lines categories;
    std::vector<std::int64_t> counts;
    Lines errors;
};

// A dropped line leaves the expected index alone: after 0 is kept, the line with 2 fails against
// 1, and the line with 1 after it is still taken, which gives two colours. In the same way 0 9 9 9
// is kept after four bad lines. With a name used twice, both entries read the one stored block, so
// the counts are 2 and 2, not 1 and 2. The long line has 6 + 5000 = 5006 bytes, and its logged
// part is 6 + 74 = 80.
const PaletteCase kPaletteCases[] = {
    {"an order break is dropped, the expected index follows",
     {"#A", "0 1 2 3", "2 1 2 3", "1 4 5 6", "##"},
     {"A"},
     {2},
     {"Color config order(1) error: 2 1 2 3"}},
    {"two spaces make more than four fields",
     {"#A", "0  1 2 3", "0 1 2 3", "##"},
     {"A"},
     {1},
     {"Color config format error: 0  1 2 3"}},
    {"a file without its finish tag loses the open category",
     {"#A", "0 1 2 3", "#B", "0 1 2 3"},
     {"A"},
     {1},
     {"Can't find finish tag..."}},
    {"a \"##\" line stores the open category and ends the file",
     {"#A", "0 1 2 3", "##B", "#C", "0 1 2 3"},
     {"A"},
     {1},
     {}},
    {"empty lines and the pieces of CR LF pairs are skipped",
     {"#A", "", "0 1 2 3", "", "1 4 5 6", "", "##", ""},
     {"A"},
     {2},
     {}},
    {"colour lines before the first category belong to none",
     {"0 1 2 3", "#A", "0 7 8 9", "##"},
     {"A"},
     {1},
     {"Color config line before any category: 0 1 2 3"}},
    {"fields that are not bytes, or not numbers, are format errors",
     {"#A", "0 1 2 256", "0 1 2 x", "99999999999999999999 1 2 3", "0 -1 2 3", "0 9 9 9", "##"},
     {"A"},
     {1},
     {"Color config format error: 0 1 2 256", "Color config format error: 0 1 2 x",
      "Color config format error: 99999999999999999999 1 2 3", "Color config format error: 0 -1 2 3"}},
    {"a name used twice is listed twice and keeps the later block",
     {"#A", "0 1 2 3", "#A", "0 1 2 3", "1 1 2 3", "##"},
     {"A", "A"},
     {2, 2},
     {}},
    {"an empty category is kept", {"#A", "#B", "0 1 2 3", "##"}, {"A", "B"}, {0, 1}, {}},
    {"a long bad line is logged as its first 80 bytes and its length",
     {"#A", "0 1 2 " + std::string(5000, '3'), "##"},
     {"A"},
     {0},
     {"Color config format error: 0 1 2 " + std::string(74, '3') + "\u2026 (5006 bytes)"}},
};

TEST_F(HairColorConfigTest, TheGrammarKeepsTheGoodLinesAndLogsEveryDroppedOne) {
    for (const auto& test : kPaletteCases) {
        SCOPED_TRACE(test.name);
        // The capture lives as long as the fixture, while each case has a new palette, so the
        // errors of earlier cases must be cleared here.
        log.clear();
        HairColorConfig config;
        config.readLines(test.lines);
        EXPECT_EQ(config.categoryNames(), test.categories);
        std::vector<std::int64_t> counts;
        for (std::int64_t i = 0; i < config.categoryCount(); ++i)
            counts.push_back(config.colorsCountInCategory(i));
        EXPECT_EQ(counts, test.counts);
        EXPECT_EQ(log.messages(LogFlagError), test.errors);
    }
}

TEST_F(HairColorConfigTest, AnUnreadableFileLeavesThePaletteEmpty) {
    HairColorConfig config;
    // nullopt stands for a file that could not be read, as opposed to a list with no lines.
    config.readLines(std::nullopt);
    EXPECT_EQ(config.categoryCount(), 0);
    EXPECT_TRUE(config.map().empty());
}

TEST_F(HairColorConfigTest, QueriesOutsideThePaletteAnswerEmptyNilAndModeZeroWithAnErrorLine) {
    HairColorConfig config;
    config.readLines(Lines{"#A", "0 1 2 3", "##"});
    // Drops what loading logged, so the count at the end covers the six queries alone, one error
    // each.
    log.clear();
    EXPECT_TRUE(config.colorsInCategory(1).empty());
    EXPECT_EQ(config.colorsCountInCategory(-1), 0);
    EXPECT_EQ(config.colorInCategory(0, 1), std::nullopt);
    EXPECT_EQ(config.bestBlendModeInCategory(0, 1), 0);  // in the table, beyond the palette
    EXPECT_EQ(config.bestBlendModeInCategory(8, 0), 0);  // outside the table
    EXPECT_EQ(config.bestBlendModeInCategory(0, 14), 0); // outside the table
    EXPECT_EQ(log.count("", LogFlagError), 6);
}

TEST_F(HairColorConfigTest, TheBundlePaletteHasEightCategoriesAndNoErrorLine) {
    // The path has to be set before the shared palette is first asked for, because its content
    // comes from the bundle.
    Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
    auto& palette = HairColorConfig::sharedInstance();
    EXPECT_EQ(palette.categoryCount(), 8);
    EXPECT_EQ(log.count("", LogFlagError), 0) << ::testing::PrintToString(log.messages(LogFlagError));
    EXPECT_EQ(log.count("Store color category"), 8);
    EXPECT_EQ(&HairColorConfig::sharedInstance(), &palette);
    for (std::int64_t category = 0; category < palette.categoryCount(); ++category) {
        EXPECT_GT(palette.colorsCountInCategory(category), 0);
        EXPECT_LE(palette.colorsCountInCategory(category), kHairColorColorColumns);
    }
}

TEST_F(HairColorConfigTest, TheOverrideAnswersForEveryPairOnceSet) {
    Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
    auto& palette = HairColorConfig::sharedInstance();
    EXPECT_EQ(palette.bestBlendModeInCategory(2, 11), 1);
    EXPECT_EQ(palette.bestBlendModeInCategory(3, 4), 6);
    // 4 differs from the 1 and 6 read just before, so those two pairs show that the override wins
    // over the table.
    palette.setBestBlendMode(4);
    for (std::int64_t category = 0; category < palette.categoryCount(); ++category)
        for (std::int64_t index = 0; index < palette.colorsCountInCategory(category); ++index)
            EXPECT_EQ(palette.bestBlendModeInCategory(category, index), 4) << category << " " << index;
}

TEST_F(HairColorConfigTest, OnlyTheShaderModesAreValid) {
    // The cases run one step past both ends, and 5 is the gap inside the range 0 to 6.
    const std::pair<std::int64_t, bool> cases[] = {{-1, false}, {0, true},  {1, true}, {2, true}, {3, true},
                                                   {4, true},   {5, false}, {6, true}, {7, false}};
    for (auto [mode, valid] : cases)
        EXPECT_EQ(HairColorConfig::validBlendMode(mode), valid) << mode;
}

TEST_F(HairColorConfigTest, EveryModeOfTheTableIsValid) {
    // Walks the table itself, so cells that no palette colour reaches are checked too, and no
    // palette has to be loaded.
    for (const auto& row : HairColorBestBlendModes)
        for (std::int64_t mode : row)
            EXPECT_TRUE(HairColorConfig::validBlendMode(mode));
}

} // namespace
