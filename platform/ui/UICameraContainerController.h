#pragma once
// The camera screen's container: hosts a camera picker full size with, unless hidden, a library button
// that opens the photo library (a library picker with the same delegate) pushed on the container's
// navigation controller, or presented when it has none.

#include <memory>

#include "platform/ui/UIImagePickerController.h"

class UIButton;

class UICameraContainerController : public UIViewController {
public:
    static std::shared_ptr<UICameraContainerController>
    create(const std::shared_ptr<UIImagePickerController>& camera,
           const std::shared_ptr<UIImagePickerControllerDelegate>& delegate);

    const std::shared_ptr<UIImagePickerController>& camera() const { return camera_; }
    std::shared_ptr<UIImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    bool showsLibraryButton() const { return showsLibraryButton_; }
    void setShowsLibraryButton(bool shows);
    // What the library button does; the picker shown, or nullptr when it is hidden.
    std::shared_ptr<UIImagePickerController> openLibrary();

    void loadView() override;

private:
    std::shared_ptr<UIImagePickerController> camera_;
    std::weak_ptr<UIImagePickerControllerDelegate> delegate_;
    bool showsLibraryButton_ = true;
    std::shared_ptr<UIButton> libraryButton_;
};
