/*
 * Drives a photo-erasing screen by wiring buttons, a brush panel and a drawing canvas together.
 * Loading the view first reads the layout records, then draws the background, head bar, canvas,
 * bottom bar and brush panel in that order, and later steps use what earlier ones made. Pictures
 * reach the canvas through saveNewImage(), which builds the views on the first usable photo and
 * reuses them afterwards. Buttons and panel reports are passed on to the canvas, while the canvas
 * reports taps, touches and undo state back. Starting over runs from an alert through permission,
 * camera and crop, then back into saveNewImage().
 */
#include "editing/Erase/EraseEditViewController.h"

#include <array>
#include <cmath>

#include "ads/TavikAD.h"
#include "ads/VideoAD.h"
#include "appshell/HelpViewController.h"
#include "appshell/SettingParam.h"
#include "drawing/GLColorSplashView.h"
#include "editing/Erase/BrushSettingView.h"
#include "editing/Erase/EraseShareViewController.h"
#include "editing/Picker/TavikPECropViewController.h"
#include "foundation/GeometryMath.h"
#include "foundation/UIButton+Tavik.h"
#include "foundation/UIImageView+Tavik.h"
#include "foundation/UIInfo.h"
#include "foundation/UIViewController+CameraScreen.h"
#include "foundation/UIViewController+TavikLogic.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"

namespace {

// The grey border of the crop view: 39/255 in each channel.
constexpr double kEraseCropBorderGrey = 39.0 / 255.0;

// Guards both entry points for pictures, the editor's own load and the camera's result. A null
// picture, or one measuring 0 by 600, fails, so no aspect ratio is ever worked out from a zero
// side.
bool eraseEditUsableImage(const std::shared_ptr<UIImage>& image) {
    return image && image->size().width > 0 && image->size().height > 0;
}

} // namespace

std::shared_ptr<EraseEditViewController>
EraseEditViewController::create(const std::optional<std::string>& namePrefix,
                                std::shared_ptr<UIImage> foregroundImage,
                                std::shared_ptr<UIImage> backgroundImage,
                                const std::shared_ptr<EraseEditViewControllerDelegate>& delegate) {
    // Only fields are filled here, and the views wait for viewDidLoad().
    auto screen = std::make_shared<EraseEditViewController>();
    screen->delegate_ = delegate;
    // The delegate is held weakly, so its presence at creation is remembered separately. The
    // choice between the cancel/done and camera/share pairs then doesn't change if the delegate
    // goes away before the view loads.
    screen->hasDelegate_ = delegate != nullptr;
    screen->namePrefix_ = namePrefix.value_or(kDefaultNamePrefix);
    screen->forgroundImage_ = std::move(foregroundImage);
    screen->backgroundImage_ = std::move(backgroundImage);
    return screen;
}

EraseEditViewController::~EraseEditViewController() {
    TLOG_INFO("释放");
}

// selfPtr() is typed for a base class, hence the cast. The result is what the screen hands out
// when it registers itself as a delegate.
std::shared_ptr<EraseEditViewController> EraseEditViewController::self() {
    return std::dynamic_pointer_cast<EraseEditViewController>(selfPtr());
}

// With the prefix "eraser" and a delegate, headLeft becomes "eraser-head-cancel-button"; with no
// prefix and no delegate it is "home-head-camera-button". Only the two head action names depend on
// withDelegate.
EraseEditViewController::RecordNames
EraseEditViewController::recordNames(const std::optional<std::string>& namePrefix, bool withDelegate) {
    const std::string p = namePrefix.value_or(kDefaultNamePrefix);
    RecordNames names;
    names.bg = p + "-bg";
    names.headBG = p + "-head-bg-image";
    names.bottomBG = p + "-bottom-bg-image";
    names.headLeft = p + (withDelegate ? "-head-cancel-button" : "-head-camera-button");
    names.headRight = p + (withDelegate ? "-head-done-button" : "-head-share-button");
    names.headBackward = p + "-head-back-button";
    names.headBackwardDisabled = p + "-head-disable-back-button";
    names.headForward = p + "-head-forward-button";
    names.headForwardDisabled = p + "-head-disable-forward-button";
    names.headReposition = p + "-head-move-button";
    names.bottomErase = p + "-bottom-eraser-button";
    names.bottomEraseSelected = p + "-bottom-selected-eraser-button";
    names.bottomRecover = p + "-bottom-restore-button";
    names.bottomRecoverSelected = p + "-bottom-selected-restore-button";
    names.bottomBrush = p + "-bottom-edit-button";
    return names;
}

// Must run before any draw method and before the banner height is set, since they all read these
// records.
void EraseEditViewController::decodeUI() {
    const RecordNames names = recordNames(namePrefix_, hasDelegate_);
    auto record = [](const std::string& name) { return UIInfo::infoWithImageNamePrefix(name); };
    bg_ = record(names.bg);
    headBG_ = record(names.headBG);
    bottomBG_ = record(names.bottomBG);
    // Only one pair is filled and the other stays null. drawHeadButton() tells the two modes apart
    // by which pair is present, not by hasDelegate_.
    if (hasDelegate_) {
        headCancel_ = record(names.headLeft);
        headDone_ = record(names.headRight);
    } else {
        headCamera_ = record(names.headLeft);
        headShare_ = record(names.headRight);
    }
    headBackward_ = record(names.headBackward);
    headBackwardDisabled_ = record(names.headBackwardDisabled);
    headForward_ = record(names.headForward);
    headForwardDisabled_ = record(names.headForwardDisabled);
    headReposition_ = record(names.headReposition);
    bottomErase_ = record(names.bottomErase);
    bottomEraseSelected_ = record(names.bottomEraseSelected);
    bottomRecover_ = record(names.bottomRecover);
    bottomRecoverSelected_ = record(names.bottomRecoverSelected);
    bottomBrush_ = record(names.bottomBrush);
}

void EraseEditViewController::viewDidLoad() {
    TavikViewController::viewDidLoad();
    decodeUI();
    setSubVCDelegate(self());
    setDisplayBannerAD(true);
    setBannerADUpperCorner(true);
    // The banner's corner height is the lower edge of the head bar, so the banner clears it. The
    // cast drops any fraction: an edge at 64.5 gives 64. Without a head record the height is 0.
    setBannerADCornerHeight(headBG_ ? static_cast<long long>(CGRectGetMaxY(headBG_->imageRect())) : 0);
    settingParam()->background = bg_;
    drawBackground();
    drawHeadButton();
    // The canvas has to come after the background, which it is placed directly above, and before
    // the brush panel, whose first reports are dropped while there is no canvas.
    drawPhotoView();
    drawBottomButton();
    drawBrushSetting();
}

// This also runs when the user comes back from a pushed screen, so help is requested again each
// time with the same maximum count. The default type, kNoHelp, skips it.
void EraseEditViewController::viewDidAppear(bool animated) {
    TavikViewController::viewDidAppear(animated);
    if (helpType_ != kNoHelp) HelpViewController::showHelp(helpType_, helpMaxCount_);
}

void EraseEditViewController::drawBackground() {
    // The resulting view is kept because saveNewImage() uses it as the anchor for placing the crop
    // view in the stack.
    bgImageView_ = UIImageViewTavik::imageViewWithBGImagePrefix(bg_, view());
}

void EraseEditViewController::drawHeadButton() {
    headBGImageView_ = UIImageViewTavik::imageViewWithBGImagePrefix(headBG_, view());
    // Turns a method without parameters into a button handler by dropping the control and event
    // arguments, so the same methods can be called directly as well.
    auto action = [this](void (EraseEditViewController::*method)()) {
        return weakly(self(), [method](EraseEditViewController& s, UIControl&, UIEvent*) { (s.*method)(); });
    };
    // Both records of a pair are needed. If just one was found, neither button is drawn and the
    // error is logged, but undo, redo and reposition are still created below.
    if (headCamera_ && headShare_) {
        cameraButton_ = UIButtonTavik::buttonWithBGImagePrefix(
            headCamera_, view(), this, action(&EraseEditViewController::onHeadCamera));
        setShareButton(UIButtonTavik::buttonWithBGImagePrefix(headShare_, view(), this,
                                                              action(&EraseEditViewController::onHeadShare)));
    } else if (headCancel_ && headDone_) {
        cancelButton_ = UIButtonTavik::buttonWithBGImagePrefix(
            headCancel_, view(), this, action(&EraseEditViewController::onHeadCancel));
        doneButton_ = UIButtonTavik::buttonWithBGImagePrefix(headDone_, view(), this,
                                                             action(&EraseEditViewController::onHeadDone));
    } else {
        TLOG_ERROR("Param error...");
    }
    backwardButton_ =
        UIButtonTavik::buttonWithNormalInfo(headBackward_, nullptr, nullptr, headBackwardDisabled_, view(),
                                            this, action(&EraseEditViewController::onHeadBackward), true);
    forwardButton_ =
        UIButtonTavik::buttonWithNormalInfo(headForward_, nullptr, nullptr, headForwardDisabled_, view(),
                                            this, action(&EraseEditViewController::onHeadForward), true);
    // There is nothing to undo or redo yet. From here on glBaseViewDidChangedForward() switches
    // these two buttons as the canvas reports changes.
    UIButtonTavik::setDisabledNew(backwardButton_);
    UIButtonTavik::setDisabledNew(forwardButton_);
    repositionButton_ = UIButtonTavik::buttonWithBGImagePrefix(
        headReposition_, view(), this, action(&EraseEditViewController::repositionWithAnimation));
}

void EraseEditViewController::drawBottomButton() {
    bottomBGImageView_ = UIImageViewTavik::imageViewWithBGImagePrefix(bottomBG_, view());
    auto action = [this](void (EraseEditViewController::*method)()) {
        return weakly(self(), [method](EraseEditViewController& s, UIControl&, UIEvent*) { (s.*method)(); });
    };
    brushButton_ = UIButtonTavik::buttonWithBGImagePrefix(
        bottomBrush_, view(), this, action(&EraseEditViewController::onBottomBrushSetting));
    eraseButton_ = UIButtonTavik::buttonWithNormalInfo(bottomErase_, bottomEraseSelected_, view(), this,
                                                       action(&EraseEditViewController::onBottomErase), true);
    recoverButton_ =
        UIButtonTavik::buttonWithNormalInfo(bottomRecover_, bottomRecoverSelected_, view(), this,
                                            action(&EraseEditViewController::onBottomRecover), true);
    // The flag and the button's look must change together, because onBottomErase() and
    // onBottomRecover() trust the flag to decide whether to restyle the pair.
    eraseButtonSelected_ = true;
    UIButtonTavik::setSelectedNew(eraseButton_);
}

void EraseEditViewController::drawBrushSetting() {
    // The member is assigned before the panel joins the view. The panel's first layout pass
    // reports a shape index, and the handler for it reads the stamps through brushSettingView_.
    brushSettingView_ = BrushSettingView::create(self(), namePrefix_);
    // Hidden by alpha only, so the panel is still part of the view tree;
    // switchBottomButtonsToNormal(false) reveals it.
    brushSettingView_->setAlpha(0);
    view()->addSubview(brushSettingView_);
}

// If the first foreground is refused, cropView_ and eraseView_ stay null. That is why the other
// methods check eraseView_ before using it.
void EraseEditViewController::drawPhotoView() {
    saveNewImage(forgroundImage_, backgroundImage_);
}

// Before the view loads the picture is only stored, and viewDidLoad() picks it up. Afterwards each
// call is a full load, so changing both pictures through the setters loads twice.
void EraseEditViewController::setForgroundImage(std::shared_ptr<UIImage> image) {
    forgroundImage_ = std::move(image);
    if (isViewLoaded()) saveNewImage(forgroundImage_, backgroundImage_);
}

void EraseEditViewController::setBackgroundImage(std::shared_ptr<UIImage> image) {
    backgroundImage_ = std::move(image);
    if (isViewLoaded()) saveNewImage(forgroundImage_, backgroundImage_);
}

// The value is stored even without a canvas, and saveNewImage() applies it at its end.
void EraseEditViewController::setForegroundAlpha(double alpha) {
    foregroundAlpha_ = alpha;
    if (eraseView_) eraseView_->setAlpha(alpha);
}

void EraseEditViewController::saveNewImage(const std::shared_ptr<UIImage>& foreground,
                                           const std::shared_ptr<UIImage>& background) {
    // This check comes before any state is touched, so a refused picture leaves the current photo,
    // its frame and the canvas as they were.
    if (!eraseEditUsableImage(foreground)) {
        TLOG_ERROR("The erase editor needs a foreground picture with a width and a height; nothing loaded");
        return;
    }
    // image_ is null until a load succeeds, so the first photo never brings up an interstitial.
    // Later loads do ask for one, unless the host has disabled it.
    if (image_ && !disableInterstitialWhenSaveNewImage_) VideoAD::showConfigBasedInterstitial();
    image_ = foreground;

    const CGRect screen = UIScreen::mainScreen().bounds();
    const CGFloat top = headBG_ ? CGRectGetMaxY(headBG_->imageRect()) : 0;
    const CGFloat bottom = bottomBG_ ? CGRectGetMinY(bottomBG_->imageRect()) : screen.size.height;
    // The photo may use the space between the two bars, less a margin of 10 at the sides and 2
    // above and below. On a 320 by 568 screen with the head bar ending at 64 and the bottom bar
    // starting at 468, the area is x 10, y 66, 300 wide and 400 high. A missing head or bottom
    // record extends it to that screen edge.
    const CGRect area = CGRectInset(CGRectMake(0, top, screen.size.width, bottom - top), 10, 2);
    normalFrame_ = GeometryMath::makeRectWithAspectRatioInsideRect(foreground->size(), area);

    // The crop view and the canvas are created together in the other branch and never released
    // separately, so eraseView_ can be used here without a check.
    if (cropView_) {
        // An existing background view is kept and handed the new picture, which may be null:
        // starting over passes none.
        if (backgroundView_) {
            backgroundView_->setImage(background);
        } else if (background) {
            // A first load without a background left no view to show one: make it now, under the canvas,
            // and let it follow the canvas's moves.
            backgroundView_ = UIImageView::create(cropView_->bounds());
            backgroundView_->setImage(background);
            cropView_->insertSubviewBelow(backgroundView_, eraseView_);
            eraseView_->setObserver(backgroundView_);
        }
        // The new frame has to be set before repositioning, which sizes the canvas to the crop
        // view's bounds. With the order swapped, the canvas would keep the shape of the previous
        // photo.
        cropView_->setFrame(normalFrame_);
        repositionWithoutAnimation();
        eraseView_->replaceInputImage(nullptr, foreground, false);
    } else {
        cropView_ = UIView::create(normalFrame_);
        cropView_->setUserInteractionEnabled(true);
        cropView_->layer().setBorderWidth(1);
        cropView_->layer().setBorderColor(
            UIColor(kEraseCropBorderGrey, kEraseCropBorderGrey, kEraseCropBorderGrey, 1));
        // The canvas can be moved and zoomed beyond the crop view, and clipping keeps it from
        // covering the bars.
        cropView_->setClipsToBounds(true);
        // The bars may already be on screen, so the crop view is inserted low in the stack instead
        // of added on top. Without a background image it goes to the very bottom.
        if (bgImageView_) {
            view()->insertSubviewAbove(cropView_, bgImageView_);
        } else {
            view()->insertSubview(cropView_, 0);
        }
        // Added before the canvas so that it lies beneath it and shows where the foreground is
        // erased.
        if (background) {
            backgroundView_ = UIImageView::create(cropView_->bounds());
            backgroundView_->setImage(background);
            cropView_->addSubview(backgroundView_);
        }
        eraseView_ = std::make_shared<GLColorSplashView>();
        eraseView_->initWithFrame(cropView_->bounds(), nullptr, foreground, {});
        eraseView_->setIgnoreSplashLayer(true);
        eraseView_->setIgnoreOriginalLayer(true);
        eraseView_->setDelegate(self());
        // Null when no background was given; the reload branch sets the observer once a background
        // arrives.
        eraseView_->setObserver(backgroundView_);
        cropView_->addSubview(eraseView_);
    }
    // Reached by both branches, so a new canvas also gets an alpha that was set before it existed.
    eraseView_->setAlpha(foregroundAlpha_);
}

// Puts the canvas back to fill the crop view after the user has moved or zoomed it. The redraw
// waits for the completion block, when the frame has reached its final size.
void EraseEditViewController::repositionWithAnimation() {
    if (!eraseView_) return;
    UIView::animateWithDuration(
        kBarsFade,
        weakly(self(), [](EraseEditViewController& s) { s.eraseView_->setFrame(s.cropView_->bounds()); }),
        weakly(self(), [](EraseEditViewController& s, bool) { s.eraseView_->redrawUsingPlayback(true); }));
}

// The immediate variant, used while loading a picture: frame first, then the redraw at that size.
void EraseEditViewController::repositionWithoutAnimation() {
    if (!eraseView_) return;
    eraseView_->setFrame(cropView_->bounds());
    eraseView_->redrawUsingPlayback(true);
}

void EraseEditViewController::hideAllButtons(bool hide) {
    const double alpha = hide ? 0 : 1;
    UIView::animateWithDuration(
        kBarsFade, weakly(self(), [alpha, hide](EraseEditViewController& s) {
            // Null entries are expected, since only one of the two head pairs is ever created. The
            // crop view is not in the list, so the photo stays visible.
            for (const auto& view : std::initializer_list<std::shared_ptr<UIView>>{
                     s.headBGImageView_, s.cameraButton_, s.shareButton(), s.cancelButton_, s.doneButton_,
                     s.backwardButton_, s.forwardButton_, s.repositionButton_, s.bottomBGImageView_,
                     s.brushButton_, s.eraseButton_, s.recoverButton_}) {
                if (view) view->setAlpha(alpha);
            }
            // The panel is hidden in both directions. After a stroke the bottom buttons return at
            // alpha 1 with the panel at 0, so drawing with the panel open also closes it.
            if (s.brushSettingView_) s.brushSettingView_->setAlpha(0);
            // With the head bar hidden the banner may move up to height 0; when the bar returns,
            // so does its lower edge. The height is set before refreshBannerAD() so that the
            // refresh sees the new value.
            s.setBannerADCornerHeight(
                hide || !s.headBG_ ? 0 : static_cast<long long>(CGRectGetMaxY(s.headBG_->imageRect())));
            s.refreshBannerAD();
        }));
}

void EraseEditViewController::switchBottomButtonsToNormal(bool normal) {
    if (!brushButton_) return;
    // The brush button's alpha serves as the state, with no separate flag. It is only ever set to
    // 0 or 1 here, so the exact comparison holds. With the buttons shown, a call with true returns
    // at once and a call with false goes on to open the panel.
    const bool buttonsShown = brushButton_->alpha() == 1;
    if (normal == buttonsShown) return;
    auto bottomViews = [](EraseEditViewController& s) {
        return std::array<std::shared_ptr<UIView>, 3>{s.brushButton_, s.eraseButton_, s.recoverButton_};
    };
    // Second half of the switch: shows just the side that was asked for, after the first half has
    // hidden both.
    auto showAgain = weakly(self(), [bottomViews, normal](EraseEditViewController& s) {
        if (normal) {
            for (const auto& view : bottomViews(s)) {
                if (view) view->setAlpha(1);
            }
        } else if (s.brushSettingView_) {
            s.brushSettingView_->setAlpha(1);
        }
    });
    // Everything fades out in 0.2 seconds, and the completion then fades the chosen side in for
    // another 0.2. Running the steps one after the other keeps the buttons and the panel, which
    // take turns in the bottom bar, from showing through each other.
    UIView::animateWithDuration(
        kPanelSwitchStep,
        weakly(self(),
               [bottomViews](EraseEditViewController& s) {
                   for (const auto& view : bottomViews(s)) {
                       if (view) view->setAlpha(0);
                   }
                   if (s.brushSettingView_) s.brushSettingView_->setAlpha(0);
               }),
        [showAgain](bool) { UIView::animateWithDuration(kPanelSwitchStep, showAgain); });
}

void EraseEditViewController::doBackward() {
    if (eraseView_) eraseView_->backward();
}

void EraseEditViewController::onHeadBackward() {
    doBackward();
}

void EraseEditViewController::onHeadForward() {
    if (eraseView_) eraseView_->forward();
}

// Nothing in the bottom bar closes the panel again; a tap or a stroke on the canvas does.
void EraseEditViewController::onBottomBrushSetting() {
    switchBottomButtonsToNormal(false);
}

void EraseEditViewController::onBottomErase() {
    // Restyles the pair only when the mode really changes, while the canvas is told the mode on
    // every tap.
    if (!eraseButtonSelected_) {
        UIButtonTavik::setNormalNew(recoverButton_);
        UIButtonTavik::setSelectedNew(eraseButton_);
        eraseButtonSelected_ = true;
    }
    if (eraseView_) eraseView_->setColorSplashType(ColorSplashTypeErase);
}

void EraseEditViewController::onBottomRecover() {
    // Mirror of onBottomErase(): exactly one of the two buttons looks selected at a time.
    if (eraseButtonSelected_) {
        UIButtonTavik::setSelectedNew(recoverButton_);
        UIButtonTavik::setNormalNew(eraseButton_);
        eraseButtonSelected_ = false;
    }
    if (eraseView_) eraseView_->setColorSplashType(ColorSplashTypeRestore);
}

void EraseEditViewController::onHeadCancel() {
    if (auto d = delegate()) d->eraseEditViewControllerCanceld(*this);
}

void EraseEditViewController::onHeadDone() {
    if (!eraseView_) return;
    // The picture is taken with the canvas fully opaque, whatever alpha the screen shows it at.
    const double alpha = eraseView_->alpha();
    // The canvas stays opaque through the delegate call as well.
    eraseView_->setAlpha(1);
    auto image = eraseView_->imageRepresentation();
    if (!image) {
        TLOG_ERROR("The erase canvas gave no picture; nothing reported");
    } else if (auto d = delegate()) {
        d->eraseEditViewControllerFinished(*this, image);
    }
    // Runs whether the picture was delivered, missing or had no delegate left to receive it, so
    // the screen always gets its own alpha back.
    eraseView_->setAlpha(alpha);
}

void EraseEditViewController::onHeadShare() {
    auto share = std::make_shared<EraseShareViewController>();
    share->setImage(eraseView_ ? eraseView_->imageRepresentation() : nullptr);
    TavikAD::pushViewController(share, true);
}

// The answer arrives in alertViewClickedButtonAtIndex(), and nothing is discarded before then.
void EraseEditViewController::onHeadCamera() {
    UIAlertView::create("", "Start over?", self(), "No", {"Yes"})->show();
}

void EraseEditViewController::alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) {
    // "No" is the cancel button, so any other index means "Yes".
    if (buttonIndex == alertView.cancelButtonIndex()) return;
    UIViewControllerTavikLogic::checkPhotoPermissions(UIViewControllerTavikLogic::kPhotoAccessPhotosAndCamera,
                                                      weakly(self(), [](EraseEditViewController& s) {
                                                          // Closes the brush panel before leaving, so the
                                                          // editor shows its normal bottom bar when the user
                                                          // returns.
                                                          s.switchBottomButtonsToNormal(true);
                                                          UIViewControllerCameraScreen::pushCameraScreen(
                                                              s.self());
                                                      }));
}

void EraseEditViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    UIImagePickerController&, const UIImagePickerMediaInfo& info) {
    if (!eraseEditUsableImage(info.originalImage)) {
        TLOG_ERROR("The camera gave no usable photo; back to the editor");
        // Goes back to this screen by name instead of popping one level, so it doesn't matter how
        // many screens the camera put on top. The photo being edited is untouched.
        TavikAD::popToViewController(self(), true);
        return;
    }
    // The photo isn't loaded yet; it goes through the crop screen first and comes back in
    // cropViewControllerDidFinishCroppingImage().
    auto crop = std::make_shared<TavikPECropViewController>();
    crop->setDelegate(self());
    crop->setImage(info.originalImage);
    TavikAD::pushViewController(crop, true);
}

void EraseEditViewController::imagePickerControllerDidCancel(UIImagePickerController&) {
    TavikAD::popViewControllerAnimated(true);
}

void EraseEditViewController::cropViewControllerDidFinishCroppingImage(
    UICropViewController&, const std::shared_ptr<UIImage>& croppedImage) {
    UIViewControllerCameraScreen::processImageGotFromCameraScreen(
        self(), croppedImage, 1,
        weakly(self(), [](EraseEditViewController& s, std::shared_ptr<UIImage> image) {
            // The new photo starts without a background. If the processed image turns out
            // unusable, saveNewImage() refuses it and the editor returns with the old photo.
            s.saveNewImage(image, nullptr);
            // Back to this screen (not the root, which would drop an editor pushed over another screen).
            TavikAD::popToViewController(s.self(), true);
        }));
}

// Pops a single level, back to the screen the crop was opened from, and leaves the current photo
// alone.
void EraseEditViewController::cropViewControllerDidCancel(UICropViewController&) {
    TavikAD::popViewControllerAnimated(true);
}

// A tap on the photo dismisses the brush panel. When the buttons are already shown, the call
// changes nothing.
bool EraseEditViewController::glBaseViewTapped(GLBaseView&) {
    switchBottomButtonsToNormal(true);
    return true;
}

// Clears the bars for as long as the finger is down; glBaseViewTouchesEnded() brings them back.
bool EraseEditViewController::glBaseViewTouchesBegan(GLBaseView&) {
    hideAllButtons(true);
    return true;
}

bool EraseEditViewController::glBaseViewTouchesEnded(GLBaseView&) {
    hideAllButtons(false);
    return true;
}

// The forward flag picks the button, redo for true and undo for false, and enable picks its look.
// For example, (false, true) makes the undo button usable.
void EraseEditViewController::glBaseViewDidChangedForward(GLBaseView&, bool forward, bool enable) {
    const auto& button = forward ? forwardButton_ : backwardButton_;
    if (enable) {
        UIButtonTavik::setNormalNew(button);
    } else {
        UIButtonTavik::setDisabledNew(button);
    }
}

// True tells the panel that the report is implemented, not that a canvas took the value; without a
// canvas the size is dropped.
bool EraseEditViewController::brushSettingViewChangeBrushSize(double brushSize) {
    if (eraseView_) eraseView_->setBrushWidth(brushSize);
    return true;
}

bool EraseEditViewController::brushSettingViewChangeBrushOffset(double brushOffset) {
    if (eraseView_) eraseView_->setBrushOffset(brushOffset);
    return true;
}

bool EraseEditViewController::brushSettingViewChangeBrushShapeIndex(std::int64_t brushShapeIndex) {
    if (!eraseView_) return true;
    // The stamps are handed over only while the canvas has none, which normally happens on the
    // panel's first report. They must be in place before the index that selects one of them is
    // set.
    if (eraseView_->brushImages().empty() && brushSettingView_) {
        eraseView_->setBrushImages(brushSettingView_->brushShapes());
    }
    // The index is a button tag from 0 to 2, so narrowing it to int loses nothing.
    eraseView_->setBrushShape(static_cast<int>(brushShapeIndex));
    return true;
}
