/*
 * Puts the brush panel over a still photo and acts as its delegate, so that the panel can be tried
 * without an editor. Each change the panel reports comes back to one of the three delegate
 * methods, which logs the value and returns true. Nothing is stored or drawn from it, so the photo
 * stays as it is.
 */
#include "BrushPanelKitScreen.h"

#include "EditKitSample.h"

#include "editing/Erase/BrushSettingView.h"
#include "platform/core/Log.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"

std::shared_ptr<UIViewController> BrushPanelKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<BrushPanelKitScreen>();
}

void BrushPanelKitScreen::viewDidLoad() {
    view()->setBackgroundColor(UIColor::blackColor());
    auto photo = UIImageView::create(UIScreen::mainScreen().bounds());
    photo->setContentMode(UIViewContentMode::ScaleAspectFit);
    photo->setImage(EditKitSample::photo());
    view()->addSubview(photo);
    // Shown at once: in the editor the panel button fades it in.
    auto self = std::dynamic_pointer_cast<BrushPanelKitScreen>(shared_from_this());
    // Added after the photo, so it lies over it; the back button follows and stays on top of both.
    view()->addSubview(BrushSettingView::create(self, "eraser"));
    EditKitSample::addBackButton(*view());
}

bool BrushPanelKitScreen::brushSettingViewChangeBrushSize(double brushSize) {
    TLOG_INFO("editkit: brush size {:.1f} pixels", brushSize);
    return true;
}

bool BrushPanelKitScreen::brushSettingViewChangeBrushOffset(double brushOffset) {
    TLOG_INFO("editkit: brush offset {:.1f} points", brushOffset);
    return true;
}

bool BrushPanelKitScreen::brushSettingViewChangeBrushShapeIndex(std::int64_t brushShapeIndex) {
    TLOG_INFO("editkit: brush shape {}", brushShapeIndex);
    return true;
}
