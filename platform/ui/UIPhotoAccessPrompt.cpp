/*
 * Reports photo access through one completion carrying three values, either at once or from a
 * button of the app's alert. A status already decided, or no controller to present over, answers
 * before the call returns; otherwise the answer waits for the user, and the grant button passes
 * the question on to the system.
 */
#include "platform/ui/UIPhotoAccessPrompt.h"

#include "platform/core/Log.h"
#include "platform/ui/TopPresentedViewController.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIWindow.h"

namespace {

UIPhotoAccessResult resultFor(UIPhotoAuthorizationStatus status) {
    switch (status) {
    case UIPhotoAuthorizationStatus::Authorized:
        return UIPhotoAccessResult::Granted;
    case UIPhotoAuthorizationStatus::Denied:
        return UIPhotoAccessResult::Denied;
    case UIPhotoAuthorizationStatus::Restricted:
        return UIPhotoAccessResult::ParentallyRestricted;
    case UIPhotoAuthorizationStatus::NotDetermined:
        // Undecided shares the result below with any status value not listed.
        break;
    }
    return UIPhotoAccessResult::NoActionTaken;
}

} // namespace

void UIPhotoAccessPrompt::showPhotoPermissionsWithTitle(const std::string& title, const std::string& message,
                                                        const std::string& denyButtonTitle,
                                                        const std::string& grantButtonTitle,
                                                        Completion completion) {
    // Accepts an empty completion. It holds its own copy, and the handlers copy it in turn,
    // because they run after this function has returned.
    auto report = [completion](bool granted, UIPhotoAccessResult user, UIPhotoAccessResult system) {
        if (completion) completion(granted, user, system);
    };
    const auto status = UIImagePickerController::authorizationStatus();
    if (status != UIPhotoAuthorizationStatus::NotDetermined) {
        // The app's prompt was not shown, so the user result is NoActionTaken: a denied status
        // reports false, NoActionTaken, Denied.
        report(status == UIPhotoAuthorizationStatus::Authorized, UIPhotoAccessResult::NoActionTaken,
               resultFor(status));
        return;
    }
    auto presenter = topPresentedViewController();
    if (!presenter) {
        TLOG_WARN("Photo access prompt: no window to ask in");
        report(false, UIPhotoAccessResult::NoActionTaken, UIPhotoAccessResult::NoActionTaken);
        return;
    }
    auto alert = UIAlertController::alertControllerWithTitle(title, message, UIAlertControllerStyle::Alert);
    alert->addAction(
        UIAlertAction::actionWithTitle(denyButtonTitle, UIAlertActionStyle::Cancel, [report](UIAlertAction&) {
            // The system is not asked here, so its status is still undecided and a later call can
            // show the prompt again.
            report(false, UIPhotoAccessResult::Denied, UIPhotoAccessResult::NoActionTaken);
        }));
    alert->addAction(UIAlertAction::actionWithTitle(
        grantButtonTitle, UIAlertActionStyle::Default, [report](UIAlertAction&) {
            UIImagePickerController::requestAuthorization([report](UIPhotoAuthorizationStatus answer) {
                // The user result stays Granted even if the system then refuses, which reports
                // false, Granted, Denied.
                report(answer == UIPhotoAuthorizationStatus::Authorized, UIPhotoAccessResult::Granted,
                       resultFor(answer));
            });
        }));
    presenter->presentViewController(alert, true);
}
