#pragma once
// "sticker": three stickers placed straight on the sample photo (no container), with undo and redo buttons
// and an erase switch bound to the sticker touched last, which alone shows its corner buttons; logs every
// report.

#include <string>
#include <vector>

#include "editing/StickerView/TavikStickerView.h"
#include "platform/ui/UIViewController.h"

class UIButton;

class StickerKitScreen : public UIViewController, public TavikStickerViewDelegate {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;

    void stickerViewTouchesBegan(TavikStickerView& sticker, unsigned long touchType) override;
    void stickerViewTouchesEnded(TavikStickerView& sticker, unsigned long touchType) override;
    void stickerViewDidFinishedOneErase(TavikStickerView& sticker,
                                        const std::shared_ptr<UIImage>& image) override;
    void stickerViewDidDeleted(TavikStickerView& sticker) override;

    const std::vector<std::shared_ptr<TavikStickerView>>& stickers() const { return stickers_; }

private:
    // The undo, redo and erase controls follow this sticker.
    void bindTo(TavikStickerView& sticker);
    void toggleErase();

    std::vector<std::shared_ptr<TavikStickerView>> stickers_;
    std::weak_ptr<TavikStickerView> active_;
    std::shared_ptr<UIButton> undoButton_, redoButton_, eraseButton_;
};
