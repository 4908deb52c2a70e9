#pragma once
// The erase editor: the user rubs parts of a foreground photo away with a finger so that a background
// photo shows through, and rubs them back. The foreground is the effect layer of a colour-splash canvas;
// the background is an image view under it that follows every move, zoom and turn of the canvas. A head
// bar (two action buttons, undo, redo, reposition) and a bottom bar (brush panel, erase, restore) are drawn
// from layout records named by a prefix ("home" when none is given) and hide while a finger is on the
// canvas. With a delegate the head buttons are cancel and done (the result goes to the delegate); without
// one they are camera (start over with a new photo, cropped) and share.
//
//     auto editor = EraseEditViewController::create("eraser", cutOut, background, self);
//     editor->setDisableInterstitialWhenSaveNewImage(true);
//     TavikAD::pushViewController(editor, true);

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "appshell/TavikViewController.h"
#include "drawing/GLBaseViewDelegate.h"
#include "editing/Erase/BrushSettingViewDelegate.h"
#include "editing/Erase/EraseEditViewControllerDelegate.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UICropViewController.h"
#include "platform/ui/UIImagePickerController.h"

class BrushSettingView;
class GLColorSplashView;
class UIButton;
class UIImage;
class UIImageView;
class UIInfo;
class UIView;

class EraseEditViewController : public TavikViewController,
                                public TavikViewControllerDelegate,
                                public UIImagePickerControllerDelegate,
                                public UICropViewControllerDelegate,
                                public GLBaseViewDelegate,
                                public BrushSettingViewDelegate,
                                public UIAlertViewDelegate {
public:
    inline static constexpr const char* kDefaultNamePrefix = "home";
    inline static constexpr std::int64_t kNoHelp = 4;
    inline static constexpr double kBarsFade = 0.4;
    inline static constexpr double kPanelSwitchStep = 0.2;

    // Nothing is drawn before the view loads.
    static std::shared_ptr<EraseEditViewController>
    create(const std::optional<std::string>& namePrefix, std::shared_ptr<UIImage> foregroundImage,
           std::shared_ptr<UIImage> backgroundImage,
           const std::shared_ptr<EraseEditViewControllerDelegate>& delegate);
    ~EraseEditViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // --- Properties ---
    double foregroundAlpha() const { return foregroundAlpha_; }
    void setForegroundAlpha(double alpha);
    std::int64_t helpType() const { return helpType_; }
    void setHelpType(std::int64_t type) { helpType_ = type; }
    std::int64_t helpMaxCount() const { return helpMaxCount_; }
    void setHelpMaxCount(std::int64_t count) { helpMaxCount_ = count; }
    // Each setter stores the picture and, once the view has loaded, loads both pictures again.
    const std::shared_ptr<UIImage>& forgroundImage() const { return forgroundImage_; }
    void setForgroundImage(std::shared_ptr<UIImage> image);
    const std::shared_ptr<UIImage>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::shared_ptr<UIImage> image);
    bool disableInterstitialWhenSaveNewImage() const { return disableInterstitialWhenSaveNewImage_; }
    void setDisableInterstitialWhenSaveNewImage(bool disable) {
        disableInterstitialWhenSaveNewImage_ = disable;
    }
    const std::shared_ptr<UIButton>& doneButton() const { return doneButton_; }
    std::shared_ptr<EraseEditViewControllerDelegate> delegate() const { return delegate_.lock(); }
    const std::string& namePrefix() const { return namePrefix_; }

    // --- Actions (the buttons' and the tests') ---
    void repositionWithAnimation();
    void repositionWithoutAnimation();
    void hideAllButtons(bool hide);
    void switchBottomButtonsToNormal(bool normal);
    // Loads F as the canvas's effect picture over B; a picture that is missing or has a side of zero is
    // refused (logged) and nothing changes.
    void saveNewImage(const std::shared_ptr<UIImage>& foreground, const std::shared_ptr<UIImage>& background);
    void onHeadCamera();
    void onHeadShare();
    void onHeadCancel();
    void onHeadDone();
    void onHeadBackward();
    void onHeadForward();
    void onBottomBrushSetting();
    void onBottomErase();
    void onBottomRecover();

    // --- Reports ---
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController& picker,
                                                            const UIImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(UIImagePickerController& picker) override;
    void cropViewControllerDidFinishCroppingImage(UICropViewController& controller,
                                                  const std::shared_ptr<UIImage>& croppedImage) override;
    void cropViewControllerDidCancel(UICropViewController& controller) override;
    bool glBaseViewTapped(GLBaseView& view) override;
    bool glBaseViewTouchesBegan(GLBaseView& view) override;
    bool glBaseViewTouchesEnded(GLBaseView& view) override;
    bool respondsToDidChangedForward() const override { return true; }
    void glBaseViewDidChangedForward(GLBaseView& view, bool forward, bool enable) override;
    bool brushSettingViewChangeBrushSize(double brushSize) override;
    bool brushSettingViewChangeBrushOffset(double brushOffset) override;
    bool brushSettingViewChangeBrushShapeIndex(std::int64_t brushShapeIndex) override;

    // --- Parts, for the host's tests and scripted roads ---
    CGRect normalFrame() const { return normalFrame_; }
    const std::shared_ptr<UIView>& cropView() const { return cropView_; }
    const std::shared_ptr<UIImageView>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<GLColorSplashView>& eraseView() const { return eraseView_; }
    const std::shared_ptr<BrushSettingView>& brushSettingView() const { return brushSettingView_; }
    const std::shared_ptr<UIButton>& cameraButton() const { return cameraButton_; }
    const std::shared_ptr<UIButton>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<UIButton>& backwardButton() const { return backwardButton_; }
    const std::shared_ptr<UIButton>& forwardButton() const { return forwardButton_; }
    const std::shared_ptr<UIButton>& repositionButton() const { return repositionButton_; }
    const std::shared_ptr<UIButton>& brushButton() const { return brushButton_; }
    const std::shared_ptr<UIButton>& eraseButton() const { return eraseButton_; }
    const std::shared_ptr<UIButton>& recoverButton() const { return recoverButton_; }
    const std::shared_ptr<UIImageView>& headBGImageView() const { return headBGImageView_; }
    bool eraseButtonSelected() const { return eraseButtonSelected_; }
    // The layout record names the prefix gives. The head pair is cancel and done with a delegate, camera and
    // share without one.
    struct RecordNames {
        std::string bg, headBG, bottomBG, headLeft, headRight, headBackward, headBackwardDisabled,
            headForward, headForwardDisabled, headReposition, bottomErase, bottomEraseSelected, bottomRecover,
            bottomRecoverSelected, bottomBrush;
    };
    static RecordNames recordNames(const std::optional<std::string>& namePrefix, bool withDelegate);

private:
    void decodeUI();
    void drawPhotoView();
    void drawBackground();
    void drawHeadButton();
    void drawBottomButton();
    void drawBrushSetting();
    void doBackward();
    std::shared_ptr<EraseEditViewController> self();

    std::shared_ptr<UIInfo> bg_, headBG_, bottomBG_;
    std::shared_ptr<UIInfo> headCamera_, headShare_, headCancel_, headDone_;
    std::shared_ptr<UIInfo> headBackward_, headBackwardDisabled_, headForward_, headForwardDisabled_;
    std::shared_ptr<UIInfo> headReposition_;
    std::shared_ptr<UIInfo> bottomErase_, bottomEraseSelected_, bottomRecover_, bottomRecoverSelected_;
    std::shared_ptr<UIInfo> bottomBrush_;
    std::shared_ptr<UIImage> image_;
    std::shared_ptr<UIView> cropView_;
    std::shared_ptr<UIImageView> backgroundView_;
    std::shared_ptr<GLColorSplashView> eraseView_;
    std::shared_ptr<UIButton> cancelButton_, cameraButton_, forwardButton_, backwardButton_,
        repositionButton_, brushButton_, eraseButton_, recoverButton_;
    std::shared_ptr<UIImageView> bgImageView_, headBGImageView_, bottomBGImageView_;
    std::shared_ptr<BrushSettingView> brushSettingView_;
    bool eraseButtonSelected_ = true;
    CGRect normalFrame_ = CGRectZero;
    bool disableInterstitialWhenSaveNewImage_ = false;
    double foregroundAlpha_ = 1.0;
    std::int64_t helpType_ = kNoHelp;
    std::int64_t helpMaxCount_ = 0;
    std::shared_ptr<UIImage> forgroundImage_;
    std::shared_ptr<UIImage> backgroundImage_;
    std::shared_ptr<UIButton> doneButton_;
    std::weak_ptr<EraseEditViewControllerDelegate> delegate_;
    bool hasDelegate_ = false;
    std::string namePrefix_ = kDefaultNamePrefix;
};
