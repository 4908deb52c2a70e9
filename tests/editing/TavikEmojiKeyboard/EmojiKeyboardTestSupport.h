#pragma once
// Shared set-up of the emoji keyboard and input bar tests: a manual clock, the built bundle (or a copy of it
// with another emoji file), the app's fonts, a key window, a phone screen of a chosen width, and recorders of
// what the keyboard and the bar report.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "editing/TavikEmojiKeyboard/TavikEmojiKeyboard.h"
#include "editing/TavikEmojiKeyboard/ZXEmojiKeyboardView.h"
#include "foundation/UIFont+Tavik.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITestSupport.h"
#include "platform/ui/UIWindow.h"
#include "support/PhoneScreen.h"
#include "support/TestPaths.h"

namespace emojitest {

// Everything the keyboard tells its delegate, in order ("emoji:X", "backspace", "space", "return").
class KeyboardRecorder : public ZXEmojiKeyboardViewDelegate, public ZXEmojiKeyboardViewDataSource {
public:
    std::vector<std::string> presses;
    std::optional<long> defaultCategory;
    std::optional<std::uint64_t> recentsCount;

    void emojiKeyBoardViewDidUseEmoji(ZXEmojiKeyboardView&, const std::string& emoji) override {
        presses.push_back("emoji:" + emoji);
    }
    void emojiKeyBoardViewDidPressBackSpace(ZXEmojiKeyboardView&) override { presses.push_back("backspace"); }
    void emojiKeyBoardViewDidPressSpace(ZXEmojiKeyboardView&) override { presses.push_back("space"); }
    void emojiKeyBoardViewDidPressReturn(ZXEmojiKeyboardView&) override { presses.push_back("return"); }
    std::optional<long> defaultCategoryForEmojiKeyboardView(ZXEmojiKeyboardView&) override {
        return defaultCategory;
    }
    std::optional<std::uint64_t>
    recentEmojisMaintainedCountForEmojiKeyboardView(ZXEmojiKeyboardView&) override {
        return recentsCount;
    }
};

// What the input bar tells its delegate.
class BarRecorder : public TavikEmojiKeyboardDelegate {
public:
    std::vector<std::string> sent;
    int fontPresses = 0;
    int donePresses = 0;
    std::vector<double> heights;

    void emojiKeyBoardViewDidPressSend(TavikEmojiKeyboard&, const std::string& text) override {
        sent.push_back(text);
    }
    void emojiKeyBoardViewDidPressFont(TavikEmojiKeyboard&) override { ++fontPresses; }
    void emojiKeyBoardViewDidPressDone(TavikEmojiKeyboard&) override { ++donePresses; }
    // Rounded to thousandths of a point: the heights come from single-precision layout records.
    void emojiKeyboardViewHeightDidChange(TavikEmojiKeyboard&, double height) override {
        heights.push_back(std::round(height * 1000) / 1000);
    }
};

class EmojiKeyboardTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        UIKeyboard::resetForTesting();
        UserDefaults::standardUserDefaults().resetForTesting();
        UserDefaults::standardUserDefaults().setObject(RecentUsedEmojiCharactersKey, Value());
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        UIImage::clearNamedImageCache();
        UIFontTavik::registerAppFonts();
        ZXEmojiKeyboardView::resetForTesting();
        TavikEmojiKeyboard::resetForTesting();
        UISegmentedControl::setAppearanceTintColor(std::nullopt);
        useScreenWidth(414);
    }
    void TearDown() override {
        UIKeyboard::resetForTesting();
        window.reset();
        UITest::TearDown();
        DeviceProfile::resetForTesting();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        if (!copiedBundle.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(copiedBundle, ec);
        }
    }

    // A phone 736 points tall and this wide, with a key window over its screen.
    void useScreenWidth(double width) {
        usePhoneScreen(width, 736);
        window = UIWindow::create(UIScreen::mainScreen().bounds());
        window->makeKeyAndVisible();
    }

    // The bundle with its emoji file replaced by this value (links to the built bundle's other files).
    void useEmojiFile(const Value& lists) {
        copiedBundle = Sandbox::tmpDirectory() + "/emoji-bundle";
        std::error_code ec;
        std::filesystem::remove_all(copiedBundle, ec);
        std::filesystem::create_directories(copiedBundle);
        for (const auto& entry : std::filesystem::directory_iterator(TAVIK_BUNDLE_DIR)) {
            if (entry.path().filename() == "EmojisList.plist") continue;
            std::filesystem::create_symlink(entry.path(),
                                            copiedBundle + "/" + entry.path().filename().string());
        }
        if (!lists.isNull()) {
            ASSERT_TRUE(FileSystem::writeFileAtomically(copiedBundle + "/EmojisList.plist",
                                                        PropertyList::toXML(lists)));
        }
        Bundle::mainBundle().setBundlePath(copiedBundle);
    }

    // n distinct strings "e0", "e1", ... standing in for emoji.
    static Value numberedEmoji(int n) {
        ValueArray list;
        for (int i = 0; i < n; ++i)
            list.emplace_back("e" + std::to_string(i));
        return Value(std::move(list));
    }

    std::shared_ptr<UIWindow> window;
    std::string copiedBundle;
};

} // namespace emojitest
