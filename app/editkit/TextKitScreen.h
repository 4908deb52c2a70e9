#pragma once
// "text": the text screen over the sample photo, opened at once; the sticker it makes is placed on the
// photo, and the sticker or the cancel is logged. "Add text" opens the screen again.

#include <string>
#include <vector>

#include "editing/TextViewController/TextViewControllerDelegate.h"
#include "platform/ui/UIViewController.h"

class TextKitScreen : public UIViewController, public TextViewControllerDelegate {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void textViewControllerDidAddText(TextViewController& screen,
                                      const std::shared_ptr<TavikStickerView>& sticker) override;
    void textViewControllerDidCancel(TextViewController& screen) override;

private:
    void openTextScreen();

    bool opened_ = false;
};
