#pragma once
// "sticker-erase": a host screen that owns a sticker container on the sample photo and opens the
// sticker-erase screen over it with the mustache set; the finish is logged and the screen popped, and
// "Decorate" opens it again on the same container. The container lies in a band that clips it, so a photo
// given back moved or pinched never covers the buttons.

#include <string>
#include <vector>

#include "editing/StickerErase/StickerEraseViewControllerDelegate.h"
#include "platform/ui/UIViewController.h"

class StickerContainerView;
class StickerEraseViewController;

class StickerEraseKitScreen : public UIViewController, public StickerEraseViewControllerDelegate {
public:
    // Remove-all, camera, then the twelve mustaches.
    static constexpr long kStickerNum = 14;
    // The container's band: below the back button (its bottom edge at 56) and above "Decorate" (at the
    // screen's height less 60), in points.
    static constexpr CGFloat kBandTop = 60;
    static constexpr CGFloat kBandBottom = 64;

    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void stickerEraseViewControllerDidFinish() override;

    const std::shared_ptr<StickerContainerView>& container() const { return container_; }
    const std::shared_ptr<UIView>& clipView() const { return clipView_; }
    const std::shared_ptr<StickerEraseViewController>& eraseScreen() const { return eraseScreen_; }
    void openEraseScreen();

private:
    std::shared_ptr<UIView> clipView_;
    std::shared_ptr<StickerContainerView> container_;
    std::shared_ptr<StickerEraseViewController> eraseScreen_;
    bool opened_ = false;
};
