/*
 * Lays out a mask-painting view between a top strip and two rows of controls, and steers it
 * through button and slider callbacks. The mask view reports back through the delegate methods,
 * and those reports switch the Undo and Redo buttons on and off. Saving draws the masked photo
 * into an image context of its own and shows the result in the corner. viewDidLoad has to run
 * before a save or a change of mode, since it creates the views they reach through.
 */
#include "EraseRecoverKitScreen.h"

#include "EditKitSample.h"
#include "PaintKitControls.h"

#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"

namespace {

// Room for the back button above the photo and the controls below it, points.
constexpr CGFloat kEraseKitTop = 64;
// Holds two rows: buttons from 6 to 46 points below the strip's top and the slider from 54 to 94,
// which leaves 10 points at the bottom.
constexpr CGFloat kEraseKitControls = 104;
// Goes to both the brush and the slider's start, so the two agree before the first drag. It has to
// stay within the slider's range of 8 to 160.
constexpr float kEraseKitStartWidth = 48;
// The saved picture's scale: finer than the view, so the original's detail shows.
constexpr CGFloat kEraseKitSaveScale = 2;

} // namespace

std::shared_ptr<UIViewController> EraseRecoverKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<EraseRecoverKitScreen>();
}

void EraseRecoverKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    // The dark checks show through where the photo is erased.
    view()->setBackgroundColor(UIColor::colorWithWhite(0.15, 1));
    const CGRect canvas =
        CGRectMake(0, kEraseKitTop, bounds.size.width, bounds.size.height - kEraseKitTop - kEraseKitControls);

    // shared_from_this needs the screen to be owned by a shared_ptr already, as it is when it
    // comes from make().
    auto self = std::dynamic_pointer_cast<EraseRecoverKitScreen>(shared_from_this());
    maskView_ = TavikEraseRecoverView::create(canvas);
    maskView_->setInputImage(EditKitSample::photo());
    maskView_->setDelegate(self);
    maskView_->setBrushWidth(kEraseKitStartWidth);
    maskView_->hideBrushTip();
    view()->addSubview(maskView_);

    savedView_ = UIImageView::create(CGRectMake(bounds.size.width - 84, 8, 76, 52));
    savedView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    view()->addSubview(savedView_);

    const CGFloat y = bounds.size.height - kEraseKitControls;
    const CGFloat w = bounds.size.width;
    auto buttons = PaintKitControls::addButtonRow(
        *view(), CGRectMake(8, y + 6, w - 16, 40),
        {{"Erase", weakly(self, [](EraseRecoverKitScreen& screen) { screen.setRecover(false); })},
         {"Recover", weakly(self, [](EraseRecoverKitScreen& screen) { screen.setRecover(true); })},
         {"Undo", weakly(self, [](EraseRecoverKitScreen& screen) { screen.maskView_->backward(); })},
         {"Redo", weakly(self, [](EraseRecoverKitScreen& screen) { screen.maskView_->forward(); })},
         {"Save", weakly(self, [](EraseRecoverKitScreen& screen) { screen.save(); })}});
    // The indices follow the order of the list above, so a button put in before Undo would shift
    // both. The two start disabled and wait for tavikColorBaseView to enable them.
    undoButton_ = buttons[2];
    redoButton_ = buttons[3];
    undoButton_->setEnabled(false);
    redoButton_->setEnabled(false);
    PaintKitControls::addSliderRow(*view(), CGRectMake(12, y + 54, w - 24, 40), "Width", 8, 160,
                                   kEraseKitStartWidth,
                                   weakly(self, [](EraseRecoverKitScreen& screen, float width) {
                                       screen.maskView_->setBrushWidth(width);
                                   }));
    EditKitSample::addBackButton(*view());
}

void EraseRecoverKitScreen::setRecover(bool recover) {
    maskView_->setRecoverMode(recover);
    TLOG_INFO("editkit: new strokes {}", recover ? "recover the photo" : "erase the photo");
}

std::shared_ptr<UIImage> EraseRecoverKitScreen::save() {
    // The size is in points and the scale multiplies it: a view 390 points wide gives a picture
    // 780 pixels wide. Passing false for opaque keeps an alpha channel, so erased parts can stay
    // transparent.
    UIGraphicsBeginImageContextWithOptions(maskView_->bounds().size, false, kEraseKitSaveScale);
    maskView_->redrawUsingOriginalImage();
    auto picture = UIGraphicsGetImageFromCurrentImageContext();
    // Ends the context before the result is checked, so that the early return below cannot leave
    // it open for later drawing.
    UIGraphicsEndImageContext();
    if (!picture) {
        TLOG_ERROR("editkit: the masked photo could not be drawn");
        return nullptr;
    }
    // Reached only with a picture in hand, so a failed save leaves the previous one in the corner.
    savedView_->setImage(picture);
    TLOG_INFO("editkit: saved the masked photo, {}x{} pixels", picture->pixelWidth(), picture->pixelHeight());
    return picture;
}

void EraseRecoverKitScreen::tavikColorBaseView(TavikColorBaseView&, bool forward, bool value) {
    (forward ? redoButton_ : undoButton_)->setEnabled(value);
    TLOG_INFO("editkit: {} is {}", forward ? "redo" : "undo", value ? "available" : "not available");
}

void EraseRecoverKitScreen::tavikColorBaseViewTouchesBegan(TavikColorBaseView&) {
    TLOG_INFO("editkit: a stroke began");
}

void EraseRecoverKitScreen::tavikColorBaseViewTouchesEnded(TavikColorBaseView&) {
    TLOG_INFO("editkit: a stroke ended");
}
