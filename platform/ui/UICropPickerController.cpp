/*
 * Runs the pick-then-crop flow as delegate of both screens. A picked image opens a new crop
 * screen, held in cropScreen_ until it finishes or is cancelled, and the cropped result is passed
 * on to this picker's own delegate.
 */
#include "platform/ui/UICropPickerController.h"

#include "platform/core/Log.h"

std::shared_ptr<UICropPickerController> UICropPickerController::create() {
    auto picker = std::make_shared<UICropPickerController>();
    picker->imagePicker_ = UIImagePickerController::create(UIImagePickerControllerSourceType::PhotoLibrary);
    // Done here because a constructor cannot yet hand out a shared pointer to its own object.
    picker->imagePicker_->setDelegate(picker);
    return picker;
}

void UICropPickerController::imagePickerControllerDidFinishPickingMediaWithInfo(
    UIImagePickerController& picker, const UIImagePickerMediaInfo& info) {
    if (!info.originalImage) {
        TLOG_ERROR("Crop picker: the library gave no image");
        return;
    }
    cropScreen_ = std::make_shared<UICropViewController>();
    cropScreen_->setDelegate(shared_from_this());
    cropScreen_->setImage(info.originalImage);
    // A size of 640 x 320 gives ratio 2. The image is set first because fitting needs its size; a
    // zero or negative side leaves the crop free.
    if (!resizeableCropArea_ && cropSize_.width > 0 && cropSize_.height > 0) {
        cropScreen_->setCropAspectRatio(cropSize_.width / cropSize_.height);
        cropScreen_->setKeepingCropAspectRatio(true);
        cropScreen_->resetCropRect();
    }
    picker.presentViewController(cropScreen_, true);
}

void UICropPickerController::imagePickerControllerDidCancel(UIImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
}

void UICropPickerController::cropViewControllerDidFinishCroppingImage(
    UICropViewController& controller, const std::shared_ptr<UIImage>& croppedImage) {
    controller.dismissViewControllerAnimated(false);
    // Released before the delegate is called, so cropViewController() is already null there.
    cropScreen_.reset();
    if (auto d = delegate()) d->cropPickerDidPickImage(*this, croppedImage);
}

void UICropPickerController::cropViewControllerDidCancel(UICropViewController& controller) {
    controller.dismissViewControllerAnimated(true);
    cropScreen_.reset();
}
