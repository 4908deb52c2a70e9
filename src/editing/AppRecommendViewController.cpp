/*
 * Builds the discover screen once its view has loaded, then answers the cover flow's questions
 * about pages. The layout infos are fetched first, then the head is drawn, then the flow and its
 * page indicator, since both drawing steps read those infos. Title, page count, cells and taps all
 * go through currentAdInfoArr, so they agree on one list and one numbering. Scrolling feeds the
 * new index back into the indicator and the title; tapping leads to the owner's Game Center page
 * or to an App Store page.
 */
#include "editing/AppRecommendViewController.h"

#include "ads/SKStoreProductViewController+Tavik.h"
#include "ads/UIImageView+Material.h"
#include "foundation/UIButton+Tavik.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIImageView+Tavik.h"
#include "foundation/UIInfo.h"
#include "foundation/UILabel+LabelText.h"
#include "foundation/UILabel+Tavik.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Weakly.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIScreen.h"

// The cast gives a null pointer if the object is not of this type.
std::shared_ptr<AppRecommendViewController> AppRecommendViewController::self() {
    return std::dynamic_pointer_cast<AppRecommendViewController>(selfPtr());
}

// The kept value is a copy of the list, though its entries are shared. While the chosen list is
// missing nothing is kept, so each call looks again and picks up a list assigned later; once one
// is found, a new language or a new adInfoCN or adInfoEN no longer changes it.
const std::optional<AppRecommendViewController::ConfigList>& AppRecommendViewController::currentAdInfoArr() {
    if (!currentAdInfoArr_) {
        currentAdInfoArr_ = UIInfo::isChinese() ? adInfoCN : adInfoEN;
    }
    return currentAdInfoArr_;
}

// The two parts are joined as they are, so the setting must already end with the separator.
std::string AppRecommendViewController::imageURL(const std::string& adImageName) {
    const char* setting = UIInfo::isChinese() ? "RecommendImageBaseURLCN" : "RecommendImageBaseURL";
    return Settings::shared().string(setting) + adImageName;
}

void AppRecommendViewController::viewDidLoad() {
    TavikViewController::viewDidLoad();
    decodeUI();
    implementParentClassProperty();
    drawHeadView();
    drawContentView();
}

void AppRecommendViewController::decodeUI() {
    headBgUI_ = UIInfo::infoWithImageNamePrefix("discover-head-bg-image");
    headBackButtonUI_ = UIInfo::infoWithImageNamePrefix("discover-head-cancel-button");
    adSizeUI_ = UIInfo::infoWithImageNamePrefix("discover-material-bg-image");
}

void AppRecommendViewController::implementParentClassProperty() {
    setDisplayBannerAD(false);
    setSubVCDelegate(self());
}

void AppRecommendViewController::drawHeadView() {
    const auto& root = view();
    if (backgroundUI) {
        UIImageViewTavik::imageViewWithBGImagePrefix(backgroundUI, root);
    } else {
        root->setBackgroundColor(UIColor::blackColor());
    }
    const auto& head = headBackgroundUI ? headBackgroundUI : headBgUI_;
    UIImageViewTavik::imageViewWithBGImagePrefix(head, root);
    // The handler goes through weakly because a strong pointer held by the button would tie
    // controller, view and button into a cycle.
    setBackButton(UIButtonTavik::buttonWithBGImagePrefix(
        headCancelButtonUI ? headCancelButtonUI : headBackButtonUI_, root, this,
        weakly(self(), [](AppRecommendViewController& s, UIControl&, UIEvent*) { s.onBack(); })));
    headTitleLabel_ = UILabelTavik::labelWithBGImagePrefix(head, root);
    // This tests for a missing list, not an empty one, and only logs: drawing goes on, with a
    // blank title when the list in use has no first entry.
    if (!adInfoCN || !adInfoEN) {
        TLOG_ERROR("传入的数组不能为空");
    }
    const auto& list = currentAdInfoArr();
    std::string title;
    if (list && !list->empty() && list->front()) {
        title = list->front()->titleName.value_or("");
    }
    // The size follows the standard head's height, even when headBackgroundUI supplies the
    // picture: a head 60 high gives 20.
    const double fontSize = headBgUI_ ? headBgUI_->imageRect().size.height / 3 : 17;
    UILabelLabelText::setLabelText(headTitleLabel_, title, fontSize, "", UIColor::whiteColor(),
                                   NSTextAlignment::Center);
}

void AppRecommendViewController::drawContentView() {
    creatPageFlowView();
}

void AppRecommendViewController::creatPageFlowView() {
    const CGRect screen = UIScreen::mainScreen().bounds();
    const CGRect page = adSizeUI_ ? adSizeUI_->imageRect() : CGRectZero;
    CGRect frame;
    // The iPad takes the page's own top and height. Elsewhere the height keeps the page's
    // proportions at full screen width: a 600 x 800 page on a screen 300 wide becomes 400 high. A
    // page without width gives height 0 instead of a division by zero.
    if (UIDeviceHardware::isPad()) {
        frame = CGRectMake(0, page.origin.y, screen.size.width, page.size.height);
    } else {
        const CGFloat y = headBgUI_ ? headBgUI_->imageRect().size.height : 0;
        const CGFloat height =
            page.size.width > 0 ? page.size.height * screen.size.width / page.size.width : 0;
        frame = CGRectMake(0, y, screen.size.width, height);
    }
    flowView_ = CorvaneView::create(frame);
    flowView_->setDataSource(self());
    flowView_->setDelegate(self());
    flowView_->setMinimumPageAlpha(0.5);
    flowView_->setMinimumPageScale(0.8);
    view()->addSubview(flowView_);

    pageControl_ = UIPageControl::create(CGRectMake(0, screen.size.height - 50, screen.size.width, 0));
    pageControl_->setCurrentPage(0);
    pageControl_->setPageIndicatorTintColor(UIColor::grayColor());
    pageControl_->setCurrentPageIndicatorTintColor(UIColor::whiteColor());
    flowView_->setPageControl(pageControl_);
    view()->addSubview(pageControl_);
}

std::optional<long> AppRecommendViewController::numberOfPagesInFlowView(CorvaneView&) {
    const auto& list = currentAdInfoArr();
    return list ? long(list->size()) : 0L;
}

std::shared_ptr<UIView> AppRecommendViewController::flowViewCellForPageAtIndex(CorvaneView& flow,
                                                                               long index) {
    // The cast gives null both when there is no cell to reuse and when it is not an image view, so
    // one branch covers both.
    auto cell = std::dynamic_pointer_cast<UIImageView>(flow.dequeueReusableCell());
    if (!cell) {
        cell = UIImageView::create();
    }
    // The tag and the number passed with the image request are the same, so page 3 has 10003 in
    // both. The grey has to be set on reused cells too, because a finished download cleared it.
    cell->setTag(int(index) + 10000);
    cell->setBackgroundColor(UIColor::darkGrayColor());
    const auto& list = currentAdInfoArr();
    // A null entry gets no image request and the cell stays plain grey.
    if (list && index >= 0 && index < long(list->size()) && list->at(std::size_t(index))) {
        const auto& entry = list->at(std::size_t(index));
        UIImageViewMaterial::attachImageWithMaterialPath(cell, imageURL(entry->adImageName.value_or("")),
                                                         false, self(), index + 10000, nullptr);
    }
    return cell;
}

std::optional<CGSize> AppRecommendViewController::sizeForPageInFlowView(CorvaneView&) {
    return adSizeUI_ ? adSizeUI_->imageRect().size : CGSizeZero;
}

// The indicator follows each index it is given; the title keeps its former text when that index
// has no entry.
void AppRecommendViewController::flowViewDidScrollToPageAtIndex(CorvaneView&, long index) {
    pageControl_->setCurrentPage(index);
    const auto& list = currentAdInfoArr();
    if (list && index >= 0 && index < long(list->size()) && list->at(std::size_t(index))) {
        headTitleLabel_->setText(list->at(std::size_t(index))->titleName.value_or(""));
    }
}

void AppRecommendViewController::flowViewDidTapPageAtIndex(CorvaneView&, long index) {
    const auto& list = currentAdInfoArr();
    if (!list || index < 0 || index >= long(list->size()) || !list->at(std::size_t(index))) {
        return;
    }
    const auto& entry = list->at(std::size_t(index));
    // Only an id that is present and empty means Game Center; an absent one goes on to the store
    // call below.
    if (entry->ad_Id && entry->ad_Id->empty()) {
        TLOG_INFO("click game center button");
        auto d = delegate.lock();
        // An owner that is gone and one that keeps the default answer of false end in the same log
        // line.
        if (!d || !d->AppRecommendViewControllerGameCenterButtonDidTap()) {
            TLOG_ERROR("[AppRecommendViewController] The delegate does not handle the Game Center page");
        }
        return;
    }
    SKStoreProductViewControllerTavik::presentWithRoot(self(), 1, self(), entry->ad_Id);
}

void AppRecommendViewController::imageViewWillDownload(UIImageView&) {}

// Takes away the grey that flowViewCellForPageAtIndex put behind the picture; a failed download
// leaves it in place.
void AppRecommendViewController::imageView(UIImageView& imageView, const std::shared_ptr<UIImage>&) {
    imageView.setBackgroundColor(UIColor::clearColor());
}

void AppRecommendViewController::imageViewDidFailed(UIImageView&) {}

void AppRecommendViewController::productViewControllerDidFinish(SKStoreProductViewController& controller) {
    TavikViewController::productViewControllerDidFinish(controller.shared_from_this());
}
