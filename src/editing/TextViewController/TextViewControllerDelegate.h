#pragma once
// What the text screen reports to its presenter, which also dismisses it.

#include <memory>

class TavikStickerView;
class TextViewController;

class TextViewControllerDelegate {
public:
    virtual ~TextViewControllerDelegate() = default;
    // Done with text: the new text sticker (type 1), not yet in any view.
    virtual void textViewControllerDidAddText(TextViewController& screen,
                                              const std::shared_ptr<TavikStickerView>& sticker) {
        (void)screen, (void)sticker;
    }
    // The back button, or Done without text.
    virtual void textViewControllerDidCancel(TextViewController& screen) { (void)screen; }
};
