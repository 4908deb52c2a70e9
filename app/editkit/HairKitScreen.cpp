/*
 * Sets up a painting canvas, a settings panel, a row of colour swatches and a size tip, and keeps
 * them in step. Slider values reach the canvas through the panel's delegate calls, while a picked
 * swatch sets the canvas's colour and blend mode and the tip's colour. The canvas reports in turn
 * whether undo and redo are possible, which enables their buttons. The order in viewDidLoad
 * matters: the panel supplies the canvas's textures and starting values, and canvas and tip must
 * both exist before the first swatch is picked.
 */
#include "HairKitScreen.h"

#include "EditKitSample.h"

#include "drawing/HairColor/GLHairColorView.h"
#include "drawing/HairColor/HairBrushSettingView.h"
#include "drawing/HairColor/HairColorButton.h"
#include "drawing/HairColor/HairColorConfig.h"
#include "drawing/HairColor/HairColorTip.h"
#include "foundation/GeometryMath.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScreen.h"

namespace {

// Room for the back, undo and redo buttons above the photo, and for the swatch row under it, points.
constexpr CGFloat kHairTop = 64;
constexpr CGFloat kHairSwatchRow = 56;
// An upper limit: swatches shrink when the row is too narrow for them.
constexpr CGFloat kHairSwatchSide = 40;
// The swatches: the first colours of the palette's first categories.
constexpr std::int64_t kHairSwatchCategories = 4;
// With four categories this makes at most eight swatches, fewer if the palette is shorter.
constexpr std::int64_t kHairSwatchesPerCategory = 2;

} // namespace

std::shared_ptr<UIViewController> HairKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<HairKitScreen>();
}

void HairKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    view()->setBackgroundColor(UIColor::colorWithWhite(0.15, 1));
    view()->setClipsToBounds(true);
    auto self = std::dynamic_pointer_cast<HairKitScreen>(shared_from_this());

    // The panel first: its background record says where the controls start.
    panel_ = HairBrushSettingView::initWithSuperview(view(), 0);
    panel_->setDelegate(self);
    // Worked out from the bottom up: with the panel's top at 700, the swatches start at 644 and
    // the photo gets the 580 points from 64 to 644.
    const CGFloat controlsTop = CGRectGetMinY(panel_->frame()) - kHairSwatchRow;

    auto photo = EditKitSample::photo();
    const CGRect area = CGRectMake(0, kHairTop, bounds.size.width, controlsTop - kHairTop);
    // Fitting the photo's shape makes the canvas cover the picture and not the margins beside it.
    // Without a photo the canvas takes the whole area.
    const CGRect frame = photo ? GeometryMath::makeRectWithAspectRatioInsideRect(photo->size(), area) : area;
    canvas_ = std::make_shared<GLHairColorView>();
    canvas_->initWithFrame(frame, photo, panel_->brushTextures());
    canvas_->setDelegate(self);
    canvas_->setBrushShape(0);
    // Read from the panel rather than written here, so the canvas matches the sliders before
    // either is moved.
    canvas_->setBrushWidth(panel_->brushSize());
    canvas_->setBlendAlpha(panel_->blendAlpha());
    // Goes under the panel, so that the panel stays in front where they meet.
    view()->insertSubviewBelow(canvas_, panel_);

    tip_ = HairColorTip::create();
    tip_->setSoftness(1);
    tip_->setHidden(true);
    view()->addSubview(tip_);

    addSwatches(CGRectMake(0, controlsTop, bounds.size.width, kHairSwatchRow));
    // pickSwatch does not check its position, so an empty palette has to skip it. Otherwise this
    // gives the canvas its first colour and blend mode.
    if (!swatches_.empty()) pickSwatch(0);

    EditKitSample::addBackButton(*view());
    undo_ = UIButton::buttonWithType(UIButtonType::System);
    undo_->setFrame(CGRectMake(bounds.size.width - 144, 24, 64, 32));
    undo_->setTitle("Undo", UIControlStateNormal);
    undo_->addTarget(
        undo_.get(), [this](UIControl&, UIEvent*) { canvas_->backward(); }, UIControlEventTouchUpInside);
    redo_ = UIButton::buttonWithType(UIButtonType::System);
    redo_->setFrame(CGRectMake(bounds.size.width - 72, 24, 64, 32));
    redo_->setTitle("Redo", UIControlStateNormal);
    redo_->addTarget(
        redo_.get(), [this](UIControl&, UIEvent*) { canvas_->forward(); }, UIControlEventTouchUpInside);
    // Both stay off until the canvas reports through glBaseViewDidChangedForward that there is
    // something to undo or redo.
    undo_->setEnabled(false);
    redo_->setEnabled(false);
    view()->addSubview(undo_);
    view()->addSubview(redo_);
}

void HairKitScreen::addSwatches(CGRect row) {
    auto& palette = HairColorConfig::sharedInstance();
    for (std::int64_t category = 0; category < std::min(kHairSwatchCategories, palette.categoryCount());
         ++category)
        for (std::int64_t index = 0;
             index < std::min(kHairSwatchesPerCategory, palette.colorsCountInCategory(category)); ++index)
            swatchColours_.push_back({category, index});
    // The row is divided by the number of swatches next, so that number must not be zero.
    if (swatchColours_.empty()) return;
    const CGFloat slot = row.size.width / CGFloat(swatchColours_.size());
    // Keeps at least 4 points between neighbours. Eight swatches on a row 320 points wide get
    // slots of 40 and sides of 36; on 390 points the slot is 48.75 and the side stays at 40.
    const CGFloat side = std::min(kHairSwatchSide, slot - 4);
    for (std::size_t i = 0; i < swatchColours_.size(); ++i) {
        auto swatch =
            HairColorButton::create(CGRectMake(row.origin.x + slot * CGFloat(i) + (slot - side) / 2,
                                               row.origin.y + (row.size.height - side) / 2, side, side));
        // A colour the palette does not return leaves the button as created. It is still added, so
        // that swatches_ and swatchColours_ keep the same positions.
        if (auto colour = palette.colorInCategory(swatchColours_[i].category, swatchColours_[i].index))
            swatch->setColor(*colour);
        // Captures i by value, so each button remembers its own position after the loop has moved
        // on.
        swatch->addTarget(
            swatch.get(), [this, i](UIControl&, UIEvent*) { pickSwatch(i); }, UIControlEventTouchUpInside);
        view()->addSubview(swatch);
        swatches_.push_back(swatch);
    }
}

void HairKitScreen::pickSwatch(std::size_t position) {
    const Swatch& picked = swatchColours_[position];
    auto& palette = HairColorConfig::sharedInstance();
    const std::int64_t mode = palette.bestBlendModeInCategory(picked.category, picked.index);
    canvas_->setBlendMode(mode);
    // Taken from the button and not from the palette, so the brush paints with the colour the
    // swatch holds.
    canvas_->setBrushColor(swatches_[position]->color());
    tip_->setColor(swatches_[position]->color());
    // The picked swatch wears the selection mark.
    for (std::size_t i = 0; i < swatches_.size(); ++i)
        swatches_[i]->setMaskImage(i == position ? UIImage::imageNamed("select-icon") : nullptr);
    TLOG_INFO("editkit: colour {} of {} (blend mode {})", picked.index,
              palette.categoryNames()[std::size_t(picked.category)], mode);
}

void HairKitScreen::showSizeTip(double brushSize) {
    // The brush width is in backing pixels; the tip in points.
    tip_->setRadius(brushSize / UIScreen::mainScreen().scale() / 2);
    tip_->setCenter(CGPointMake(CGRectGetMidX(canvas_->frame()), CGRectGetMidY(canvas_->frame())));
}

bool HairKitScreen::glBaseViewTapped(GLBaseView&) {
    TLOG_INFO("editkit: the canvas was tapped");
    return true;
}

bool HairKitScreen::glBaseViewTouchesBegan(GLBaseView&) {
    TLOG_INFO("editkit: touches began on the canvas");
    return true;
}

bool HairKitScreen::glBaseViewTouchesEnded(GLBaseView&) {
    TLOG_INFO("editkit: touches ended on the canvas ({} strokes, {} in effect)",
              canvas_->currentPaintInfo().size(), canvas_->currentPaintInfoCount());
    return true;
}

void HairKitScreen::glBaseViewDidChangedForward(GLBaseView&, bool forward, bool enable) {
    // The canvas has its delegate before the buttons are made, so a report during setup may find
    // null here and is then only logged.
    if (auto button = forward ? redo_ : undo_) button->setEnabled(enable);
    TLOG_INFO("editkit: {} {}", forward ? "redo" : "undo", enable ? "available" : "unavailable");
}

void HairKitScreen::brushSettingViewSliderTouchesBegan(HairBrushSettingView& panel, std::int64_t type) {
    if (type != HairBrushSettingView::kSizeSliderTag) return;
    // Sized and centred before it is shown, so the tip does not appear with the values of an
    // earlier drag.
    showSizeTip(panel.brushSize());
    tip_->setHidden(false);
}

void HairKitScreen::brushSettingViewChangeValue(HairBrushSettingView& panel, std::int64_t type) {
    if (type == HairBrushSettingView::kSizeSliderTag) {
        canvas_->setBrushWidth(panel.brushSize());
        showSizeTip(panel.brushSize());
        TLOG_INFO("editkit: brush size {:.0f}", panel.brushSize());
    } else {
        // Takes every type other than the size slider's, so a further slider on the panel would
        // need a branch of its own.
        canvas_->setBlendAlpha(panel.blendAlpha());
        TLOG_INFO("editkit: strength {:.2f}", panel.blendAlpha());
    }
}

void HairKitScreen::brushSettingViewSliderTouchesEnded(HairBrushSettingView&, std::int64_t type) {
    if (type == HairBrushSettingView::kSizeSliderTag) tip_->setHidden(true);
}
