#pragma once
// "effects": the one-shot effect view over the sample photo, with the seven effect types and a strength
// slider. A view keeps the program of its first draw, so choosing a type makes a new view; the slider sets
// the strength of the one on show. Logs each choice.

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/UIViewController.h"

class GLEffectsView;
class UIButton;
class UISlider;

class EffectsKitScreen : public UIViewController {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;

    const std::shared_ptr<GLEffectsView>& effectsView() const { return effects_; }

private:
    void chooseType(int type);

    CGRect frame_ = CGRectZero;
    double strength_ = 0.5;
    std::shared_ptr<GLEffectsView> effects_;
    std::vector<std::shared_ptr<UIButton>> types_;
    std::shared_ptr<UISlider> slider_;
};
