#pragma once
// The first step of a cut-out: the user draws a freehand closed line around part of a photo; "Use" cuts
// the inside out (transparent outside, cropped to the line's box) and hands it, over the default background
// "eraser-default-bg", to the erase editor (prefix "eraser", made once and kept, so its brush settings stay
// from cut to cut). The editor's done opens the save sheet, whose choice goes to the delegate with the
// image; the screen saves nothing itself. One instance serves the app (sharedInstance).
//
//     auto lasso = LassoViewController::sharedInstance();
//     lasso->setDelegate(self);
//     lasso->setOriginalLassoImage(photo);
//     TavikAD::pushViewController(lasso, true);

#include <cstdint>
#include <memory>

#include "appshell/TavikViewController.h"
#include "editing/Erase/EraseEditViewControllerDelegate.h"
#include "editing/Erase/LassoViewControllerDelegate.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UILassoPathView.h"
#include "platform/ui/UIPopTipView.h"

class EraseEditViewController;
class UIImage;
class UIImageView;
class UIInfo;

class LassoViewController : public TavikViewController,
                            public TavikViewControllerDelegate,
                            public UIActionSheetDelegate,
                            public UILassoPathViewDelegate,
                            public UIPopTipViewDelegate,
                            public EraseEditViewControllerDelegate {
public:
    inline static constexpr int kLassoSheetTag = 2015;
    inline static constexpr int kSaveSheetTag = 2016;
    inline static constexpr std::int64_t kLassoHelpType = 3;
    inline static constexpr std::int64_t kEraserHelpType = 1;
    inline static constexpr const char* kEditorNamePrefix = "eraser";
    inline static constexpr const char* kDefaultBackgroundName = "eraser-default-bg";

    // The one instance, made on the first call.
    static std::shared_ptr<LassoViewController> sharedInstance();
    // A separate instance, logged as a misuse ("Use sharedInstance instead...").
    static std::shared_ptr<LassoViewController> create();
    static void resetForTesting();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void onBack() override;
    void onNext();
    void resetLassoView();
    // The photo area: between the head bar and the screen's bottom, inset 2, less the banner's height.
    CGRect containerRect() const;

    std::shared_ptr<LassoViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LassoViewControllerDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<UIImage>& originalLassoImage() const { return originalLassoImage_; }
    // Shown at the next appearance (also when it is the same photo). A photo that is missing or has a side
    // of zero is refused, logged, and the screen keeps what it had.
    void setOriginalLassoImage(std::shared_ptr<UIImage> image);

    // --- Reports ---
    void lassoPathViewDidEndLine(UILassoPathView& view) override;
    void popTipViewWasDismissedByUser(UIPopTipView& popTipView) override;
    void eraseEditViewControllerCanceld(EraseEditViewController& controller) override;
    void eraseEditViewControllerFinished(EraseEditViewController& controller,
                                         const std::shared_ptr<UIImage>& image) override;
    // Answered on the next turn of the main queue, after the sheet has gone.
    void actionSheetClickedButtonAtIndex(UIActionSheet& actionSheet, long buttonIndex) override;

    // --- Parts, for the host's tests and scripted roads ---
    const std::shared_ptr<UIImageView>& imageViewForLasso() const { return imageViewForLasso_; }
    const std::shared_ptr<UILassoPathView>& lassoPathView() const { return lassoPathView_; }
    std::int64_t currentLassoState() const { return currentLassoState_; }
    const std::shared_ptr<EraseEditViewController>& eraseEditViewController() const {
        return eraseEditViewController_;
    }
    const std::shared_ptr<UIImage>& imageAfterLassoAndEraser() const { return imageAfterLassoAndEraser_; }
    const std::shared_ptr<UIButton>& doneButton() const { return doneButton_; }

private:
    void decodeImage();
    void drawBackGroundView();
    void drawHeadView();
    void drawContent();
    void actionSheetForLasso(long otherIndex, bool cancelled);
    void actionSheetForErase(long otherIndex, bool cancelled);
    void handOver(const std::shared_ptr<UIImage>& cut);
    std::shared_ptr<LassoViewController> self();

    std::shared_ptr<UIInfo> backgroundViewUI_, headTitleUI_, backButtonUI_, doneButtonUI_;
    std::shared_ptr<UIImageView> imageViewForLasso_;
    std::shared_ptr<UIImage> imageAfterLassoAndEraser_;
    std::shared_ptr<UILassoPathView> lassoPathView_;
    std::int64_t currentLassoState_ = 0;
    std::shared_ptr<EraseEditViewController> eraseEditViewController_;
    bool needRedraw_ = false;
    std::weak_ptr<LassoViewControllerDelegate> delegate_;
    std::shared_ptr<UIImage> originalLassoImage_;
    std::shared_ptr<UIButton> doneButton_;
};
