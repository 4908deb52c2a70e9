#pragma once
// A text-entry bar for short messages. It covers the whole screen and holds a growing text view, the emoji
// keyboard (the text view's input view at first), a bar of five function segments that rides on top of
// whichever keyboard is up (emoji, font, text, send, done) and a list of fancy fonts that re-map typed
// letters to decorative characters (the bundle's "FancyFonts.plist"). Modes, shown by the selected segment:
// emoji keyboard (0), font list (1), system keyboard (2); send (3) and done (4) act, then return to the
// previous mode. The delegate hears the sent text and, after every keyboard show, the height from the
// screen's bottom that keyboard and bar cover.
//
//   auto bar = TavikEmojiKeyboard::initWithFrame({{10, 600}, {394, 36}}, host); // host: weak delegate
//   screen->addSubview(bar);
//   bar->becomeActive(); // the emoji keyboard comes up

#include "editing/TavikEmojiKeyboard/EmojiTables.h"
#include "editing/TavikEmojiKeyboard/TavikGrowingTextView.h"
#include "editing/TavikEmojiKeyboard/ZXEmojiKeyboardView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/UITableView.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TavikEmojiKeyboard;
class UIInfo;
class UISegmentedControl;

class TavikEmojiKeyboardDelegate {
public:
    virtual ~TavikEmojiKeyboardDelegate() = default;
    virtual void emojiKeyBoardViewDidPressSend(TavikEmojiKeyboard& bar, const std::string& text) = 0;
    virtual void emojiKeyBoardViewDidPressFont(TavikEmojiKeyboard& bar) = 0;
    virtual void emojiKeyBoardViewDidPressDone(TavikEmojiKeyboard& bar) = 0;
    // Points from the bottom of the screen that the keyboard or list and the function bar cover.
    virtual void emojiKeyboardViewHeightDidChange(TavikEmojiKeyboard& bar, double height) = 0;
};

class TavikEmojiKeyboard : public UIView,
                           public UITableViewDataSource,
                           public UITableViewDelegate,
                           public ZXEmojiKeyboardViewDelegate,
                           public ZXEmojiKeyboardViewDataSource,
                           public GrowingTextViewDelegate {
public:
    enum Segment : long { kEmojiSegment = 0, kFontSegment, kTextSegment, kSendSegment, kDoneSegment };
    static constexpr std::size_t kSegmentCount = 5;
    static constexpr const char* kFontCellIdentifier = "FancyFontInfoCell";
    static constexpr const char* kFontSample = "Simple Emoji";
    // The font list's last row, which selects no font.
    static constexpr const char* kLastFontRowTitle = ">>>>>>>>>>>>>>>>>>>>>";

    // The bar over the whole screen, the text view at `frame`. The delegate is held weakly.
    static std::shared_ptr<TavikEmojiKeyboard>
    initWithFrame(CGRect frame, const std::shared_ptr<TavikEmojiKeyboardDelegate>& delegate);
    ~TavikEmojiKeyboard() override;

    void decodeUI();
    // The current keyboard comes up.
    void becomeActive();
    // Ends editing quietly: bar and list hidden, the mode back to emoji or text by the input view.
    void becomeInactive();
    // The fancy-font table, read on first use (again on every use while the file is missing).
    const std::vector<EmojiTables::FancyFont>& fancyFonts();
    // Puts the function bar's top at screen height - height, the list under it, and reports the height.
    void setMyHeight(double height);
    const std::vector<std::shared_ptr<UIImage>>& imagesForSegments() const;
    const std::vector<std::shared_ptr<UIImage>>& imagesForSelectedSegments() const;
    void changeSelectedIndex(long index);

    void clickEmoji(UISegmentedControl* sender);
    void clickFont(UISegmentedControl* sender);
    void clickText(UISegmentedControl* sender);
    void clickSend(UISegmentedControl* sender);
    void clickDone(UISegmentedControl* sender);
    void categoryChanged(UISegmentedControl* sender);
    void setSelectedCategoryImageInSegmentControl(UISegmentedControl& segments, long index);

    void keyboardWillShow(const Notification& notification);
    void keyboardWillHide(const Notification& notification);
    void doKeyboardShowAnimation(CGRect keyboardEndFrame);
    void doKeyboardHideAnimation();

    // Emoji keyboard: every press edits the end of the text.
    void emojiKeyBoardViewDidUseEmoji(ZXEmojiKeyboardView& keyboard, const std::string& emoji) override;
    void emojiKeyBoardViewDidPressBackSpace(ZXEmojiKeyboardView& keyboard) override;
    void emojiKeyBoardViewDidPressSpace(ZXEmojiKeyboardView& keyboard) override;
    void emojiKeyBoardViewDidPressReturn(ZXEmojiKeyboardView& keyboard) override;

    // The font list.
    long numberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;
    // The sample text in a font: each character with a value in its map replaced by it.
    std::string fontSampleForRow(long row);

    // The text view: fancy typing and log lines.
    bool growingTextViewShouldBeginEditing(GrowingTextView& view) override;
    bool growingTextViewShouldEndEditing(GrowingTextView& view) override;
    void growingTextViewDidBeginEditing(GrowingTextView& view) override;
    void growingTextViewDidEndEditing(GrowingTextView& view) override;
    bool growingTextViewShouldChangeTextInRange(GrowingTextView& view, NSRange range,
                                                const std::string& text) override;
    void growingTextViewDidChange(GrowingTextView& view) override;
    void growingTextViewWillChangeHeight(GrowingTextView& view, CGFloat height) override;
    void growingTextViewDidChangeHeight(GrowingTextView& view, CGFloat height) override;
    void growingTextViewDidChangeSelection(GrowingTextView& view) override;
    bool growingTextViewShouldReturn(GrowingTextView& view) override;

    const std::shared_ptr<TavikGrowingTextView>& emojiTextView() const { return emojiTextView_; }
    const std::shared_ptr<UISegmentedControl>& functionTabBar() const { return functionTabBar_; }
    const std::shared_ptr<ZXEmojiKeyboardView>& emojiKeyboard() const { return emojiKeyboard_; }
    const std::shared_ptr<UITableView>& fontTableView() const { return fontTableView_; }
    long lastSelectedIndex() const { return lastSelectedIndex_; }
    long selectedFont() const { return selectedFont_; }
    std::shared_ptr<TavikEmojiKeyboardDelegate> delegate() const { return delegate_.lock(); }

    // Forgets the process-wide segment images, for tests.
    static void resetForTesting();

private:
    void appendText(const std::string& text);
    void reportHeight(double height);

    std::array<std::shared_ptr<UIInfo>, kSegmentCount> segmentSkins_;
    std::array<std::shared_ptr<UIInfo>, kSegmentCount> selectedSegmentSkins_;
    std::shared_ptr<TavikGrowingTextView> emojiTextView_;
    std::shared_ptr<UISegmentedControl> functionTabBar_;
    long lastSelectedIndex_ = 0;
    std::shared_ptr<ZXEmojiKeyboardView> emojiKeyboard_;
    std::shared_ptr<UITableView> fontTableView_;
    long selectedFont_ = 0;
    bool tryBecomeInactive_ = false;
    // Weak: the delegate usually owns the bar.
    std::weak_ptr<TavikEmojiKeyboardDelegate> delegate_;
    std::optional<std::vector<EmojiTables::FancyFont>> fancyFonts_;
    std::vector<ObserverToken> observers_;
};
