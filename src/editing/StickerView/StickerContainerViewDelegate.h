#pragma once
// What a sticker container reports. Every method is optional.

class StickerContainerView;

class StickerContainerViewDelegate {
public:
    virtual ~StickerContainerViewDelegate() = default;

    // An attach made the count of active stickers go from 0 to 1.
    virtual void stickerContainerDidChangeToHasSticker(StickerContainerView& container) { (void)container; }
    // A removal made the count of active stickers go from above 0 to 0.
    virtual void stickerContainerDidChangeToNoSticker(StickerContainerView& container) { (void)container; }
    // A touch inside the container went to no sticker.
    virtual void stickerContainerDidTappedEmptyArea(StickerContainerView& container) { (void)container; }
};
