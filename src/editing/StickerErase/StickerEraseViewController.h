#pragma once
// A full screen for decorating a photo with mustache stickers. The presenter owns a sticker container
// with the photo (and maybe stickers already); the screen borrows it, lets the user add stickers from a
// numbered image set or a camera photo, erase parts of the active sticker and change its transparency and
// hue, and with done gives the container back in place and tells its delegate. Laid out from the
// "sticker-erase-" records.
//
//     auto screen = std::make_shared<StickerEraseViewController>();
//     screen->setStickerContainerView(container);
//     screen->setStickerNum(14);                    // remove-all, camera, then stickers 1...12
//     screen->setStickerNameFormat("mustache-%d");
//     screen->setDelegate(self);
//     TavikAD::pushViewController(screen, true);
//
// Every property must be set before the view loads. The strip's chosen button and scroll offset are
// remembered for the whole process, so the next screen opens where this one was left.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "appshell/TavikViewController.h"
#include "appshell/TavikViewControllerDelegate.h"
#include "editing/StickerErase/StickerEraseViewControllerDelegate.h"
#include "editing/StickerView/StickerContainerViewDelegate.h"
#include "editing/StickerView/TavikStickerViewDelegate.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UICropViewController.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIPopUpSlider.h"
#include "platform/ui/UIScrollView.h"

class CAShapeLayer;
class StickerContainerView;
class UIButton;
class UIImage;
class UIImageView;
class UIInfo;
class UITapGestureRecognizer;

class StickerEraseViewController : public TavikViewController,
                                   public UIScrollViewDelegate,
                                   public StickerContainerViewDelegate,
                                   public TavikStickerViewDelegate,
                                   public UIImagePickerControllerDelegate,
                                   public UICropViewControllerDelegate,
                                   public UIPopUpSliderDataSource,
                                   public UIAlertViewDelegate,
                                   public TavikViewControllerDelegate {
public:
    static constexpr long kMaxStickerNum = 200;
    static constexpr long kTopButtonAD = 0;
    static constexpr long kTopButtonSetting = 2;
    static constexpr double kSwapDuration = 0.2; // each half of the strip and slider swap, seconds
    static constexpr unsigned kCameraResolutionLevel = 2;

    StickerEraseViewController();
    // The remembered strip button and offset back to their first values.
    static void resetForTesting();
    static long rememberedTag();
    static CGPoint rememberedOffset();

    void viewDidLoad() override;

    // ---- Set before the view loads.
    std::shared_ptr<StickerEraseViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<StickerEraseViewControllerDelegate>& delegate) {
        delegate_ = delegate;
    }
    const std::shared_ptr<StickerContainerView>& stickerContainerView() const {
        return stickerContainerView_;
    }
    // Remembers the container's superview and becomes the delegate of the container and its stickers.
    void setStickerContainerView(const std::shared_ptr<StickerContainerView>& container);
    const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }
    void setImageView(std::shared_ptr<UIImageView> imageView) { imageView_ = std::move(imageView); }
    long stickerNum() const { return stickerNum_; }
    // Strip buttons, at most 200 (more are logged and cut); below 0 counts as 0 (logged).
    void setStickerNum(long num);
    // Name formats with one "%d" for the sticker's number.
    const std::string& stickerNameFormat() const { return stickerNameFormat_; }
    void setStickerNameFormat(std::string format) { stickerNameFormat_ = std::move(format); }
    // The sticker name format when none was set.
    const std::string& thumbnailNameFormat() const;
    void setThumbnailNameFormat(std::optional<std::string> format) {
        thumbnailNameFormat_ = std::move(format);
    }
    double stickerSizeFactor() const { return stickerSizeFactor_; }
    void setStickerSizeFactor(double factor) { stickerSizeFactor_ = factor; }
    const std::shared_ptr<UIInfo>& backgroundInfo() const { return backgroundInfo_; }
    void setBackgroundInfo(std::shared_ptr<UIInfo> info) { backgroundInfo_ = std::move(info); }
    // 0: self-ad button, 2: settings button, other: no top-left button.
    long topButtonType() const { return topButtonType_; }
    void setTopButtonType(long type) { topButtonType_ = type; }

    // ---- Actions.
    // A photo sticker of the image, placed at random above the mode buttons.
    void addSticker(const std::shared_ptr<UIImage>& image);
    void stickerButtonClicked(UITapGestureRecognizer* recognizer);
    // The tap on the strip button with the tag.
    void stickerButtonClickedWithTag(long tag);
    void onDone();
    // The back key: the container goes back to its place as with done (stickers as they are), without
    // the finish report, and the screen goes; left here, the presenter would be left without its photo.
    void onBack() override;
    void onErase();
    void onTransparent();
    void onColor();
    void alphaSliderValueChanged(UISlider* slider);
    void colorSliderValueChanged(UISlider* slider);
    void brushSizeSliderValueChanged(UISlider* slider);
    void brushSizeSliderTouchUpInside(UISlider* slider);
    void showBrush(CGFloat width);
    void showBrush();
    void hideBrush();
    void showSliderAnimated();
    void hideSliderAnimated();
    void showSlider();
    void hideSlider();

    // ---- What the screen shows.
    const std::shared_ptr<UIButton>& doneButton() const { return doneButton_; }
    const std::shared_ptr<UIButton>& topLeftButton() const { return topLeftButton_; }
    const std::shared_ptr<UIButton>& eraseButton() const { return eraseButton_; }
    const std::shared_ptr<UIButton>& alphaButton() const { return alphaButton_; }
    const std::shared_ptr<UIButton>& colorButton() const { return colorButton_; }
    const std::shared_ptr<UIButton>& selectedButton() const { return selectedButton_; }
    const std::shared_ptr<UIPopUpSlider>& alphaSlider() const { return alphaSlider_; }
    const std::shared_ptr<UIPopUpSlider>& brushSizeSlider() const { return brushSizeSlider_; }
    const std::shared_ptr<UIPopUpSlider>& colorSlider() const { return colorSlider_; }
    const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }
    // Holds the borrowed container, clipped to the band between the head bar and the strip; its bounds are
    // its frame, so the container's frame is in the screen view's points.
    const std::shared_ptr<UIView>& stickerContainerClipView() const { return stickerContainerClipView_; }
    const std::shared_ptr<CAShapeLayer>& circleLayer() const { return circleLayer_; }
    // The strip button with the tag, nullptr past the strip.
    std::shared_ptr<UIImageView> stickerButton(long tag) const;

    // ---- Reports.
    void stickerViewTouchesEnded(TavikStickerView& sticker, unsigned long touchType) override;
    void stickerContainerDidChangeToHasSticker(StickerContainerView& container) override;
    void stickerContainerDidChangeToNoSticker(StickerContainerView& container) override;
    std::string slider(UIPopUpSlider& slider, float value) override;
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController& picker,
                                                            const UIImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(UIImagePickerController& picker) override;
    void cropViewControllerDidFinishCroppingImage(UICropViewController& controller,
                                                  const std::shared_ptr<UIImage>& croppedImage) override;
    void cropViewControllerDidCancel(UICropViewController& controller) override;

private:
    bool chooseMode(const std::shared_ptr<UIButton>& button);
    std::shared_ptr<StickerEraseViewController> self();
    void decodeUI();
    void drawBackground();
    void drawHead();
    void drawMiddleImage();
    // The band the borrowed container shows in: below the head bar, above the strip (the view's points).
    CGRect stickerContainerBand();
    // Done's hand-back: buttons hidden, erase mode left, delegates cleared, back in its superview.
    void giveBackStickerContainer();
    void drawMiddleButton();
    void drawMiddleSlider();
    void drawMiddleBrush();
    void drawBottom();
    std::shared_ptr<UIPopUpSlider> makeSlider(float minimum, float maximum, float value,
                                              void (StickerEraseViewController::*valueChanged)(UISlider*));
    // The mode buttons' shared first step: the chosen one back to its normal look.
    void setModeButtonsLook(bool enabled);
    // The chosen mode's slider takes the active sticker's value.
    void syncSelectedSlider();

    std::shared_ptr<UIInfo> bg_, settingBG_, headTitle_, headDone_, headAD_, headSetting_;
    std::shared_ptr<UIInfo> eraser_, eraserDisabled_, eraserSelected_;
    std::shared_ptr<UIInfo> transparent_, transparentDisabled_, transparentSelected_;
    std::shared_ptr<UIInfo> color_, colorDisabled_, colorSelected_;
    std::shared_ptr<UIInfo> bottomBG_, icon_;
    std::shared_ptr<UIImageView> headImageView_;
    std::shared_ptr<UIButton> topLeftButton_, doneButton_;
    std::shared_ptr<UIPopUpSlider> alphaSlider_, brushSizeSlider_, colorSlider_;
    std::shared_ptr<UIButton> eraseButton_, alphaButton_, colorButton_;
    std::shared_ptr<CAShapeLayer> circleLayer_;
    std::shared_ptr<UIScrollView> scrollView_;
    std::array<std::shared_ptr<UIImageView>, kMaxStickerNum> bottomScrollButtons_;
    std::shared_ptr<UIButton> selectedButton_;
    std::shared_ptr<UIView> stickerContainerSuperView_;
    std::shared_ptr<UIView> stickerContainerClipView_;
    std::weak_ptr<StickerEraseViewControllerDelegate> delegate_;
    std::shared_ptr<StickerContainerView> stickerContainerView_;
    std::shared_ptr<UIImageView> imageView_;
    long stickerNum_ = 0;
    std::string stickerNameFormat_;
    std::optional<std::string> thumbnailNameFormat_;
    double stickerSizeFactor_ = 0.3;
    std::shared_ptr<UIInfo> backgroundInfo_;
    long topButtonType_ = kTopButtonAD;
};
