#pragma once
// The discover screen: a head with the current recommendation's title over a paged cover flow of large
// promotion images, one page per recommended app, with a page indicator. Tapping a page opens that app's
// App Store page inside the app; a page with an empty app id stands for Game Center. The images come from
// the maker's object store (settings "RecommendImageBaseURLCN" and "RecommendImageBaseURL") through the
// material image cache.

#include "ads/UIImageViewMaterialDelegate.h"
#include "appshell/AppRecommendMaterialConfig.h"
#include "appshell/TavikViewController.h"
#include "editing/AppRecommendViewControllerDelegate.h"
#include "editing/CorvaneView.h"
#include "platform/sdk/SKStoreProductViewController.h"

#include <memory>
#include <optional>
#include <vector>

class UIInfo;
class UILabel;
class UIPageControl;

class AppRecommendViewController : public TavikViewController,
                                   public TavikViewControllerDelegate,
                                   public CorvaneViewDataSource,
                                   public CorvaneViewDelegate,
                                   public UIImageViewMaterialDelegate {
public:
    using ConfigList = std::vector<std::shared_ptr<AppRecommendMaterialConfig>>;

    std::optional<ConfigList> adInfoCN;
    std::optional<ConfigList> adInfoEN;
    std::weak_ptr<AppRecommendViewControllerDelegate> delegate;
    std::shared_ptr<UIInfo> backgroundUI;
    std::shared_ptr<UIInfo> headBackgroundUI;
    std::shared_ptr<UIInfo> headCancelButtonUI;

    // The list in use: chosen by interface language on first use, then kept; nullopt while it is missing.
    const std::optional<ConfigList>& currentAdInfoArr();

    const std::shared_ptr<CorvaneView>& flowView() const { return flowView_; }
    const std::shared_ptr<UIPageControl>& pageControl() const { return pageControl_; }
    const std::shared_ptr<UILabel>& headTitleLabel() const { return headTitleLabel_; }
    // The image address of an entry's image name.
    static std::string imageURL(const std::string& adImageName);

    void viewDidLoad() override;

    // CorvaneViewDataSource / CorvaneViewDelegate
    std::optional<long> numberOfPagesInFlowView(CorvaneView& flowView) override;
    std::shared_ptr<UIView> flowViewCellForPageAtIndex(CorvaneView& flowView, long index) override;
    std::optional<CGSize> sizeForPageInFlowView(CorvaneView& flowView) override;
    void flowViewDidScrollToPageAtIndex(CorvaneView& flowView, long index) override;
    void flowViewDidTapPageAtIndex(CorvaneView& flowView, long index) override;
    // UIImageViewMaterialDelegate
    void imageViewWillDownload(UIImageView& imageView) override;
    void imageView(UIImageView& imageView, const std::shared_ptr<UIImage>& didDownloaded) override;
    void imageViewDidFailed(UIImageView& imageView) override;
    // SKStoreProductViewControllerDelegate
    void productViewControllerDidFinish(SKStoreProductViewController& controller) override;

private:
    void decodeUI();
    void implementParentClassProperty();
    void drawHeadView();
    void drawContentView();
    void creatPageFlowView();
    std::shared_ptr<AppRecommendViewController> self();

    std::optional<ConfigList> currentAdInfoArr_;
    std::shared_ptr<UIInfo> headBgUI_, headBackButtonUI_, adSizeUI_;
    std::shared_ptr<CorvaneView> flowView_;
    std::shared_ptr<UIPageControl> pageControl_;
    std::shared_ptr<UILabel> headTitleLabel_;
};
