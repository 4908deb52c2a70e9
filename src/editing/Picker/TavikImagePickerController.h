#pragma once
// Lets a source screen pick a photo with one call: through the crop picker (library, then a crop at a fixed
// or free ratio; type 0) or the system picker on the library (1) or the camera (2), presented modally or, on
// iPad when asked, in a popover by arrowRectForPad. Every result reaches the source screen as the system
// picker's report (a crop carries the one cropped image as both the edited and the original image), so the
// source screen handles both kinds alike and dismisses the picker itself through dismissImagePicker. Other
// types do nothing.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/UICropPickerController.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIPopoverController.h"

class UIViewController;

class TavikImagePickerController : public UICropPickerControllerDelegate,
                                   public UIImagePickerControllerDelegate,
                                   public UIPopoverControllerDelegate,
                                   public std::enable_shared_from_this<TavikImagePickerController> {
public:
    static std::shared_ptr<TavikImagePickerController> create() {
        return std::make_shared<TavikImagePickerController>();
    }

    // Made on first use, with this object as their delegate, and reused.
    const std::shared_ptr<UICropPickerController>& cropPicker();
    const std::shared_ptr<UIImagePickerController>& systemImagePicker();

    // The crop picker's crop size becomes the largest size of this ratio inside its current crop size.
    void setCropRatio(CGSize ratio);
    CGSize cropRatio() const { return cropRatio_; }

    void presentImagePicker();
    void presentPicker(const std::shared_ptr<UIViewController>& controller);
    void dismissImagePicker(std::function<void()> completion);
    void dissmissPicker(const std::shared_ptr<UIViewController>& controller,
                        std::function<void()> completion);

    // UICropPickerControllerDelegate, UIImagePickerControllerDelegate, UIPopoverControllerDelegate
    void cropPickerDidPickImage(UICropPickerController& picker,
                                const std::shared_ptr<UIImage>& image) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController& picker,
                                                            const UIImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(UIImagePickerController& picker) override;
    void popoverControllerDidDismissPopover(UIPopoverController& popover) override;

    bool usePopoverForPad() const { return usePopoverForPad_; }
    void setUsePopoverForPad(bool use) { usePopoverForPad_ = use; }
    bool freeCropRatio() const { return freeCropRatio_; }
    void setFreeCropRatio(bool free) { freeCropRatio_ = free; }
    // A screen that also hears the picker's reports (UIImagePickerControllerDelegate).
    std::shared_ptr<UIViewController> sourceViewController() const { return sourceViewController_.lock(); }
    void setSourceViewController(const std::shared_ptr<UIViewController>& controller) {
        sourceViewController_ = controller;
    }
    std::int64_t pickerType() const { return pickerType_; }
    void setPickerType(std::int64_t type) { pickerType_ = type; }
    const std::shared_ptr<UIPopoverController>& popoverController() const { return popoverController_; }
    const std::function<void()>& completionWhenDissmiss() const { return completionWhenDissmiss_; }
    void setCompletionWhenDissmiss(std::function<void()> completion) {
        completionWhenDissmiss_ = std::move(completion);
    }
    CGRect arrowRectForPad() const { return arrowRectForPad_; }
    void setArrowRectForPad(CGRect rect) { arrowRectForPad_ = rect; }

private:
    std::shared_ptr<UIImagePickerControllerDelegate> sourceDelegate() const;

    bool usePopoverForPad_ = false;
    bool freeCropRatio_ = false;
    std::weak_ptr<UIViewController> sourceViewController_;
    std::int64_t pickerType_ = 0;
    std::shared_ptr<UICropPickerController> cropPicker_;
    std::shared_ptr<UIImagePickerController> systemImagePicker_;
    std::shared_ptr<UIPopoverController> popoverController_;
    std::function<void()> completionWhenDissmiss_;
    CGSize cropRatio_ = CGSizeZero;
    CGRect arrowRectForPad_ = CGRectZero;
};
