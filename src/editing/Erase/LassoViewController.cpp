/*
 * Drives a cut-out through a chain of callbacks. A photo set from outside is drawn at the next
 * appearance under a fresh line view; a finished line opens a first sheet, whose "Use" leads to
 * the cut and on to the erase editor. The editor's result is kept while a second sheet asks what
 * to do with it, and the answer goes to the delegate. Both sheets report to the same method and
 * are told apart by tag. The line state, the redraw flag and the kept editor persist between
 * appearances, so each step has to leave them ready for the next round.
 */
#include "editing/Erase/LassoViewController.h"

#include <algorithm>
#include <mutex>

#include "ads/TavikAD.h"
#include "appshell/HelpViewController.h"
#include "editing/Erase/EraseEditViewController.h"
#include "foundation/GeometryMath.h"
#include "foundation/UIButton+Tavik.h"
#include "foundation/UIImage+Tavik.h"
#include "foundation/UIImageView+Tavik.h"
#include "foundation/UIInfo.h"
#include "foundation/UIView+HUD.h"
#include "foundation/UIView+Screenshot.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageResize.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"

namespace {

// Made once under the lock, so that two threads asking first get the same screen.
struct LassoSharedInstance {
    std::mutex lock;
    std::shared_ptr<LassoViewController> instance;
};

// The holder is allocated once and never freed, so its mutex stays usable even while other static
// objects are being destroyed at exit.
LassoSharedInstance& lassoSharedInstance() {
    static auto* shared = new LassoSharedInstance;
    return *shared;
}

bool lassoUsableImage(const std::shared_ptr<UIImage>& image) {
    return image && image->size().width > 0 && image->size().height > 0;
}

} // namespace

std::shared_ptr<LassoViewController> LassoViewController::sharedInstance() {
    auto& shared = lassoSharedInstance();
    std::lock_guard guard(shared.lock);
    if (!shared.instance) shared.instance = std::make_shared<LassoViewController>();
    return shared.instance;
}

std::shared_ptr<LassoViewController> LassoViewController::create() {
    TLOG_ERROR("Use sharedInstance instead...");
    return std::make_shared<LassoViewController>();
}

// Drops only the holder's reference. A screen that is still owned elsewhere lives on, while the
// next sharedInstance() call makes a new one.
void LassoViewController::resetForTesting() {
    auto& shared = lassoSharedInstance();
    std::lock_guard guard(shared.lock);
    shared.instance.reset();
}

std::shared_ptr<LassoViewController> LassoViewController::self() {
    return std::dynamic_pointer_cast<LassoViewController>(selfPtr());
}

void LassoViewController::setOriginalLassoImage(std::shared_ptr<UIImage> image) {
    if (!lassoUsableImage(image)) {
        TLOG_ERROR("The lasso screen needs a photo with a width and a height; the photo is not changed");
        return;
    }
    originalLassoImage_ = std::move(image);
    // Drawing waits for viewWillAppear, since the photo may be set before the view is loaded. The
    // flag stays set until drawContent uses it.
    needRedraw_ = true;
}

void LassoViewController::viewDidLoad() {
    TavikViewController::viewDidLoad();
    // Fills the records that the banner height and both draw methods below read.
    decodeImage();
    setSubVCDelegate(self());
    setDisplayBannerAD(true);
    setBannerADUpperCorner(true);
    // The banner starts at the lower edge of the head bar, cut to a whole number: an edge at 44.5
    // gives 44. Without a head record it is 0.
    setBannerADCornerHeight(headTitleUI_ ? static_cast<long long>(CGRectGetMaxY(headTitleUI_->imageRect()))
                                         : 0);
    drawBackGroundView();
    drawHeadView();
}

void LassoViewController::viewWillAppear(bool animated) {
    TavikViewController::viewWillAppear(animated);
    // Done at each appearance and not in viewDidLoad, because the one shared screen loads its view
    // once but can be shown again with another photo.
    drawContent();
    // Takes down the progress display that onNext put up, which is still there when the user comes
    // back from the editor.
    UIViewHUD::hideHTNormalHUD(view());
    HelpViewController::showHelp(kLassoHelpType, 1);
}

void LassoViewController::decodeImage() {
    backgroundViewUI_ = UIInfo::infoWithImageNamePrefix("edit-bg");
    headTitleUI_ = UIInfo::infoWithImageNamePrefix("edit-head-edit-bg-image");
    backButtonUI_ = UIInfo::infoWithImageNamePrefix("edit-head-back-button");
    doneButtonUI_ = UIInfo::infoWithImageNamePrefix("edit-head-done-button");
}

void LassoViewController::drawBackGroundView() {
    UIImageViewTavik::imageViewWithBGImagePrefix(backgroundViewUI_, view());
}

void LassoViewController::drawHeadView() {
    UIImageViewTavik::imageViewWithBGImagePrefix(headTitleUI_, view());
    setBackButton(UIButtonTavik::buttonWithBGImagePrefix(
        backButtonUI_, view(), this,
        weakly(self(), [](LassoViewController& s, UIControl&, UIEvent*) { s.onBack(); })));
    doneButton_ = UIButtonTavik::buttonWithBGImagePrefix(
        doneButtonUI_, view(), this,
        weakly(self(), [](LassoViewController& s, UIControl&, UIEvent*) { s.onNext(); }));
    setShareButton(doneButton_);
}

// With a 320 by 480 screen, a head bar ending at 44 and a banner of 50, the area starts as (0, 44,
// 320, 436), the inset makes it (2, 46, 316, 432), and the banner makes it (2, 96, 316, 382).
CGRect LassoViewController::containerRect() const {
    const CGRect screen = UIScreen::mainScreen().bounds();
    const CGFloat top = headTitleUI_ ? CGRectGetMaxY(headTitleUI_->imageRect()) : 0;
    CGRect rect = CGRectInset(CGRectMake(0, top, screen.size.width, screen.size.height - top), 2, 2);
    const double banner = TavikAD::bannerADHeightConsiderPay();
    // Origin and height change by the same amount, so the lower edge stays in place and only the
    // top moves down.
    rect.origin.y += banner;
    rect.size.height -= banner;
    return rect;
}

void LassoViewController::drawContent() {
    // Coming back without a new photo stops here, which keeps the frame and the line view as they
    // are.
    if (!needRedraw_ || !originalLassoImage_) return;
    needRedraw_ = false;
    if (!imageViewForLasso_) {
        imageViewForLasso_ = UIImageView::create();
        view()->addSubview(imageViewForLasso_);
    }
    imageViewForLasso_->setFrame(
        GeometryMath::makeRectWithAspectRatioInsideRect(originalLassoImage_->size(), containerRect()));
    imageViewForLasso_->setImage(originalLassoImage_);
    // Comes after the new frame and photo are set, since the line view is created over the image
    // view, and a line drawn on the former photo must not cut the new one.
    resetLassoView();
}

// Replaces the line view with an empty one and sets the state back to 0, meaning no finished line.
// Before a photo has been drawn there is nothing to lay it over, so none is made.
void LassoViewController::resetLassoView() {
    if (lassoPathView_) lassoPathView_->removeFromSuperview();
    lassoPathView_.reset();
    currentLassoState_ = 0;
    if (!imageViewForLasso_) return;
    lassoPathView_ = UILassoPathView::createOverImageView(imageViewForLasso_);
    lassoPathView_->setDelegate(self());
    lassoPathView_->setLineColor(UIColor::greenColor());
    // Added here only if creating it has not already given it a superview.
    if (!lassoPathView_->superview()) view()->addSubview(lassoPathView_);
}

void LassoViewController::lassoPathViewDidEndLine(UILassoPathView&) {
    // State 1 marks a finished line; onNext cuts along the line only in this state.
    currentLassoState_ = 1;
    auto sheet = UIActionSheet::create(std::nullopt, self(), "Cancel", std::nullopt, {"Use"});
    sheet->setTag(kLassoSheetTag);
    sheet->setActionSheetStyle(UIActionSheetStyle::BlackOpaque);
    // A popover from the done button on iPad, from the bottom of the screen elsewhere.
    sheet->showFromRect(doneButtonUI_ ? doneButtonUI_->imageRect() : CGRectZero, view(), true);
}

void LassoViewController::actionSheetClickedButtonAtIndex(UIActionSheet& actionSheet, long buttonIndex) {
    // The tag and indexes are read now and copied into the posted task, because the sheet is only
    // a reference and may be gone when the task runs. The index is counted from the first
    // non-cancel button: if that one has index 1, a tap on index 3 gives 2.
    const int tag = actionSheet.tag();
    const bool cancelled = buttonIndex == actionSheet.cancelButtonIndex();
    const long otherIndex = buttonIndex - actionSheet.firstOtherButtonIndex();
    RunLoop::main().post(weakly(self(), [tag, cancelled, otherIndex](LassoViewController& s) {
        if (tag == kLassoSheetTag) {
            s.actionSheetForLasso(otherIndex, cancelled);
        } else {
            s.actionSheetForErase(otherIndex, cancelled);
        }
    }));
}

// Cancelling throws the drawn line away so the user can start again; "Use" is the only other
// button, at index 0.
void LassoViewController::actionSheetForLasso(long otherIndex, bool cancelled) {
    if (cancelled) {
        resetLassoView();
    } else if (otherIndex == 0) {
        onNext();
    }
}

void LassoViewController::actionSheetForErase(long otherIndex, bool cancelled) {
    // Cancel (or a tap outside the popover) reports nothing: the editor stays on top with the user's work.
    if (cancelled || otherIndex < 0 || otherIndex > 2) return;
    // Sheet positions start at 0 and save types at 1, because 0 means the back button: "Apply" at
    // position 0 is sent as 1, and "Save to Photo Album" at position 2 as 3.
    if (auto d = delegate())
        d->lassoViewControllerDidFinishedWithImage(*this, imageAfterLassoAndEraser_, otherIndex + 1);
}

void LassoViewController::onBack() {
    if (auto d = delegate())
        d->lassoViewControllerDidFinishedWithImage(*this, nullptr, LassoViewControllerDelegate::Back);
}

// Reached from the done button as well as from "Use", so it cannot assume that a line was drawn.
void LassoViewController::onNext() {
    if (!imageViewForLasso_) {
        TLOG_ERROR("The lasso screen has no photo to cut from");
        return;
    }
    std::shared_ptr<UIImage> cut;
    if (currentLassoState_ == 1 && lassoPathView_) cut = lassoPathView_->cutImage(*imageViewForLasso_);
    // No finished line, or one that is no line (under three points, an empty box): the whole photo.
    if (!cut) cut = UIViewScreenshot::imageByRenderingView(imageViewForLasso_, false, nullptr);
    // Must follow the cut: the reset discards the line view and the state that the cut depends on.
    // It also leaves a clean photo for the user's return.
    resetLassoView();
    if (!lassoUsableImage(cut)) {
        TLOG_ERROR("The lasso cut gave no picture; nothing handed over");
        return;
    }
    UIViewHUD::showHTNormalHUD(view());
    // Posted so that the run loop can show the progress display before the re-encoding occupies
    // the main thread. The task holds its own reference to the cut.
    RunLoop::main().post(weakly(self(), [cut](LassoViewController& s) { s.handOver(cut); }));
}

void LassoViewController::handOver(const std::shared_ptr<UIImage>& cut) {
    // PNG is used because the area outside the line is transparent and has to stay so in the
    // editor.
    auto foreground = UIImageTavik::imageWithPNGFormat(cut, true);
    auto background = UIImageResize::resizedImageToFitInSize(
        UIImageTavik::imageWithFormat(kDefaultBackgroundName), cut->size(), true);
    if (!foreground) {
        TLOG_ERROR("The lasso cut did not re-encode; nothing handed over");
        // No other screen is shown on this path, so viewWillAppear would not come to hide the
        // progress display.
        UIViewHUD::hideHTNormalHUD(view());
        return;
    }
    // A reference to the member, so the editor created below is kept for later cuts. Those only
    // swap its two images; the help and interstitial settings are made once, at creation.
    auto& editor = eraseEditViewController_;
    if (editor) {
        editor->setForgroundImage(foreground);
        editor->setBackgroundImage(background);
    } else {
        editor = EraseEditViewController::create(kEditorNamePrefix, foreground, background, self());
        editor->setHelpType(kEraserHelpType);
        editor->setHelpMaxCount(1);
        editor->setDisableInterstitialWhenSaveNewImage(true);
    }
    // The kept editor may still be on the stack (the save sheet leaves it there): go back to it rather than
    // push it a second time.
    auto navigation = TavikAD::sharedInstance();
    const auto& stack = navigation ? navigation->viewControllers() : TavikAD::ViewControllers{};
    if (std::find(stack.begin(), stack.end(), editor) != stack.end()) {
        TavikAD::popToViewController(editor, true);
    } else {
        TavikAD::pushViewController(editor, true);
    }
}

void LassoViewController::eraseEditViewControllerCanceld(EraseEditViewController&) {
    TavikAD::popViewControllerAnimated(true);
}

void LassoViewController::eraseEditViewControllerFinished(EraseEditViewController& controller,
                                                          const std::shared_ptr<UIImage>& image) {
    // Kept in the member because the sheet answers later, and actionSheetForErase then reads it
    // from there.
    imageAfterLassoAndEraser_ = image;
    auto sheet = UIActionSheet::create(std::nullopt, self(), "Cancel", std::nullopt,
                                       {"Apply", "Save to Foreground Gallery", "Save to Photo Album"});
    sheet->setTag(kSaveSheetTag);
    sheet->setActionSheetStyle(UIActionSheetStyle::BlackOpaque);
    const auto& done = controller.doneButton();
    // Shown in the editor's view, as the editor is the screen on top at this moment.
    sheet->showFromRect(done ? done->frame() : CGRectZero, controller.view(), true);
}

void LassoViewController::popTipViewWasDismissedByUser(UIPopTipView& popTipView) {
    popTipView.dismissAnimated(true);
}
