/*
 * Presents a picker chosen by pickerType_ and passes its results to the source view controller.
 * Type 0 is the crop picker, 1 the photo library and 2 the camera; other values present and
 * dismiss nothing. The pickers are made on first use and kept, with this object as their delegate,
 * so it must be owned by a shared pointer. Results reach the source only if it implements
 * UIImagePickerControllerDelegate. On a pad with usePopoverForPad_ set, the picker is put in a
 * popover.
 */
#include "editing/Picker/TavikImagePickerController.h"

#include "foundation/GeometryMath.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIViewController.h"

const std::shared_ptr<UICropPickerController>& TavikImagePickerController::cropPicker() {
    if (!cropPicker_) {
        cropPicker_ = UICropPickerController::create();
        cropPicker_->setDelegate(shared_from_this());
    }
    return cropPicker_;
}

const std::shared_ptr<UIImagePickerController>& TavikImagePickerController::systemImagePicker() {
    if (!systemImagePicker_) {
        systemImagePicker_ = UIImagePickerController::create();
        systemImagePicker_->setDelegate(shared_from_this());
    }
    return systemImagePicker_;
}

void TavikImagePickerController::setCropRatio(CGSize ratio) {
    cropRatio_ = ratio;
    // Creates the crop picker if there is none yet. The ratio is fitted inside the current crop
    // size, so 320 by 320 with 4:3 becomes 320 by 240, and the next ratio starts from that size.
    const auto& picker = cropPicker();
    const CGSize current = picker->cropSize();
    picker->setCropSize(GeometryMath::makeRectWithAspectRatioInsideRect(
                            ratio, CGRectMake(0, 0, current.width, current.height))
                            .size);
}

void TavikImagePickerController::presentImagePicker() {
    switch (pickerType_) {
    case 0: {
        const auto& picker = cropPicker();
        // Set again for each presentation, so that results come here even if the delegate was
        // changed since the picker was created.
        picker->setDelegate(shared_from_this());
        picker->setResizeableCropArea(freeCropRatio_);
        presentPicker(picker->imagePickerController());
        break;
    }
    case 1:
    case 2: {
        const auto& picker = systemImagePicker();
        picker->setDelegate(shared_from_this());
        // Leaves out the system's own editing step after a picture is chosen.
        picker->setAllowsEditing(false);
        picker->setSourceType(pickerType_ == 1 ? UIImagePickerControllerSourceType::PhotoLibrary
                                               : UIImagePickerControllerSourceType::Camera);
        presentPicker(picker);
        break;
    }
    default:
        break;
    }
}

void TavikImagePickerController::presentPicker(const std::shared_ptr<UIViewController>& controller) {
    auto source = sourceViewController();
    // Without a source there is nothing to present from, so the request is dropped.
    if (!source) return;
    if (UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad && usePopoverForPad_) {
        // Kept in a member because a popover must stay alive while it is visible, and
        // dissmissPicker needs it to close it.
        popoverController_ = UIPopoverController::create(controller);
        popoverController_->setDelegate(shared_from_this());
        popoverController_->presentPopoverFromRect(arrowRectForPad_, source->view(),
                                                   UIPopoverArrowDirectionAny, true);
        return;
    }
    source->presentViewController(controller, true);
}

void TavikImagePickerController::dismissImagePicker(std::function<void()> completion) {
    switch (pickerType_) {
    case 0:
        // The picker is chosen by the current pickerType_, so the type should stay the same
        // between presenting and dismissing.
        dissmissPicker(cropPicker()->imagePickerController(), std::move(completion));
        break;
    case 1:
    case 2:
        dissmissPicker(systemImagePicker(), std::move(completion));
        break;
    default:
        break;
    }
}

void TavikImagePickerController::dissmissPicker(const std::shared_ptr<UIViewController>& controller,
                                                std::function<void()> completion) {
    if (UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad && usePopoverForPad_ &&
        popoverController_) {
        // The popover's dismissal takes no completion, so it is stored for
        // popoverControllerDidDismissPopover to run.
        completionWhenDissmiss_ = std::move(completion);
        popoverController_->dismissPopoverAnimated(true);
        return;
    }
    controller->dismissViewControllerAnimated(true, std::move(completion));
}

std::shared_ptr<UIImagePickerControllerDelegate> TavikImagePickerController::sourceDelegate() const {
    // Null both when the source is gone and when it does not implement the interface, so each
    // forwarding method tests the result.
    return std::dynamic_pointer_cast<UIImagePickerControllerDelegate>(sourceViewController());
}

void TavikImagePickerController::cropPickerDidPickImage(UICropPickerController& picker,
                                                        const std::shared_ptr<UIImage>& image) {
    UIImagePickerMediaInfo info;
    // Both fields carry the cropped image, so a source reading either one gets the crop.
    info.originalImage = image;
    info.editedImage = image;
    if (auto source = sourceDelegate())
        source->imagePickerControllerDidFinishPickingMediaWithInfo(*picker.imagePickerController(), info);
}

void TavikImagePickerController::imagePickerControllerDidFinishPickingMediaWithInfo(
    UIImagePickerController& picker, const UIImagePickerMediaInfo& info) {
    // Only forwards the result; closing the picker is left to a call of dismissImagePicker.
    if (auto source = sourceDelegate())
        source->imagePickerControllerDidFinishPickingMediaWithInfo(picker, info);
}

void TavikImagePickerController::imagePickerControllerDidCancel(UIImagePickerController& picker) {
    if (auto source = sourceDelegate()) source->imagePickerControllerDidCancel(picker);
}

void TavikImagePickerController::popoverControllerDidDismissPopover(UIPopoverController&) {
    if (!completionWhenDissmiss_) return;
    // Taken out and cleared before it is called, so that a completion which starts another
    // dismissal can store a new one without losing it. The explicit null is needed because a
    // moved-from std::function has an unspecified content.
    auto completion = std::move(completionWhenDissmiss_);
    completionWhenDissmiss_ = nullptr;
    completion();
}
