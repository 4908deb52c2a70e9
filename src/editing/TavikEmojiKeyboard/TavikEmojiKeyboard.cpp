/*
 * Coordinates a text view, two alternative keyboards, a segment bar and a font list, using the
 * selected segment as the mode. A tap enters through categoryChanged, whose handlers swap the text
 * view's input view or make it resign. The keyboard notifications then place the bar and list,
 * with the hide path reading the selected segment to decide what stays visible. lastSelectedIndex_
 * remembers the mode so that send and done can restore it. The row picked in the font list becomes
 * an index into the fancy-font table, which the text view's change callback consults for typed
 * text.
 */
#include "editing/TavikEmojiKeyboard/TavikEmojiKeyboard.h"

#include "foundation/NSString+Tavik.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/core/UTF8.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/ComposedCharacters.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITableViewCell.h"

#include <algorithm>
#include <cctype>

namespace {

// Both prefix arrays are indexed by Segment, so their order must match the enum.
constexpr std::array<const char*, TavikEmojiKeyboard::kSegmentCount> kSegmentSkinPrefixes{
    "category-emoji", "category-font", "category-text", "category-send", "category-done"};
constexpr std::array<const char*, TavikEmojiKeyboard::kSegmentCount> kSelectedSegmentSkinPrefixes{
    "category-selected-emoji", "category-selected-font", "category-selected-text", "category-selected-send",
    "category-selected-done"};

struct BarSegmentImages {
    std::vector<std::shared_ptr<UIImage>> normal;
    std::vector<std::shared_ptr<UIImage>> selected;
};

// One cache for the whole process: the first bar that finds a list empty fills it from its own
// skins, and later bars reuse those images.
BarSegmentImages& barSegmentImages() {
    static BarSegmentImages images;
    return images;
}

// Lower case for the case-insensitive key match (ASCII letters; other characters compare as they are).
std::string lowercased(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of multi-byte UTF-8 characters can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Doubled braces are literal braces in fmt, so location 3 and length 2 print as {3, 2}.
std::string describeRange(NSRange range) {
    return fmt::format("{{{}, {}}}", range.location, range.length);
}

// Only 0 to 3 are cast to the enum. Any other number, such as 7 or -1, takes the fallback.
UIViewAnimationCurve curveOf(const Value& value) {
    const auto raw = value.asInt(0);
    // The keyboard's own curve (7) has no public name: ease in and out stands in for it.
    return raw >= 0 && raw <= 3 ? UIViewAnimationCurve(raw) : UIViewAnimationCurve::EaseInOut;
}

// Runs the change inside a view animation shaped like the keyboard's.
void animateAlongKeyboard(const Notification& notification, const std::function<void()>& change) {
    // The change must run between begin and commit for its frame updates to be animated. Starting
    // from the current state lets a show that interrupts a hide continue from where the views are
    // on screen.
    UIView::beginAnimations("keyboard");
    UIView::setAnimationBeginsFromCurrentState(true);
    UIView::setAnimationDuration(notification.userInfo[UIKeyboardAnimationDurationUserInfoKey].asDouble(0));
    UIView::setAnimationCurve(curveOf(notification.userInfo[UIKeyboardAnimationCurveUserInfoKey]));
    change();
    UIView::commitAnimations();
}

} // namespace

// Builds the parts in dependency order: skins before the segment images, the emoji keyboard before
// the text view that takes it as input view, and the tabs and list before setMyHeight, which moves
// both. The delegate is set early, so it already receives a height report during this call, before
// the caller holds the returned bar.
std::shared_ptr<TavikEmojiKeyboard>
TavikEmojiKeyboard::initWithFrame(CGRect frame, const std::shared_ptr<TavikEmojiKeyboardDelegate>& delegate) {
    const CGRect screen = UIScreen::mainScreen().bounds();
    auto bar = std::make_shared<TavikEmojiKeyboard>();
    bar->UIView::initWithFrame(screen);
    bar->delegate_ = delegate;
    bar->lastSelectedIndex_ = kEmojiSegment;
    bar->selectedFont_ = 0;
    bar->decodeUI();

    bar->emojiKeyboard_ = ZXEmojiKeyboardView::initWithDelegate(bar, bar);

    auto& text = bar->emojiTextView_;
    text = TavikGrowingTextView::create(frame);
    text->setMinNumberOfLines(1);
    text->setAnimateHeightChange(false);
    // The height limit is rounded down to whole points: a frame 36.5 high allows 36.
    text->setMaxHeight(std::floor(frame.size.height));
    text->setDelegate(bar);
    text->internalTextView()->setInputView(bar->emojiKeyboard_);
    bar->addSubview(text);

    UISegmentedControl::setAppearanceTintColor(ZXEmojiKeyboardView::segmentTintColor());

    const double barHeight = bar->segmentSkins_[0] ? bar->segmentSkins_[0]->imageRect().size.height : 0;
    auto& tabs = bar->functionTabBar_;
    tabs = UISegmentedControl::create(bar->imagesForSegments(), {{0, 0}, {screen.size.width, barHeight}});
    tabs->setBackgroundColor(UIColor::clearColor());
    // The tabs stay hidden until a keyboard show, or a hide in font mode, places and reveals them.
    tabs->setHidden(true);
    bar->changeSelectedIndex(kEmojiSegment);
    tabs->addTarget(bar, &TavikEmojiKeyboard::categoryChanged, UIControlEventValueChanged);
    bar->addSubview(tabs);

    auto& list = bar->fontTableView_;
    list = UITableView::create(bar->emojiKeyboard_->bounds(), UITableViewStyle::Plain);
    list->setDelegate(bar);
    list->setDataSource(bar);
    list->setHidden(true);
    bar->addSubview(list);

    bar->setMyHeight(tabs->frame().size.height + bar->emojiKeyboard_->frame().size.height);

    auto& center = NotificationCenter::defaultCenter();
    // The tokens are kept because the destructor needs them to unregister both observers.
    bar->observers_.push_back(center.addObserver(UIKeyboardWillShowNotification, nullptr,
                                                 weakly(bar, &TavikEmojiKeyboard::keyboardWillShow)));
    bar->observers_.push_back(center.addObserver(UIKeyboardWillHideNotification, nullptr,
                                                 weakly(bar, &TavikEmojiKeyboard::keyboardWillHide)));
    return bar;
}

TavikEmojiKeyboard::~TavikEmojiKeyboard() {
    for (const auto& token : observers_)
        NotificationCenter::defaultCenter().removeObserver(token);
}

void TavikEmojiKeyboard::decodeUI() {
    for (std::size_t i = 0; i < kSegmentCount; ++i) {
        segmentSkins_[i] = UIInfo::infoWithImageNamePrefix(kSegmentSkinPrefixes[i]);
        selectedSegmentSkins_[i] = UIInfo::infoWithImageNamePrefix(kSelectedSegmentSkinPrefixes[i]);
    }
}

void TavikEmojiKeyboard::becomeActive() {
    emojiTextView_->becomeFirstResponder();
}

void TavikEmojiKeyboard::becomeInactive() {
    if (emojiTextView_->isFirstResponder()) {
        // Set before resigning so that doKeyboardHideAnimation can tell this hide from one caused
        // by a mode change. It is set only while the text view is first responder: with no hide to
        // follow, the flag would linger and swallow the next one.
        tryBecomeInactive_ = true;
        emojiTextView_->resignFirstResponder();
    }
    functionTabBar_->setHidden(true);
    fontTableView_->setHidden(true);
    // The font list has no input view of its own, so leaving font mode this way selects emoji or
    // text by whichever keyboard the text view still carries.
    changeSelectedIndex(emojiTextView_->internalTextView()->inputView() == emojiKeyboard_ ? kEmojiSegment
                                                                                          : kTextSegment);
}

const std::vector<EmojiTables::FancyFont>& TavikEmojiKeyboard::fancyFonts() {
    // An empty table counts as not loaded, so a file that yields no fonts is read again on the
    // next call. Once there is at least one font, the table stays for the bar's lifetime.
    if (!fancyFonts_ || fancyFonts_->empty()) {
        auto file = EmojiTables::readBundlePropertyList("FancyFonts", "plist");
        fancyFonts_ = file ? EmojiTables::fancyFontsFromValue(*file) : std::vector<EmojiTables::FancyFont>{};
        TLOG_INFO("FancyFontsSize={}", fancyFonts_->size());
    }
    return *fancyFonts_;
}

// With a screen 800 high, a height of 300 and tabs 40 high, the tabs start at 500 and the list at
// 540. Only the vertical origins change.
void TavikEmojiKeyboard::setMyHeight(double height) {
    const double screenHeight = UIScreen::mainScreen().bounds().size.height;
    CGRect tabs = functionTabBar_->frame();
    tabs.origin.y = screenHeight - height;
    functionTabBar_->setFrame(tabs);
    CGRect list = fontTableView_->frame();
    list.origin.y = tabs.origin.y + tabs.size.height;
    fontTableView_->setFrame(list);
    reportHeight(height);
}

void TavikEmojiKeyboard::reportHeight(double height) {
    // Holds the bar alive through the callback, in which the delegate may release its last
    // reference. This requires the bar to be owned by a shared_ptr.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->emojiKeyboardViewHeightDidChange(*this, height);
}

const std::vector<std::shared_ptr<UIImage>>& TavikEmojiKeyboard::imagesForSegments() const {
    auto& images = barSegmentImages();
    if (images.normal.empty())
        images.normal = ZXEmojiKeyboardView::imagesOfSkins({segmentSkins_.begin(), segmentSkins_.end()});
    return images.normal;
}

const std::vector<std::shared_ptr<UIImage>>& TavikEmojiKeyboard::imagesForSelectedSegments() const {
    auto& images = barSegmentImages();
    if (images.selected.empty())
        images.selected =
            ZXEmojiKeyboardView::imagesOfSkins({selectedSegmentSkins_.begin(), selectedSegmentSkins_.end()});
    return images.selected;
}

// The one place where the remembered mode, the control's selection and the highlighted image
// change together. Send and done must not pass their own index here, or the mode to return to
// would be lost.
void TavikEmojiKeyboard::changeSelectedIndex(long index) {
    lastSelectedIndex_ = index;
    functionTabBar_->setSelectedSegmentIndex(index);
    setSelectedCategoryImageInSegmentControl(*functionTabBar_, index);
    setNeedsLayout();
}

void TavikEmojiKeyboard::setSelectedCategoryImageInSegmentControl(UISegmentedControl& segments, long index) {
    const auto& normal = imagesForSegments();
    // Every segment gets its normal image back first, which clears the previous highlight. Going
    // from 0 to 2 restores image 0 and then highlights 2; an index outside the list leaves all of
    // them normal.
    for (std::size_t i = 0; i < normal.size(); ++i)
        segments.setImage(normal[i], long(i));
    const auto& selected = imagesForSelectedSegments();
    if (index >= 0 && std::size_t(index) < selected.size())
        segments.setImage(selected[std::size_t(index)], index);
}

// Swaps the input view only when another one is in place, resigning first so that the next
// becomeFirstResponder brings up the new keyboard. A repeated tap in emoji mode just makes sure
// editing is active.
void TavikEmojiKeyboard::clickEmoji(UISegmentedControl* sender) {
    auto input = emojiTextView_->internalTextView();
    if (input->inputView() != emojiKeyboard_) {
        emojiTextView_->resignFirstResponder();
        input->setInputView(emojiKeyboard_);
        input->setKeyboardType(UIKeyboardType::Default);
    }
    emojiTextView_->becomeFirstResponder();
    changeSelectedIndex(sender ? sender->selectedSegmentIndex() : kEmojiSegment);
}

void TavikEmojiKeyboard::clickFont(UISegmentedControl* sender) {
    auto keep = shared_from_this();
    // On a tap the control already reads the font segment here, and that is what makes
    // doKeyboardHideAnimation show the list instead of hiding everything.
    emojiTextView_->resignFirstResponder();
    if (auto d = delegate()) d->emojiKeyBoardViewDidPressFont(*this);
    // The list comes up with the keyboard's hide.
    changeSelectedIndex(sender ? sender->selectedSegmentIndex() : kFontSegment);
}

void TavikEmojiKeyboard::clickText(UISegmentedControl* sender) {
    auto input = emojiTextView_->internalTextView();
    // A null input view means the system keyboard, so the swap is needed only when one is set.
    if (input->inputView()) {
        emojiTextView_->resignFirstResponder();
        input->setInputView(nullptr);
        input->setKeyboardType(UIKeyboardType::ASCIICapable);
    }
    emojiTextView_->becomeFirstResponder();
    changeSelectedIndex(sender ? sender->selectedSegmentIndex() : kTextSegment);
}

void TavikEmojiKeyboard::clickSend(UISegmentedControl*) {
    auto keep = shared_from_this();
    if (auto d = delegate()) d->emojiKeyBoardViewDidPressSend(*this, emojiTextView_->text());
    // A tap changes the control but not lastSelectedIndex_. Sending from text mode leaves the
    // control at 3 and the remembered mode at 2, and this puts the control back to 2. It runs
    // after the delegate call, so a hide triggered in that call still sees the send segment.
    changeSelectedIndex(lastSelectedIndex_);
}

void TavikEmojiKeyboard::clickDone(UISegmentedControl*) {
    auto keep = shared_from_this();
    // Resigning comes before the selection is restored: the hide then sees the done segment and
    // takes the default branch, which hides both bar and list.
    emojiTextView_->resignFirstResponder();
    if (auto d = delegate()) d->emojiKeyBoardViewDidPressDone(*this);
    changeSelectedIndex(lastSelectedIndex_);
}

void TavikEmojiKeyboard::categoryChanged(UISegmentedControl* sender) {
    if (!sender) return;
    switch (sender->selectedSegmentIndex()) {
    case kEmojiSegment:
        clickEmoji(sender);
        break;
    case kFontSegment:
        clickFont(sender);
        break;
    case kTextSegment:
        clickText(sender);
        break;
    case kSendSegment:
        clickSend(sender);
        break;
    case kDoneSegment:
        clickDone(sender);
        break;
    default:
        break;
    }
}

void TavikEmojiKeyboard::keyboardWillShow(const Notification& notification) {
    const CGRect end = CGRectFromString(notification.userInfo[UIKeyboardFrameEndUserInfoKey].asString());
    // Capturing this is enough, since animateAlongKeyboard runs the change before it returns and
    // does not store it.
    animateAlongKeyboard(notification, [this, end] { doKeyboardShowAnimation(end); });
}

void TavikEmojiKeyboard::keyboardWillHide(const Notification& notification) {
    animateAlongKeyboard(notification, [this] { doKeyboardHideAnimation(); });
}

void TavikEmojiKeyboard::doKeyboardShowAnimation(CGRect keyboardEndFrame) {
    const double screenHeight = UIScreen::mainScreen().bounds().size.height;
    const double barHeight = functionTabBar_->frame().size.height;
    CGRect tabs = functionTabBar_->frame();
    // The tabs sit directly on the keyboard: screen 800, keyboard 250 and tabs 40 put them at 510,
    // and 290 is reported.
    tabs.origin = {0, screenHeight - (keyboardEndFrame.size.height + barHeight)};
    functionTabBar_->setFrame(tabs);
    functionTabBar_->setHidden(false);
    fontTableView_->setHidden(true);
    reportHeight(keyboardEndFrame.size.height + barHeight);
}

void TavikEmojiKeyboard::doKeyboardHideAnimation() {
    // The flag is used up here, so just one hide is ignored; becomeInactive hides the bar and list
    // itself.
    if (tryBecomeInactive_) {
        TLOG_WARN("Try becom inactive...");
        tryBecomeInactive_ = false;
        return;
    }
    const double screenHeight = UIScreen::mainScreen().bounds().size.height;
    const double barHeight = functionTabBar_->frame().size.height;
    const double listHeight = fontTableView_->frame().size.height;
    switch (functionTabBar_->selectedSegmentIndex()) {
    // The list takes the place of the keyboard at the bottom edge. With a screen of 800, tabs of
    // 40 and a list of 250, the tabs go to 510 and the list to 550.
    case kFontSegment: {
        const double y = screenHeight - (barHeight + listHeight);
        CGRect tabs = functionTabBar_->frame();
        tabs.origin = {0, y};
        functionTabBar_->setFrame(tabs);
        functionTabBar_->setHidden(false);
        CGRect list = fontTableView_->frame();
        list.origin = {0, y + barHeight};
        fontTableView_->setFrame(list);
        fontTableView_->setHidden(false);
        break;
    }
    // Sending keeps the bar and list as they are, even if the delegate ends editing in its
    // callback.
    case kSendSegment:
        break;
    default:
        functionTabBar_->setHidden(true);
        fontTableView_->setHidden(true);
        break;
    }
}

void TavikEmojiKeyboard::appendText(const std::string& text) {
    emojiTextView_->setText(emojiTextView_->text() + text);
}

void TavikEmojiKeyboard::emojiKeyBoardViewDidUseEmoji(ZXEmojiKeyboardView&, const std::string& emoji) {
    appendText(emoji);
}

void TavikEmojiKeyboard::emojiKeyBoardViewDidPressSpace(ZXEmojiKeyboardView&) {
    appendText(" ");
}

void TavikEmojiKeyboard::emojiKeyBoardViewDidPressReturn(ZXEmojiKeyboardView&) {
    appendText("\n");
}

void TavikEmojiKeyboard::emojiKeyBoardViewDidPressBackSpace(ZXEmojiKeyboardView&) {
    // The last user-perceived character goes whole: cutting a fixed number of UTF-16 units would take a
    // letter with a one-unit emoji, or leave half of a flag or a joined sequence behind.
    const std::string& text = emojiTextView_->text();
    if (text.empty()) return;
    // The start is a byte offset into the UTF-8 text. For "hi" followed by a flag of two four-byte
    // code points it is 2, which leaves "hi".
    emojiTextView_->setText(text.substr(0, ComposedCharacters::lastCharacterStart(text)));
}

long TavikEmojiKeyboard::numberOfRowsInSection(UITableView&, long) {
    // The extra row is the one that selects no font: three fonts give rows 0 to 3, and row 3 lies
    // past the table.
    return long(fancyFonts().size()) + 1;
}

std::string TavikEmojiKeyboard::fontSampleForRow(long row) {
    const auto& fonts = fancyFonts();
    if (row < 0 || std::size_t(row) >= fonts.size()) return kLastFontRowTitle;
    const auto& map = fonts[std::size_t(row)].map;
    std::string sample = kFontSample;
    if (!map) return sample;
    std::string title;
    for (std::size_t at = 0; at < sample.size();) {
        // Steps by the byte length of each decoded character, so multi-byte characters are looked
        // up whole. The lookup is case-sensitive, unlike the one for typing: a map holding only
        // "i" to "1" gives "S1mple Emoj1".
        const std::size_t length = UTF8::decode(sample, at).length;
        const std::string character = sample.substr(at, length);
        const auto found = map->find(character);
        title += found == map->end() ? character : found->second;
        at += length;
    }
    return title;
}

std::shared_ptr<UITableViewCell> TavikEmojiKeyboard::cellForRowAtIndexPath(UITableView& tableView,
                                                                           NSIndexPath indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kFontCellIdentifier);
    if (!cell) cell = UITableViewCell::create(UITableViewCellStyle::Subtitle, kFontCellIdentifier);
    // Set on every call, because a dequeued cell may still carry another row's text.
    cell->textLabel()->setText(fontSampleForRow(indexPath.row));
    return cell;
}

void TavikEmojiKeyboard::didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    // The row is stored unchecked. The last row's index equals the font count, which the typing
    // callback treats as no font.
    selectedFont_ = indexPath.row;
    // Must precede clickText, which takes the new mode from the control's selection.
    functionTabBar_->setSelectedSegmentIndex(kTextSegment);
    clickText(functionTabBar_.get());
}

bool TavikEmojiKeyboard::growingTextViewShouldChangeTextInRange(GrowingTextView&, NSRange range,
                                                                const std::string& text) {
    TLOG_INFO("{} range={}, text={} .....................",
              "growingTextView:shouldChangeTextInRange:replacementText:", describeRange(range), text);
    const auto& fonts = fancyFonts();
    // Index 0 and any index outside the table let the text through unchanged, so a fresh bar types
    // plainly.
    if (selectedFont_ == 0 || selectedFont_ < 0 || std::size_t(selectedFont_) >= fonts.size()) return true;
    const auto& map = fonts[std::size_t(selectedFont_)].map;
    if (!map) return true;
    const std::string typed = lowercased(text);
    // The whole incoming text has to match a key, so a pasted word is not translated letter by
    // letter. Keys are visited in sorted order and the first match wins: if both "A" and "a"
    // exist, "A" serves either case.
    for (const auto& [key, replacement] : *map) {
        if (lowercased(key) != typed) continue;
        appendText(replacement);
        // False makes the text view drop the typed text, whose replacement has already been
        // appended.
        return false;
    }
    return true;
}

bool TavikEmojiKeyboard::growingTextViewShouldBeginEditing(GrowingTextView&) {
    TLOG_INFO("{} .....................", "growingTextViewShouldBeginEditing:");
    return true;
}

bool TavikEmojiKeyboard::growingTextViewShouldEndEditing(GrowingTextView&) {
    TLOG_INFO("{} .....................", "growingTextViewShouldEndEditing:");
    return true;
}

void TavikEmojiKeyboard::growingTextViewDidBeginEditing(GrowingTextView&) {
    TLOG_INFO("{} .....................", "growingTextViewDidBeginEditing:");
}

void TavikEmojiKeyboard::growingTextViewDidEndEditing(GrowingTextView&) {
    TLOG_INFO("{} .....................", "growingTextViewDidEndEditing:");
}

void TavikEmojiKeyboard::growingTextViewDidChange(GrowingTextView&) {
    TLOG_INFO("{} .....................", "growingTextViewDidChange:");
}

void TavikEmojiKeyboard::growingTextViewWillChangeHeight(GrowingTextView&, CGFloat) {
    TLOG_INFO("{} .....................", "growingTextView:willChangeHeight:");
}

void TavikEmojiKeyboard::growingTextViewDidChangeHeight(GrowingTextView&, CGFloat) {
    TLOG_INFO("{} .....................", "growingTextView:didChangeHeight:");
}

void TavikEmojiKeyboard::growingTextViewDidChangeSelection(GrowingTextView&) {
    TLOG_INFO("{} .....................", "growingTextViewDidChangeSelection:");
}

bool TavikEmojiKeyboard::growingTextViewShouldReturn(GrowingTextView&) {
    TLOG_INFO("{} .....................", "growingTextViewShouldReturn:");
    return true;
}

void TavikEmojiKeyboard::resetForTesting() {
    // Clears the lists in place, and the next request for images rebuilds them from the asking
    // bar's skins.
    barSegmentImages() = {};
}
