/*
 * Shows the bars while the crop screen is up and fixes the crop ratio to a given size; without a
 * navigation controller only the base class's work is done.
 */
#include "editing/Picker/TavikPECropViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/UINavigationController.h"

void TavikPECropViewController::viewWillAppear(bool animated) {
    UICropViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, animated);
        // The flag is read at each appearance, so a ratio locked before the push keeps the toolbar
        // away.
        navigation->setToolbarHidden(toolbarHidden(), animated);
    }
}

void TavikPECropViewController::viewWillDisappear(bool animated) {
    UICropViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, animated);
        navigation->setToolbarHidden(true, animated);
    }
}

void TavikPECropViewController::setKeepedImageSize(CGSize size) {
    // Stored before the check, so keepedImageSize returns even a refused size.
    keepedImageSize_ = size;
    if (!(size.width > 0 && size.height > 0)) {
        TLOG_ERROR("Crop image to ratio: a size of {} x {} has none", size.width, size.height);
        return;
    }
    setKeepingCropAspectRatio(true);
    setCropAspectRatio(size.width / size.height);
    setToolbarHidden(true);
    TLOG_INFO("Crop image to ratio: {:.2f}", cropAspectRatio());
}
