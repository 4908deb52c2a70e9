/*
 * Checks one page of the emoji keyboard from its column arithmetic to the strings its presses
 * deliver. The keyboard view's static functions turn a size into rows and columns, and makePage
 * hands those to a page of that same size. setButtonTexts then fills the cells and puts backspace,
 * space and return after the emoji, reusing or rebuilding the buttons by their number. Presses are
 * sent straight to the buttons and come back through a recording delegate.
 */
#include "editing/TavikEmojiKeyboard/ZXEmojiPageView.h"

#include "EmojiKeyboardTestSupport.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "support/RectExpectations.h"

namespace {

using emojitest::EmojiKeyboardTest;

// Keeps emoji and function keys in one list, so a test can check their order as well as their
// number.
class PagePresses : public ZXEmojiPageViewDelegate {
public:
    std::vector<std::string> presses;
    void emojiPageViewDidUseEmoji(ZXEmojiPageView&, const std::string& emoji) override {
        presses.push_back(emoji);
    }
    void emojiPageViewDidPressBackSpace(ZXEmojiPageView&) override { presses.push_back("backspace"); }
    void emojiPageViewDidPressSpace(ZXEmojiPageView&) override { presses.push_back("space"); }
    void emojiPageViewDidPressReturn(ZXEmojiPageView&) override { presses.push_back("return"); }
};

// The grid is computed from the very size used for the frame. A grid from another width would put
// the margins and the function keys in the wrong places.
std::shared_ptr<ZXEmojiPageView> makePage(double width) {
    const CGSize size{width, ZXEmojiKeyboardView::kScrollViewHeight};
    return ZXEmojiPageView::initWithFrame({{0, 0}, size}, nullptr, nullptr, nullptr,
                                          ZXEmojiKeyboardView::kButtonSize,
                                          ZXEmojiKeyboardView::numberOfRowsForFrameSize(size),
                                          ZXEmojiKeyboardView::numberOfColumnsForFrameSize(size));
}

std::vector<std::string> texts(int n, const std::string& prefix = "t") {
    std::vector<std::string> result;
    for (int i = 0; i < n; ++i)
        result.push_back(prefix + std::to_string(i));
    return result;
}

TEST_F(EmojiKeyboardTest, PageGeometryFollowsTheScreenWidth) {
    struct Row {
        double width;
        std::uint64_t columns;
        std::uint64_t emojiPerPage;
        double gap;
    };
    // With 45-point buttons, 320 holds 7 columns and leaves 5 points, shared as 5/7 per column.
    // Five rows of 7 are 35 cells, less three function keys: 32 emoji.
    const Row rows[] = {
        {320, 7, 32, 5.0 / 7},   {375, 8, 37, 1.875},        {414, 9, 42, 1},
        {768, 17, 82, 3.0 / 17}, {1024, 22, 107, 17.0 / 11},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        const CGSize size{row.width, 185};
        EXPECT_EQ(ZXEmojiKeyboardView::numberOfColumnsForFrameSize(size), row.columns);
        EXPECT_EQ(ZXEmojiKeyboardView::numberOfRowsForFrameSize(size), 5u);
        EXPECT_EQ(ZXEmojiKeyboardView::emojiPerPageForFrameSize(size), row.emojiPerPage);
        auto page = makePage(row.width);
        // Half a gap stands before the first column and a whole one between columns, so the row is
        // centred.
        EXPECT_NEAR(page->XMarginForButtonInColumn(0), row.gap / 2, 1e-9);
        EXPECT_NEAR(page->XMarginForButtonInColumn(1) - page->XMarginForButtonInColumn(0), row.gap + 45,
                    1e-9);
        EXPECT_NEAR(page->YMarginForButtonInRow(4), 4 * 37.0, 1e-9);
    }
}

TEST_F(EmojiKeyboardTest, CellsTakeTheSmallestWholeRectangleAndTheFunctionKeysTheLastThree) {
    auto page = makePage(320);
    page->setButtonTexts(texts(32));
    ASSERT_EQ(page->buttons().size(), 35u);
    // The exact cell runs from x = 0.36 to 45.36; rounding outwards to whole points gives 0 to 46.
    expectRect(page->buttons()[0]->frame(), CGRectMake(0, 0, 46, 37));
    // Cell 34, the return key: row 4, column 6, x = 5/14 + 6 x (5/7 + 45) = 274.64.
    const auto& returnKey = page->buttons()[34];
    EXPECT_EQ(returnKey->tag(), ZXEmojiPageView::kReturnTag);
    expectRect(returnKey->frame(), CGRectMake(274, 148, 46, 37));
    EXPECT_EQ(page->buttons()[32]->tag(), ZXEmojiPageView::kBackSpaceTag);
    EXPECT_EQ(page->buttons()[33]->tag(), ZXEmojiPageView::kSpaceTag);
    EXPECT_EQ(page->buttons()[0]->titleLabel()->font().pointSize(), 32);
}

TEST_F(EmojiKeyboardTest, RefillingRetitlesTheSameButtonsOrRebuildsThem) {
    auto page = makePage(320);
    page->setButtonTexts(texts(32));
    // A copy, not a reference: the old list must survive the refills to be compared with.
    const auto first = page->buttons();

    page->setButtonTexts(texts(32, "u"));
    EXPECT_EQ(page->buttons(), first) << "the same 35 button objects";
    EXPECT_EQ(page->buttons()[5]->titleForState(UIControlStateNormal), "u5");
    EXPECT_EQ(page->subviews().size(), 35u);

    // A short last page: 4 emoji, the gap, then the function keys still in cells 32 to 34.
    page->setButtonTexts(texts(4));
    ASSERT_EQ(page->buttons().size(), 7u);
    EXPECT_NE(page->buttons()[0], first[0]);
    EXPECT_EQ(page->subviews().size(), 7u);
    // The list is packed while the grid is not: cells 32 to 34 sit at list positions 4 to 6.
    for (std::uint64_t cell = 32; cell < 35; ++cell)
        expectRect(page->buttons()[cell - 28]->frame(), page->createButtonAtIndex(cell)->frame());

    page->setButtonTexts({});
    ASSERT_EQ(page->buttons().size(), 3u);
    EXPECT_EQ(page->buttons()[0]->tag(), ZXEmojiPageView::kBackSpaceTag);
    EXPECT_EQ(page->buttons()[2]->tag(), ZXEmojiPageView::kReturnTag);
}

TEST_F(EmojiKeyboardTest, EachPressGoesToTheDelegateByTag) {
    auto page = makePage(320);
    PagePresses presses;
    page->setDelegate(&presses);
    page->setButtonTexts({"\xF0\x9F\x98\x80", "\xE2\x98\xBA"});
    for (const auto& button : page->buttons())
        button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The presses follow the button list, so the function keys report after the emoji, and the
    // emoji bytes arrive unchanged.
    EXPECT_EQ(presses.presses,
              (std::vector<std::string>{"\xF0\x9F\x98\x80", "\xE2\x98\xBA", "backspace", "space", "return"}));

    // Cleared by the keyboard before it drops the page: a late press reaches no one.
    page->setDelegate(nullptr);
    page->buttons()[0]->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(presses.presses.size(), 5u);
}

} // namespace
