/*
 * Lays out a paged emoji grid, a page indicator and a category bar, and turns presses on the pages
 * into calls on a delegate. A change of category or page count goes through layoutSubviews, which
 * drops the page views and fills new ones, while scrolling goes through scrollViewDidScroll, which
 * only refills views that have moved out of reach. Both end in setPage and rely on the page
 * control's current page and page count being up to date by then. A used emoji is stored in the
 * user defaults before the delegate hears of it. The segment images are shared by every keyboard
 * in the process.
 */
#include "editing/TavikEmojiKeyboard/ZXEmojiKeyboardView.h"

#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISegmentedControl.h"

#include <algorithm>
#include <cmath>

namespace {

// The position in this table is the category index, shared by both skin tables and the segments of
// the bar, so all must keep one order. The names other than "Recent" are also the keys looked up
// in the emoji lists.
constexpr std::array<const char*, ZXEmojiKeyboardView::kCategoryCount> kCategoryNames{
    "Recent", "People", "Objects", "Nature", "Places", "Symbols"};
// Skins of the selected segment; the "zx-selected-" ones go on the others.
constexpr std::array<const char*, ZXEmojiKeyboardView::kCategoryCount> kSkinPrefixes{
    "zx-recent", "zx-people", "zx-object", "zx-nature", "zx-place", "zx-symbol"};
constexpr std::array<const char*, ZXEmojiKeyboardView::kCategoryCount> kOtherSkinPrefixes{
    "zx-selected-recent", "zx-selected-people", "zx-selected-object",
    "zx-selected-nature", "zx-selected-place",  "zx-selected-symbol"};
constexpr const char* kRecentCategory = "Recent";
// The page indicator keeps this much less than its own height, so it sits tight under the pager.
constexpr double kPageControlHeightTrim = 20;

struct SegmentImages {
    std::vector<std::shared_ptr<UIImage>> selected;
    std::vector<std::shared_ptr<UIImage>> others;
};

// Empty vectors mean "not built yet": the two image getters fill them on first use, and
// resetForTesting empties them again.
SegmentImages& segmentImages() {
    static SegmentImages images;
    return images;
}

} // namespace

// The order of the steps matters. The skins must be decoded before the bar takes its images and
// height from them, the data source set before the default category is asked for, and the page
// control placed before its height positions the bar.
std::shared_ptr<ZXEmojiKeyboardView>
ZXEmojiKeyboardView::initWithDelegate(const std::shared_ptr<ZXEmojiKeyboardViewDelegate>& delegate,
                                      const std::shared_ptr<ZXEmojiKeyboardViewDataSource>& dataSource) {
    auto keyboard = std::make_shared<ZXEmojiKeyboardView>();
    keyboard->initWithFrame(CGRectZero);
    keyboard->decodeUI();
    keyboard->delegate_ = delegate;
    keyboard->dataSource_ = dataSource;
    keyboard->category_ = categoryNameAtIndex(keyboard->defaultSelectedCategory());
    const double width = UIScreen::mainScreen().bounds().size.width;

    auto& scroll = keyboard->emojiPagesScrollView_;
    scroll = UIScrollView::create({{0, 0}, {width, kScrollViewHeight}});
    scroll->setPagingEnabled(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->setDelegate(keyboard);
    keyboard->addSubview(scroll);

    auto& pages = keyboard->pageControl_;
    pages = UIPageControl::create();
    pages->setHidesForSinglePage(true);
    pages->setCurrentPage(0);
    pages->setBackgroundColor(UIColor::clearColor());
    // Gives the page control its frame, without which pageControlHeight below would not include
    // the indicator's real height.
    keyboard->placePageControl(
        keyboard->numberOfPagesForCategory(keyboard->category_, {width, kScrollViewHeight}));
    pages->addTarget(keyboard, &ZXEmojiKeyboardView::pageControlTouched, UIControlEventValueChanged);
    keyboard->addSubview(pages);

    UISegmentedControl::setAppearanceTintColor(segmentTintColor());

    auto& bar = keyboard->segmentsBar_;
    bar = UISegmentedControl::create(keyboard->imagesForSelectedSegments(),
                                     {{0, kScrollViewHeight + keyboard->pageControlHeight()},
                                      {width, keyboard->segmentedControlHeight()}});
    keyboard->setSelectedCategoryImageInSegmentControl(*bar, keyboard->defaultSelectedCategory());
    bar->setSelectedSegmentIndex(keyboard->defaultSelectedCategory());
    bar->addTarget(keyboard, &ZXEmojiKeyboardView::categoryChangedViaSegmentsBar, UIControlEventValueChanged);
    keyboard->addSubview(bar);

    // Comes last because selfHeight adds up the heights of parts that count as 0 until they exist.
    keyboard->setFrame({{0, 0}, {width, keyboard->selfHeight()}});
    return keyboard;
}

// The pages hold a plain pointer to this keyboard, so it is cleared here in case something else
// still keeps a page alive.
ZXEmojiKeyboardView::~ZXEmojiKeyboardView() {
    purgePageViews();
}

// Note the crossing: skins_ holds the images for a selected segment, while selectedSkins_, despite
// its name, holds those for the segments that are not selected.
void ZXEmojiKeyboardView::decodeUI() {
    for (std::size_t i = 0; i < kCategoryCount; ++i) {
        skins_[i] = UIInfo::infoWithImageNamePrefix(kSkinPrefixes[i]);
        selectedSkins_[i] = UIInfo::infoWithImageNamePrefix(kOtherSkinPrefixes[i]);
    }
}

double ZXEmojiKeyboardView::pageControlHeight() const {
    return pageControl_ ? pageControl_->frame().size.height : 0;
}

// The first skin stands for all six, so the bar's height follows the "Recent" image; without that
// record it is 0.
double ZXEmojiKeyboardView::segmentedControlHeight() const {
    return skins_[0] ? skins_[0]->imageRect().size.height : 0;
}

// A file that cannot be read is remembered as empty lists, so it is not tried again and the
// categories other than "Recent" then have no pages.
const EmojiTables::EmojiLists& ZXEmojiKeyboardView::emojis() {
    if (!emojis_) {
        auto file = EmojiTables::readBundlePropertyList("EmojisList", "plist");
        emojis_ = file ? EmojiTables::emojiListsFromValue(*file) : EmojiTables::EmojiLists{};
    }
    return *emojis_;
}

std::string ZXEmojiKeyboardView::categoryNameAtIndex(long index) {
    if (index < 0 || index >= long(kCategoryCount)) return {};
    return kCategoryNames[std::size_t(index)];
}

// The data source is asked anew on each call, and initWithDelegate calls this three times, so its
// answer has to hold steady for the grid and the bar to show the same category.
long ZXEmojiKeyboardView::defaultSelectedCategory() {
    auto source = dataSource();
    const auto answer = source ? source->defaultCategoryForEmojiKeyboardView(*this) : std::nullopt;
    if (!answer) return 1;
    // Outside 0 to 5 there is no such category: the default stands in.
    if (*answer < 0 || *answer >= long(kCategoryCount)) {
        TLOG_ERROR("Emoji keyboard: default category {} is not from 0 to 5; showing People", *answer);
        return 1;
    }
    return *answer;
}

// An answer of 0 is taken as it is and keeps no recents; only a missing data source or a missing
// answer gives the default.
std::uint64_t ZXEmojiKeyboardView::recentEmojisMaintainedCount() {
    auto source = dataSource();
    const auto answer =
        source ? source->recentEmojisMaintainedCountForEmojiKeyboardView(*this) : std::nullopt;
    return answer.value_or(kDefaultRecentsCount);
}

const std::vector<std::shared_ptr<UIImage>>& ZXEmojiKeyboardView::imagesForSelectedSegments() const {
    auto& images = segmentImages();
    if (images.selected.empty()) images.selected = imagesOfSkins({skins_.begin(), skins_.end()});
    return images.selected;
}

const std::vector<std::shared_ptr<UIImage>>& ZXEmojiKeyboardView::imagesForNonSelectedSegments() const {
    auto& images = segmentImages();
    if (images.others.empty()) images.others = imagesOfSkins({selectedSkins_.begin(), selectedSkins_.end()});
    return images.others;
}

std::vector<std::string> ZXEmojiKeyboardView::recentEmojis() const {
    return EmojiTables::stringsFromValue(
        UserDefaults::standardUserDefaults().objectForKey(RecentUsedEmojiCharactersKey), "The recent emoji");
}

// The list is cut at its end, so callers must pass the newest first: with a count of 3, A B C D is
// stored as A B C.
void ZXEmojiKeyboardView::setRecentEmojis(std::vector<std::string> recents) {
    const std::uint64_t kept = recentEmojisMaintainedCount();
    if (recents.size() > kept) recents.resize(std::size_t(kept));
    ValueArray stored(recents.begin(), recents.end());
    UserDefaults::standardUserDefaults().setObject(RecentUsedEmojiCharactersKey, Value(std::move(stored)));
}

// The old entry is erased before the new one goes in front, so an emoji appears once: using C with
// A B C stored gives C A B.
void ZXEmojiKeyboardView::setInRecentsEmoji(const std::string& emoji) {
    auto recents = recentEmojis();
    std::erase(recents, emoji);
    recents.insert(recents.begin(), emoji);
    setRecentEmojis(std::move(recents));
}

// Centres the indicator under the pager for its new page count. CGRectIntegral widens the frame to
// whole points: on a 320 point screen an indicator 70.5 wide starts at 124.75 and ends at 195.25,
// which becomes 124 to 196.
void ZXEmojiKeyboardView::placePageControl(long pages) {
    pageControl_->setNumberOfPages(pages);
    const double width = UIScreen::mainScreen().bounds().size.width;
    const CGSize size = pageControl_->sizeForNumberOfPages(pages);
    pageControl_->setFrame(CGRectIntegral(
        {{(width - size.width) / 2, kScrollViewHeight}, {size.width, size.height - kPageControlHeightTrim}}));
}

void ZXEmojiKeyboardView::layoutSubviews() {
    UIView::layoutSubviews();
    const double width = UIScreen::mainScreen().bounds().size.width;
    const long pages = numberOfPagesForCategory(category_, {width, kScrollViewHeight});
    // The page count can fall when the width changes: 100 emoji take 4 pages at 320 points, with
    // 32 on each, but 3 at 480 points, with 47 on each.
    const long page = std::min(pageControl_->currentPage(), pages);
    placePageControl(pages);
    emojiPagesScrollView_->setFrame({{0, 0}, {width, kScrollViewHeight}});

    // Walks a copy of the list, since each removal changes the scroll view's own.
    for (const auto& view : std::vector(emojiPagesScrollView_->subviews()))
        view->removeFromSuperview();
    const CGSize size = emojiPagesScrollView_->bounds().size;
    emojiPagesScrollView_->setContentOffset({double(page) * size.width, 0});
    emojiPagesScrollView_->setContentSize({double(pages) * size.width, size.height});

    // Must come before setPage. A page view left in pageViews_ would still count as filling its
    // index, and after a change of category its old emoji would stay in use.
    purgePageViews();
    setPage(page);
}

// All segments first get their plain image, which also clears the previous selection. An index
// outside the range then leaves none highlighted.
void ZXEmojiKeyboardView::setSelectedCategoryImageInSegmentControl(UISegmentedControl& segments, long index) {
    const auto& others = imagesForNonSelectedSegments();
    for (std::size_t i = 0; i < others.size(); ++i)
        segments.setImage(others[i], long(i));
    const auto& selected = imagesForSelectedSegments();
    if (index >= 0 && std::size_t(index) < selected.size())
        segments.setImage(selected[std::size_t(index)], index);
}

// Only records the choice and goes back to the first page; the grid itself is rebuilt in the
// layout pass asked for at the end.
void ZXEmojiKeyboardView::categoryChangedViaSegmentsBar(UISegmentedControl* segments) {
    if (!segments) return;
    const long index = segments->selectedSegmentIndex();
    category_ = categoryNameAtIndex(index);
    setSelectedCategoryImageInSegmentControl(*segments, index);
    pageControl_->setCurrentPage(0);
    setNeedsLayout();
}

// Fills no pages itself: the animated scroll moves the offset, and scrollViewDidScroll prepares
// the pages as they come up.
void ZXEmojiKeyboardView::pageControlTouched(UIPageControl* pageControl) {
    const CGSize size = emojiPagesScrollView_->bounds().size;
    const long page = pageControl ? pageControl->currentPage() : 0;
    emojiPagesScrollView_->scrollRectToVisible({{size.width * double(page), 0}, size}, true);
}

void ZXEmojiKeyboardView::scrollViewDidScroll(UIScrollView& scrollView) {
    const long page = pageForContentOffset(scrollView.contentOffset().x, scrollView.bounds().size.width);
    // Scrolling reports many offsets within one page; work is done only when the nearest page
    // changes.
    if (page == pageControl_->currentPage()) return;
    // Set before setPage, because usableEmojiPageView measures distance from the control's current
    // page to decide which views may be taken.
    pageControl_->setCurrentPage(page);
    setPage(page);
}

// True when the index is a real page that no view covers yet. This also turns away the neighbours
// setPage asks for before the first page and after the last.
bool ZXEmojiKeyboardView::requireToSetPageViewForIndex(long index) const {
    if (index < 0 || index >= pageControl_->numberOfPages()) return false;
    const double width = emojiPagesScrollView_->bounds().size.width;
    for (const auto& page : pageViews_)
        if (width > 0 && page->frame().origin.x / width == double(index)) return false;
    return true;
}

// The new page sits at x 0 until setEmojiPageViewInScrollView moves it. Its grid comes from the
// scroll view's bounds, so these must be set before pages are made.
std::shared_ptr<ZXEmojiPageView> ZXEmojiKeyboardView::synthesizeEmojiPageView() {
    const CGSize size = emojiPagesScrollView_->bounds().size;
    auto page = ZXEmojiPageView::initWithFrame(
        {{0, 0}, size}, backSpaceButtonImageForEmojiKeyboardView(), spaceButtonImageForEmojiKeyboardView(),
        returnButtonImageForEmojiKeyboardView(), kButtonSize, numberOfRowsForFrameSize(size),
        numberOfColumnsForFrameSize(size));
    page->setDelegate(this);
    pageViews_.push_back(page);
    emojiPagesScrollView_->addSubview(page);
    return page;
}

std::shared_ptr<ZXEmojiPageView> ZXEmojiKeyboardView::usableEmojiPageView() {
    const double width = emojiPagesScrollView_->bounds().size.width;
    const long current = pageControl_->currentPage();
    for (const auto& page : pageViews_) {
        const long index = width > 0 ? long(page->frame().origin.x / width) : 0;
        // With page 3 current and a width of 320, a view at x 320 is page 1, two away, and is
        // reused; one at x 640 is page 2 and is kept as a neighbour.
        if (std::abs(index - current) > 1) return page;
    }
    return synthesizeEmojiPageView();
}

// Fills the view before moving it into place. The check rejects negative indexes, so the unsigned
// casts below hold. With 32 emoji a page, index 1 takes emoji 32 up to but not including 64.
void ZXEmojiKeyboardView::setEmojiPageViewInScrollView(UIScrollView& scrollView, long index) {
    if (!requireToSetPageViewForIndex(index)) return;
    auto page = usableEmojiPageView();
    const CGSize size = scrollView.bounds().size;
    const std::uint64_t perPage = emojiPerPageForFrameSize(size);
    page->setButtonTexts(
        emojiTextsForCategory(category_, std::uint64_t(index) * perPage, std::uint64_t(index + 1) * perPage));
    page->setFrame({{double(index) * size.width, 0}, size});
}

void ZXEmojiKeyboardView::setPage(long page) {
    setEmojiPageViewInScrollView(*emojiPagesScrollView_, page - 1);
    setEmojiPageViewInScrollView(*emojiPagesScrollView_, page);
    setEmojiPageViewInScrollView(*emojiPagesScrollView_, page + 1);
}

void ZXEmojiKeyboardView::purgePageViews() {
    for (const auto& page : pageViews_)
        page->setDelegate(nullptr);
    pageViews_.clear();
}

std::uint64_t ZXEmojiKeyboardView::numberOfColumnsForFrameSize(CGSize size) {
    return size.width > 0 ? std::uint64_t(std::floor(size.width / kButtonSize.width)) : 0;
}

std::uint64_t ZXEmojiKeyboardView::numberOfRowsForFrameSize(CGSize size) {
    return size.height > 0 ? std::uint64_t(std::floor(size.height / kButtonSize.height)) : 0;
}

// A 320 by 185 page has 7 columns and 5 rows, so 35 cells and 32 emoji. The comparison comes first
// because the subtraction is unsigned and would wrap round for fewer than 3 cells.
std::uint64_t ZXEmojiKeyboardView::emojiPerPageForFrameSize(CGSize size) {
    const std::uint64_t cells = numberOfRowsForFrameSize(size) * numberOfColumnsForFrameSize(size);
    return cells > 3 ? cells - 3 : 0;
}

// For a width of 320, an offset of 100 gives floor(-60 / 320) + 1 = 0, and 160 gives floor(0) + 1
// = 1, so the change falls exactly at half a page.
long ZXEmojiKeyboardView::pageForContentOffset(double x, double width) {
    if (width <= 0) return 0;
    return long(std::floor((x - width / 2) / width)) + 1;
}

std::vector<std::string> ZXEmojiKeyboardView::emojiListForCategory(const std::string& category) {
    if (category == kRecentCategory) return recentEmojis();
    const auto& lists = emojis();
    const auto found = lists.find(category);
    return found == lists.end() ? std::vector<std::string>{} : found->second;
}

long ZXEmojiKeyboardView::numberOfPagesForCategory(const std::string& category, CGSize size) {
    // A single page even when the list is empty or longer than the page; recents beyond the first
    // page's worth stay stored but are not shown.
    if (category == kRecentCategory) return 1;
    // A page with no room for emoji shows none: no pages rather than a division by zero.
    const std::uint64_t perPage = emojiPerPageForFrameSize(size);
    if (perPage == 0) return 0;
    const std::uint64_t count = emojiListForCategory(category).size();
    // Rounds up: 100 emoji at 32 a page give 131 / 32 = 4 pages, the last holding 4.
    return long((count + perPage - 1) / perPage);
}

// The end is clipped to the list, so 96 to 128 of 100 emoji returns the last 4. A start at or past
// that end returns nothing, which keeps the iterators within the list.
std::vector<std::string> ZXEmojiKeyboardView::emojiTextsForCategory(const std::string& category,
                                                                    std::uint64_t from, std::uint64_t to) {
    auto list = emojiListForCategory(category);
    to = std::min<std::uint64_t>(to, list.size());
    if (from >= to) return {};
    return {list.begin() + std::ptrdiff_t(from), list.begin() + std::ptrdiff_t(to)};
}

void ZXEmojiKeyboardView::emojiPageViewDidUseEmoji(ZXEmojiPageView&, const std::string& emoji) {
    // The delegate may let go of the last reference to this keyboard during the call; this one
    // keeps it alive until the method returns. The three handlers below do the same.
    auto keep = shared_from_this();
    setInRecentsEmoji(emoji);
    if (auto d = delegate()) d->emojiKeyBoardViewDidUseEmoji(*this, emoji);
}

void ZXEmojiKeyboardView::emojiPageViewDidPressBackSpace(ZXEmojiPageView&) {
    auto keep = shared_from_this();
    if (auto d = delegate()) d->emojiKeyBoardViewDidPressBackSpace(*this);
}

void ZXEmojiKeyboardView::emojiPageViewDidPressSpace(ZXEmojiPageView&) {
    auto keep = shared_from_this();
    if (auto d = delegate()) d->emojiKeyBoardViewDidPressSpace(*this);
}

void ZXEmojiKeyboardView::emojiPageViewDidPressReturn(ZXEmojiPageView&) {
    auto keep = shared_from_this();
    if (auto d = delegate()) d->emojiKeyBoardViewDidPressReturn(*this);
}

std::shared_ptr<UIImage> ZXEmojiKeyboardView::backSpaceButtonImageForEmojiKeyboardView() {
    return UIImage::imageNamed("backspace");
}

std::shared_ptr<UIImage> ZXEmojiKeyboardView::spaceButtonImageForEmojiKeyboardView() {
    return UIImage::imageNamed("space");
}

std::shared_ptr<UIImage> ZXEmojiKeyboardView::returnButtonImageForEmojiKeyboardView() {
    return UIImage::imageNamed("return");
}

UIColor ZXEmojiKeyboardView::segmentTintColor() {
    return UIColor(161 / 255.0, 160 / 255.0, 165 / 255.0, 1);
}

// Keeps a null entry for a skin that is missing or names no image, so positions still match the
// category indexes.
std::vector<std::shared_ptr<UIImage>>
ZXEmojiKeyboardView::imagesOfSkins(const std::vector<std::shared_ptr<UIInfo>>& skins) {
    std::vector<std::shared_ptr<UIImage>> images;
    for (const auto& skin : skins)
        images.push_back(skin && skin->imageName() ? UIImage::imageNamed(*skin->imageName()) : nullptr);
    return images;
}

// The next call of each image getter builds its images again, from the skins of the keyboard it is
// called on.
void ZXEmojiKeyboardView::resetForTesting() {
    segmentImages() = {};
}
