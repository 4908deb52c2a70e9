#pragma once
// Controller chores shared by the ad controller, the cross-promotion controller and the editing screens:
// a controller's class name, the guard asked before an ad or a promotion covers the screen, the
// photo-access prompt, an operation run very soon, a local notification, and the processing of photos
// picked in the multi-photo picker. Main thread only.

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"

class UIImage;
class UIViewController;
struct UIImagePickerAsset;

namespace UIViewControllerTavikLogic {

// The controller's class name: the name of its dynamic type, without namespaces (as on the platform).
std::string classString(const UIViewController& controller);

// Whether an ad or a promotion may cover the top-most controller under the root navigation-and-ad
// controller now. Refused (an error line says why) over the cross-promotion screen, a popover, an
// activity sheet, the App Store page and the other networks' interstitials, and with
// refuseOverCameraScreen also over the camera screen, its container and its photo library.
bool canPresentAD(bool refuseOverCameraScreen);

// Photo-access kinds of checkPhotoPermissions.
inline constexpr long long kPhotoAccessCamera = 0;
inline constexpr long long kPhotoAccessPhotosAndCamera = 2;
// The text of a kind: 0 "Camera", 2 "Photos and Camera", else "Photos".
std::string photoAccessKindText(long long kind);
// Asks for photo-library access (the app's own prompt first while the system has not asked) and calls
// the handler when it is granted. A refusal by the system (now or earlier) ends in an alert saying so;
// "Not Now" on the app's prompt ends quietly. The handler is required.
void checkPhotoPermissions(long long kind, std::function<void()> handlerWhenAllow);

// The operation runs on the controller after 0.05 seconds on the run loop; the controller (and the
// object) are kept until then.
void performSelectorVerySoon(const std::shared_ptr<UIViewController>& controller,
                             std::function<void(UIViewController&)> operation);
void performSelectorVerySoon(const std::shared_ptr<UIViewController>& controller,
                             std::function<void(UIViewController&, const std::any&)> operation,
                             std::any object);

inline constexpr double kPerformVerySoonDelay = 0.05;

// A local notification `seconds` from now in the device's time zone: the title as the alert's action, the
// body, the user info, the default sound and badge number 1.
void scheduleNotificationWithItem(double seconds, const std::string& alertTitle, const std::string& alertBody,
                                  const Value& userInfo);

// Shows a HUD on the picker's view, makes each asset's image upright and compressed to the level on a
// worker, then on the main thread hides the HUD and hands the images over in the assets' order (an
// unreadable asset is left out, logged).
void getFixAndCompressImageArrayFromPhotoPicker(
    const std::shared_ptr<UIViewController>& picker, const std::vector<UIImagePickerAsset>& assets,
    unsigned resolution, std::function<void(const std::vector<std::shared_ptr<UIImage>>&)> handler);

} // namespace UIViewControllerTavikLogic
