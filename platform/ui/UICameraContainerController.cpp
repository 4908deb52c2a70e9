/*
 * Wraps a camera picker in a container view and lays a button over it that opens the photo
 * library. create attaches the picker as a child controller, and loadView later embeds its view
 * and builds the button. Both pickers can report to one delegate, as openLibrary passes on the
 * container's own.
 */
#include "platform/ui/UICameraContainerController.h"

#include "platform/core/Log.h"
#include "platform/core/SystemText.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"

std::shared_ptr<UICameraContainerController>
UICameraContainerController::create(const std::shared_ptr<UIImagePickerController>& camera,
                                    const std::shared_ptr<UIImagePickerControllerDelegate>& delegate) {
    auto container = std::make_shared<UICameraContainerController>();
    container->camera_ = camera;
    container->delegate_ = delegate;
    if (camera) container->addChildViewController(camera);
    return container;
}

void UICameraContainerController::setShowsLibraryButton(bool shows) {
    showsLibraryButton_ = shows;
    // Before loadView there is no button; the stored flag is applied when it is built.
    if (libraryButton_) libraryButton_->setHidden(!shows);
}

std::shared_ptr<UIImagePickerController> UICameraContainerController::openLibrary() {
    if (!showsLibraryButton_) return nullptr;
    auto library = UIImagePickerController::create(UIImagePickerControllerSourceType::PhotoLibrary);
    library->setDelegate(delegate());
    // Pushes inside a navigation stack and presents modally otherwise.
    if (auto navigation = navigationController())
        navigation->pushViewController(library, true);
    else
        presentViewController(library, true);
    return library;
}

void UICameraContainerController::loadView() {
    auto view = UIView::create(UIScreen::mainScreen().bounds());
    view->setBackgroundColor(UIColor::blackColor());
    setView(view);
    if (camera_) {
        const auto& cameraView = camera_->view();
        cameraView->setFrame(view->bounds());
        cameraView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        view->addSubview(cameraView);
        // Completes the containment begun by addChildViewController in create, once the camera's
        // view is in place.
        camera_->didMoveToParentViewController(this);
    }
    const CGSize size = view->bounds().size;
    libraryButton_ = UIButton::buttonWithType(UIButtonType::System);
    libraryButton_->setTitle(SystemText::localized("Library"), UIControlStateNormal);
    // The right third of the bottom 44 points: on a 300x480 screen, x 200, y 436, width 100. The
    // flexible top and left margins keep it in that corner.
    libraryButton_->setFrame({{size.width * 2 / 3, size.height - 44}, {size.width / 3, 44}});
    libraryButton_->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin |
                                        UIViewAutoresizingFlexibleLeftMargin);
    libraryButton_->setHidden(!showsLibraryButton_);
    // The container owns the button and the button owns this action, so a strong capture would
    // keep both alive forever. shared_from_this needs the container to be held by a shared_ptr, as
    // create arranges.
    std::weak_ptr<UICameraContainerController> weak =
        std::static_pointer_cast<UICameraContainerController>(shared_from_this());
    libraryButton_->addTarget(
        libraryButton_.get(),
        [weak](UIControl&, UIEvent*) {
            if (auto container = weak.lock()) container->openLibrary();
        },
        UIControlEventTouchUpInside);
    // Added after the camera's view so that it lies on top.
    view->addSubview(libraryButton_);
}
