#pragma once
// What a sticker view reports. Every method is optional; the two button reports also change what the
// buttons do, so a delegate that implements one answers yes to its respondsTo question.

#include <memory>

class TavikStickerView;
class UIImage;

class TavikStickerViewDelegate {
public:
    virtual ~TavikStickerViewDelegate() = default;

    // Old reports, never sent: a delegate still implementing them gets an error logged at every touch.
    virtual bool respondsToStickerViewTouchesBegan() const { return false; }
    virtual bool respondsToStickerViewTouchesEnded() const { return false; }

    // The start and the end of every interaction, with its touch type (TavikStickerView::TouchType).
    virtual void stickerViewTouchesBegan(TavikStickerView& sticker, unsigned long touchType) {
        (void)sticker, (void)touchType;
    }
    virtual void stickerViewTouchesEnded(TavikStickerView& sticker, unsigned long touchType) {
        (void)sticker, (void)touchType;
    }
    // The end of each erase stroke, with the image now shown.
    virtual void stickerViewDidFinishedOneErase(TavikStickerView& sticker,
                                                const std::shared_ptr<UIImage>& image) {
        (void)sticker, (void)image;
    }
    // The delete button removed the sticker.
    virtual void stickerViewDidDeleted(TavikStickerView& sticker) { (void)sticker; }

    // The bottom-left button asks to edit instead of mirroring.
    virtual bool respondsToStickerViewDidBeganEdit() const { return false; }
    virtual void stickerViewDidBeganEdit(TavikStickerView& sticker) { (void)sticker; }
    // The top-right button says the user is done instead of mirroring.
    virtual bool respondsToStickerViewDidBeganDone() const { return false; }
    virtual void stickerViewDidBeganDone(TavikStickerView& sticker) { (void)sticker; }
};
