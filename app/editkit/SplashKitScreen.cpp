/*
 * Lets the user brush over a grayscale effect of the sample photo in three modes and look at the
 * finished picture. The buttons drive the canvas, and the canvas reports back through the delegate
 * calls, which set Undo and Redo. The mode buttons, the mode names and the mode numbers share one
 * order, on which chooseMode() relies. Saving here means showing the canvas's picture on a card,
 * not writing a file.
 */
#include "SplashKitScreen.h"

#include "EditKitSample.h"
#include "PaintKitControls.h"

#include "drawing/GLColorSplashView.h"
#include "drawing/ShaderObject/QuadEffectsShader.h"
#include "foundation/GeometryMath.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace {

constexpr CGFloat kSplashTopMargin = 64;
// Two rows of controls under the canvas.
constexpr CGFloat kSplashRowHeight = 44;
// Two rows of 44 and 12 spare points make 100; the rows start 6 points into it and so end 6 points
// above the screen's bottom.
constexpr CGFloat kSplashBottomMargin = 2 * kSplashRowHeight + 12;

// Looked up by the mode's number, so the order must follow the ColorSplashType values.
const char* const kSplashModeNames[] = {"erase", "restore", "splash"};

} // namespace

std::shared_ptr<UIViewController> SplashKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<SplashKitScreen>();
}

void SplashKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    view()->setBackgroundColor(UIColor::colorWithWhite(0.15, 1));
    view()->setClipsToBounds(true);
    auto photo = EditKitSample::photo();
    // The largest space the canvas may take: 404 points high on a screen of 568. With a photo the
    // canvas shrinks to the photo's shape inside it, rounded out to whole points; without one it
    // fills it.
    const CGRect area = CGRectMake(0, kSplashTopMargin, bounds.size.width,
                                   bounds.size.height - kSplashTopMargin - kSplashBottomMargin);
    // The canvas stretches its pictures to itself: give it the photo's shape.
    const CGRect frame =
        photo ? CGRectIntegral(GeometryMath::makeRectWithAspectRatioInsideRect(photo->size(), area)) : area;

    std::vector<std::shared_ptr<UIImage>> stamps;
    for (int i = 1; i <= 3; ++i)
        stamps.push_back(UIImage::imageNamed("brush-" + std::to_string(i)));
    canvas_ = std::make_shared<GLColorSplashView>();
    canvas_->initWithFrame(frame, photo, GLEffectsTypeGrayscale, stamps);
    canvas_->setDelegate(std::dynamic_pointer_cast<SplashKitScreen>(shared_from_this()));
    canvas_->setBrushShape(1);
    canvas_->setBrushWidth(64);
    canvas_->setBrushColor(UIColor(0.9, 0.1, 0.15, 1));
    view()->addSubview(canvas_);

    const CGFloat top = bounds.size.height - kSplashBottomMargin + 6;
    // A button's position must equal the number of its mode: chooseMode() compares the two, and
    // the title colour below is set by the same number.
    modes_ =
        PaintKitControls::addButtonRow(*view(), CGRectMake(8, top, bounds.size.width - 16, kSplashRowHeight),
                                       {{"Erase", [this] { chooseMode(ColorSplashTypeErase); }},
                                        {"Restore", [this] { chooseMode(ColorSplashTypeRestore); }},
                                        {"Splash", [this] { chooseMode(ColorSplashTypePaint); }}});
    // Only the first two are kept as members, because Save has no state to update.
    auto controls = PaintKitControls::addButtonRow(
        *view(), CGRectMake(8, top + kSplashRowHeight, bounds.size.width - 16, kSplashRowHeight),
        {{"Undo", [this] { canvas_->backward(); }},
         {"Redo", [this] { canvas_->forward(); }},
         {"Save", [this] { save(); }}});
    undo_ = controls[0];
    redo_ = controls[1];
    undo_->setEnabled(false);
    redo_->setEnabled(false);
    // The splash colour is red: its button says so.
    modes_[ColorSplashTypePaint]->setTitleColor(UIColor(0.95, 0.2, 0.25, 1), UIControlStateNormal);
    // Needs both the canvas and modes_, so it comes after them. Going through chooseMode() sets
    // the canvas and the selected button together.
    chooseMode(ColorSplashTypeErase);
    EditKitSample::addBackButton(*view());
}

// `type` is used as an index without a check, so it must be 0, 1 or 2. With 1, the second button
// is selected and the other two are cleared.
void SplashKitScreen::chooseMode(int type) {
    canvas_->setColorSplashType(type);
    for (std::size_t i = 0; i < modes_.size(); ++i)
        modes_[i]->setSelected(int(i) == type);
    TLOG_INFO("editkit: {} mode", kSplashModeNames[type]);
}

void SplashKitScreen::save() {
    auto picture = canvas_->imageRepresentation();
    // Without a picture an earlier card stays as it was.
    if (!picture) return;
    TLOG_INFO("editkit: saved a picture of {} x {} pixels", picture->pixelWidth(), picture->pixelHeight());
    // The old card goes, even if a tap has already hidden it, so cards do not pile up in the view.
    if (saved_) saved_->removeFromSuperview();
    // Shown over the canvas, a little smaller on a white card; a tap puts it away.
    saved_ = UIImageView::create(CGRectInset(canvas_->frame(), 16, 16));
    saved_->setImage(picture);
    saved_->setContentMode(UIViewContentMode::ScaleAspectFit);
    saved_->setBackgroundColor(UIColor::whiteColor());
    // Image views ignore touches by default, so without this the tap would never arrive.
    saved_->setUserInteractionEnabled(true);
    auto tap = std::make_shared<UITapGestureRecognizer>();
    // Hidden, not removed: the view is still handling the tap.
    tap->addTarget(this, [this](UIGestureRecognizer&) {
        // A card already hidden is left alone, so putting it away is logged once.
        if (!saved_ || saved_->isHidden()) return;
        saved_->setHidden(true);
        TLOG_INFO("editkit: the saved picture is put away");
    });
    saved_->addGestureRecognizer(tap);
    view()->addSubview(saved_);
}

bool SplashKitScreen::glBaseViewTapped(GLBaseView&) {
    TLOG_INFO("editkit: the canvas was tapped");
    return true;
}

bool SplashKitScreen::glBaseViewTouchesBegan(GLBaseView&) {
    TLOG_INFO("editkit: touches began on the canvas");
    return true;
}

bool SplashKitScreen::glBaseViewTouchesEnded(GLBaseView&) {
    // The length of the canvas's stroke list is logged beside its separate count of strokes, so
    // the two can be compared after an undo.
    TLOG_INFO("editkit: touches ended on the canvas ({} strokes, {} in effect)",
              canvas_->currentPaintInfo().size(), canvas_->currentPaintInfoCount());
    return true;
}

void SplashKitScreen::glBaseViewDidChangedForward(GLBaseView&, bool forward, bool enable) {
    (forward ? redo_ : undo_)->setEnabled(enable);
    TLOG_INFO("editkit: {} {}", forward ? "redo" : "undo", enable ? "available" : "unavailable");
}
