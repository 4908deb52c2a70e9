#pragma once
// "eraserecover": the erase and recover mask view over the sample photo, with erase and recover modes, undo,
// redo and a save that draws the masked photo from its original into a picture shown at the corner.

#include <memory>
#include <string>
#include <vector>

#include "drawing/CoreGraphic/TavikEraseRecoverView.h"
#include "platform/ui/UIViewController.h"

class UIButton;
class UIImage;
class UIImageView;

class EraseRecoverKitScreen : public UIViewController, public TavikColorBaseViewDelegate {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;

    void tavikColorBaseView(TavikColorBaseView& view, bool forward, bool value) override;
    void tavikColorBaseViewTouchesBegan(TavikColorBaseView& view) override;
    void tavikColorBaseViewTouchesEnded(TavikColorBaseView& view) override;

    const std::shared_ptr<TavikEraseRecoverView>& maskView() const { return maskView_; }
    // The masked photo from the original, at twice the view's size; also shown at the corner.
    std::shared_ptr<UIImage> save();

private:
    void setRecover(bool recover);

    std::shared_ptr<TavikEraseRecoverView> maskView_;
    std::shared_ptr<UIImageView> savedView_;
    std::shared_ptr<UIButton> undoButton_;
    std::shared_ptr<UIButton> redoButton_;
};
