#pragma once
// Facebook's share dialog, simulated without network: shown over a controller as a placeholder screen
// ("Facebook share dialog"); a tap finishes it. AdNetworkSimulator ("Facebook", "share") scripts the
// answer: filled → completed with a post id, "fail" → the error at once, "watched": false → cancelled.
// It can show when its content is valid (a link needs nothing, photos at least one photo, a hashtag must
// be valid) and, as set by the script's "ready", when the device has a Facebook client (default yes).

#include <memory>
#include <optional>

#include "platform/sdk/FBSDKSharingContent.h"
#include "platform/sdk/FBSDKSharingDelegate.h"

class AdPlaceholderViewController;
class UIViewController;

class FBSDKShareDialog : public std::enable_shared_from_this<FBSDKShareDialog> {
public:
    static std::shared_ptr<FBSDKShareDialog> create();
    // Makes the dialog and shows it; the dialog is answered even when it could not show.
    static std::shared_ptr<FBSDKShareDialog>
    showFromViewController(const std::shared_ptr<UIViewController>& viewController,
                           const FBSDKSharingContent& content,
                           const std::shared_ptr<FBSDKSharingDelegate>& delegate);

    const std::optional<FBSDKSharingContent>& shareContent() const { return content_; }
    void setShareContent(FBSDKSharingContent content) { content_ = std::move(content); }
    void setFromViewController(const std::shared_ptr<UIViewController>& controller) { from_ = controller; }
    void setDelegate(const std::shared_ptr<FBSDKSharingDelegate>& delegate) { delegate_ = delegate; }

    bool canShow() const;
    bool show();
    // The screen on show, if any.
    std::shared_ptr<AdPlaceholderViewController> placeholder() const { return placeholder_.lock(); }

private:
    std::optional<FBSDKSharingContent> content_;
    std::weak_ptr<UIViewController> from_;
    std::weak_ptr<FBSDKSharingDelegate> delegate_;
    std::weak_ptr<AdPlaceholderViewController> placeholder_;
};
