/*
 * Runs one share from the content check to the delegate's answer. show() records the request,
 * checks the content, draws a scripted outcome and presents a placeholder page. A failure at any
 * of these steps is answered before show() returns, while completion or cancellation waits for the
 * page's handler. The answer is recorded even when no delegate is left to hear it.
 */
#include "platform/sdk/FBSDKShareDialog.h"

#include <fmt/core.h>

#include "platform/core/Log.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/AdPlaceholderViewController.h"

namespace {

constexpr const char* kNetwork = "Facebook";
constexpr const char* kKind = "share";

// Text for the record, with "(null)" for absent fields: two photos without a hashtag give
// "photos=2 hashtag=(null)". The variant has two alternatives, so content that isn't a link is
// photos.
std::string describe(const FBSDKSharingContent& content) {
    if (const auto* link = std::get_if<FBSDKShareLinkContent>(&content))
        return fmt::format("link url={} hashtag={} quote={}", link->contentURL.value_or("(null)"),
                           link->hashtag ? link->hashtag->stringRepresentation : "(null)",
                           link->quote.value_or("(null)"));
    const auto& photo = std::get<FBSDKSharePhotoContent>(content);
    return fmt::format("photos={} hashtag={}", photo.photos.size(),
                       photo.hashtag ? photo.hashtag->stringRepresentation : "(null)");
}

} // namespace

std::shared_ptr<FBSDKShareDialog> FBSDKShareDialog::create() {
    return std::make_shared<FBSDKShareDialog>();
}

std::shared_ptr<FBSDKShareDialog>
FBSDKShareDialog::showFromViewController(const std::shared_ptr<UIViewController>& viewController,
                                         const FBSDKSharingContent& content,
                                         const std::shared_ptr<FBSDKSharingDelegate>& delegate) {
    auto dialog = create();
    dialog->setFromViewController(viewController);
    dialog->setShareContent(content);
    dialog->setDelegate(delegate);
    // Comes after the setters because a failure is answered inside this call. Its false result is
    // dropped: the caller gets the dialog either way and hears of a failure through the delegate.
    dialog->show();
    return dialog;
}

bool FBSDKShareDialog::canShow() const {
    if (!AdNetworkSimulator::sharedInstance().readyOverride(kNetwork, kKind).value_or(true)) return false;
    // With no content yet, the script alone decides; show() refuses missing content by its own
    // test.
    if (!content_) return true;
    if (const auto* link = std::get_if<FBSDKShareLinkContent>(&*content_))
        return !link->hashtag || link->hashtag->isValid();
    const auto& photo = std::get<FBSDKSharePhotoContent>(*content_);
    return !photo.photos.empty() && (!photo.hashtag || photo.hashtag->isValid());
}

bool FBSDKShareDialog::show() {
    auto& simulator = AdNetworkSimulator::sharedInstance();
    simulator.record(kNetwork, kKind, "show", {}, false, content_ ? describe(*content_) : "no content");
    // Locked once for the whole call, so a delegate alive here stays alive through a failure
    // answered below.
    auto delegate = delegate_.lock();
    auto fail = [&](AdError error) {
        simulator.record(kNetwork, kKind, "sharer:didFailWithError:", {}, true, error.description());
        if (delegate) delegate->sharer(*this, error);
        return false;
    };
    // Tested before an outcome is drawn, so refused content gets this error whatever the script
    // says next.
    if (!content_ || !canShow())
        return fail(AdError{"com.facebook.sdk.share", 2, "The content is not valid."});
    const AdOutcome outcome = simulator.nextOutcome(kNetwork, kKind);
    if (!outcome.fills()) return fail(AdNetworkSimulator::errorFor(kNetwork, outcome));
    auto page = std::make_shared<AdPlaceholderViewController>(kNetwork, "share dialog");
    // Needs a dialog owned by a shared_ptr, as create() makes it; shared_from_this() throws
    // otherwise. The copy in the handler keeps the dialog alive after the caller lets go of it.
    auto self = shared_from_this();
    const bool posted = outcome.watched;
    page->setHandlers({nullptr, nullptr, [self, posted] {
                           // Looked up again when the page finishes, so the page doesn't prolong
                           // the delegate's life and a delegate that has gone is skipped.
                           auto d = self->delegate_.lock();
                           auto& sim = AdNetworkSimulator::sharedInstance();
                           if (posted) {
                               sim.record(kNetwork, kKind, "sharer:didCompleteWithResults:", {}, true,
                                          "postId");
                               if (d) d->sharer(*self, ValueDictionary{{"postId", "1_2"}});
                           } else {
                               sim.record(kNetwork, kKind, "sharerDidCancel:", {}, true);
                               if (d) d->sharerDidCancel(*self);
                           }
                       }});
    if (!page->presentFrom(from_.lock()))
        return fail(AdError{"com.facebook.sdk.share", 3, "No controller to show from."});
    // Set just after a successful presentation, so a failed show() leaves placeholder() as it was.
    placeholder_ = page;
    return true;
}
