/*
 * Shows the photo through one effect at a time, with buttons for the type and a slider for the
 * strength. A button's action goes to chooseType, which replaces the effect view, while the slider
 * changes the view in place. strength_ outlives each view and so carries the slider's setting over
 * to the next one. The controls are built before the first effect is chosen, because choosing also
 * marks the selected button.
 */
#include "EffectsKitScreen.h"

#include "EditKitSample.h"
#include "PaintKitControls.h"

#include "drawing/GLEffectsView.h"
#include "foundation/GeometryMath.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISlider.h"

namespace {

constexpr CGFloat kEffectsTopMargin = 64;
// Two rows of types and the slider under the picture.
constexpr CGFloat kEffectsRowHeight = 44;
// 3 x 44 + 12 = 144 points: the three rows with 6 points above and 6 below.
constexpr CGFloat kEffectsBottomMargin = 3 * kEffectsRowHeight + 12;

// Indexed by the effect type's number, so the order must match the types GLEffectsView takes.
const char* const kEffectsTitles[] = {"Plain", "Bright", "Grey", "Ripple", "Saturate", "Sepia", "Vignette"};

} // namespace

std::shared_ptr<UIViewController> EffectsKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<EffectsKitScreen>();
}

void EffectsKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    view()->setBackgroundColor(UIColor::colorWithWhite(0.15, 1));
    view()->setClipsToBounds(true);
    // On a 375 x 667 screen the area is 375 x 459; a 750 x 1000 photo fits it at about 344 x 459.
    const CGRect area = CGRectMake(0, kEffectsTopMargin, bounds.size.width,
                                   bounds.size.height - kEffectsTopMargin - kEffectsBottomMargin);
    auto photo = EditKitSample::photo();
    // The view stretches the picture to itself: give it the photo's shape.
    frame_ =
        photo ? CGRectIntegral(GeometryMath::makeRectWithAspectRatioInsideRect(photo->size(), area)) : area;

    const CGFloat top = bounds.size.height - kEffectsBottomMargin + 6;
    const CGFloat width = bounds.size.width - 16;
    std::vector<std::pair<std::string, std::function<void()>>> first;
    std::vector<std::pair<std::string, std::function<void()>>> second;
    // Types 0 to 3 go in the first row and 4 to 6 in the second, which is three quarters as wide
    // and centred by an inset of an eighth. The actions hold a bare `this`, so the buttons must
    // not outlive the screen.
    for (int type = 0; type < 7; ++type)
        (type < 4 ? first : second).emplace_back(kEffectsTitles[type], [this, type] { chooseType(type); });
    types_ = PaintKitControls::addButtonRow(*view(), CGRectMake(8, top, width, kEffectsRowHeight), first);
    // Appended after the first row so that a button's index in types_ equals its type, which
    // chooseType relies on.
    for (auto& button : PaintKitControls::addButtonRow(
             *view(), CGRectMake(8 + width / 8, top + kEffectsRowHeight, width * 3 / 4, kEffectsRowHeight),
             second))
        types_.push_back(button);
    slider_ = PaintKitControls::addSliderRow(
        *view(), CGRectMake(8, top + 2 * kEffectsRowHeight, width, kEffectsRowHeight), "Strength", 0, 1,
        float(strength_), [this](float value) {
            strength_ = value;
            if (effects_) effects_->setStrength(value);
            TLOG_INFO("editkit: strength {:.2f}, amount {:.2f}", value, effects_ ? effects_->amount() : 0.0);
        });
    // Opens on Sepia at the initial strength of 0.5.
    chooseType(5);
    EditKitSample::addBackButton(*view());
}

void EffectsKitScreen::chooseType(int type) {
    if (effects_) effects_->removeFromSuperview();
    effects_ = std::make_shared<GLEffectsView>();
    effects_->initWithFrame(frame_, EditKitSample::photo(), type, strength_);
    // At index 0 the new view lies behind the buttons and slider added earlier.
    view()->insertSubview(effects_, 0);
    for (std::size_t i = 0; i < types_.size(); ++i)
        types_[i]->setSelected(int(i) == type);
    TLOG_INFO("editkit: effect {} ({}), amount {:.2f}", type, kEffectsTitles[type], effects_->amount());
}
