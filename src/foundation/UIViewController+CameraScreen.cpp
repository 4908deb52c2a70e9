/*
 * Builds camera and photo library pickers and hands them to the root controller's push hook, then,
 * separately, processes the image a picker produced. The push functions differ in what they put
 * around the picker: a container with or without a library button, an overlay view, or nothing.
 * Both processing functions go through processWithHUD, which splits the job in two: a work step on
 * a background queue that returns a second step for the main thread. Images and completions travel
 * inside those closures, so no state is kept here between calls.
 */
#include "foundation/UIViewController+CameraScreen.h"

#include "foundation/ControllerHooks.h"
#include "foundation/UIImage+Tavik.h"
#include "foundation/UIView+HUD.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/ui/UICameraContainerController.h"
#include "platform/ui/UIImagePickerController.h"

namespace UIViewControllerCameraScreen {

namespace {

// The camera screen's transitions are the root controller's plain push.
constexpr long long kPlainPush = 0;

// The hook has to be registered beforehand. Without it nothing is shown, and the log line is the
// only sign, since callers get no result back.
void pushThroughRoot(const std::shared_ptr<UIViewController>& controller, bool animated) {
    auto& hooks = ControllerHooks::sharedInstance();
    if (!hooks.pushViewController) {
        TLOG_WARN("No root navigation controller to push the camera screen on");
        return;
    }
    hooks.pushViewController(controller, animated, kPlainPush);
}

// The default belongs to the picker class, not to one picker, so callers set it before they create
// theirs.
void setStartingCamera(bool frontCamera) {
    UIImagePickerController::setDefaultCameraDevice(frontCamera ? UIImagePickerControllerCameraDevice::Front
                                                                : UIImagePickerControllerCameraDevice::Rear);
}

// The useSegue flag ends up as the picker's allowsEditing setting. The caller decides whether the
// result is wrapped in a container or pushed directly.
std::shared_ptr<UIImagePickerController>
makeCamera(const std::shared_ptr<UIImagePickerControllerDelegate>& delegate, bool flipImage, bool useSegue) {
    auto camera = UIImagePickerController::create(UIImagePickerControllerSourceType::Camera);
    camera->setDelegate(delegate);
    camera->setMirrorsCapturedImage(flipImage);
    camera->setAllowsEditing(useSegue);
    return camera;
}

void pushContainer(const std::shared_ptr<UIImagePickerControllerDelegate>& delegate, bool frontCamera,
                   bool flipImage, bool useSegue, bool animated, bool showsLibrary) {
    UIImagePickerController::resetPreviewFrame();
    setStartingCamera(frontCamera);
    // The delegate goes to both the inner camera and the container around it.
    auto container = UICameraContainerController::create(makeCamera(delegate, flipImage, useSegue), delegate);
    container->setShowsLibraryButton(showsLibrary);
    pushThroughRoot(container, animated);
}

// Runs `work` on a worker with the controller's HUD up, then hides it and calls `done` on the main thread.
void processWithHUD(const std::shared_ptr<UIViewController>& controller,
                    std::function<std::function<void()>()> work) {
    // The view is fetched here, on the calling thread, and the worker keeps only the view, not the
    // controller. With no controller or no view the work still runs, just without a HUD.
    std::shared_ptr<UIView> view = controller ? controller->view() : nullptr;
    if (view) UIViewHUD::showHTNormalHUD(view);
    // The lambda is mutable because its captured view and work are emptied at the end.
    DispatchQueue::global().async([view, work = std::move(work)]() mutable {
        auto done = work();
        // The call has to be synchronous: the block captures the worker's local variables by
        // reference, and they must outlive it. It also means the worker waits until the completion
        // has returned.
        DispatchQueue::main().sync([&] {
            if (view) UIViewHUD::hideHTNormalHUD(view);
            if (done) done();
            // UI objects are let go on the main thread.
            view.reset();
            // Both closures hold images and the caller's completion. Clearing them here releases
            // those copies on the main thread instead of when the worker's lambda is destroyed.
            done = nullptr;
            work = nullptr;
        });
    });
}

} // namespace

void pushCameraScreen(const std::shared_ptr<UIImagePickerControllerDelegate>& delegate) {
    pushCameraScreen(delegate, false, false, false, true);
}

void pushCameraScreen(const std::shared_ptr<UIImagePickerControllerDelegate>& delegate, bool frontCamera,
                      bool flipImage, bool useSegue, bool animated) {
    pushContainer(delegate, frontCamera, flipImage, useSegue, animated, true);
}

void pushCameraScreen(const std::shared_ptr<UIImagePickerControllerDelegate>& delegate, long long type,
                      bool frontCamera, bool flipImage, bool useSegue, bool animated) {
    // Only the exact value 1 opens the camera; 0 or 2, for example, falls through to the library.
    // There flipImage and useSegue have no effect, while frontCamera still changes the class-wide
    // starting camera.
    if (type == 1) {
        pushContainer(delegate, frontCamera, flipImage, useSegue, animated, false);
        return;
    }
    UIImagePickerController::resetPreviewFrame();
    setStartingCamera(frontCamera);
    auto library = UIImagePickerController::create(UIImagePickerControllerSourceType::PhotoLibrary);
    library->setDelegate(delegate);
    pushThroughRoot(library, animated);
}

// Unlike the container path, this one does not reset the preview frame.
void pushCustomCameraScreen(const std::shared_ptr<UIImagePickerControllerDelegate>& delegate,
                            const std::shared_ptr<UIView>& cameraView, bool frontCamera, bool flipImage,
                            bool useSegue, bool animated) {
    setStartingCamera(frontCamera);
    auto camera = makeCamera(delegate, flipImage, useSegue);
    camera->setCameraOverlayView(cameraView);
    pushThroughRoot(camera, animated);
}

void processImageGotFromCameraScreen(const std::shared_ptr<UIViewController>& controller,
                                     const std::shared_ptr<UIImage>& image, unsigned resolution,
                                     std::function<void(std::shared_ptr<UIImage>)> completion) {
    processWithHUD(
        controller, [image, resolution, completion = std::move(completion)]() -> std::function<void()> {
            auto compressed =
                UIImageTavik::compressImageWithResolution(UIImageTavik::fixOrientation(image), resolution);
            // Without a completion an empty function is returned; processWithHUD then skips the
            // call but still hides the HUD.
            if (!completion) return nullptr;
            return [completion, compressed] { completion(compressed); };
        });
}

void processTwoImageGotFromCameraScreen(
    const std::shared_ptr<UIViewController>& controller, const std::shared_ptr<UIImage>& image,
    unsigned resolution, CGSize thumbnailSize,
    std::function<void(std::shared_ptr<UIImage>, std::shared_ptr<UIImage>)> completion) {
    processWithHUD(
        controller,
        [image, resolution, thumbnailSize, completion = std::move(completion)]() -> std::function<void()> {
            auto upright = UIImageTavik::fixOrientation(image);
            auto compressed = UIImageTavik::compressImageWithResolution(upright, resolution);
            // Scaled from the upright image rather than the compressed one, so compression does
            // not affect the thumbnail.
            auto thumbnail = UIImageTavik::scaleToFixSize(upright, thumbnailSize, true, true);
            if (!completion) return nullptr;
            return [completion, compressed, thumbnail] { completion(compressed, thumbnail); };
        });
}

} // namespace UIViewControllerCameraScreen
