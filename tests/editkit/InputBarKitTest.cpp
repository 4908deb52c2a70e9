// The input bar as `editkit --screen input-bar` shows it: a road through every mode with the host's keyboard
// and finger, and golden pictures of the emoji keyboard and the font list.

#include <gtest/gtest.h>

#include <set>

#include "EditKitTestSupport.h"
#include "InputBarKitScreen.h"
#include "ads/TavikAD.h"
#include "appshell/AppShellTestSupport.h"
#include "platform/core/Bundle.h"
#include "platform/host/Host.h"
#include "platform/host/HostTestDriver.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKeyInput.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UIWindow.h"
#include "support/GoldenImage.h"
#include "support/HostDriving.h"
#include "support/LogCapture.h"

namespace {

class InputBarKitTest : public editkittest::EditKitHostTest {
protected:
    // False (the test skips) where nothing can be drawn with.
    bool launch(const std::string& device) {
        // The keyboard outlives an app torn down while editing.
        UIKeyboard::resetForTesting();
        if (!EditKitHostTest::launch("input-bar", device)) return false;
        screen = std::dynamic_pointer_cast<InputBarKitScreen>(shownScreen());
        return screen != nullptr;
    }
    TavikEmojiKeyboard& bar() { return *screen->inputBar(); }

    // The host's keyboard types into whatever edits.
    void type(const std::string& text) {
        auto window = UIApplication::sharedApplication().keyWindow();
        auto input = std::dynamic_pointer_cast<UIKeyInput>(window->firstResponder());
        ASSERT_TRUE(input) << "nothing is editing";
        for (char c : text)
            input->insertText(std::string(1, c));
        driver->step(0.5);
    }
    void tapView(const UIView& view) {
        const CGRect b = view.bounds();
        driver->tap(view.convertPointToWindow({CGRectGetMidX(b), CGRectGetMidY(b)}));
        driver->step(0.5);
    }
    void tapSegment(UISegmentedControl& segments, long index) {
        const CGRect b = segments.bounds();
        const double width = b.size.width / double(segments.numberOfSegments());
        driver->tap(segments.convertPointToWindow({width * (double(index) + 0.5), CGRectGetMidY(b)}));
        driver->step(0.5);
    }
    // The emoji button of the shown page at that cell, and its title.
    std::string tapEmoji(std::size_t cell) {
        auto& keyboard = *bar().emojiKeyboard();
        const double x = keyboard.emojiPagesScrollView()->contentOffset().x;
        for (const auto& page : keyboard.pageViews()) {
            if (page->frame().origin.x != x) continue;
            auto button = page->buttons().at(cell);
            tapView(*button);
            return button->titleForState(UIControlStateNormal).value_or("");
        }
        ADD_FAILURE() << "no page view at the shown page";
        return {};
    }
    // Errors of the bar, its keyboard, their tables, skins and fonts (the offline launch logs its own).
    std::vector<std::string> barErrors() const {
        static const std::set<std::string> files = {
            "TavikEmojiKeyboard", "ZXEmojiKeyboardView", "ZXEmojiPageView", "EmojiTables", "UIInfo", "UIFont",
            "InputBarKitScreen"};
        std::vector<std::string> errors;
        for (const auto& entry : log.entries()) {
            if (entry.flag == LogFlagError && files.count(entry.file)) errors.push_back(entry.text);
        }
        return errors;
    }
    double screenHeight() const { return UIScreen::mainScreen().bounds().size.height; }
    // The function bar rides on the keyboard (or the list) that is up.
    void expectBarOn(double keyboardHeight) {
        const CGRect tabs = bar().functionTabBar()->frame();
        EXPECT_FALSE(bar().functionTabBar()->isHidden());
        EXPECT_NEAR(CGRectGetMaxY(tabs), screenHeight() - keyboardHeight, 1e-3);
    }

    LogCapture log{true};
    std::shared_ptr<InputBarKitScreen> screen;
};

TEST_F(InputBarKitTest, ARoadThroughTextEmojiAndAFancyFontEndsInTheMappedTextSent) {
    if (!launch("iphone6plus")) GTEST_SKIP() << "no OpenGL ES";
    auto& keyboard = *bar().emojiKeyboard();
    auto& tabs = *bar().functionTabBar();
    expectBarOn(keyboard.frame().size.height);

    // Text: the system keyboard comes up under the bar.
    tapSegment(tabs, TavikEmojiKeyboard::kTextSegment);
    expectBarOn(UIKeyboard::frame().size.height);
    EXPECT_EQ(UIKeyboard::inputView(), nullptr);
    type("hi ");

    // Emoji from the first page, the second page and another category.
    tapSegment(tabs, TavikEmojiKeyboard::kEmojiSegment);
    expectBarOn(keyboard.frame().size.height);
    const std::string first = tapEmoji(0);
    const double width = keyboard.emojiPagesScrollView()->bounds().size.width;
    const CGPoint middle = keyboard.emojiPagesScrollView()->convertPointToWindow({width * 0.8, 90});
    driver->drag(middle, {middle.x - width * 0.6, middle.y}, 0.2, 8);
    driver->step(1);
    EXPECT_EQ(keyboard.pageControl()->currentPage(), 1);
    const std::string second = tapEmoji(3);
    tapSegment(*keyboard.segmentsBar(), 3);
    EXPECT_EQ(keyboard.category(), "Nature");
    EXPECT_EQ(keyboard.pageControl()->currentPage(), 0);
    const std::string third = tapEmoji(1);
    EXPECT_EQ(bar().emojiTextView()->text(), "hi " + first + second + third);

    // Backspace on the page takes the last emoji whole.
    tapView(*keyboard.pageViews().front()->viewWithTag(ZXEmojiPageView::kBackSpaceTag));
    EXPECT_EQ(bar().emojiTextView()->text(), "hi " + first + second);

    // The font list shows under the bar in place of the keyboard.
    tapSegment(tabs, TavikEmojiKeyboard::kFontSegment);
    auto& list = *bar().fontTableView();
    EXPECT_FALSE(list.isHidden());
    expectBarOn(list.frame().size.height);
    EXPECT_NEAR(list.frame().origin.y, CGRectGetMaxY(tabs.frame()), 1e-3);
    auto row = list.cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    ASSERT_TRUE(row);
    tapView(*row);
    EXPECT_EQ(bar().selectedFont(), 1);
    EXPECT_TRUE(list.isHidden());
    expectBarOn(UIKeyboard::frame().size.height);

    type("abc");
    tapSegment(tabs, TavikEmojiKeyboard::kSendSegment);
    const std::string sent = "hi " + first + second + "\xE2\x93\x90\xE2\x93\x91\xE2\x93\x92"; // ⓐⓑⓒ
    EXPECT_EQ(screen->sentLabel()->text(), "Sent: " + sent);
    EXPECT_TRUE(log.contains("editkit: the input bar sent \"" + sent + "\"", LogFlagInfo));
    EXPECT_EQ(tabs.selectedSegmentIndex(), TavikEmojiKeyboard::kTextSegment);
    EXPECT_EQ(barErrors(), std::vector<std::string>{});
    hostdriving::snapshot(*driver, "input-bar-road");
}

// One device per test: the platform's device profile is chosen once per process.
TEST_F(InputBarKitTest, TheEmojiKeyboardOnANarrowPhone) {
    if (!launch("iphone4")) GTEST_SKIP() << "no OpenGL ES";
    // The photo takes a column beside the texts, clear of the bar, rather than the few points under them.
    const CGRect photo = screen->photoView()->frame();
    EXPECT_GE(photo.size.height, 120);
    EXPECT_LE(CGRectGetMaxY(photo), bar().functionTabBar()->frame().origin.y);
    EXPECT_LE(CGRectGetMaxX(bar().emojiTextView()->frame()), photo.origin.x);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "input-bar-emoji-320"));
}

TEST_F(InputBarKitTest, TheEmojiKeyboardOnAWidePhone) {
    if (!launch("iphone6plus")) GTEST_SKIP() << "no OpenGL ES";
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "input-bar-emoji-414"));
}

TEST_F(InputBarKitTest, TheBarWithTheFontListOpen) {
    if (!launch("iphone6plus")) GTEST_SKIP() << "no OpenGL ES";
    tapSegment(*bar().functionTabBar(), TavikEmojiKeyboard::kFontSegment);
    driver->step(1);
    ASSERT_FALSE(bar().fontTableView()->isHidden());
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "input-bar-font-list"));
}

} // namespace
