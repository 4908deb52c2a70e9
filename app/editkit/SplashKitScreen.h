#pragma once
// "splash": the colour-splash canvas over the sample photo, the effect layer a grey copy of it. Erase shows
// the colour photo through the grey, restore brings the grey back, splash paints the chosen colour; undo,
// redo, and "Save", which shows the canvas's picture (imageRepresentation) until it is tapped. Logs what
// the canvas reports.

#include <memory>
#include <string>
#include <vector>

#include "drawing/GLBaseViewDelegate.h"
#include "platform/ui/UIViewController.h"

class GLColorSplashView;
class UIButton;
class UIImageView;

class SplashKitScreen : public UIViewController, public GLBaseViewDelegate {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;

    bool glBaseViewTapped(GLBaseView& view) override;
    bool glBaseViewTouchesBegan(GLBaseView& view) override;
    bool glBaseViewTouchesEnded(GLBaseView& view) override;
    bool respondsToDidChangedForward() const override { return true; }
    void glBaseViewDidChangedForward(GLBaseView& view, bool forward, bool enable) override;

    const std::shared_ptr<GLColorSplashView>& canvas() const { return canvas_; }
    // The saved picture on show, or nullptr.
    std::shared_ptr<UIImageView> savedView() const { return saved_; }

private:
    void chooseMode(int type);
    void save();

    std::shared_ptr<GLColorSplashView> canvas_;
    std::vector<std::shared_ptr<UIButton>> modes_;
    std::shared_ptr<UIButton> undo_;
    std::shared_ptr<UIButton> redo_;
    std::shared_ptr<UIImageView> saved_;
};
