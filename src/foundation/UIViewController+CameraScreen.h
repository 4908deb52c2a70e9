#pragma once
// The camera screen and the photo library screen, pushed through the root navigation-and-ad controller
// (with the plain push), and the processing of the image they hand back: upright and compressed on a
// worker while a HUD covers the screen, handed over on the main thread.

#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"

class UIImage;
class UIView;
class UIViewController;
class UIImagePickerControllerDelegate;

namespace UIViewControllerCameraScreen {

// The rear camera, no mirroring, no confirm step, animated.
void pushCameraScreen(const std::shared_ptr<UIImagePickerControllerDelegate>& delegate);
// The camera in its container (library button shown): preview frame reset, starting camera set, the
// capture mirrored with flipImage, the confirm step with useSegue.
void pushCameraScreen(const std::shared_ptr<UIImagePickerControllerDelegate>& delegate, bool frontCamera,
                      bool flipImage, bool useSegue, bool animated);
// Type 1: the camera as above with the library button hidden; any other type: the photo library.
void pushCameraScreen(const std::shared_ptr<UIImagePickerControllerDelegate>& delegate, long long type,
                      bool frontCamera, bool flipImage, bool useSegue, bool animated);
// The camera with the app's own view over its preview, without a container.
void pushCustomCameraScreen(const std::shared_ptr<UIImagePickerControllerDelegate>& delegate,
                            const std::shared_ptr<UIView>& cameraView, bool frontCamera, bool flipImage,
                            bool useSegue, bool animated);

// With the controller's HUD up: the image made upright and compressed to the level, then the HUD hidden
// and the completion called on the main thread (with nullptr when the image could not be processed).
void processImageGotFromCameraScreen(const std::shared_ptr<UIViewController>& controller,
                                     const std::shared_ptr<UIImage>& image, unsigned resolution,
                                     std::function<void(std::shared_ptr<UIImage>)> completion);
// The same, also with a thumbnail of the upright image fitted to the size (small images enlarged).
void processTwoImageGotFromCameraScreen(
    const std::shared_ptr<UIViewController>& controller, const std::shared_ptr<UIImage>& image,
    unsigned resolution, CGSize thumbnailSize,
    std::function<void(std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> thumbnail)> completion);

} // namespace UIViewControllerCameraScreen
