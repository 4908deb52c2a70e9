/*
 * Runs the sticker decorating screen: it borrows the presenter's container, builds the interface
 * around it and hands it back on leaving. Taps on the bottom strip add stickers, open the camera
 * or offer to remove everything, while three mode buttons swap the strip for a slider that edits
 * the container's active sticker. selectedButton_ is the shared state behind the modes: it decides
 * which slider is revealed and which one follows the active sticker. The container and its
 * stickers report back here as delegates until the hand-back clears them.
 */
#include "editing/StickerErase/StickerEraseViewController.h"

#include <algorithm>
#include <cmath>

#include "ads/TavikAD.h"
#include "appshell/SettingParam.h"
#include "editing/Picker/TavikPECropViewController.h"
#include "editing/StickerView/StickerContainerView.h"
#include "editing/StickerView/TavikStickerView.h"
#include "foundation/GeometryMath.h"
#include "foundation/UIButton+Tavik.h"
#include "foundation/UIImage+Tavik.h"
#include "foundation/UIImageView+Tavik.h"
#include "foundation/UIInfo.h"
#include "foundation/UIScrollView+Tavik.h"
#include "foundation/UIView+Tavik.h"
#include "foundation/UIViewController+CameraScreen.h"
#include "foundation/UIViewController+TavikLogic.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace {

// The class-wide memory of the strip: the last tapped button and where the strip was scrolled.
long gRememberedTag = 0;
CGPoint gRememberedOffset = CGPointZero;

// The name format's first "%d" replaced by the number; the format is otherwise taken as it is.
std::string stickerEraseNumberedName(const std::string& format, long number) {
    // "mustache-%d" with 12 gives "mustache-12". A format without "%d" comes back unchanged, so
    // every number then leads to the same name.
    const auto at = format.find("%d");
    if (at == std::string::npos) return format;
    return format.substr(0, at) + std::to_string(number) + format.substr(at + 2);
}

} // namespace

StickerEraseViewController::StickerEraseViewController() {
    stickerSizeFactor_ = 0.3;
}

void StickerEraseViewController::resetForTesting() {
    gRememberedTag = 0;
    gRememberedOffset = CGPointZero;
}

long StickerEraseViewController::rememberedTag() {
    return gRememberedTag;
}

CGPoint StickerEraseViewController::rememberedOffset() {
    return gRememberedOffset;
}

std::shared_ptr<StickerEraseViewController> StickerEraseViewController::self() {
    return std::dynamic_pointer_cast<StickerEraseViewController>(selfPtr());
}

// ---- Properties

void StickerEraseViewController::setStickerContainerView(
    const std::shared_ptr<StickerContainerView>& container) {
    // A null container is stored too, but the superview remembered from an earlier one then stays
    // as it was.
    stickerContainerView_ = container;
    if (!container) return;
    // Read now, while the container still sits in the presenter's view. Once drawMiddleImage has
    // moved it, its superview is the clip view, and giveBackStickerContainer would have no way to
    // find the original place.
    stickerContainerSuperView_ = container->superview();
    // Stickers already on the photo need the delegate as well, or touching them would not refresh
    // the open slider. Stickers added later get it in addSticker.
    for (const auto& sticker : container->getAllActiveStickers())
        sticker->setDelegate(self());
    container->setDelegate(self());
}

void StickerEraseViewController::setStickerNum(long num) {
    if (num > kMaxStickerNum) {
        TLOG_ERROR("Too many stickers: num={}, max={}", num, kMaxStickerNum);
        num = kMaxStickerNum;
    } else if (num < 0) {
        TLOG_ERROR("Negative number of stickers: num={}", num);
        num = 0;
    }
    // drawBottom writes bottomScrollButtons_ from index 0 to stickerNum_ - 1 without a check of
    // its own, so this clamp is what keeps it inside the array: 250 becomes 200 and -3 becomes 0.
    stickerNum_ = num;
}

const std::string& StickerEraseViewController::thumbnailNameFormat() const {
    return thumbnailNameFormat_ ? *thumbnailNameFormat_ : stickerNameFormat_;
}

std::shared_ptr<UIImageView> StickerEraseViewController::stickerButton(long tag) const {
    // A tag inside the array but past this strip passes the check and still gives nullptr, because
    // its slot was never filled. With 14 buttons, tag 20 does that.
    if (tag < 0 || tag >= kMaxStickerNum) return nullptr;
    return bottomScrollButtons_[std::size_t(tag)];
}

// ---- Building the screen

void StickerEraseViewController::viewDidLoad() {
    TavikViewController::viewDidLoad();
    // The records come first because every draw step reads them, and so does the banner height
    // below. The head is drawn before the middle image, which places its clip view under the
    // head's image view; the mode buttons, sliders and strip follow so that they land above the
    // clip view.
    decodeUI();
    setSubVCDelegate(self());
    setDisplayBannerAD(true);
    setBannerADUpperCorner(true);
    // The banner is given the bottom edge of the head bar, or 0 when there is no head record.
    setBannerADCornerHeight(headTitle_ ? (long long)CGRectGetMaxY(headTitle_->imageRect()) : 0);
    settingParam()->background = settingBG_;
    drawBackground();
    drawHead();
    drawMiddleImage();
    drawMiddleButton();
    drawMiddleSlider();
    drawMiddleBrush();
    drawBottom();
}

void StickerEraseViewController::decodeUI() {
    // A background set by the presenter wins over the screen's own record.
    bg_ = backgroundInfo_ ? backgroundInfo_ : UIInfo::infoWithImageNamePrefix("sticker-erase-background");
    headTitle_ = UIInfo::infoWithImageNamePrefix("sticker-erase-head-title-image");
    headDone_ = UIInfo::infoWithImageNamePrefix("sticker-erase-head-done-button");
    // Only the records of the chosen top button are loaded. For the other types settingBG_,
    // headSetting_ and headAD_ stay null, so the settings background passed on in viewDidLoad is
    // null unless the settings button is used.
    if (topButtonType_ == kTopButtonSetting) {
        settingBG_ = UIInfo::infoWithImageNamePrefix("sticker-erase-setting-bg");
        headSetting_ = UIInfo::infoWithImageNamePrefix("sticker-erase-head-setting-button");
    } else if (topButtonType_ == kTopButtonAD) {
        headAD_ = UIInfo::infoWithImageNamePrefix("sticker-erase-head-ad-button");
    }
    eraser_ = UIInfo::infoWithImageNamePrefix("sticker-erase-content-eraser-button");
    eraserDisabled_ = UIInfo::infoWithImageNamePrefix("sticker-erase-content-disabled-eraser-button");
    eraserSelected_ = UIInfo::infoWithImageNamePrefix("sticker-erase-content-selected-eraser-button");
    transparent_ = UIInfo::infoWithImageNamePrefix("sticker-erase-content-transparent-button");
    transparentDisabled_ =
        UIInfo::infoWithImageNamePrefix("sticker-erase-content-disabled-transparent-button");
    transparentSelected_ =
        UIInfo::infoWithImageNamePrefix("sticker-erase-content-selected-transparent-button");
    color_ = UIInfo::infoWithImageNamePrefix("sticker-erase-content-color-button");
    colorDisabled_ = UIInfo::infoWithImageNamePrefix("sticker-erase-content-disabled-color-button");
    colorSelected_ = UIInfo::infoWithImageNamePrefix("sticker-erase-content-selected-color-button");
    bottomBG_ = UIInfo::infoWithImageNamePrefix("sticker-erase-bottom-bg-image");
    icon_ = UIInfo::infoWithImageNamePrefix("sticker-erase-bottom-picture-icon");
}

void StickerEraseViewController::drawBackground() {
    UIImageViewTavik::imageViewWithBGImagePrefix(bg_, view());
}

void StickerEraseViewController::drawHead() {
    headImageView_ = UIImageViewTavik::imageViewWithBGImagePrefix(headTitle_, view());
    doneButton_ = UIButtonTavik::buttonWithBGImagePrefix(
        headDone_, view(), this,
        weakly(self(), [](StickerEraseViewController& s, UIControl&, UIEvent*) { s.onDone(); }));
    // Any other type falls through both branches and leaves topLeftButton_ null.
    if (topButtonType_ == kTopButtonAD) {
        setAdButton(UIButtonTavik::buttonWithBGImagePrefix(
            headAD_, view(), this,
            weakly(self(), [](StickerEraseViewController& s, UIControl&, UIEvent*) { s.onAD(); })));
        topLeftButton_ = adButton();
    } else if (topButtonType_ == kTopButtonSetting) {
        setSettingButton(UIButtonTavik::buttonWithBGImagePrefix(
            headSetting_, view(), this,
            weakly(self(), [](StickerEraseViewController& s, UIControl&, UIEvent*) { s.onSetting(); })));
        topLeftButton_ = settingButton();
    }
}

// With a head bar ending at y 60 and a strip starting at y 400, the band is 340 high and as wide
// as the view. A missing record lets the band run to that edge of the view, and records that
// overlap give height 0 instead of a negative one.
CGRect StickerEraseViewController::stickerContainerBand() {
    const CGRect bounds = view()->bounds();
    const CGFloat top = headTitle_ ? CGRectGetMaxY(headTitle_->imageRect()) : CGRectGetMinY(bounds);
    const CGFloat bottom = bottomBG_ ? CGRectGetMinY(bottomBG_->imageRect()) : CGRectGetMaxY(bounds);
    return CGRectMake(bounds.origin.x, top, bounds.size.width, std::max<CGFloat>(bottom - top, 0));
}

void StickerEraseViewController::drawMiddleImage() {
    if (!stickerContainerView_) {
        TLOG_ERROR("No sticker container to decorate");
        return;
    }
    // A photo moved and pinched would otherwise spread over the head bar and the strip, hiding the done
    // button and taking its taps: the container goes into a view that clips it to the band between them,
    // below the head bar and below all that is drawn after it. The band's bounds start where its frame
    // does, so inside it the container keeps the screen's coordinates (its frame, the sticker padding and
    // the brush preview's centre mean what they meant).
    const CGRect band = stickerContainerBand();
    stickerContainerClipView_ = UIView::create(band);
    stickerContainerClipView_->setBounds(band);
    stickerContainerClipView_->setClipsToBounds(true);
    // Inserting below needs the head image to be a direct child of this view. Otherwise the clip
    // view is simply added on top of what has been drawn so far.
    if (headImageView_ && headImageView_->superview() == view())
        view()->insertSubviewBelow(stickerContainerClipView_, headImageView_);
    else
        view()->addSubview(stickerContainerClipView_);
    // Taken before the move so that the check at the end can tell whether changing the parent
    // altered it.
    const CGRect frame = stickerContainerView_->frame();
    stickerContainerView_->removeFromSuperview();
    stickerContainerClipView_->addSubview(stickerContainerView_);
    // The frame is the one it had: the container keeps its fitted frame through the move.
    if (!CGRectEqualToRect(stickerContainerView_->frame(), frame)) stickerContainerView_->setFrame(frame);
}

void StickerEraseViewController::drawMiddleButton() {
    // The three buttons differ only in their records and in the member function they call, so the
    // action travels as a member pointer captured by the tap handler.
    auto modeButton = [this](const std::shared_ptr<const UIInfo>& normal,
                             const std::shared_ptr<const UIInfo>& selected,
                             const std::shared_ptr<const UIInfo>& disabled,
                             void (StickerEraseViewController::*action)()) {
        return UIButtonTavik::buttonWithNormalInfo(
            normal, nullptr, selected, disabled, view(), this,
            weakly(self(), [action](StickerEraseViewController& s, UIControl&, UIEvent*) { (s.*action)(); }),
            true);
    };
    eraseButton_ =
        modeButton(eraser_, eraserSelected_, eraserDisabled_, &StickerEraseViewController::onErase);
    alphaButton_ = modeButton(transparent_, transparentSelected_, transparentDisabled_,
                              &StickerEraseViewController::onTransparent);
    colorButton_ = modeButton(color_, colorSelected_, colorDisabled_, &StickerEraseViewController::onColor);
    // This sets the starting look for a photo without stickers. Afterwards the container's two
    // reports, has sticker and no sticker, switch the look.
    if (!stickerContainerView_ || stickerContainerView_->activeStickersNum() == 0) setModeButtonsLook(false);
}

std::shared_ptr<UIPopUpSlider>
StickerEraseViewController::makeSlider(float minimum, float maximum, float value,
                                       void (StickerEraseViewController::*valueChanged)(UISlider*)) {
    const CGFloat width = UIScreen::mainScreen().bounds().size.width;
    // All three sliders get the same size and centre, so they lie on top of each other over the
    // strip, and their alpha alone decides which one is seen. On a screen 320 points wide each is
    // 256 wide and centred at x 160.
    auto slider = UIPopUpSlider::create(CGRectMake(0, 0, 0.8 * width, 30));
    const CGRect bottom = bottomBG_ ? bottomBG_->imageRect() : CGRectZero;
    slider->setCenter(CGPointMake(width / 2, CGRectGetMidY(bottom)));
    slider->setMinimumValue(minimum);
    slider->setMaximumValue(maximum);
    slider->setValue(value);
    slider->setContinuous(true);
    slider->setUserInteractionEnabled(true);
    slider->setDataSource(self());
    slider->addTarget(self(), valueChanged, UIControlEventValueChanged);
    view()->addSubview(slider);
    return slider;
}

void StickerEraseViewController::drawMiddleSlider() {
    // This slider holds transparency, the opposite of the sticker's alpha. Its end at 0.9 means a
    // sticker keeps an alpha of at least about 0.1 and cannot be made to vanish with it.
    alphaSlider_ = makeSlider(0, 0.9f, 0, &StickerEraseViewController::alphaSliderValueChanged);
    // The range is a hue in degrees, handed to the sticker as it is; the pop-up colours run from
    // red round to purple to match.
    colorSlider_ = makeSlider(0, 360, 0, &StickerEraseViewController::colorSliderValueChanged);
    colorSlider_->setPopUpViewAnimatedColors(
        {UIColor::redColor(), UIColor::orangeColor(), UIColor::yellowColor(), UIColor::greenColor(),
         UIColor::colorWithRed(0, 1, 1, 1), UIColor::blueColor(), UIColor::purpleColor()});
    brushSizeSlider_ = makeSlider(5, 50, 10, &StickerEraseViewController::brushSizeSliderValueChanged);
    // Both ways of lifting the finger are needed: with the inside event alone, a finger that slid
    // off the slider before lifting would leave the brush preview on screen.
    brushSizeSlider_->addTarget(self(), &StickerEraseViewController::brushSizeSliderTouchUpInside,
                                UIControlEventTouchUpInside | UIControlEventTouchUpOutside);
    // The sliders start out hidden because no mode is chosen yet and the strip has their place.
    hideSlider();
}

void StickerEraseViewController::drawMiddleBrush() {
    circleLayer_ = std::make_shared<CAShapeLayer>();
    circleLayer_->setHidden(true);
    view()->layer().addSublayer(circleLayer_);
}

void StickerEraseViewController::drawBottom() {
    scrollView_ = UIScrollViewTavik::scrollViewWithBGImagePrefix(bottomBG_, view(), self());
    // Without the strip or the icon record there are no buttons, and bottomBG_ is read only after
    // this check.
    if (!scrollView_ || !icon_) return;
    // Cells are placed inside the scroll view, so they are moved by the icon's distance from the
    // strip's corner. An icon at (10, 410) on a strip at (0, 400) gives a shift of (10, 10).
    const CGPoint shift = CGPointMake(icon_->imageRect().origin.x - bottomBG_->imageRect().origin.x,
                                      icon_->imageRect().origin.y - bottomBG_->imageRect().origin.y);
    auto frameImage = UIImage::imageNamed("bg-icon");
    CGFloat rightEdge = 0;
    for (long n = 0; n < stickerNum_; ++n) {
        CGRect cell = icon_->getIconFrame(n, stickerNum_, true);
        cell.origin.x += shift.x;
        cell.origin.y += shift.y;
        // Each cell is two image views with the same frame: the shared frame picture first, then
        // the tappable picture above it.
        auto frameView = UIImageViewTavik::imageViewWithBGImagePrefix(icon_, scrollView_);
        frameView->setFrame(cell);
        frameView->setImage(frameImage);
        auto button = UIImageViewTavik::imageViewWithBGImagePrefix(icon_, scrollView_);
        button->setFrame(cell);
        button->setContentMode(UIViewContentMode::ScaleAspectFit);
        button->setUserInteractionEnabled(true);
        auto tap = std::make_shared<UITapGestureRecognizer>();
        tap->addTarget(self(), (&StickerEraseViewController::stickerButtonClicked));
        button->addGestureRecognizer(tap);
        // Tag 0 is remove-all and gets no picture of its own here, tag 1 is the camera, and from
        // tag 2 on the sticker number is the tag minus 1. A strip of 14 therefore shows stickers 1
        // to 12. A missing thumbnail is logged, but its button stays in the strip and can be
        // tapped.
        if (n == 1) {
            button->setImage(UIImage::imageNamed("sticker_camera"));
        } else if (n >= 2) {
            const std::string name = stickerEraseNumberedName(thumbnailNameFormat(), n - 1);
            auto thumbnail = UIImageTavik::imageNamedForFormat(name);
            if (!thumbnail) TLOG_ERROR("No sticker thumbnail named {}", name);
            button->setImage(thumbnail);
        }
        button->setTag(int(n));
        bottomScrollButtons_[std::size_t(n)] = button;
        rightEdge = CGRectGetMaxX(cell);
    }
    // Done after the loop because the buttons must exist first. The remembered tag may come from a
    // longer strip; stickerButton then gives nullptr and nothing is selected.
    if (auto remembered = stickerButton(gRememberedTag)) UIViewTavik::beSelect(remembered);
    // rightEdge is the right edge of the last cell, or 0 for an empty strip; the icon record's
    // extra value is added after it.
    scrollView_->setContentSize(
        CGSizeMake(rightEdge + icon_->imageAdditionalInfo(), scrollView_->bounds().size.height));
    scrollView_->setContentOffset(gRememberedOffset);
}

// ---- The strip

void StickerEraseViewController::stickerButtonClicked(UITapGestureRecognizer* recognizer) {
    auto tapped = recognizer ? recognizer->view() : nullptr;
    if (tapped) stickerButtonClickedWithTag(tapped->tag());
}

void StickerEraseViewController::stickerButtonClickedWithTag(long tag) {
    // Both values are stored before the tap is acted on, so they are kept even if the sticker
    // image turns out to be missing or the user answers "No".
    gRememberedTag = tag;
    if (scrollView_) gRememberedOffset = scrollView_->contentOffset();
    UIViewTavik::beSelect(stickerButton(tag));
    if (tag == 0) {
        // Nothing is removed yet. The answer arrives in alertViewClickedButtonAtIndex.
        UIAlertView::create("Remove all mustaches?", "", self(), "No", {"Yes!"})->show();
    } else if (tag == 1) {
        UIViewControllerTavikLogic::checkPhotoPermissions(
            UIViewControllerTavikLogic::kPhotoAccessPhotosAndCamera,
            weakly(self(), [](StickerEraseViewController& s) {
                UIViewControllerCameraScreen::pushCameraScreen(s.self());
            }));
    } else {
        // The number must be worked out as in drawBottom, or a tap would add a different sticker
        // from the one pictured. Only the format differs: this one names the sticker image, the
        // other the thumbnail.
        const std::string name = stickerEraseNumberedName(stickerNameFormat_, tag - 1);
        if (auto image = UIImageTavik::imageNamedForFormat(name))
            addSticker(image);
        else
            TLOG_ERROR("No sticker image named {}", name);
    }
    // Reached after every tap, whichever branch ran and whether or not a sticker was added.
    TavikAD::__showModuloInterstitial();
}

void StickerEraseViewController::alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) {
    // The first other button is "Yes!"; any other index leaves the stickers alone.
    if (buttonIndex == alertView.firstOtherButtonIndex() && stickerContainerView_)
        stickerContainerView_->removeAllActiveStickers();
}

void StickerEraseViewController::addSticker(const std::shared_ptr<UIImage>& image) {
    // A null image, for instance from the crop screen, adds nothing.
    if (!image || !stickerContainerView_) return;
    auto sticker =
        TavikStickerView::create(CGRectMake(0, 0, image->size().width, image->size().height), image);
    if (!sticker) return;
    sticker->setStickerViewType(StickerContainerView::kTypePhoto);
    sticker->setDelegate(self());
    // The distance from the container's bottom edge down to the mode buttons, negative when the
    // container reaches below their top: a bottom at 380 and buttons at 350 give -30. The two
    // frames can be compared because the clip view keeps the screen's coordinates for what it
    // holds.
    const CGFloat gap =
        alphaButton_ ? alphaButton_->frame().origin.y - CGRectGetMaxY(stickerContainerView_->frame()) : 0;
    stickerContainerView_->attachSticker(sticker, stickerSizeFactor_, CGSizeMake(0, gap), true);
}

// ---- The camera sticker

void StickerEraseViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    UIImagePickerController&, const UIImagePickerMediaInfo& info) {
    // Without a picture there is nothing to crop, so the camera screen is closed and the sticker
    // screen shows again.
    if (!info.originalImage) {
        TavikAD::popViewControllerAnimated(true);
        return;
    }
    // The photo comes back through the callback, which pushes the crop screen on top of the camera
    // screen. If processing fails, only the camera screen has to go.
    UIViewControllerCameraScreen::processImageGotFromCameraScreen(
        self(), info.originalImage, kCameraResolutionLevel,
        weakly(self(), [](StickerEraseViewController& s, std::shared_ptr<UIImage> photo) {
            if (!photo) {
                TLOG_ERROR("The camera photo could not be processed");
                TavikAD::popViewControllerAnimated(true);
                return;
            }
            auto crop = std::make_shared<TavikPECropViewController>();
            crop->setDelegate(s.self());
            crop->setImage(photo);
            TavikAD::pushViewController(crop, true);
        }));
}

void StickerEraseViewController::imagePickerControllerDidCancel(UIImagePickerController&) {
    TavikAD::popViewControllerAnimated(true);
}

void StickerEraseViewController::cropViewControllerDidFinishCroppingImage(
    UICropViewController&, const std::shared_ptr<UIImage>& croppedImage) {
    addSticker(croppedImage);
    // The camera and the crop screen both lie above this one by now, so two are popped. Cancelling
    // the crop pops one and returns to the camera.
    TavikAD::popTopViewControllers(2, true);
}

void StickerEraseViewController::cropViewControllerDidCancel(UICropViewController&) {
    TavikAD::popViewControllerAnimated(true);
}

// ---- Modes

void StickerEraseViewController::setModeButtonsLook(bool enabled) {
    // This changes looks only; selectedButton_ and the container's erase mode are not touched.
    for (const auto& button : {eraseButton_, alphaButton_, colorButton_}) {
        if (enabled)
            UIButtonTavik::setNormalNew(button);
        else
            UIButtonTavik::setDisabledNew(button);
    }
}

// A tap on the chosen mode's button closes it (false); on another, that mode is chosen (true). Only the erase
// mode keeps the container erasing.
bool StickerEraseViewController::chooseMode(const std::shared_ptr<UIButton>& button) {
    UIButtonTavik::setNormalNew(selectedButton_);
    // Compared before selectedButton_ changes. With erase chosen, a tap on transparency gives
    // false here: erasing stops, transparency is selected and the caller reveals its slider. A
    // second tap on transparency gives true, clears the selection and brings the strip back.
    const bool closing = selectedButton_ == button;
    stickerContainerView_->switchToEraseMode(button == eraseButton_ && !closing);
    if (closing) {
        selectedButton_ = nullptr;
        hideSliderAnimated();
        return false;
    }
    selectedButton_ = button;
    UIButtonTavik::setSelectedNew(button);
    return true;
}

void StickerEraseViewController::onErase() {
    if (!chooseMode(eraseButton_)) return;
    // The slider takes the active sticker's value while it is still hidden, so it does not appear
    // with the value of the sticker edited before. The other two modes do the same.
    if (auto sticker = stickerContainerView_->getCurrentActiveSticker())
        brushSizeSlider_->setValue(float(sticker->brushSize()));
    showSliderAnimated();
}

void StickerEraseViewController::onTransparent() {
    if (!chooseMode(alphaButton_)) return;
    if (auto sticker = stickerContainerView_->getCurrentActiveSticker())
        alphaSlider_->setValue(float(1 - sticker->photoAlpha()));
    showSliderAnimated();
}

void StickerEraseViewController::onColor() {
    if (!chooseMode(colorButton_)) return;
    if (auto sticker = stickerContainerView_->getCurrentActiveSticker())
        colorSlider_->setValue(float(sticker->hue()));
    showSliderAnimated();
}

// ---- Sliders

void StickerEraseViewController::alphaSliderValueChanged(UISlider* slider) {
    // The slider can still be on screen when the last sticker goes, and its value then has nothing
    // to apply to.
    if (stickerContainerView_->activeStickersNum() == 0) return;
    if (auto sticker = stickerContainerView_->getCurrentActiveSticker())
        sticker->setPhotoAlpha(1 - slider->value());
}

void StickerEraseViewController::colorSliderValueChanged(UISlider* slider) {
    if (stickerContainerView_->activeStickersNum() == 0) return;
    if (auto sticker = stickerContainerView_->getCurrentActiveSticker()) sticker->setHue(slider->value());
}

void StickerEraseViewController::brushSizeSliderValueChanged(UISlider* slider) {
    if (stickerContainerView_->activeStickersNum() == 0) return;
    auto sticker = stickerContainerView_->getCurrentActiveSticker();
    if (!sticker) return;
    sticker->setBrushSize(slider->value());
    // The preview uses the size read back from the sticker, so it shows what the sticker holds and
    // not the raw slider value.
    showBrush(sticker->brushSize());
}

void StickerEraseViewController::brushSizeSliderTouchUpInside(UISlider*) {
    // Hidden even when the last sticker went while the finger was down, so no preview is left behind.
    hideBrush();
}

void StickerEraseViewController::showBrush(CGFloat width) {
    // The width is a diameter, so a brush of 50 draws a circle of radius 25. The container's
    // centre can be used directly in this view's layer because the clip view's bounds equal its
    // frame.
    circleLayer_->setPath(GeometryMath::makeCircleAtLocation(stickerContainerView_->center(), width * 0.5));
    circleLayer_->setStrokeColor(UIColor::redColor());
    circleLayer_->setFillColor(UIColor::redColor().colorWithAlphaComponent(0.5));
    circleLayer_->setLineWidth(1);
    showBrush();
}

void StickerEraseViewController::showBrush() {
    circleLayer_->setHidden(false);
}

void StickerEraseViewController::hideBrush() {
    circleLayer_->setHidden(true);
}

std::string StickerEraseViewController::slider(UIPopUpSlider& slider, float value) {
    (void)slider;
    // The visible slider is recognised by its alpha, not by the argument. For transparency the
    // label shows the resulting opacity, so a slider at 0.25 reads 0.75; hue and brush size lose
    // their fraction, so 123.7 reads 123.
    if (alphaSlider_ && alphaSlider_->alpha() > 0) return fmt::format("😎 {:.2f} 😎", 1 - value);
    return fmt::format("😎 {} 😎", long(value));
}

// ---- The bottom bar: the strip or the chosen mode's slider

void StickerEraseViewController::hideSlider() {
    for (const auto& slider : {alphaSlider_, brushSizeSlider_, colorSlider_})
        slider->setAlpha(0);
}

void StickerEraseViewController::showSlider() {
    // The selection is read when this runs, not when the animation was started. If the mode was
    // closed in between, all three stay at 0.
    alphaSlider_->setAlpha(selectedButton_ && selectedButton_ == alphaButton_ ? 1 : 0);
    brushSizeSlider_->setAlpha(selectedButton_ && selectedButton_ == eraseButton_ ? 1 : 0);
    colorSlider_->setAlpha(selectedButton_ && selectedButton_ == colorButton_ ? 1 : 0);
}

void StickerEraseViewController::showSliderAnimated() {
    auto revealSlider = weakly(self(), &StickerEraseViewController::showSlider);
    // Two steps of 0.2 seconds each: first the strip and any slider fade out, then the chosen
    // mode's slider fades in. Fading out all sliders makes the same code work for a change from
    // one mode to another. The strip stays at alpha 0 while the mode is open.
    UIView::animateWithDuration(
        kSwapDuration,
        weakly(self(),
               [](StickerEraseViewController& s) {
                   s.hideSlider();
                   s.scrollView_->setAlpha(0);
               }),
        [revealSlider](bool) { UIView::animateWithDuration(kSwapDuration, revealSlider); });
}

void StickerEraseViewController::hideSliderAnimated() {
    auto showList = weakly(self(), [](StickerEraseViewController& s) { s.scrollView_->setAlpha(1); });
    // The same two steps the other way round: whatever is showing fades out, then the strip
    // returns.
    UIView::animateWithDuration(kSwapDuration,
                                weakly(self(),
                                       [](StickerEraseViewController& s) {
                                           s.hideSlider();
                                           s.scrollView_->setAlpha(0);
                                       }),
                                [showList](bool) { UIView::animateWithDuration(kSwapDuration, showList); });
}

// ---- Reports

void StickerEraseViewController::syncSelectedSlider() {
    auto sticker = stickerContainerView_ ? stickerContainerView_->getCurrentActiveSticker() : nullptr;
    if (!sticker || !selectedButton_) return;
    if (selectedButton_ == alphaButton_)
        alphaSlider_->setValue(float(1 - sticker->photoAlpha()));
    else if (selectedButton_ == colorButton_)
        colorSlider_->setValue(float(sticker->hue()));
    else if (selectedButton_ == eraseButton_)
        brushSizeSlider_->setValue(float(sticker->brushSize()));
}

void StickerEraseViewController::stickerViewTouchesEnded(TavikStickerView&, unsigned long) {
    // The values are read again after each touch because the active sticker may no longer be the
    // one the slider was set for.
    if (stickerContainerView_ && stickerContainerView_->activeStickersNum() > 0) syncSelectedSlider();
}

void StickerEraseViewController::stickerContainerDidChangeToHasSticker(StickerContainerView&) {
    setModeButtonsLook(true);
}

void StickerEraseViewController::stickerContainerDidChangeToNoSticker(StickerContainerView&) {
    setModeButtonsLook(false);
    // With no sticker left to edit, the slider gives way to the strip, from which a new one can be
    // added.
    if (selectedButton_) hideSliderAnimated();
}

// ---- Done

void StickerEraseViewController::onDone() {
    // The container goes back first, so the delegate finds the photo in its own view when it hears
    // of the finish. The delegate is held weakly; if it is gone, the hand-back still happens.
    giveBackStickerContainer();
    if (auto delegate = delegate_.lock()) delegate->stickerEraseViewControllerDidFinish();
}

void StickerEraseViewController::onBack() {
    giveBackStickerContainer();
    TavikViewController::onBack();
}

void StickerEraseViewController::giveBackStickerContainer() {
    if (auto container = stickerContainerView_) {
        container->hideButtonForAllStickers();
        container->switchToEraseMode(false);
        // Clearing the delegates ends the reports to this screen, so changes the presenter makes
        // later do not reach its buttons and sliders.
        for (const auto& sticker : container->getAllActiveStickers())
            sticker->setDelegate(nullptr);
        container->setDelegate(nullptr);
        // Saved before the container leaves the clip view and restored only if the move changed
        // it. Without a remembered superview the container is just taken out and stays without a
        // parent.
        const CGRect frame = container->frame();
        container->removeFromSuperview();
        if (stickerContainerSuperView_) stickerContainerSuperView_->addSubview(container);
        if (!CGRectEqualToRect(container->frame(), frame)) container->setFrame(frame);
    }
}
