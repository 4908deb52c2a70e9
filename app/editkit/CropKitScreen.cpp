/*
 * Opens the crop screen on the sample photo and shows what comes back. make() reads an optional
 * ratio, the first viewDidAppear pushes the crop screen, and its delegate calls end in a pop back
 * to this one. The button runs the same openCropScreen again, each time from the whole photo.
 */
#include "CropKitScreen.h"

#include <charconv>

#include "EditKitSample.h"

#include "ads/TavikAD.h"
#include "editing/Picker/TavikPECropViewController.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"

namespace {

// Text that doesn't start with a number leaves 0, and anything after the number is ignored: "4x"
// reads as 4.
double cropKitNumber(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

std::shared_ptr<UIViewController> CropKitScreen::make(const std::vector<std::string>& arguments) {
    auto screen = std::make_shared<CropKitScreen>();
    // With fewer than two arguments the size stays zero, which means a free crop.
    if (arguments.size() >= 2) {
        screen->keptSize_ = CGSizeMake(cropKitNumber(arguments[0]), cropKitNumber(arguments[1]));
    }
    return screen;
}

void CropKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    view()->setBackgroundColor(UIColor::colorWithWhite(0.15, 1));
    // The result, between the back button and "Crop again".
    result_ = UIImageView::create(CGRectMake(12, 64, bounds.size.width - 24, bounds.size.height - 64 - 72));
    result_->setContentMode(UIViewContentMode::ScaleAspectFit);
    view()->addSubview(result_);
    EditKitSample::addButton(
        *view(), CGRectMake(bounds.size.width / 2 - 60, bounds.size.height - 56, 120, 32), "Crop again",
        weakly(std::dynamic_pointer_cast<CropKitScreen>(shared_from_this()), &CropKitScreen::openCropScreen));
    EditKitSample::addBackButton(*view());
}

void CropKitScreen::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // This runs again whenever the crop screen is popped; without the flag the crop screen would
    // reopen at once and the result could not be seen.
    if (opened_) return;
    opened_ = true;
    openCropScreen();
}

void CropKitScreen::openCropScreen() {
    auto crop = std::make_shared<TavikPECropViewController>();
    crop->setDelegate(std::dynamic_pointer_cast<CropKitScreen>(shared_from_this()));
    crop->setImage(EditKitSample::photo());
    // Both sides must be positive, so "4 x", read as 4 and 0, also crops freely.
    if (keptSize_.width > 0 && keptSize_.height > 0) crop->setKeepedImageSize(keptSize_);
    TavikAD::pushViewController(crop, true);
}

void CropKitScreen::cropViewControllerDidFinishCroppingImage(UICropViewController&,
                                                             const std::shared_ptr<UIImage>& croppedImage) {
    TLOG_INFO("editkit: cropped to {} x {} pixels", croppedImage->pixelWidth(), croppedImage->pixelHeight());
    // Set before the pop, so the picture is in place when this screen comes back.
    result_->setImage(croppedImage);
    TavikAD::popViewControllerAnimated(true);
}

// result_ isn't touched, so an earlier crop stays on show.
void CropKitScreen::cropViewControllerDidCancel(UICropViewController&) {
    TLOG_INFO("editkit: the crop was cancelled");
    TavikAD::popViewControllerAnimated(true);
}
