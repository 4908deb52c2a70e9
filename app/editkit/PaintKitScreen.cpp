/*
 * Puts a painting canvas over the sample photo and drives it from a bar of buttons. Taps on the
 * bar go to the canvas, which holds the strokes and the erase mode; its delegate calls come back
 * here to switch Undo and Redo on or off and to be logged. viewDidLoad builds from back to front:
 * crop view, photo, canvas, then the bar.
 */
#include "PaintKitScreen.h"

#include "EditKitSample.h"

#include "drawing/GLPaintView.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

namespace {

// The bar of tools under the canvas, in points.
constexpr CGFloat kPaintToolBarHeight = 64;
constexpr CGFloat kPaintTopMargin = 64;

// One swatch of the bar: the colour fills the button and the brush, while the name is only logged.
struct PaintKitColor {
    const char* name;
    UIColor color;
};

// Shown from left to right in this order, and the first entry is the starting brush colour. The
// bar has six slots and the swatches begin at the third, so a fourth colour would fall on the
// Erase button.
const PaintKitColor kPaintKitColors[] = {
    {"red", UIColor(0.9, 0.1, 0.15, 1)},
    {"blue", UIColor(0.1, 0.35, 0.95, 1)},
    {"yellow", UIColor(1, 0.85, 0.1, 1)},
};

} // namespace

std::shared_ptr<UIViewController> makePaintKitScreen(const std::vector<std::string>& arguments) {
    return PaintKitScreen::make(arguments);
}

std::shared_ptr<UIViewController> PaintKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<PaintKitScreen>();
}

void PaintKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    view()->setBackgroundColor(UIColor::colorWithWhite(0.15, 1));
    view()->setClipsToBounds(true);
    // What the two bars leave: on a screen 568 points high, 440 points from 64 down to 504.
    const CGRect area = CGRectMake(0, kPaintTopMargin, bounds.size.width,
                                   bounds.size.height - kPaintTopMargin - kPaintToolBarHeight);

    // The canvas and its photo are cut to their area, as the erase editor's crop view cuts its canvas, so
    // that a pinch or a move never spreads them over the bars.
    cropView_ = UIView::create(area);
    cropView_->setClipsToBounds(true);
    view()->addSubview(cropView_);
    // Bounds, not the frame: the photo and the canvas are placed in the crop view's own
    // coordinates, and using `area` would push them down by another 64 points.
    const CGRect inside = cropView_->bounds();

    // The photo under the canvas follows it (the canvas's observer), as an erase editor's background does.
    photo_ = UIImageView::create(inside);
    photo_->setImage(EditKitSample::photo());
    photo_->setContentMode(UIViewContentMode::ScaleAspectFit);
    cropView_->addSubview(photo_);

    std::vector<std::shared_ptr<UIImage>> stamps;
    for (int i = 1; i <= 3; ++i)
        stamps.push_back(UIImage::imageNamed("brush-" + std::to_string(i)));
    canvas_ = std::make_shared<GLPaintView>();
    canvas_->initWithFrame(inside, stamps);
    canvas_->setObserver(photo_);
    // The delegate call for undo and redo uses undo_ and redo_, which are made further down, so
    // the stroke history must not change before they exist.
    canvas_->setDelegate(std::dynamic_pointer_cast<PaintKitScreen>(shared_from_this()));
    canvas_->setBrushShape(1);
    canvas_->setBrushWidth(48);
    canvas_->setBrushColor(kPaintKitColors[0].color);
    cropView_->addSubview(canvas_);

    // Undo, redo, the colours and erase along the bottom.
    const CGFloat y = bounds.size.height - kPaintToolBarHeight + 12;
    // Six equal slots: Undo, Redo, three colours, Erase. At a width of 320 a slot is about 53.3
    // points, and a titled button, 4 points in from each side, is about 45.3.
    const CGFloat slot = bounds.size.width / 6;
    undo_ = addToolButton("Undo", CGRectMake(4, y, slot - 8, 40));
    undo_->addTarget(
        undo_.get(), [this](UIControl&, UIEvent*) { canvas_->backward(); }, UIControlEventTouchUpInside);
    redo_ = addToolButton("Redo", CGRectMake(slot + 4, y, slot - 8, 40));
    redo_->addTarget(
        redo_.get(), [this](UIControl&, UIEvent*) { canvas_->forward(); }, UIControlEventTouchUpInside);
    // Nothing is painted yet; from here on glBaseViewDidChangedForward sets both states.
    undo_->setEnabled(false);
    redo_->setEnabled(false);
    for (std::size_t i = 0; i < std::size(kPaintKitColors); ++i) {
        const PaintKitColor& entry = kPaintKitColors[i];
        auto swatch = UIButton::buttonWithType(UIButtonType::Custom);
        // Centred in its slot, and 2 points down to centre 36 points in the 40 of the titled
        // buttons. The radius of 18 is half the side, which makes a circle.
        swatch->setFrame(CGRectMake(slot * CGFloat(2 + i) + slot / 2 - 18, y + 2, 36, 36));
        swatch->setBackgroundColor(entry.color);
        swatch->setCornerRadius(18);
        swatch->addTarget(
            swatch.get(), [this, entry](UIControl&, UIEvent*) { chooseColor(entry.color, entry.name); },
            UIControlEventTouchUpInside);
        view()->addSubview(swatch);
    }
    erase_ = addToolButton("Erase", CGRectMake(slot * 5 + 4, y, slot - 8, 40));
    // The next mode is worked out from the canvas at each tap, so the screen needs no flag of its
    // own that could drift.
    erase_->addTarget(
        erase_.get(), [this](UIControl&, UIEvent*) { setErasing(!canvas_->eraseMode()); },
        UIControlEventTouchUpInside);
    EditKitSample::addBackButton(*view());
}

// Attaches no action: the callers do so afterwards, because they pass the finished button as its
// own target.
std::shared_ptr<UIButton> PaintKitScreen::addToolButton(const std::string& title, CGRect frame) {
    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setFrame(frame);
    button->setTitle(title, UIControlStateNormal);
    view()->addSubview(button);
    return button;
}

void PaintKitScreen::chooseColor(const UIColor& color, const std::string& name) {
    canvas_->setBrushColor(color);
    // Picking a colour also ends erasing, so the next stroke paints with it.
    setErasing(false);
    TLOG_INFO("editkit: brush colour {}", name);
}

void PaintKitScreen::setErasing(bool erasing) {
    // Picking a colour while already painting stops here, without a needless log line. The Erase
    // button's selected look is set only below, so changes of mode should go through this method
    // to keep the two in step.
    if (canvas_->eraseMode() == erasing) return;
    canvas_->setEraseMode(erasing);
    erase_->setSelected(erasing);
    TLOG_INFO("editkit: erase mode {}", erasing ? "on" : "off");
}

bool PaintKitScreen::glBaseViewTapped(GLBaseView&) {
    TLOG_INFO("editkit: the canvas was tapped");
    return true;
}

bool PaintKitScreen::glBaseViewTouchesBegan(GLBaseView&) {
    TLOG_INFO("editkit: touches began on the canvas");
    return true;
}

bool PaintKitScreen::glBaseViewTouchesEnded(GLBaseView&) {
    TLOG_INFO("editkit: touches ended on the canvas ({} strokes, {} in effect)",
              canvas_->currentPaintInfo().size(), canvas_->currentPaintInfoCount());
    return true;
}

// `forward` picks the button and `enable` its state: false with true switches Undo on.
void PaintKitScreen::glBaseViewDidChangedForward(GLBaseView&, bool forward, bool enable) {
    (forward ? redo_ : undo_)->setEnabled(enable);
    TLOG_INFO("editkit: {} {}", forward ? "redo" : "undo", enable ? "available" : "unavailable");
}
