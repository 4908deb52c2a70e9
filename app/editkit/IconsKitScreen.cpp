#include "IconsKitScreen.h"

#include "EditKitSample.h"

#include "editing/UIView/MultiLineUIPageControl.h"
#include "editing/UIView/TavikScrollView.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIFont.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

#include <cmath>

namespace {

// The icons touch side by side: the aspect-fitted photo leaves its own margins, so that pages of whole
// icons are exactly as wide as the grid's window and page by page.
constexpr CGFloat kIconsKitRowGap = 12;
constexpr CGFloat kIconsKitTop = 80;

} // namespace

std::shared_ptr<UIViewController> IconsKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<IconsKitScreen>();
}

void IconsKitScreen::viewDidLoad() {
    const CGSize screen = UIScreen::mainScreen().bounds().size;
    view()->setBackgroundColor(UIColor::colorWithWhite(0.15, 1));

    // Four icons a row across the screen, less a margin of a sixteenth of an icon each side.
    const CGFloat icon = std::floor(screen.width / (kIconsPerRow + 0.3125));
    const CGFloat inset = (screen.width - kIconsPerRow * icon) / 2;
    auto panel = std::make_shared<UIInfo>();
    panel->setImageRect(
        {{0, kIconsKitTop}, {screen.width, kRowsPerPage * (icon + kIconsKitRowGap) + 2 * inset}});
    auto first = std::make_shared<UIInfo>();
    first->setImageRect({{inset, kIconsKitTop + inset}, {icon, icon}});
    first->setImageAdditionalInfo(0);
    first->setImageAdditionalInfo1(kIconsKitRowGap);
    grid_ = TavikScrollView::create(panel, first, kIconsPerRow, kRowsPerPage, kIconCount, false, view());
    grid_->setBackgroundColor(UIColor::colorWithWhite(0.25, 1));
    grid_->scrollView()->setPagingEnabled(true);
    // The screen follows the grid's pages; the grid itself reports nothing.
    grid_->scrollView()->setDelegate(std::dynamic_pointer_cast<IconsKitScreen>(shared_from_this()));

    auto photo = EditKitSample::photo();
    for (long i = 0; i < kIconCount; ++i) {
        auto view = std::dynamic_pointer_cast<UIImageView>(grid_->scrollView()->viewWithTag(int(i)));
        if (!view) continue;
        view->setImage(photo);
        auto number = UILabel::create({{0, icon - 22}, {icon, 20}});
        number->setText(std::to_string(i + 1));
        number->setTextAlignment(NSTextAlignment::Center);
        number->setTextColor(UIColor::whiteColor());
        number->setFont(UIFont::boldSystemFontOfSize(15));
        view->addSubview(number);
    }

    const long pages = (kIconCount + kIconsPerRow * kRowsPerPage - 1) / (kIconsPerRow * kRowsPerPage);
    const CGFloat top = CGRectGetMaxY(grid_->frame()) + 12;
    pageControl_ = MultiLineUIPageControl::create({{0, top}, {screen.width, 40}});
    pageControl_->setNumberOfPages(pages);
    pageControl_->setFrame({{0, top}, {screen.width, pageControl_->heightThatFits()}});
    // Every touch that hit a dot ends inside; the platform's value change only follows the middle rule.
    pageControl_->addTarget(
        this, [this](UIControl&, UIEvent*) { dotTapped(); }, UIControlEventTouchUpInside);
    view()->addSubview(pageControl_);
    TLOG_INFO("editkit: the grid holds {} icons on {} pages; the page control takes {} lines", kIconCount,
              pages, pageControl_->numberOfLines());
    EditKitSample::addBackButton(*view());
}

CGFloat IconsKitScreen::pageWidth() const {
    return grid_->scrollView()->bounds().size.width;
}

void IconsKitScreen::dotTapped() {
    // The platform control moved one page towards the touch; the dot touched is the page wanted.
    const long page = pageControl_->myCurrentPage();
    pageControl_->setCurrentPage(page);
    auto scroll = grid_->scrollView();
    const CGFloat x = std::min(page * pageWidth(), scroll->maximumContentOffset().x);
    scroll->setContentOffset({x, 0}, true);
    TLOG_INFO("editkit: dot {} was tapped", page);
}

void IconsKitScreen::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
    if (pageWidth() <= 0) return;
    const long page = std::lround(scrollView.contentOffset().x / pageWidth());
    pageControl_->setCurrentPage(page);
    TLOG_INFO("editkit: the grid came to rest on page {}", page);
}
