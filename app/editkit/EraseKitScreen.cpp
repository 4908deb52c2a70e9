#include "EraseKitScreen.h"

#include "EditKitSample.h"

#include "ads/TavikAD.h"
#include "editing/Erase/EraseEditViewController.h"
#include "foundation/UIImage+Tavik.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIView.h"

std::shared_ptr<UIViewController> EraseKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<EraseKitScreen>();
}

void EraseKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    view()->setBackgroundColor(UIColor::colorWithWhite(0.15, 1));
    EditKitSample::addButton(
        *view(), CGRectMake(bounds.size.width / 2 - 70, bounds.size.height / 2 - 16, 140, 32), "Erase again",
        weakly(std::dynamic_pointer_cast<EraseKitScreen>(shared_from_this()), &EraseKitScreen::openEditor));
    EditKitSample::addBackButton(*view());
}

void EraseKitScreen::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    if (opened_) return;
    opened_ = true;
    openEditor();
}

void EraseKitScreen::openEditor() {
    // The bundle is the game set's too, whose menu owns the "home-bg" pictures: the kit's records go by the
    // "eraser" prefix, as a host app names its own.
    auto editor = EraseEditViewController::create(
        "eraser", EditKitSample::photo(), UIImageTavik::imageWithFormat("eraser-default-bg"), nullptr);
    TavikAD::pushViewController(editor, true);
}
