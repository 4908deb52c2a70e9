/*
 * Drives the emoji input bar by calling its delegate methods, switching its segments and typing
 * into its inner text view. The checks then look at the resulting text, the selected segment, the
 * layout and what a recorder was told. Tests get their bar from makeBar, which needs the window
 * and recorder of the fixture. Hiding is deferred and the clock is manual, so a test has to call
 * settle before it checks that the function bar is hidden.
 */
#include "editing/TavikEmojiKeyboard/TavikEmojiKeyboard.h"

#include "EmojiKeyboardTestSupport.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"
#include "support/LogCapture.h"
#include "support/RectExpectations.h"

namespace {

using emojitest::BarRecorder;
using emojitest::EmojiKeyboardTest;

// Some emoji by their code points, as UTF-8.
const std::string kGrinning = "\xF0\x9F\x98\x80";                  // U+1F600, two UTF-16 units
const std::string kSmiling = "\xE2\x98\xBA";                       // U+263A, one unit
const std::string kJapanFlag = "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5"; // two regional indicators
// Man, woman and girl with a zero-width joiner between each pair: five code points and 18 bytes
// that show as one character.
const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
const std::string kThumbsUpMedium = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"; // with a skin tone
// Layout records carry single-precision frames.
constexpr double kLayoutPrecision = 1e-4;

class InputBarTest : public EmojiKeyboardTest {
protected:
    // Building a bar already reports one height to the recorder, so heights holds an entry before
    // a test takes its first step.
    std::shared_ptr<TavikEmojiKeyboard> makeBar() {
        auto bar = TavikEmojiKeyboard::initWithFrame({{10, 600}, {394, 36}}, recorder);
        window->addSubview(bar);
        return bar;
    }
    // Setting the index from code does not fire the control's action, so the value-changed event
    // is sent by hand, as a tap would do.
    static void select(TavikEmojiKeyboard& bar, long segment) {
        bar.functionTabBar()->setSelectedSegmentIndex(segment);
        bar.functionTabBar()->sendActionsForControlEvents(UIControlEventValueChanged);
    }
    // Calls the table's delegate method directly; the table's own selection is not touched.
    static void chooseFont(TavikEmojiKeyboard& bar, long row) {
        bar.didSelectRowAtIndexPath(*bar.fontTableView(), NSIndexPath::indexPathForRow(row, 0));
    }
    // Lets the keyboard's deferred hide run.
    static void settle() { RunLoop::main().runFor(0.5); }

    // The fixture keeps this strong reference because the bar holds its delegate only weakly; a
    // recorder passed as a temporary would be gone at once.
    std::shared_ptr<BarRecorder> recorder = std::make_shared<BarRecorder>();
};

// Each row gives a text and what must be left after one backspace. The emoji rows fail if the bar
// removes a byte, a UTF-16 unit or a single code point: the family has to go whole, leaving just
// the "x". The empty row checks that there is nothing to remove and no failure.
TEST_F(InputBarTest, BackspaceRemovesTheLastUserPerceivedCharacter) {
    auto bar = makeBar();
    struct Row {
        const char* name;
        std::string text;
        std::string left;
    };
    const Row rows[] = {
        {"two letters", "ab", "a"},
        {"a two-unit emoji", "a" + kGrinning, "a"},
        {"a one-unit emoji", "a" + kSmiling, "a"},
        {"a flag", "x" + kJapanFlag, "x"},
        {"a family", "x" + kFamily, "x"},
        {"a skin tone", "x" + kThumbsUpMedium, "x"},
        {"one character", "a", ""},
        {"nothing", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bar->emojiTextView()->setText(row.text);
        bar->emojiKeyBoardViewDidPressBackSpace(*bar->emojiKeyboard());
        EXPECT_EQ(bar->emojiTextView()->text(), row.left);
    }
}

TEST_F(InputBarTest, EmojiSpaceAndReturnGoAtTheEnd) {
    auto bar = makeBar();
    bar->emojiTextView()->setText("hi");
    // The caret goes to the start on purpose: an insertion at the caret would give the emoji
    // before "hi", while the expected text has it after.
    bar->emojiTextView()->setSelectedRange(NSMakeRange(0, 0));
    auto& keyboard = *bar->emojiKeyboard();
    bar->emojiKeyBoardViewDidUseEmoji(keyboard, kGrinning);
    bar->emojiKeyBoardViewDidPressSpace(keyboard);
    bar->emojiKeyBoardViewDidPressReturn(keyboard);
    EXPECT_EQ(bar->emojiTextView()->text(), "hi" + kGrinning + " \n");
}

TEST_F(InputBarTest, AFancyFontMapsTypedLettersOntoTheEndOfTheText) {
    auto bar = makeBar();
    bar->becomeActive();
    chooseFont(*bar, 1); // circled letters
    EXPECT_EQ(bar->selectedFont(), 1);
    auto input = bar->emojiTextView()->internalTextView();
    ASSERT_TRUE(input->isFirstResponder());
    // With the caret after "he", a mapped letter placed at the caret would split the word, so the
    // two cases can be told apart.
    input->setText("hello");
    input->setSelectedRange(NSMakeRange(2, 0));

    LogCapture logs(true);
    // False means that the text view did not insert the typed letter; the circled one in the text
    // was appended by the bar instead.
    EXPECT_FALSE(input->insertText("a")) << "the letter itself is refused";
    EXPECT_FALSE(input->insertText("B")) << "keys match without regard to case";
    EXPECT_EQ(input->text(), "hello\xE2\x93\x90\xE2\x93\x91"); // ⓐ ⓑ at the end
    EXPECT_TRUE(logs.contains("range={2, 0}, text=a ....................."));

    // Two characters at once (a paste), a deletion and an unmapped character go in unchanged.
    input->setSelectedRange(NSMakeRange(1, 0));
    EXPECT_TRUE(input->insertText("xy"));
    EXPECT_TRUE(input->insertText("!"));
    EXPECT_TRUE(input->deleteBackward());
    // From the caret at 1, "xy" gives "hxyello", "!" gives "hxy!ello", and the deletion takes the
    // "!" away again. The circled letters at the end stay as they were.
    EXPECT_EQ(input->text(), "hxyello\xE2\x93\x90\xE2\x93\x91");
}

TEST_F(InputBarTest, TheFontListShowsSamplesAndItsLastRowSelectsNoFont) {
    auto bar = makeBar();
    auto& list = *bar->fontTableView();
    const long rows = bar->numberOfRowsInSection(list, 0);
    // One row more than there are fonts, for the last row that turns fonts off. This is an ASSERT
    // because the row numbers below depend on it.
    ASSERT_EQ(rows, long(bar->fancyFonts().size()) + 1);
    auto cell = [&](long row) {
        return bar->cellForRowAtIndexPath(list, NSIndexPath::indexPathForRow(row, 0))->textLabel()->text();
    };
    // Row 0 shows the sample text unmapped, which gives the plain form to compare row 1 with.
    EXPECT_EQ(cell(0), "Simple Emoji");
    // Exact keys only: the file's keys are lower case, so the capitals stay.
    EXPECT_EQ(cell(1), "S\xE2\x93\x98\xE2\x93\x9C\xE2\x93\x9F\xE2\x93\x9B\xE2\x93\x94 "
                       "E\xE2\x93\x9C\xE2\x93\x9E\xE2\x93\x99\xE2\x93\x98");
    EXPECT_EQ(cell(rows - 1), ">>>>>>>>>>>>>>>>>>>>>");

    chooseFont(*bar, rows - 1);
    auto input = bar->emojiTextView()->internalTextView();
    EXPECT_EQ(bar->functionTabBar()->selectedSegmentIndex(), TavikEmojiKeyboard::kTextSegment);
    EXPECT_EQ(input->inputView(), nullptr) << "the system keyboard";
    // True, unlike with a circled font: no mapping steps in, so the text view inserts the letter
    // itself.
    EXPECT_TRUE(input->insertText("a"));
    EXPECT_EQ(input->text(), "a");
}

TEST_F(InputBarTest, AMissingFontFileLeavesTypingPlainAndIsTriedAgain) {
    // An empty dictionary is not null, so the copied bundle still gets an emoji file, just one
    // without categories.
    useEmojiFile(Value(ValueDictionary{}));
    // The copied bundle holds links, and remove deletes the link itself, so the font file in the
    // built bundle stays.
    std::filesystem::remove(copiedBundle + "/FancyFonts.plist");
    LogCapture logs(true);
    auto bar = makeBar();
    EXPECT_EQ(bar->numberOfRowsInSection(*bar->fontTableView(), 0), 1);
    EXPECT_EQ(bar->numberOfRowsInSection(*bar->fontTableView(), 0), 1);
    // Two questions give two log lines, so an empty result is not kept and the file is tried again
    // each time. The capture began before makeBar, so the count also shows that building the bar
    // did not log this line.
    EXPECT_EQ(logs.count("FancyFontsSize=0", LogFlagInfo), 2);
}

TEST_F(InputBarTest, SendKeepsTheTextAndReturnsToTheModeBeforeIt) {
    auto bar = makeBar();
    bar->becomeActive();
    select(*bar, TavikEmojiKeyboard::kTextSegment);
    bar->emojiTextView()->setText("hello");
    // Send and Done act as buttons rather than modes: after either one the selection goes back to
    // the text segment that was chosen before.
    select(*bar, TavikEmojiKeyboard::kSendSegment);
    EXPECT_EQ(recorder->sent, std::vector<std::string>{"hello"});
    EXPECT_EQ(bar->emojiTextView()->text(), "hello");
    EXPECT_EQ(bar->functionTabBar()->selectedSegmentIndex(), TavikEmojiKeyboard::kTextSegment);

    select(*bar, TavikEmojiKeyboard::kDoneSegment);
    EXPECT_EQ(recorder->donePresses, 1);
    EXPECT_FALSE(bar->emojiTextView()->isFirstResponder());
    EXPECT_EQ(bar->functionTabBar()->selectedSegmentIndex(), TavikEmojiKeyboard::kTextSegment);
    settle();
    EXPECT_TRUE(bar->functionTabBar()->isHidden());
}

TEST_F(InputBarTest, HeightsAreReportedAtConstructionAndOnEveryShowButNotOnHide) {
    auto bar = makeBar();
    // Function bar 40 and emoji keyboard 185 + 17 + 40.
    EXPECT_EQ(recorder->heights, std::vector<double>{282});
    EXPECT_DOUBLE_EQ(bar->frame().size.height, 736) << "the bar covers the whole screen";

    bar->becomeActive();
    // Showing the bar reports again even though the height is still 282, so a delegate must accept
    // equal values in a row.
    EXPECT_EQ(recorder->heights, (std::vector<double>{282, 282}));
    EXPECT_FALSE(bar->functionTabBar()->isHidden());
    EXPECT_NEAR(bar->functionTabBar()->frame().origin.y, 736 - 282, kLayoutPrecision);

    select(*bar, TavikEmojiKeyboard::kTextSegment);
    settle();
    // The text segment brings up the 216 point system keyboard with the 40 point function bar on
    // top, 256 in all.
    EXPECT_EQ(recorder->heights, (std::vector<double>{282, 282, 216 + 40}));
    EXPECT_NEAR(bar->functionTabBar()->frame().origin.y, 736 - 256, kLayoutPrecision);

    // The font list replaces the keyboard under the bar.
    select(*bar, TavikEmojiKeyboard::kFontSegment);
    settle();
    EXPECT_EQ(recorder->fontPresses, 1);
    // Still the three earlier heights: replacing the keyboard with the font list reports nothing.
    EXPECT_EQ(recorder->heights.size(), 3u);
    EXPECT_FALSE(bar->fontTableView()->isHidden());
    EXPECT_FALSE(bar->functionTabBar()->isHidden());
    EXPECT_NEAR(bar->fontTableView()->frame().origin.y, CGRectGetMaxY(bar->functionTabBar()->frame()),
                kLayoutPrecision);
    EXPECT_NEAR(CGRectGetMaxY(bar->fontTableView()->frame()), 736, kLayoutPrecision);

    select(*bar, TavikEmojiKeyboard::kEmojiSegment);
    settle();
    // Going back to the emoji keyboard counts as a show, so a fourth height arrives.
    EXPECT_EQ(recorder->heights.size(), 4u);
    EXPECT_TRUE(bar->fontTableView()->isHidden());
}

// Runs once for each input view, since the segment left selected has to match the one that was in
// use.
TEST_F(InputBarTest, BecomingInactiveHidesQuietlyAndSelectsTheModeOfTheInputView) {
    for (const long mode : {TavikEmojiKeyboard::kEmojiSegment, TavikEmojiKeyboard::kTextSegment}) {
        SCOPED_TRACE(mode);
        auto bar = makeBar();
        bar->becomeActive();
        select(*bar, mode);
        settle();
        // Kept to show that hiding changes only the visibility: the function bar must not move.
        const CGRect barFrame = bar->functionTabBar()->frame();

        LogCapture logs(true);
        bar->becomeInactive();
        settle();
        EXPECT_EQ(logs.count("Try becom inactive...", LogFlagWarning), 1);
        expectRect(bar->functionTabBar()->frame(), barFrame);
        EXPECT_TRUE(bar->functionTabBar()->isHidden());
        EXPECT_TRUE(bar->fontTableView()->isHidden());
        EXPECT_EQ(bar->functionTabBar()->selectedSegmentIndex(), mode);

        // Not typing: nothing to hide, so no warning.
        bar->becomeInactive();
        settle();
        EXPECT_EQ(logs.count("Try becom inactive...", LogFlagWarning), 1);
        // Takes this bar out of the window so that the next mode starts with a bar of its own.
        bar->removeFromSuperview();
    }
}

TEST_F(InputBarTest, TheBarHoldsItsDelegateWeakly) {
    // The host usually owns the bar: with a strong reference back neither would ever be freed.
    auto bar = makeBar();
    std::weak_ptr<BarRecorder> weak = recorder;
    // Drops the only strong reference, since makeBar handed the bar a copy; weak would not expire
    // if the bar had kept that copy.
    recorder.reset();
    EXPECT_TRUE(weak.expired());
    bar->becomeActive();
    select(*bar, TavikEmojiKeyboard::kSendSegment); // no one to tell: nothing happens
    EXPECT_EQ(bar->delegate(), nullptr);
}

TEST_F(InputBarTest, TheTextViewStartsEditingInItsFirstAreaAndMovesItsCaret) {
    auto bar = makeBar();
    auto& text = *bar->emojiTextView();
    EXPECT_EQ(text.contentInset(), (UIEdgeInsets{0, 5, 0, 5}));
    EXPECT_FALSE(text.isScrollable());
    EXPECT_EQ(text.font().pointSize(), TavikGrowingTextView::kBodyPointSize);

    // Shrunk to half its height, it still takes a tap in the lower half of the area it had.
    CGRect frame = text.frame();
    frame.size.height /= 2;
    text.setFrame(frame);
    // The hit test itself starts the editing. The point lies 5 points below the shrunken frame's
    // height, so it is outside the current bounds but inside the first area.
    text.hitTest({20, frame.size.height + 5}, nullptr);
    EXPECT_TRUE(text.isFirstResponder());

    text.setText("abc");
    text.moveLeft();
    text.moveLeft();
    // setText left the caret at the end, so two moves to the left go from 3 to 1.
    EXPECT_EQ(text.selectedRange(), NSMakeRange(1, 0));
    text.moveRight();
    EXPECT_EQ(text.selectedRange(), NSMakeRange(2, 0));
    text.setSelectedRange(NSMakeRange(0, 2));
    text.moveRight();
    // With a range selected, a move to the right only collapses it to its end: {0, 2} becomes {2,
    // 0}, not {3, 0}.
    EXPECT_EQ(text.selectedRange(), NSMakeRange(2, 0));
    text.setSelectedRange(NSMakeRange(0, 0));
    text.moveLeft();
    // At either end of the text a move leaves the caret where it is; the check at 3 below covers
    // the other end.
    EXPECT_EQ(text.selectedRange(), NSMakeRange(0, 0));
    text.setSelectedRange(NSMakeRange(3, 0));
    text.moveRight();
    EXPECT_EQ(text.selectedRange(), NSMakeRange(3, 0));
}

} // namespace
