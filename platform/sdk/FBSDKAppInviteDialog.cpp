/*
 * Checks an invite's content and presents a placeholder page for it. The request is recorded
 * before the check, so refused attempts appear in the records too.
 */
#include "platform/sdk/FBSDKAppInviteDialog.h"

#include <fmt/core.h>

#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/AdPlaceholderViewController.h"

// With no scripted override the dialog counts as ready. An override of false refuses, while true
// still can't make up for a missing or empty link.
bool FBSDKAppInviteDialog::canShow(const FBSDKAppInviteContent& content) {
    return AdNetworkSimulator::sharedInstance().readyOverride("Facebook", "appInvite").value_or(true) &&
           content.appLinkURL && !content.appLinkURL->empty();
}

std::shared_ptr<FBSDKAppInviteDialog>
FBSDKAppInviteDialog::showFromViewController(const std::shared_ptr<UIViewController>& viewController,
                                             const FBSDKAppInviteContent& content) {
    AdNetworkSimulator::sharedInstance().record(
        "Facebook", "appInvite", "showFromViewController:withContent:delegate:", {}, false,
        fmt::format("appLink={} preview={} code={} text={}", content.appLinkURL.value_or("(null)"),
                    content.appInvitePreviewImageURL.value_or("(null)"),
                    content.promotionCode.value_or("(null)"), content.promotionText.value_or("(null)")));
    if (!canShow(content)) return nullptr;
    auto page = std::make_shared<AdPlaceholderViewController>("Facebook", "app invite");
    if (!page->presentFrom(viewController)) return nullptr;
    // The returned object has no tie to the page or the content; being non-null is what tells the
    // caller that the page was presented.
    return std::make_shared<FBSDKAppInviteDialog>();
}
