#pragma once
// Shares one finished image through the system share sheet, re-encoded as JPEG (full quality, transparency
// dropped) or as PNG (transparency kept), chosen by two large buttons; each sheet is anchored at the button
// that was tapped. Laid out from the "share-" records; nothing is written to disk. Created plainly, then
// given its image; without a delegate that hears the back button, the screen pops itself.

#include <memory>

#include "appshell/TavikViewController.h"
#include "editing/Erase/EraseShareViewControllerDelegate.h"

class UIButton;
class UIImage;
class UIImageView;
class UIInfo;

class EraseShareViewController : public TavikViewController, public TavikViewControllerDelegate {
public:
    void viewDidLoad() override;
    void onBack() override;
    void onJPG();
    void onPNG();

    std::shared_ptr<EraseShareViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<EraseShareViewControllerDelegate>& delegate) {
        delegate_ = delegate;
    }
    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); }

    const std::shared_ptr<UIButton>& jpgButton() const { return jpgButton_; }
    const std::shared_ptr<UIButton>& pngButton() const { return pngButton_; }

private:
    void decodeUI();
    void drawBackground();
    void drawHead();
    void drawContent();
    void drawBottom();
    void share(const std::shared_ptr<UIButton>& anchor, bool png);
    std::shared_ptr<EraseShareViewController> self();

    std::shared_ptr<UIInfo> bg_, headBG_, headCancel_, headSetting_, contentJPG_, contentPNG_, bottomAD_;
    std::shared_ptr<UIImageView> headImageView_;
    std::shared_ptr<UIButton> jpgButton_, pngButton_;
    std::weak_ptr<EraseShareViewControllerDelegate> delegate_;
    std::shared_ptr<UIImage> image_;
};
