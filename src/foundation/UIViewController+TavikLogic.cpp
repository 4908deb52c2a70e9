/*
 * Gathers helpers that controllers share, from deciding whether an ad may appear to preparing
 * picked photos. canPresentAD finds the top controller by hit test and runs it through a table of
 * guard rows, several of which compare the name classString works out. The photo, delay and
 * notification helpers are independent of that and of each other. App-specific answers, such as
 * the root controller or the application name, come from ControllerHooks and are read at call
 * time, with a fallback when a hook is not set.
 */
#include "foundation/UIViewController+TavikLogic.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "foundation/ControllerHooks.h"
#include "foundation/UIImage+Tavik.h"
#include "foundation/UIViewController+Tavik.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UICameraContainerController.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIPhotoAccessPrompt.h"
#include "platform/ui/UIProgressHUD.h"

namespace UIViewControllerTavikLogic {

namespace {

// The hook wins even if it returns an empty name. Otherwise the display name is used when it is a
// string, and the bundle name after that.
std::string applicationName() {
    auto& hooks = ControllerHooks::sharedInstance();
    if (hooks.applicationName) return hooks.applicationName();
    const auto& bundle = Bundle::mainBundle();
    const auto& display = bundle.objectForInfoDictionaryKey("CFBundleDisplayName");
    if (display.isString()) return display.asString();
    return bundle.objectForInfoDictionaryKey("CFBundleName").asString();
}

// Sources are compared only as camera or not camera, so asking for PhotoLibrary matches a picker
// with any source other than the camera.
bool isPicker(const UIViewController& controller, UIImagePickerControllerSourceType type) {
    const auto* picker = dynamic_cast<const UIImagePickerController*>(&controller);
    if (!picker) return false;
    const bool camera = picker->sourceType() == UIImagePickerControllerSourceType::Camera;
    return camera == (type == UIImagePickerControllerSourceType::Camera);
}

// One reason to refuse: a test on the top controller and the message logged when it matches. Rows
// marked cameraOnly count only when the caller also refuses camera screens.
struct GuardRow {
    bool cameraOnly;
    std::function<bool(const UIViewController&)> matches;
    const char* error;
};

// Built once, on first use, and checked in order, so the first matching row decides which message
// is logged. Rows that compare classString match that exact class only, while those using
// dynamic_cast also accept subclasses.
const std::vector<GuardRow>& guardRows() {
    static const std::vector<GuardRow> rows = {
        {false,
         [](const UIViewController& vc) {
             auto& hooks = ControllerHooks::sharedInstance();
             return hooks.isRecommendScreen && hooks.isRecommendScreen(vc);
         },
         "Can't present above recommend ad..."},
        {false,
         [](const UIViewController& vc) {
             // The style alone is not enough, since it can be set on a controller that was never
             // presented; a presenting controller must exist too.
             return vc.modalPresentationStyle() == UIModalPresentationStyle::Popover &&
                    vc.presentingViewController() != nullptr;
         },
         "Can't present above popover..."},
        {false, [](const UIViewController& vc) { return classString(vc) == "UIActivityViewController"; },
         "Can't present above activity..."},
        {false, [](const UIViewController& vc) { return classString(vc) == "SKStoreProductViewController"; },
         "Can't present above store product..."},
        {false, [](const UIViewController& vc) { return classString(vc) == "GADInterstitialViewController"; },
         "Can't present above google interstitial..."},
        {false, [](const UIViewController& vc) { return classString(vc) == "STAAdViewController"; },
         "Can't present above StartApp interstitial..."},
        {true,
         [](const UIViewController& vc) {
             return dynamic_cast<const UICameraContainerController*>(&vc) != nullptr;
         },
         "Can't present above CameraScreen container..."},
        {true,
         [](const UIViewController& vc) { return isPicker(vc, UIImagePickerControllerSourceType::Camera); },
         "Can't present above CameraScreen camera..."},
        {true,
         [](const UIViewController& vc) {
             return isPicker(vc, UIImagePickerControllerSourceType::PhotoLibrary);
         },
         "Can't present above CameraScreen library..."},
    };
    return rows;
}

} // namespace

std::string classString(const UIViewController& controller) {
    // The controller is passed by reference, so typeid gives its dynamic type, in the ABI's
    // mangled form.
    const char* mangled = typeid(controller).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // Falls back to the mangled name if demangling fails. The text is copied into a string first
    // because the buffer was allocated with malloc and is freed next; freeing null is harmless.
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    // Class names carry no namespace, as on the platform: drop the outer name's qualification.
    std::size_t start = 0;
    int depth = 0;
    // Only a "::" outside angle brackets moves the start, so template arguments keep their
    // qualification. For "a::B<c::D>" the start becomes 3 at the first "::", the inner one is
    // skipped at depth 1, and the result is "B<c::D>".
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':')
            start = i + 2;
    }
    return name.substr(start);
}

bool canPresentAD(bool refuseOverCameraScreen) {
    auto& hooks = ControllerHooks::sharedInstance();
    auto root = hooks.rootViewController ? hooks.rootViewController() : nullptr;
    auto top = UIViewControllerTavik::viewControllerHitTest(root);
    // With no root hook, or no controller on screen, there is nothing to cover and the answer is
    // yes.
    if (!top) return true;
    for (const auto& row : guardRows()) {
        if (row.cameraOnly && !refuseOverCameraScreen) continue;
        if (row.matches(*top)) {
            TLOG_ERROR("{}", row.error);
            return false;
        }
    }
    return true;
}

std::string photoAccessKindText(long long kind) {
    if (kind == kPhotoAccessCamera) return "Camera";
    if (kind == kPhotoAccessPhotosAndCamera) return "Photos and Camera";
    return "Photos";
}

void checkPhotoPermissions(long long kind, std::function<void()> handlerWhenAllow) {
    if (!handlerWhenAllow) {
        TLOG_ERROR("checkPhotoPermissions: a handler is required");
        return;
    }
    const std::string kindText = photoAccessKindText(kind);
    const std::string title = "\"" + applicationName() + "\" Would Like to Access Your " + kindText + ".";
    const std::string denied =
        "You have denied the " + kindText + " access. Please goto Settings to give access.";
    // Title and denial text are built beforehand from the same kind text, so both name the same
    // thing: kind 2 gives "Photos and Camera" in each.
    UIPhotoAccessPrompt::showPhotoPermissionsWithTitle(
        title, "", "Not Now", "Give Access",
        [handler = std::move(handlerWhenAllow), denied](bool granted, UIPhotoAccessResult user,
                                                        UIPhotoAccessResult system) {
            if (granted) {
                // Runs directly on whichever thread the prompt answers on, unlike the alert below,
                // which is sent to the main thread.
                handler();
                return;
            }
            TLOG_WARN("UserResult={}, SystemResult={}", int(user), int(system));
            // A refusal in the app's own prompt was the user's choice just now, so no alert
            // follows. Other refusals go on to the alert that points to Settings.
            if (user == UIPhotoAccessResult::Denied) return;
            dispatchAsyncToMain(
                [denied] { UIAlertView::create(denied, "", nullptr, std::string("OK"))->show(); });
        });
}

void performSelectorVerySoon(const std::shared_ptr<UIViewController>& controller,
                             std::function<void(UIViewController&)> operation) {
    // A missing controller or operation schedules nothing.
    if (!controller || !operation) return;
    RunLoop::main().after(kPerformVerySoonDelay,
                          [controller, operation = std::move(operation)] { operation(*controller); });
}

void performSelectorVerySoon(const std::shared_ptr<UIViewController>& controller,
                             std::function<void(UIViewController&, const std::any&)> operation,
                             std::any object) {
    if (!controller || !operation) return;
    // The object is moved into the closure and handed to the operation by const reference, so it
    // lives until the closure is released.
    RunLoop::main().after(kPerformVerySoonDelay,
                          [controller, operation = std::move(operation), object = std::move(object)] {
                              operation(*controller, object);
                          });
}

void scheduleNotificationWithItem(double seconds, const std::string& alertTitle, const std::string& alertBody,
                                  const Value& userInfo) {
    UILocalNotification notification;
    // The fire date is absolute: at a wall time of 1000, a delay of 30 gives 1030.
    notification.fireDate = Date{RunLoop::main().wallTime() + seconds};
    notification.timeZone = DeviceProfile::current().timeZone;
    notification.alertAction = alertTitle;
    notification.alertBody = alertBody;
    notification.userInfo = userInfo;
    notification.soundName = UILocalNotificationDefaultSoundName;
    // Sets the badge to 1 rather than counting up, so several notifications still show 1.
    notification.applicationIconBadgeNumber = 1;
    UIApplication::sharedApplication().scheduleLocalNotification(notification);
}

void getFixAndCompressImageArrayFromPhotoPicker(
    const std::shared_ptr<UIViewController>& picker, const std::vector<UIImagePickerAsset>& assets,
    unsigned resolution, std::function<void(const std::vector<std::shared_ptr<UIImage>>&)> handler) {
    // Without a picker or a view no HUD is shown, but the photos are still processed and handed
    // over.
    std::shared_ptr<UIView> view = picker ? picker->view() : nullptr;
    if (view) UIProgressHUD::showHUDAddedTo(view, true);
    DispatchQueue::global().async([view, assets, resolution, handler = std::move(handler)]() mutable {
        std::vector<std::shared_ptr<UIImage>> images;
        for (const auto& asset : assets) {
            auto bitmap = asset.fullResolutionImage();
            // An asset without a bitmap becomes a null image; the check on the compressed result
            // below is what decides whether it is left out.
            auto image = bitmap ? UIImage::imageWithImage(bitmap, asset.scale, asset.orientation) : nullptr;
            auto compressed =
                UIImageTavik::compressImageWithResolution(UIImageTavik::fixOrientation(image), resolution);
            if (!compressed) {
                TLOG_ERROR("Photo picker: asset [{}] left out, it could not be processed", asset.path);
                // Leaving an asset out shortens the list, so positions may not match the assets:
                // if the second of three fails, images[1] comes from the third.
                continue;
            }
            images.push_back(std::move(compressed));
        }
        // Synchronous because the block uses the worker's list and captures by reference. The
        // handler is called even with an empty list, and it must copy the vector if it needs it
        // after returning.
        DispatchQueue::main().sync([&] {
            if (view) UIProgressHUD::hideHUDForView(view, true);
            if (handler) handler(images);
            // UI objects are let go on the main thread.
            view.reset();
            // Drops whatever the handler captured while still on the main thread.
            handler = nullptr;
        });
    });
}

} // namespace UIViewControllerTavikLogic
