/*
 * Supplies a paged view with its page count, page size and pages, and logs where it comes to rest
 * and what is tapped. Pages are recycled: a page is built with its label once, then given its
 * picture and number each time it is handed out. The screen registers as data source and delegate
 * before it calls reloadData, so that the view has something to ask.
 */
#include "FlowKitScreen.h"

#include "EditKitSample.h"

#include "platform/core/Log.h"
#include "platform/graphics/UIFont.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIScreen.h"

namespace {

// Sets both the dots of the page control and the data source's answer, which keeps the two equal.
constexpr long kFlowPageCount = 5;

} // namespace

std::shared_ptr<UIViewController> FlowKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<FlowKitScreen>();
}

void FlowKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    view()->setBackgroundColor(UIColor::colorWithWhite(0.15, 1));

    // Leaves 80 points free above and below. On a screen 844 points high the view is 684 high, and
    // the page control sits under it from 784 to 814.
    flowView_ = CorvaneView::create(CGRectMake(0, 80, bounds.size.width, bounds.size.height - 160));
    auto self = std::dynamic_pointer_cast<FlowKitScreen>(shared_from_this());
    flowView_->setDataSource(self);
    flowView_->setDelegate(self);
    flowView_->setMinimumPageAlpha(0.4);
    flowView_->setMinimumPageScale(0.8);
    auto pageControl = UIPageControl::create(CGRectMake(0, bounds.size.height - 60, bounds.size.width, 30));
    pageControl->setNumberOfPages(kFlowPageCount);
    view()->addSubview(pageControl);
    flowView_->setPageControl(pageControl);
    view()->addSubview(flowView_);
    flowView_->reloadData();
    EditKitSample::addBackButton(*view());
}

std::optional<long> FlowKitScreen::numberOfPagesInFlowView(CorvaneView&) {
    return kFlowPageCount;
}

std::shared_ptr<UIView> FlowKitScreen::flowViewCellForPageAtIndex(CorvaneView& flowView, long index) {
    // The cast gives null both when there is nothing to reuse and when the view is of another
    // type; either way a new page is built.
    auto page = std::dynamic_pointer_cast<UIImageView>(flowView.dequeueReusableCell());
    if (!page) {
        page = UIImageView::create(CGRectZero);
        page->setContentMode(UIViewContentMode::ScaleAspectFill);
        page->setClipsToBounds(true);
        auto label = UILabel::create(CGRectMake(12, 8, 120, 40));
        // The tag is how a recycled page's label is found again below, so no second label is ever
        // added.
        label->setTag(1);
        label->setFont(UIFont::boldSystemFontOfSize(24));
        label->setTextColor(UIColor::whiteColor());
        page->addSubview(label);
    }
    page->setImage(EditKitSample::photo());
    if (auto label = std::dynamic_pointer_cast<UILabel>(page->viewWithTag(1))) {
        label->setText("Page " + std::to_string(index + 1));
    }
    return page;
}

std::optional<CGSize> FlowKitScreen::sizeForPageInFlowView(CorvaneView& flowView) {
    // Narrower than the view, so that the neighbours show at the sides.
    const CGFloat width = flowView.bounds().size.width * 0.7;
    // Portrait, three to four: a view 400 points wide gets pages of 280 by about 373.
    return CGSizeMake(width, width * 4 / 3);
}

void FlowKitScreen::flowViewDidScrollToPageAtIndex(CorvaneView&, long index) {
    TLOG_INFO("editkit: the flow view came to rest on page {}", index);
}

void FlowKitScreen::flowViewDidTapPageAtIndex(CorvaneView&, long index) {
    TLOG_INFO("editkit: page {} was tapped", index);
}
