/*
 * Lets the user paint over a photo in a transparent view of the same frame, with buttons and
 * sliders below. The buttons switch paintView_ between colour, eraser and stamps, and its brush
 * colour doubles as the record of the mode, which useNextColour reads back. Undo and redo go
 * straight to the view, whose delegate calls then enable or disable the two buttons.
 */
#include "CGPaintKitScreen.h"

#include "EditKitSample.h"
#include "PaintKitControls.h"

#include "drawing/CoreGraphic/CGBrush.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"

namespace {

// Room for the back button above the photo and the controls below it, points.
constexpr CGFloat kCGPaintTop = 64;
// Holds the button row at 6 and the sliders at 54 and 100, each 40 high: they end at 140, which
// leaves 10 at the bottom.
constexpr CGFloat kCGPaintControls = 150;
// Given to both the view and the slider, so that they agree before the slider is first moved.
constexpr float kCGPaintStartWidth = 40;

struct NamedColour {
    const char* name;
    UIColor colour;
};

// Built on first use and kept, so references into it stay valid. It must not be empty: the first
// entry is taken at start, and useNextColour divides by the size.
const std::vector<NamedColour>& paintColours() {
    static const std::vector<NamedColour> colours = {
        {"red", UIColor::colorWithRed(0.9, 0.15, 0.15, 1)},
        {"blue", UIColor::colorWithRed(0.15, 0.35, 0.95, 0.8)},
        {"green", UIColor::colorWithRed(0.1, 0.7, 0.3, 0.6)},
    };
    return colours;
}

} // namespace

std::shared_ptr<UIViewController> CGPaintKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<CGPaintKitScreen>();
}

void CGPaintKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    view()->setBackgroundColor(UIColor::colorWithWhite(0.15, 1));
    // The photo and the paint view share this frame, so strokes lie over the picture.
    const CGRect canvas =
        CGRectMake(0, kCGPaintTop, bounds.size.width, bounds.size.height - kCGPaintTop - kCGPaintControls);

    auto photo = UIImageView::create(canvas);
    photo->setContentMode(UIViewContentMode::ScaleAspectFit);
    photo->setImage(EditKitSample::photo());
    view()->addSubview(photo);

    auto self = std::dynamic_pointer_cast<CGPaintKitScreen>(shared_from_this());
    paintView_ = TavikColorSplashView::create(canvas);
    paintView_->setDelegate(self);
    paintView_->setBrushColor(paintColours()[0].colour);
    paintView_->setBrushWidth(kCGPaintStartWidth);
    paintView_->hideBrushTip();
    view()->addSubview(paintView_);

    const CGFloat y = bounds.size.height - kCGPaintControls;
    const CGFloat w = bounds.size.width;
    auto buttons = PaintKitControls::addButtonRow(
        *view(), CGRectMake(8, y + 6, w - 16, 40),
        {{"Colour", weakly(self, &CGPaintKitScreen::useNextColour)},
         {"Eraser", weakly(self, &CGPaintKitScreen::useEraser)},
         {"Stamps", weakly(self, &CGPaintKitScreen::useStamps)},
         {"Undo", weakly(self, [](CGPaintKitScreen& screen) { screen.paintView_->backward(); })},
         {"Redo", weakly(self, [](CGPaintKitScreen& screen) { screen.paintView_->forward(); })}});
    // These positions follow the order of the list above: moving Undo or Redo there means changing
    // them here.
    undoButton_ = buttons[3];
    redoButton_ = buttons[4];
    // Nothing has been painted yet, so both wait for tavikColorBaseView to report a step.
    undoButton_->setEnabled(false);
    redoButton_->setEnabled(false);
    PaintKitControls::addSliderRow(*view(), CGRectMake(12, y + 54, w - 24, 40), "Width", 8, 160,
                                   kCGPaintStartWidth, weakly(self, &CGPaintKitScreen::setWidth));
    PaintKitControls::addSliderRow(*view(), CGRectMake(12, y + 100, w - 24, 40), "Offset", 0, 80, 0,
                                   weakly(self, [](CGPaintKitScreen& screen, float offset) {
                                       screen.paintView_->setBrushOffset(offset);
                                   }));
    EditKitSample::addBackButton(*view());
}

// From the starting red, taps give blue, green, then red again, as (2 + 1) % 3 is 0. If blue was
// in use before the eraser, the next tap gives blue back.
void CGPaintKitScreen::useNextColour() {
    // The first tap after the eraser or stamps keeps the colour; later taps move on to the next.
    if (paintView_->brushColor() && paintView_->brushColor() != UIColor::clearColor())
        colourIndex_ = (colourIndex_ + 1) % paintColours().size();
    const NamedColour& next = paintColours()[colourIndex_];
    paintView_->setBrushColor(next.colour);
    TLOG_INFO("editkit: painting in {}", next.name);
}

// colourIndex_ is left alone, so the colour in use can be taken up again afterwards.
void CGPaintKitScreen::useEraser() {
    paintView_->setBrushColor(UIColor::clearColor());
    TLOG_INFO("editkit: erasing with the clear colour");
}

void CGPaintKitScreen::useStamps() {
    CGBrush& brush = CGBrush::sharedInstance();
    // The brush gets its colour before the shape is made, so that the stamp image is drawn in it.
    // The brush is shared and keeps this colour afterwards.
    brush.setColor(paintColours()[colourIndex_].colour);
    paintView_->setBrushImage(brush.createShapeImage());
    // Run again with the current width to set the stamp size and spacing that go with it, even if
    // the slider was never moved.
    setWidth(float(paintView_->brushWidth()));
    TLOG_INFO("editkit: stamping the brush tip every {} points", paintView_->imageOffset());
}

void CGPaintKitScreen::setWidth(float width) {
    paintView_->setBrushWidth(width);
    // Stamps as wide as the line, laid half a stamp apart so that they overlap.
    paintView_->setBrushSize({width, width});
    // A width of 40 gives stamps of 40 by 40 every 20. The floor of 2 counts only for widths under
    // 4, which the slider, starting at 8, doesn't reach.
    paintView_->setImageOffset(std::max(2.0f, width / 2));
}

// One report covers both buttons: forward picks redo, otherwise undo, and value says whether it
// can be used.
void CGPaintKitScreen::tavikColorBaseView(TavikColorBaseView&, bool forward, bool value) {
    (forward ? redoButton_ : undoButton_)->setEnabled(value);
    TLOG_INFO("editkit: {} is {}", forward ? "redo" : "undo", value ? "available" : "not available");
}

void CGPaintKitScreen::tavikColorBaseViewTouchesBegan(TavikColorBaseView&) {
    TLOG_INFO("editkit: a stroke began");
}

void CGPaintKitScreen::tavikColorBaseViewTouchesEnded(TavikColorBaseView&) {
    TLOG_INFO("editkit: a stroke ended");
}

void CGPaintKitScreen::tavikColorBaseViewDidFinished(TavikColorBaseView&, bool) {
    TLOG_INFO("editkit: redrawn after an undo");
}
