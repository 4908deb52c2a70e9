#pragma once
// "cgpaint": the Core Graphics colour-splash view over the sample photo, in colour or stamp mode (stamps from
// the shared CGBrush), with width and offset sliders, undo and redo, logging what the view reports.

#include <memory>
#include <string>
#include <vector>

#include "drawing/CoreGraphic/TavikColorSplashView.h"
#include "platform/ui/UIViewController.h"

class UIButton;

class CGPaintKitScreen : public UIViewController, public TavikColorBaseViewDelegate {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;

    void tavikColorBaseView(TavikColorBaseView& view, bool forward, bool value) override;
    void tavikColorBaseViewTouchesBegan(TavikColorBaseView& view) override;
    void tavikColorBaseViewTouchesEnded(TavikColorBaseView& view) override;
    void tavikColorBaseViewDidFinished(TavikColorBaseView& view, bool forward) override;

    const std::shared_ptr<TavikColorSplashView>& paintView() const { return paintView_; }

private:
    void useNextColour();
    void useEraser();
    void useStamps();
    void setWidth(float width);

    std::shared_ptr<TavikColorSplashView> paintView_;
    std::shared_ptr<UIButton> undoButton_;
    std::shared_ptr<UIButton> redoButton_;
    std::size_t colourIndex_ = 0;
};
