// The segmented control, the text view, the growing text view and input views on the keyboard.

#include "UITestSupport.h"

#include "platform/graphics/UIImage.h"
#include "platform/ui/GrowingTextView.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITextView.h"

namespace {

// Keyboard state and the segmented control's appearance tint are static and outlive a test, so
// both are reset before and after each one. A left-over tint or visible keyboard would otherwise
// change the next test's result.
class TextInputTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        UIKeyboard::resetForTesting();
        UISegmentedControl::setAppearanceTintColor(std::nullopt);
        // The height of 736 is the base of the keyboard frames expected below: a keyboard of
        // height h has its top at 736 - h.
        window = makeWindow({{0, 0}, {414, 736}});
        keyboardNotes =
            NotificationCenter::defaultCenter().addObserver("", nullptr, [this](const Notification& n) {
                // rfind with position 0 tests for a prefix. The prefix has 14 characters, so
                // cutting them off turns "UIKeyboardWillShowNotification" into "ShowNotification",
                // followed by the end frame.
                if (n.name.rfind("UIKeyboardWill", 0) == 0)
                    notes.push_back(n.name.substr(14) + " " +
                                    n.userInfo[UIKeyboardFrameEndUserInfoKey].asString());
            });
    }
    void TearDown() override {
        UIKeyboard::resetForTesting();
        UISegmentedControl::setAppearanceTintColor(std::nullopt);
        UITest::TearDown();
    }

    std::shared_ptr<UIWindow> window;
    ObserverToken keyboardNotes;
    std::vector<std::string> notes;
};

// Logs each proposed edit as "location,length:text" before answering, so a refused edit appears in
// the log too. Only a text equal to refused is turned down: with "z" set, a deletion, which
// proposes empty text, still passes.
class TextViewRecorder : public UITextViewDelegate {
public:
    std::vector<std::string> calls;
    std::string refused;
    bool textViewShouldChangeTextInRange(UITextView&, NSRange range, const std::string& text) override {
        calls.push_back(std::to_string(range.location) + "," + std::to_string(range.length) + ":" + text);
        return text != refused;
    }
    void textViewDidBeginEditing(UITextView&) override { calls.push_back("begin"); }
    void textViewDidEndEditing(UITextView&) override { calls.push_back("end"); }
};

// Logs the callbacks in the order they arrive, with heights cut to whole points so that they
// compare as text.
class GrowingRecorder : public GrowingTextViewDelegate {
public:
    std::vector<std::string> calls;
    // The answer given to the return key; false must keep the line break out of the text.
    bool returns = true;
    void growingTextViewWillChangeHeight(GrowingTextView&, CGFloat h) override {
        calls.push_back("will " + std::to_string(int(h)));
    }
    void growingTextViewDidChangeHeight(GrowingTextView&, CGFloat h) override {
        calls.push_back("did " + std::to_string(int(h)));
    }
    void growingTextViewDidChange(GrowingTextView&) override { calls.push_back("change"); }
    bool growingTextViewShouldReturn(GrowingTextView&) override {
        calls.push_back("return");
        return returns;
    }
};

TEST_F(TextInputTest, SegmentedControlSelectsTheTappedSegmentAndTakesTheAppearanceTint) {
    auto red = UIImage::imageWithPixels(1, 1, {255, 0, 0, 255});
    auto blue = UIImage::imageWithPixels(1, 1, {0, 0, 255, 255});
    auto control = UISegmentedControl::create({red, blue, red}, {{0, 100}, {300, 40}});
    window->addSubview(control);
    std::vector<long> changes;
    control->addTarget(
        nullptr, [&](UIControl&, UIEvent*) { changes.push_back(control->selectedSegmentIndex()); },
        UIControlEventValueChanged);
    EXPECT_EQ(control->selectedSegmentIndex(), UISegmentedControl::kNoSegment);

    // Three segments share 300 points, 100 each, so x = 250 hits index 2 and x = 20 hits index 0.
    window->tapAt({250, 120});
    window->tapAt({250, 120});
    window->tapAt({20, 120});
    EXPECT_EQ(changes, (std::vector<long>{2, 2, 0})) << "the selected segment reports again when tapped";

    control->setSelectedSegmentIndex(1);
    // Index 7 does not exist. Instead of being ignored it clears the selection of segment 1 made
    // just before.
    control->setSelectedSegmentIndex(7);
    EXPECT_EQ(control->selectedSegmentIndex(), UISegmentedControl::kNoSegment);
    EXPECT_EQ(changes.size(), 3u) << "selecting in code sends nothing";
    control->setImage(blue, 0);
    // Index 3 is one past the last segment: setting its image does nothing, and reading it gives
    // null.
    control->setImage(blue, 3);
    EXPECT_EQ(control->imageForSegmentAtIndex(0), blue);
    EXPECT_EQ(control->imageForSegmentAtIndex(3), nullptr);

    // Read before the appearance changes, for comparison at the end. The control already exists
    // when the tint is set, so the effective colour must be worked out when asked for, not fixed
    // at creation.
    const UIColor own = control->effectiveTintColor();
    UISegmentedControl::setAppearanceTintColor(UIColor(0.5, 0.25, 0.75, 1));
    EXPECT_EQ(control->effectiveTintColor(), UIColor(0.5, 0.25, 0.75, 1));
    UISegmentedControl::setAppearanceTintColor(std::nullopt);
    EXPECT_EQ(control->effectiveTintColor(), own);
}

TEST_F(TextInputTest, TextViewTypesAtTheCaretAndBackspaceTakesAWholeCharacter) {
    auto view = UITextView::create({{10, 10}, {300, 100}});
    window->addSubview(view);
    auto delegate = std::make_shared<TextViewRecorder>();
    view->setDelegate(delegate);
    // A view that is not first responder turns typing away without asking the delegate, which is
    // why the log below starts with "begin".
    EXPECT_FALSE(view->insertText("x")) << "not editing";

    window->tapAt({50, 50});
    ASSERT_TRUE(view->isFirstResponder());
    EXPECT_TRUE(UIKeyboard::isVisible());
    EXPECT_TRUE(view->insertText("ad"));
    // Puts the caret between "a" and "d", so the next insertion shows that typing follows the
    // caret and does not append.
    view->setSelectedRange(NSMakeRange(1, 0));
    EXPECT_TRUE(view->insertText("\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5")); // a flag: four UTF-16 units
    // Ranges count UTF-16 units, not bytes or visible characters: 1 + 4 = 5.
    EXPECT_EQ(view->selectedRange(), NSMakeRange(5, 0));
    delegate->refused = "z";
    EXPECT_FALSE(view->insertText("z"));
    // Removes the flag as one character. The delegate is asked about the whole range "1,4", since
    // taking fewer units would leave half a flag behind.
    EXPECT_TRUE(view->deleteBackward());
    EXPECT_EQ(view->text(), "ad");
    // The return key goes through the same delegate question as typed text and is logged as an
    // insertion of a line break at 1.
    view->returnKeyPressed();
    EXPECT_EQ(view->text(), "a\nd");
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"begin", "0,0:ad", "1,0:\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", "5,0:z",
                                        "1,4:", "1,0:\n"}));

    view->resignFirstResponder();
    // The keyboard goes away on a later turn of the run loop, so it needs this turn before its
    // visibility is checked.
    RunLoop::main().runPending();
    EXPECT_FALSE(UIKeyboard::isVisible());
    EXPECT_EQ(delegate->calls.back(), "end");
}

TEST_F(TextInputTest, AnInputViewStandsInForTheSystemKeyboardWithItsOwnHeight) {
    auto view = UITextView::create({{10, 10}, {300, 100}});
    window->addSubview(view);
    auto pad = UIView::create({{0, 0}, {414, 250}});
    view->setInputView(pad);

    view->becomeFirstResponder();
    EXPECT_EQ(UIKeyboard::inputView(), pad);
    EXPECT_EQ(pad->superview(), window);
    // The pad keeps its height of 250 and sits at the bottom edge: 736 - 250 = 486.
    EXPECT_EQ(pad->frame(), CGRectMake(0, 486, 414, 250));

    // Back to the system keyboard while typing goes on: shown again at its own height, no hide between.
    view->resignFirstResponder();
    view->setInputView(nullptr);
    view->becomeFirstResponder();
    // A hide still waiting from the resign would run here. Taking first responder again in the
    // same turn must have called it off.
    RunLoop::main().runPending();
    EXPECT_EQ(pad->superview(), nullptr);
    EXPECT_TRUE(UIKeyboard::isVisible());

    view->resignFirstResponder();
    RunLoop::main().runPending();
    // The system keyboard is 216 high, so it shows at 736 - 216 = 520. The hide note keeps that
    // height and puts the top at 736, just below the window.
    EXPECT_EQ(notes, (std::vector<std::string>{"ShowNotification {{0, 486}, {414, 250}}",
                                               "ShowNotification {{0, 520}, {414, 216}}",
                                               "HideNotification {{0, 736}, {414, 216}}"}));
}

TEST_F(TextInputTest, GrowingTextViewGrowsBetweenItsLinesAndItsMaximumHeight) {
    auto view = GrowingTextView::create({{10, 10}, {200, 30}});
    window->addSubview(view);
    auto delegate = std::make_shared<GrowingRecorder>();
    view->setDelegate(delegate);
    // Without animation the new frame can be read right after a key press.
    view->setAnimateHeightChange(false);
    view->setMinNumberOfLines(1);
    // Measured after the minimum is set, because the view chooses its own height for one line. The
    // later limits are multiples of this value, not of the 30 given at creation.
    const CGFloat oneLine = view->frame().size.height;
    view->setMaxHeight(oneLine * 2.5);
    EXPECT_DOUBLE_EQ(view->fittingHeight(), oneLine);

    view->becomeFirstResponder();
    ASSERT_TRUE(view->isFirstResponder());
    // Keys go to the inner text view, while the frame that grows is that of the outer view.
    auto input = view->internalTextView();
    EXPECT_TRUE(input->insertText("one"));
    input->returnKeyPressed();
    EXPECT_TRUE(input->insertText("two"));
    const CGFloat twoLines = view->frame().size.height;
    EXPECT_GT(twoLines, oneLine);
    input->returnKeyPressed();
    input->returnKeyPressed();
    // The text now has five lines, more than a maximum of 2.5 line heights can show.
    input->returnKeyPressed();
    EXPECT_DOUBLE_EQ(view->frame().size.height, oneLine * 2.5) << "held at the maximum";
    EXPECT_DOUBLE_EQ(view->frame().origin.y, 10) << "the origin stays";
    // Typing "one" logs "change" and the return key logs "return" at index 1. The new line then
    // brings "will" and "did" with the two-line height.
    EXPECT_EQ(delegate->calls[0], "change");
    EXPECT_EQ(delegate->calls[2], "will " + std::to_string(int(twoLines)));
    EXPECT_EQ(delegate->calls[3], "did " + std::to_string(int(twoLines)));

    delegate->returns = false;
    const std::string before = view->text();
    input->returnKeyPressed();
    EXPECT_EQ(view->text(), before) << "should-return said no";
}

} // namespace
