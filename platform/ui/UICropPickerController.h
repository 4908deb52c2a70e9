#pragma once
// The crop picker: the library picker (embedded; it is what gets presented and dismissed), then a crop
// screen presented over it, at the crop size's ratio or free when the crop area is resizable. The cropped
// image goes to the delegate, which dismisses the embedded picker itself. Both cancels are its own: the
// library's dismisses the picker, the crop screen's goes back to the library.

#include <memory>

#include "platform/ui/UICropViewController.h"
#include "platform/ui/UIImagePickerController.h"

class UICropPickerController;

class UICropPickerControllerDelegate {
public:
    virtual ~UICropPickerControllerDelegate() = default;
    virtual void cropPickerDidPickImage(UICropPickerController& picker,
                                        const std::shared_ptr<UIImage>& image) = 0;
};

class UICropPickerController : public UIImagePickerControllerDelegate,
                               public UICropViewControllerDelegate,
                               public std::enable_shared_from_this<UICropPickerController> {
public:
    static std::shared_ptr<UICropPickerController> create();

    std::shared_ptr<UICropPickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UICropPickerControllerDelegate>& delegate) {
        delegate_ = delegate;
    }
    // The crop rectangle's shape (its ratio is what counts); 320 x 320 at first.
    CGSize cropSize() const { return cropSize_; }
    void setCropSize(CGSize size) { cropSize_ = size; }
    bool resizeableCropArea() const { return resizeableCropArea_; }
    void setResizeableCropArea(bool resizeable) { resizeableCropArea_ = resizeable; }
    const std::shared_ptr<UIImagePickerController>& imagePickerController() const { return imagePicker_; }
    // The crop screen over the library while one is up.
    const std::shared_ptr<UICropViewController>& cropViewController() const { return cropScreen_; }

    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController& picker,
                                                            const UIImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(UIImagePickerController& picker) override;
    void cropViewControllerDidFinishCroppingImage(UICropViewController& controller,
                                                  const std::shared_ptr<UIImage>& croppedImage) override;
    void cropViewControllerDidCancel(UICropViewController& controller) override;

private:
    std::weak_ptr<UICropPickerControllerDelegate> delegate_;
    CGSize cropSize_ = CGSizeMake(320, 320);
    bool resizeableCropArea_ = false;
    std::shared_ptr<UIImagePickerController> imagePicker_;
    std::shared_ptr<UICropViewController> cropScreen_;
};
