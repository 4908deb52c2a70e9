#pragma once
// Hears the sticker-erase screen finish: the container is back where it came from. Navigation back is
// the delegate's business.

class StickerEraseViewControllerDelegate {
public:
    virtual ~StickerEraseViewControllerDelegate() = default;
    virtual void stickerEraseViewControllerDidFinish() = 0;
};
