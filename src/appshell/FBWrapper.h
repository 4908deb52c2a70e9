/*
 * Every operation here is a static member, so callers never need an instance. Sharing comes in two
 * families, links and photos, and the content builders, share calls and share buttons of a family
 * take the same leading parameters in the same order. The bool results are the only direct answer
 * a caller gets from sharing and inviting; anything later comes through the sharing delegate,
 * where one is passed.
 */
#pragma once
// The Facebook client behind class-level operations for login, like, share and app invites: it builds
// the client's buttons, contents and dialogs, shows dialogs from the root navigation controller and
// derives the app's App Link URL from the Facebook app id of the app's property list. No state.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/FBSDKLoginManager.h"
#include "platform/sdk/FBSDKSharingContent.h"

// These types appear here only behind shared_ptr, so a declaration is enough. FBSDKLoginManager
// needs its full header because Handler is a name nested inside it.
class FBSDKLikeControl;
class FBSDKLoginButton;
class FBSDKShareButton;
class FBSDKSharingDelegate;
class UIImage;

class FBWrapper {
public:
    using Images = std::vector<std::shared_ptr<UIImage>>;

    // "public_profile", "email", "user_friends".
    static std::vector<std::string> readPermissions();

    static bool enable();
    static bool hasLoggedin();
    // The id can be absent, so test the optional before reading it.
    static std::optional<std::string> loggedinUserID();
    static std::shared_ptr<FBSDKLoginButton> createLoginButton();
    // Nothing is returned, so the handler is the caller's only way to learn the outcome.
    static void onLoginButtonTapped(FBSDKLoginManager::Handler handler);
    // The maker's page.
    [[nodiscard]] static std::shared_ptr<FBSDKLikeControl> createLikeControl();
    // The caller receives the control and has to keep or place it; nodiscard makes the compiler
    // warn when the result is dropped.
    [[nodiscard]] static std::shared_ptr<FBSDKLikeControl> createLikeControl(const std::string& objectID);
    static std::optional<std::string> getAppLink();

    static bool share(const std::shared_ptr<FBSDKSharingDelegate>& delegate);
    // The six texts share one type, so two swapped arguments still compile. Keep the order
    // hashtag, quote, image URL, title, description, content URL, and note that nullopt and an
    // empty string are different values.
    static bool share(const std::optional<std::string>& hashtag, const std::optional<std::string>& quote,
                      const std::optional<std::string>& imageURL, const std::optional<std::string>& title,
                      const std::optional<std::string>& description,
                      const std::optional<std::string>& contentURL,
                      const std::shared_ptr<FBSDKSharingDelegate>& delegate);
    // The photo form is told from the link form by its argument count, three against seven.
    static bool share(const std::optional<std::string>& hashtag, const std::optional<Images>& images,
                      const std::shared_ptr<FBSDKSharingDelegate>& delegate);
    static FBSDKShareLinkContent createShareLinkContent(const std::optional<std::string>& hashtag,
                                                        const std::optional<std::string>& quote,
                                                        const std::optional<std::string>& imageURL,
                                                        const std::optional<std::string>& title,
                                                        const std::optional<std::string>& description,
                                                        const std::optional<std::string>& contentURL);
    static std::shared_ptr<FBSDKShareButton> createShareButton(const std::optional<std::string>& hashtag,
                                                               const std::optional<std::string>& quote,
                                                               const std::optional<std::string>& imageURL,
                                                               const std::optional<std::string>& title,
                                                               const std::optional<std::string>& description,
                                                               const std::optional<std::string>& contentURL);
    // Takes no delegate, unlike the photo form of share.
    static std::shared_ptr<FBSDKShareButton> createShareButton(const std::optional<std::string>& hashtag,
                                                               const std::optional<Images>& images);
    static FBSDKSharePhotoContent createSharePhotoContent(const std::optional<std::string>& hashtag,
                                                          const std::optional<Images>& images);

    static bool invite();
    // Again four optionals of one type, where only the order tells link, preview image, code and
    // text apart.
    static bool invite(const std::optional<std::string>& appLinkURL,
                       const std::optional<std::string>& previewImageURL,
                       const std::optional<std::string>& promotionCode,
                       const std::optional<std::string>& promotionText);
};
