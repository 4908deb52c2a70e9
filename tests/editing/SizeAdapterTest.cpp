// Fitting a text of fixed-size cells into a rectangle: line breaks, the cell corrections and the shrinking.

#include <gtest/gtest.h>

#include "editing/SizeAdapter.h"

namespace {

TEST(SizeAdapterTest, WordsBreakIntoLinesCentredVerticallyWhenTheyFit) {
    SizeAdapter adapter;
    adapter.initWithWords({"w1", "w2", "w3"}, CGRectMake(5, 7, 55, 100), CGSizeMake(10, 10),
                          CGSizeMake(0, 0));
    const CGRect rect = adapter.calculate();
    EXPECT_EQ(adapter.lines(), (std::vector<std::string>{"w1 w2", "w3"}));
    EXPECT_EQ(rect, CGRectMake(5, 7 + 40, 10, 10));
    EXPECT_EQ(adapter.itemRect(), rect);
}

TEST(SizeAdapterTest, AnExtentEqualToTheLineWidthIsTooLong) {
    struct Case {
        double lineWidth;
        std::size_t lines;
    };
    // "ab cd" is 5 cells of 10: an extent of exactly 50.
    for (const Case& c : {Case{50, 2}, Case{50.0005, 2}, Case{50.002, 1}}) {
        EXPECT_EQ(SizeAdapter::getLinesFromWords({"ab", "cd"}, 10, 0, c.lineWidth).size(), c.lines)
            << "line width " << c.lineWidth;
    }
    EXPECT_DOUBLE_EQ(SizeAdapter::lengthOfItemNum(5, 10, 2), 58);
}

TEST(SizeAdapterTest, AWordWiderThanTheLineIsALineOfItsOwnAndNeverSplit) {
    EXPECT_EQ(SizeAdapter::getLinesFromWords({"a", "abcdefghij", "b"}, 10, 0, 35),
              (std::vector<std::string>{"a", "abcdefghij", "b"}));
    // Only an empty last line is dropped; one closed before a long word stays.
    EXPECT_EQ(SizeAdapter::getLinesFromWords({"abcd", "", "abcdefgh"}, 10, 0, 35),
              (std::vector<std::string>{"abcd", "", "abcdefgh"}));
    EXPECT_EQ(SizeAdapter::getLinesFromWords({"abcd", "", "x"}, 10, 0, 35),
              (std::vector<std::string>{"abcd", " x"}));
    EXPECT_EQ(SizeAdapter::getLinesFromWords({"abcd", ""}, 10, 0, 35), (std::vector<std::string>{"abcd"}));

    SizeAdapter adapter;
    adapter.initWithText("unbreakable", CGRectMake(0, 0, 1000, 1000), CGSizeMake(10, 10), CGSizeMake(2, 2));
    adapter.calculate();
    EXPECT_EQ(adapter.lines(), (std::vector<std::string>{"unbreakable"}));
}

TEST(SizeAdapterTest, TheLongestWordSetsTheWidestCell) {
    SizeAdapter adapter;
    adapter.initWithWords({"abcdefgh", "ab"}, CGRectMake(0, 0, 100, 1000), CGSizeMake(20, 20),
                          CGSizeMake(5, 5));
    adapter.checkItemSize();
    const double widest = 100 / (1.25 * 8 - 0.25); // 10.256...
    EXPECT_NEAR(adapter.itemSize().width, widest, 1e-9);
    EXPECT_NEAR(adapter.itemSize().height, widest, 1e-9);
    EXPECT_NEAR(adapter.itemInterval().width, 5 * widest / 20, 1e-9);
    EXPECT_NEAR(adapter.itemInterval().height, 5 * widest / 20, 1e-9);
    // The longest word now fills the line to the width, which counts as too long: it stays a line alone.
    adapter.calculate();
    EXPECT_EQ(adapter.lines().front(), "abcdefgh");
}

TEST(SizeAdapterTest, ShrinkingLosesAPointOfHeightAStepAndStopsAtOne) {
    struct Case {
        double startHeight;
        double endHeight;
    };
    // One letter on a line far too low for any cell: the loop runs to its end. A cell one point high would
    // shrink by a factor of 0 to nothing, so the loop stops there.
    for (const Case& c : {Case{7.5, 0.5}, Case{8, 1}, Case{1, 1}}) {
        SizeAdapter adapter;
        adapter.initWithWords({"a"}, CGRectMake(0, 0, 1e6, 0.4), CGSizeMake(c.startHeight, c.startHeight),
                              CGSizeMake(0, 0));
        adapter.calculate();
        EXPECT_NEAR(adapter.itemSize().height, c.endHeight, 1e-9) << "from " << c.startHeight;
        EXPECT_GT(adapter.itemSize().width, 0);
        EXPECT_EQ(adapter.lines().size(), 1u);
    }
}

TEST(SizeAdapterTest, ATextTooLongForTheAreaShrinksUntilItsLinesFit) {
    SizeAdapter adapter;
    adapter.initWithText("the quick brown fox jumps over the lazy dog", CGRectMake(0, 0, 100, 60),
                         CGSizeMake(20, 20), CGSizeMake(2, 4));
    const CGRect rect = adapter.calculate();
    const double height = SizeAdapter::lengthOfItemNum(std::int64_t(adapter.lines().size()), rect.size.height,
                                                       adapter.itemInterval().height);
    EXPECT_LT(height, 60);
    EXPECT_LT(rect.size.width, 20);
    EXPECT_NEAR(adapter.itemInterval().width / rect.size.width, 0.1, 1e-9) << "gaps shrink with the cells";
    for (const auto& line : adapter.lines()) {
        EXPECT_LT(SizeAdapter::lengthOfItemNum(std::int64_t(line.size()), rect.size.width,
                                               adapter.itemInterval().width),
                  100)
            << line;
    }
    EXPECT_NEAR(rect.origin.y, (60 - height) / 2, 1e-9);
}

TEST(SizeAdapterTest, LengthsAreUTF16UnitsAndTwoSpacesMakeAnEmptyWord) {
    // "ab", "" and a character past U+FFFF (two units): 2 + 0 + 2 units and two blanks, 6 cells of 10.
    const std::vector<std::string> words = {"ab", "", "\xF0\x9F\x98\x80"};
    EXPECT_EQ(SizeAdapter::getLinesFromWords(words, 10, 0, 60.01).size(), 1u);
    EXPECT_EQ(SizeAdapter::getLinesFromWords(words, 10, 0, 60).size(), 2u);

    SizeAdapter adapter;
    adapter.initWithText("ab  \xF0\x9F\x98\x80", CGRectMake(0, 0, 60.01, 100), CGSizeMake(10, 10),
                         CGSizeMake(0, 0));
    adapter.calculate();
    EXPECT_EQ(adapter.lines(), (std::vector<std::string>{"ab  \xF0\x9F\x98\x80"}));
}

TEST(SizeAdapterTest, NoWordsOrAnAreaWithoutWidthGiveNoLinesAndTheAreasOrigin) {
    SizeAdapter empty;
    empty.initWithWords({}, CGRectMake(3, 4, 100, 100), CGSizeMake(10, 10), CGSizeMake(1, 1));
    EXPECT_EQ(empty.calculate().origin, CGPointMake(3, 4));
    EXPECT_TRUE(empty.lines().empty());

    SizeAdapter narrow;
    narrow.initWithText("some words", CGRectMake(3, 4, 0, 100), CGSizeMake(10, 10), CGSizeMake(1, 1));
    EXPECT_EQ(narrow.calculate().origin, CGPointMake(3, 4));
    EXPECT_TRUE(narrow.lines().empty());
}

} // namespace
