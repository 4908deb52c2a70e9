/*
 * Checks how the emoji keyboard splits its lists into pages, reuses page views while scrolling,
 * stores recent emoji and draws its segments. Most tests first choose a screen width or write a
 * small emoji file, then build the keyboard with makeKeyboard, because the layout and lists come
 * from what is in place at that time. Numbered strings stand for emoji, so a button's title tells
 * its place in the list. Recents go through the user defaults, which is how one keyboard sees what
 * another stored.
 */
#include "editing/TavikEmojiKeyboard/ZXEmojiKeyboardView.h"

#include "EmojiKeyboardTestSupport.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIPageControl.h"
#include "support/LogCapture.h"

namespace {

using emojitest::EmojiKeyboardTest;
using emojitest::KeyboardRecorder;

class KeyboardViewTest : public EmojiKeyboardTest {
protected:
    // The recorder serves as both delegate and data source. Layout is forced here so that the
    // frames and page views can be read at once.
    std::shared_ptr<ZXEmojiKeyboardView> makeKeyboard() {
        auto keyboard = ZXEmojiKeyboardView::initWithDelegate(recorder, recorder);
        keyboard->layoutIfNeeded();
        return keyboard;
    }
    // The page views by the page they show, with their emoji counts.
    static std::map<long, std::size_t> shownPages(const ZXEmojiKeyboardView& keyboard) {
        std::map<long, std::size_t> pages;
        const double width = keyboard.emojiPagesScrollView()->bounds().size.width;
        // Three buttons on each page are function keys and are not counted. The frame gives the
        // page number: a view at x = 960 with pages 320 wide shows page 3.
        for (const auto& page : keyboard.pageViews())
            pages[long(page->frame().origin.x / width)] = page->buttons().size() - 3;
        return pages;
    }
    // The page number may be a fraction, to stop between two pages: 1.5 on a 414 point page is an
    // offset of 621.
    static void scrollTo(ZXEmojiKeyboardView& keyboard, double pages) {
        auto& scroll = *keyboard.emojiPagesScrollView();
        scroll.setContentOffset({pages * scroll.bounds().size.width, 0});
    }
    // The event is sent by hand because setting the index does not fire it, and layout then runs
    // so that the new category's pages are in place.
    static void selectCategory(ZXEmojiKeyboardView& keyboard, long index) {
        keyboard.segmentsBar()->setSelectedSegmentIndex(index);
        keyboard.segmentsBar()->sendActionsForControlEvents(UIControlEventValueChanged);
        keyboard.layoutIfNeeded();
    }

    std::shared_ptr<KeyboardRecorder> recorder = std::make_shared<KeyboardRecorder>();
};

TEST_F(KeyboardViewTest, HundredEmojiOnANarrowPhoneMakeFourPagesFilledAsTheyScroll) {
    useScreenWidth(320);
    useEmojiFile(Value(ValueDictionary{{"People", numberedEmoji(100)}, {"Nature", numberedEmoji(64)}}));
    auto keyboard = makeKeyboard();
    EXPECT_EQ(keyboard->category(), "People");
    // A page 320 wide and 185 high has 7 x 5 cells, and 3 go to the function keys, so 32 emoji
    // fit. A hundred then need three full pages and one with 4.
    EXPECT_EQ(keyboard->pageControl()->numberOfPages(), 4);
    EXPECT_EQ(shownPages(*keyboard), (std::map<long, std::size_t>{{0, 32}, {1, 32}}));

    // Three pages on, both page views are two or more pages away: they move instead of new ones being made.
    const auto pool = keyboard->pageViews();
    scrollTo(*keyboard, 3);
    EXPECT_EQ(keyboard->pageControl()->currentPage(), 3);
    EXPECT_EQ(shownPages(*keyboard), (std::map<long, std::size_t>{{2, 32}, {3, 4}}));
    // The same view objects in the same order, so scrolling moved them and filled them again.
    EXPECT_EQ(keyboard->pageViews(), pool);
    // The second view now shows page 3, whose first emoji has the index 3 x 32 = 96.
    EXPECT_EQ(keyboard->pageViews()[1]->buttons()[0]->titleForState(UIControlStateNormal), "e96");

    // An exact multiple of the page's emoji has no empty page after it.
    EXPECT_EQ(keyboard->numberOfPagesForCategory("Nature", {320, 185}), 2);
    // The category's page content size follows the count.
    selectCategory(*keyboard, 3);
    // Two pages of 320 points; segment 3 is Nature.
    EXPECT_DOUBLE_EQ(keyboard->emojiPagesScrollView()->contentSize().width, 640);
}

TEST_F(KeyboardViewTest, APageWithNoRoomForEmojiGivesNoPages) {
    useEmojiFile(Value(ValueDictionary{{"People", numberedEmoji(10)}}));
    auto keyboard = makeKeyboard();
    // 3 x 1 cells hold just the function keys; 2 x 1 not even those.
    EXPECT_EQ(keyboard->numberOfPagesForCategory("People", {135, 37}), 0);
    EXPECT_EQ(keyboard->numberOfPagesForCategory("People", {90, 37}), 0);
    // Four cells less the three function keys leave room for one emoji, so ten emoji take ten
    // pages.
    EXPECT_EQ(keyboard->numberOfPagesForCategory("People", {180, 37}), 10);
    // Recent has its one page even at a size where other categories get none.
    EXPECT_EQ(keyboard->numberOfPagesForCategory("Recent", {90, 37}), 1);
}

TEST_F(KeyboardViewTest, AMissingFileOrCategoryGivesNoPagesAndBadEntriesAreSkipped) {
    LogCapture logs(true);
    // One list with a number among its strings and one category that is not a list, to show that a
    // bad entry costs only itself while a bad category loses all its pages.
    useEmojiFile(
        Value(ValueDictionary{{"People", Value(ValueArray{"a", 7, "b"})}, {"Objects", "not a list"}}));
    auto keyboard = makeKeyboard();
    EXPECT_EQ(keyboard->emojiListForCategory("People"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(keyboard->numberOfPagesForCategory("Objects", {414, 185}), 0);
    EXPECT_EQ(keyboard->numberOfPagesForCategory("Places", {414, 185}), 0);
    EXPECT_TRUE(logs.contains("not a string", LogFlagError));
    EXPECT_TRUE(logs.contains("\"Objects\" is not an array", LogFlagError));

    // A null value writes no emoji file at all into the copied bundle. The keyboard must still be
    // built, with zero pages and an empty scroll area.
    useEmojiFile(Value());
    auto missing = makeKeyboard();
    EXPECT_EQ(missing->pageControl()->numberOfPages(), 0);
    EXPECT_DOUBLE_EQ(missing->emojiPagesScrollView()->contentSize().width, 0);
    EXPECT_TRUE(missing->pageViews().empty());
}

TEST_F(KeyboardViewTest, RecentsKeepTheNewestFirstWithoutRepeatsAndOutliveTheProcess) {
    auto keyboard = makeKeyboard();
    for (const char* emoji : {"A", "B", "A"})
        keyboard->setInRecentsEmoji(emoji);
    // Pressing A again moves it to the front instead of adding a second one.
    EXPECT_EQ(keyboard->recentEmojis(), (std::vector<std::string>{"A", "B"}));

    // The limit is asked for while the keyboard is in use, so changing it here takes effect on the
    // next emoji. Starting from A, B, the presses lead to C, B, A, and then D pushes out A, the
    // oldest.
    recorder->recentsCount = 3;
    for (const char* emoji : {"A", "B", "C", "D"})
        keyboard->setInRecentsEmoji(emoji);
    EXPECT_EQ(keyboard->recentEmojis(), (std::vector<std::string>{"D", "C", "B"}));

    // A new process reads the user defaults from their file.
    UserDefaults::standardUserDefaults().resetForTesting();
    EXPECT_EQ(makeKeyboard()->recentEmojis(), (std::vector<std::string>{"D", "C", "B"}));

    LogCapture logs(true);
    UserDefaults::standardUserDefaults().setObject(RecentUsedEmojiCharactersKey,
                                                   Value(ValueArray{"X", 3, "Y"}));
    // The number is skipped and the strings around it keep their order.
    EXPECT_EQ(keyboard->recentEmojis(), (std::vector<std::string>{"X", "Y"}));
    // A stored value that is not an array counts as no recents.
    UserDefaults::standardUserDefaults().setObject(RecentUsedEmojiCharactersKey, "X");
    EXPECT_TRUE(keyboard->recentEmojis().empty());
}

TEST_F(KeyboardViewTest, AnEmojiPressStoresTheRecentThenTellsTheDelegate) {
    auto keyboard = makeKeyboard();
    auto page = keyboard->pageViews().front();
    const std::string first = *page->buttons()[0]->titleForState(UIControlStateNormal);
    page->buttons()[0]->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The last button is the return key. It reaches the delegate but must not be stored among the
    // recents.
    page->buttons().back()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(recorder->presses, (std::vector<std::string>{"emoji:" + first, "return"}));
    EXPECT_EQ(keyboard->recentEmojis(), std::vector<std::string>{first});
}

TEST_F(KeyboardViewTest, TheRecentPageShowsOnlyTheNewestThatFit) {
    useScreenWidth(320);
    // Category 0 is Recent, so the keyboard opens on that page.
    recorder->defaultCategory = 0;
    auto empty = makeKeyboard();
    ASSERT_EQ(empty->pageViews().size(), 1u);
    EXPECT_EQ(empty->pageViews()[0]->buttons().size(), 3u) << "only the function keys";
    EXPECT_TRUE(empty->pageControl()->isHidden());

    std::vector<std::string> fifty;
    for (int i = 0; i < 50; ++i)
        fifty.push_back("r" + std::to_string(i));
    empty->setRecentEmojis(fifty);
    // The recents set through the first keyboard are in the user defaults, where this new one
    // finds them.
    auto full = makeKeyboard();
    ASSERT_EQ(full->pageViews().size(), 1u);
    const auto& buttons = full->pageViews()[0]->buttons();
    // 32 emoji and 3 function keys: of the fifty recents, r32 to r49 are not shown.
    ASSERT_EQ(buttons.size(), 35u);
    EXPECT_EQ(buttons[0]->titleForState(UIControlStateNormal), "r0");
    EXPECT_EQ(buttons[31]->titleForState(UIControlStateNormal), "r31");
}

TEST_F(KeyboardViewTest, ScrollingPicksTheNearestPageAndACategoryChangeGoesBackToTheFirst) {
    // A page wins from its halfway point on, so exactly 1.5 pages already counts as page 2.
    EXPECT_EQ(ZXEmojiKeyboardView::pageForContentOffset(1.5 * 414, 414), 2);
    EXPECT_EQ(ZXEmojiKeyboardView::pageForContentOffset(1.49 * 414, 414), 1);
    EXPECT_EQ(ZXEmojiKeyboardView::pageForContentOffset(0, 414), 0);

    // Both lists need several pages, so going back to page 0 after the change cannot come from
    // Nature being too short.
    useEmojiFile(Value(ValueDictionary{{"People", numberedEmoji(200)}, {"Nature", numberedEmoji(200)}}));
    auto keyboard = makeKeyboard();
    scrollTo(*keyboard, 1.49);
    EXPECT_EQ(keyboard->pageControl()->currentPage(), 1);
    scrollTo(*keyboard, 1.5);
    EXPECT_EQ(keyboard->pageControl()->currentPage(), 2);

    selectCategory(*keyboard, 3);
    EXPECT_EQ(keyboard->category(), "Nature");
    EXPECT_EQ(keyboard->pageControl()->currentPage(), 0);
    EXPECT_DOUBLE_EQ(keyboard->emojiPagesScrollView()->contentOffset().x, 0);
    // At 414 points a page has 9 x 5 cells, and without the function keys that leaves 42 emoji.
    EXPECT_EQ(shownPages(*keyboard), (std::map<long, std::size_t>{{0, 42}, {1, 42}}));
}

TEST_F(KeyboardViewTest, SegmentsShowTheirSkinsAndTheTintIsSetForEverySegmentedControl) {
    auto keyboard = makeKeyboard();
    const auto& bar = *keyboard->segmentsBar();
    ASSERT_EQ(bar.numberOfSegments(), 6);
    EXPECT_EQ(bar.selectedSegmentIndex(), 1);
    const auto& selected = keyboard->imagesForSelectedSegments();
    const auto& others = keyboard->imagesForNonSelectedSegments();
    // Both pictures must be present first, otherwise two null pointers could satisfy the loop
    // below.
    ASSERT_TRUE(selected[1] && others[1]);
    EXPECT_NE(selected[1], others[1]);
    for (long i = 0; i < 6; ++i)
        EXPECT_EQ(bar.imageForSegmentAtIndex(i), i == 1 ? selected[1] : others[std::size_t(i)]) << i;

    // The fixture clears this app-wide tint before each test, so the colour found here was set by
    // this keyboard.
    const UIColor tint = *UISegmentedControl::appearanceTintColor();
    EXPECT_NEAR(tint.red() * 255, 161, 1e-9);
    EXPECT_NEAR(tint.green() * 255, 160, 1e-9);
    EXPECT_NEAR(tint.blue() * 255, 165, 1e-9);

    // Pager 185, indicator 37 - 20, segments 40 on a phone 736 points tall.
    EXPECT_DOUBLE_EQ(keyboard->pageControlHeight(), 17);
    // (Layout records carry single-precision frames.)
    EXPECT_NEAR(keyboard->segmentedControlHeight(), 40, 1e-4);
    EXPECT_NEAR(keyboard->frame().size.height, 242, 1e-4);
    // The segments start right under the pager and the indicator, 185 + 17, and their 40 points
    // complete the height of 242.
    EXPECT_DOUBLE_EQ(bar.frame().origin.y, 202);
}

} // namespace
