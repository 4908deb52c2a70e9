#pragma once
// "hair": the hair-colour canvas over the sample photo with a row of palette swatches (a swatch sets the
// brush colour and the colour's best blend mode, recolouring what is painted), the brush panel's size and
// strength sliders, a tip that shows the size while it is dragged, and undo and redo; logs what the canvas
// and the panel report.

#include <memory>
#include <string>
#include <vector>

#include "drawing/GLBaseViewDelegate.h"
#include "drawing/HairColor/HairBrushSettingViewDelegate.h"
#include "platform/ui/UIViewController.h"

class GLHairColorView;
class HairBrushSettingView;
class HairColorButton;
class HairColorTip;
class UIButton;

class HairKitScreen : public UIViewController,
                      public GLBaseViewDelegate,
                      public HairBrushSettingViewDelegate {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;

    bool glBaseViewTapped(GLBaseView& view) override;
    bool glBaseViewTouchesBegan(GLBaseView& view) override;
    bool glBaseViewTouchesEnded(GLBaseView& view) override;
    bool respondsToDidChangedForward() const override { return true; }
    void glBaseViewDidChangedForward(GLBaseView& view, bool forward, bool enable) override;

    void brushSettingViewSliderTouchesBegan(HairBrushSettingView& view, std::int64_t type) override;
    void brushSettingViewChangeValue(HairBrushSettingView& view, std::int64_t type) override;
    void brushSettingViewSliderTouchesEnded(HairBrushSettingView& view, std::int64_t type) override;

    const std::shared_ptr<GLHairColorView>& canvas() const { return canvas_; }
    const std::shared_ptr<HairBrushSettingView>& panel() const { return panel_; }
    const std::vector<std::shared_ptr<HairColorButton>>& swatches() const { return swatches_; }
    const std::shared_ptr<HairColorTip>& tip() const { return tip_; }

private:
    struct Swatch {
        std::int64_t category;
        std::int64_t index;
    };
    void addSwatches(CGRect row);
    void pickSwatch(std::size_t position);
    void showSizeTip(double brushSize);

    std::shared_ptr<GLHairColorView> canvas_;
    std::shared_ptr<HairBrushSettingView> panel_;
    std::vector<std::shared_ptr<HairColorButton>> swatches_;
    std::vector<Swatch> swatchColours_;
    std::shared_ptr<HairColorTip> tip_;
    std::shared_ptr<UIButton> undo_;
    std::shared_ptr<UIButton> redo_;
};
