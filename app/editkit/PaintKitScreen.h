#pragma once
// "paint": the colour painting canvas over the sample photo (the photo follows the canvas's moves, pinches
// and turns, cut to the area between the bars), with undo, redo, three colours and an erase switch; logs what
// the canvas reports.

#include <memory>
#include <string>
#include <vector>

#include "drawing/GLBaseViewDelegate.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/UIViewController.h"

class GLPaintView;
class UIButton;
class UIImageView;
class UIView;

class PaintKitScreen : public UIViewController, public GLBaseViewDelegate {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;

    bool glBaseViewTapped(GLBaseView& view) override;
    bool glBaseViewTouchesBegan(GLBaseView& view) override;
    bool glBaseViewTouchesEnded(GLBaseView& view) override;
    bool respondsToDidChangedForward() const override { return true; }
    void glBaseViewDidChangedForward(GLBaseView& view, bool forward, bool enable) override;

    const std::shared_ptr<GLPaintView>& canvas() const { return canvas_; }
    // Holds the photo and the canvas, clipping them to the area between the bars.
    const std::shared_ptr<UIView>& cropView() const { return cropView_; }

private:
    std::shared_ptr<UIButton> addToolButton(const std::string& title, CGRect frame);
    void chooseColor(const UIColor& color, const std::string& name);
    void setErasing(bool erasing);

    std::shared_ptr<UIView> cropView_;
    std::shared_ptr<UIImageView> photo_;
    std::shared_ptr<GLPaintView> canvas_;
    std::shared_ptr<UIButton> undo_;
    std::shared_ptr<UIButton> redo_;
    std::shared_ptr<UIButton> erase_;
};

std::shared_ptr<UIViewController> makePaintKitScreen(const std::vector<std::string>& arguments);
