#pragma once
// An on-screen keyboard of emoji, installed as a text input's input view in place of the system keyboard:
// a horizontally paged grid of emoji (185 points tall), a page indicator under it and a bar of six category
// segments at the bottom. Category 0, "Recent", shows the recently used emoji, kept in the user defaults
// under "RecentUsedEmojiCharactersKey" (most recent first, at most the data source's count or 50); the
// others come from the bundle's "EmojisList.plist". Only the shown page and its two neighbours exist as
// page views; a page view two or more pages away is moved and refilled while scrolling.
//
//   auto keyboard = ZXEmojiKeyboardView::initWithDelegate(bar, bar); // the bar hears every press
//   textView->setInputView(keyboard);

#include "editing/TavikEmojiKeyboard/EmojiTables.h"
#include "editing/TavikEmojiKeyboard/ZXEmojiPageView.h"
#include "platform/ui/UIScrollView.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIImage;
class UIInfo;
class UIPageControl;
class UISegmentedControl;
class ZXEmojiKeyboardView;

inline constexpr const char* RecentUsedEmojiCharactersKey = "RecentUsedEmojiCharactersKey";

class ZXEmojiKeyboardViewDelegate {
public:
    virtual ~ZXEmojiKeyboardViewDelegate() = default;
    virtual void emojiKeyBoardViewDidUseEmoji(ZXEmojiKeyboardView& keyboard, const std::string& emoji) = 0;
    virtual void emojiKeyBoardViewDidPressBackSpace(ZXEmojiKeyboardView& keyboard) = 0;
    virtual void emojiKeyBoardViewDidPressSpace(ZXEmojiKeyboardView& keyboard) = 0;
    virtual void emojiKeyBoardViewDidPressReturn(ZXEmojiKeyboardView& keyboard) = 0;
};

// Both optional: nullopt means "not answered".
class ZXEmojiKeyboardViewDataSource {
public:
    virtual ~ZXEmojiKeyboardViewDataSource() = default;
    // The category shown first, 0 to 5 (default 1, "People").
    virtual std::optional<long> defaultCategoryForEmojiKeyboardView(ZXEmojiKeyboardView& keyboard) {
        (void)keyboard;
        return std::nullopt;
    }
    // The most recents kept (default 50).
    virtual std::optional<std::uint64_t>
    recentEmojisMaintainedCountForEmojiKeyboardView(ZXEmojiKeyboardView& keyboard) {
        (void)keyboard;
        return std::nullopt;
    }
};

class ZXEmojiKeyboardView : public UIView, public UIScrollViewDelegate, public ZXEmojiPageViewDelegate {
public:
    static constexpr double kScrollViewHeight = 185;
    // One emoji button's cell, in points.
    static constexpr CGSize kButtonSize{45, 37};
    static constexpr std::size_t kCategoryCount = 6;
    static constexpr std::uint64_t kDefaultRecentsCount = 50;

    // Sized to the screen's width and selfHeight. Both are held weakly and may be the same object.
    static std::shared_ptr<ZXEmojiKeyboardView>
    initWithDelegate(const std::shared_ptr<ZXEmojiKeyboardViewDelegate>& delegate,
                     const std::shared_ptr<ZXEmojiKeyboardViewDataSource>& dataSource);
    ~ZXEmojiKeyboardView() override;

    void decodeUI();
    // Heights in points: the pager (185), the page indicator's frame, the segment skin's rectangle, and
    // their sum.
    double scrollViewHeight() const { return kScrollViewHeight; }
    double pageControlHeight() const;
    double segmentedControlHeight() const;
    double selfHeight() const { return scrollViewHeight() + pageControlHeight() + segmentedControlHeight(); }

    // The emoji file, read on first use and kept.
    const EmojiTables::EmojiLists& emojis();
    // "Recent", "People", "Objects", "Nature", "Places", "Symbols"; empty out of range.
    static std::string categoryNameAtIndex(long index);
    long defaultSelectedCategory();
    std::uint64_t recentEmojisMaintainedCount();
    // Six images per state in category order, built once per process from the first keyboard's skins.
    const std::vector<std::shared_ptr<UIImage>>& imagesForSelectedSegments() const;
    const std::vector<std::shared_ptr<UIImage>>& imagesForNonSelectedSegments() const;

    // The stored recents: the strings the stored array holds.
    std::vector<std::string> recentEmojis() const;
    // Keeps at most recentEmojisMaintainedCount entries (the oldest go) and stores them.
    void setRecentEmojis(std::vector<std::string> recents);
    // Moves the emoji to the front of the recents and stores them.
    void setInRecentsEmoji(const std::string& emoji);

    void layoutSubviews() override;
    void setSelectedCategoryImageInSegmentControl(UISegmentedControl& segments, long index);
    void categoryChangedViaSegmentsBar(UISegmentedControl* segments);
    void pageControlTouched(UIPageControl* pageControl);
    void scrollViewDidScroll(UIScrollView& scrollView) override;

    // Paging, for the layout pass and the scroll handler.
    bool requireToSetPageViewForIndex(long index) const;
    std::shared_ptr<ZXEmojiPageView> synthesizeEmojiPageView();
    std::shared_ptr<ZXEmojiPageView> usableEmojiPageView();
    void setEmojiPageViewInScrollView(UIScrollView& scrollView, long index);
    void setPage(long page);
    void purgePageViews();

    // Grid arithmetic (sizes in points): floor(width / 45) columns, floor(height / 37) rows.
    static std::uint64_t numberOfColumnsForFrameSize(CGSize size);
    static std::uint64_t numberOfRowsForFrameSize(CGSize size);
    // Emoji on one page of that size: the cells less the three function keys; 0 when there are not more.
    static std::uint64_t emojiPerPageForFrameSize(CGSize size);
    // The page under a horizontal offset: the nearest page, a half page counting towards the next.
    static long pageForContentOffset(double x, double width);

    std::vector<std::string> emojiListForCategory(const std::string& category);
    // 1 for "Recent"; else the list's pages of emojiPerPageForFrameSize, the last one possibly short; 0
    // when the page has no room for emoji.
    long numberOfPagesForCategory(const std::string& category, CGSize size);
    std::vector<std::string> emojiTextsForCategory(const std::string& category, std::uint64_t from,
                                                   std::uint64_t to);

    void emojiPageViewDidUseEmoji(ZXEmojiPageView& page, const std::string& emoji) override;
    void emojiPageViewDidPressBackSpace(ZXEmojiPageView& page) override;
    void emojiPageViewDidPressSpace(ZXEmojiPageView& page) override;
    void emojiPageViewDidPressReturn(ZXEmojiPageView& page) override;

    static std::shared_ptr<UIImage> backSpaceButtonImageForEmojiKeyboardView();
    static std::shared_ptr<UIImage> spaceButtonImageForEmojiKeyboardView();
    static std::shared_ptr<UIImage> returnButtonImageForEmojiKeyboardView();

    const std::shared_ptr<UIScrollView>& emojiPagesScrollView() const { return emojiPagesScrollView_; }
    const std::shared_ptr<UIPageControl>& pageControl() const { return pageControl_; }
    const std::shared_ptr<UISegmentedControl>& segmentsBar() const { return segmentsBar_; }
    std::shared_ptr<ZXEmojiKeyboardViewDelegate> delegate() const { return delegate_.lock(); }
    std::shared_ptr<ZXEmojiKeyboardViewDataSource> dataSource() const { return dataSource_.lock(); }
    const std::vector<std::shared_ptr<ZXEmojiPageView>>& pageViews() const { return pageViews_; }
    const std::string& category() const { return category_; }

    // Forgets the process-wide segment images, for tests.
    static void resetForTesting();

    // Shared with the input bar: the tint every segmented control takes once a keyboard or a bar is made
    // (red 161, green 160, blue 165), and the images that skin records name (null where a record is).
    static UIColor segmentTintColor();
    static std::vector<std::shared_ptr<UIImage>>
    imagesOfSkins(const std::vector<std::shared_ptr<UIInfo>>& skins);

private:
    void placePageControl(long pages);

    std::array<std::shared_ptr<UIInfo>, kCategoryCount> skins_;
    std::array<std::shared_ptr<UIInfo>, kCategoryCount> selectedSkins_;
    std::shared_ptr<UIScrollView> emojiPagesScrollView_;
    std::shared_ptr<UIPageControl> pageControl_;
    std::shared_ptr<UISegmentedControl> segmentsBar_;
    std::weak_ptr<ZXEmojiKeyboardViewDelegate> delegate_;
    std::weak_ptr<ZXEmojiKeyboardViewDataSource> dataSource_;
    std::optional<EmojiTables::EmojiLists> emojis_;
    std::vector<std::shared_ptr<ZXEmojiPageView>> pageViews_;
    std::string category_;
};
