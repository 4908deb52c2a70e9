/*
 * Wraps the Facebook SDK for login, the current user, like and share controls, link and photo
 * sharing, and app invites. The share functions turn optional values into a content object and
 * pass it to one helper, which shows the dialog from TavikAD::sharedInstance() and reports to the
 * caller's delegate. The short forms of share and invite fall back on an App Link built from the
 * app id in the property list and a base address in the settings.
 */
#include "appshell/FBWrapper.h"

#include <algorithm>
#include <cctype>

#include "ads/TavikAD.h"
#include "appshell/TavikAppDelegate.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Settings.h"
#include "platform/sdk/FBSDKAccessToken.h"
#include "platform/sdk/FBSDKAppInviteDialog.h"
#include "platform/sdk/FBSDKLikeControl.h"
#include "platform/sdk/FBSDKLoginButton.h"
#include "platform/sdk/FBSDKShareButton.h"
#include "platform/sdk/FBSDKShareDialog.h"

namespace {

constexpr const char* kDefaultPageURL = "https://www.facebook.com/tavik/";
constexpr const char* kDefaultAppLinkBase = "https://app.tavik.invalid";

// The Facebook app id of the app's property list (the one the launch checks), when it is one: digits only,
// since it becomes part of the App Link's path.
std::optional<std::string> facebookAppID() {
    // The app's main property list is read unless the app delegate exists and names another file
    // for the free version.
    std::string name = "Info";
    if (auto app = TavikAppDelegate::sharedDelegate(); app && app->freeVersionPlistFileName())
        name = *app->freeVersionPlistFileName();
    auto path = Bundle::mainBundle().pathForResource(name, "plist");
    if (!path) return std::nullopt;
    auto plist = PropertyList::readFile(*path);
    if (!plist) return std::nullopt;
    const Value& id = (*plist)["FacebookAppID"];
    // The id may be stored as text or as a number; both become text here, and other types become
    // an empty string, which is refused below.
    const std::string text = id.isString() ? id.string() : id.isInteger() ? id.asString() : std::string();
    // The empty test is needed because all_of is true for an empty range. The lambda takes
    // unsigned char since isdigit is undefined for negative values, which a plain char may hold.
    // So "12a" and "-5" are refused.
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    return text;
}

// An unset text gives no hashtag at all, while a text that is set but empty is still passed on.
std::optional<FBSDKHashtag> hashtagOf(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return FBSDKHashtag::hashtagWithString(*text);
}

bool showShare(const FBSDKSharingContent& content, const std::shared_ptr<FBSDKSharingDelegate>& delegate) {
    auto dialog = FBSDKShareDialog::create();
    dialog->setFromViewController(TavikAD::sharedInstance());
    dialog->setShareContent(content);
    // The delegate must be in place before either call to show(), because a dialog that cannot be
    // shown reports its reason there.
    dialog->setDelegate(delegate);
    if (!dialog->canShow()) {
        dialog->show(); // tells the delegate why
        return false;
    }
    return dialog->show();
}

} // namespace

// The login button and the direct login both take this list, so they ask for the same permissions.
std::vector<std::string> FBWrapper::readPermissions() {
    return {"public_profile", "email", "user_friends"};
}

bool FBWrapper::enable() {
    // Asks a fresh dialog without content, so the answer is about sharing in general and not about
    // a particular link or photo.
    return FBSDKShareDialog::create()->canShow();
}

bool FBWrapper::hasLoggedin() {
    // Being logged in means that the SDK holds a current access token.
    return loggedinUserID().has_value();
}

std::optional<std::string> FBWrapper::loggedinUserID() {
    auto token = FBSDKAccessToken::currentAccessToken();
    if (!token) return std::nullopt;
    TLOG_WARN("User has login Facebook: userID={}", token->userID());
    return token->userID();
}

std::shared_ptr<FBSDKLoginButton> FBWrapper::createLoginButton() {
    auto button = FBSDKLoginButton::create();
    button->setReadPermissions(readPermissions());
    return button;
}

// Starts the login directly, without the SDK's button; the outcome goes to handler.
void FBWrapper::onLoginButtonTapped(FBSDKLoginManager::Handler handler) {
    FBSDKLoginManager().logInWithReadPermissions(readPermissions(), TavikAD::sharedInstance(),
                                                 std::move(handler));
}

std::shared_ptr<FBSDKLikeControl> FBWrapper::createLikeControl() {
    // The page is read from the settings each time a control is created, so a changed setting
    // affects new controls only.
    return createLikeControl(Settings::shared().string("FacebookPageURL", kDefaultPageURL));
}

std::shared_ptr<FBSDKLikeControl> FBWrapper::createLikeControl(const std::string& objectID) {
    auto control = FBSDKLikeControl::create();
    control->setObjectID(objectID);
    return control;
}

std::optional<std::string> FBWrapper::getAppLink() {
    auto appID = facebookAppID();
    // Without a usable id there is no link. The short forms of share() and invite() still go on
    // then, with the link left unset.
    if (!appID) {
        TLOG_ERROR("Please config FacebookAppID");
        return std::nullopt;
    }
    std::string base = Settings::shared().string("FacebookAppLinkBaseURL", kDefaultAppLinkBase);
    // Trailing slashes are removed so that exactly one separates base and path: "base//" with id
    // 123 gives "base/cgi-bin/facebook/123.php". The empty test comes first because back() on an
    // empty string is undefined.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    const std::string link = base + "/cgi-bin/facebook/" + *appID + ".php";
    TLOG_INFO("AppLink = {}", link);
    return link;
}

bool FBWrapper::share(const std::shared_ptr<FBSDKSharingDelegate>& delegate) {
    // Only the link is filled in; hashtag, quote, image, title and description stay unset.
    return share(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, getAppLink(),
                 delegate);
}

bool FBWrapper::share(const std::optional<std::string>& hashtag, const std::optional<std::string>& quote,
                      const std::optional<std::string>& imageURL, const std::optional<std::string>& title,
                      const std::optional<std::string>& description,
                      const std::optional<std::string>& contentURL,
                      const std::shared_ptr<FBSDKSharingDelegate>& delegate) {
    return showShare(createShareLinkContent(hashtag, quote, imageURL, title, description, contentURL),
                     delegate);
}

bool FBWrapper::share(const std::optional<std::string>& hashtag, const std::optional<Images>& images,
                      const std::shared_ptr<FBSDKSharingDelegate>& delegate) {
    return showShare(createSharePhotoContent(hashtag, images), delegate);
}

FBSDKShareLinkContent FBWrapper::createShareLinkContent(const std::optional<std::string>& hashtag,
                                                        const std::optional<std::string>& quote,
                                                        const std::optional<std::string>& imageURL,
                                                        const std::optional<std::string>& title,
                                                        const std::optional<std::string>& description,
                                                        const std::optional<std::string>& contentURL) {
    FBSDKShareLinkContent content;
    // Only the hashtag is converted; the other values are copied as they are, so an unset one
    // stays unset in the content.
    content.hashtag = hashtagOf(hashtag);
    content.quote = quote;
    content.imageURL = imageURL;
    content.contentTitle = title;
    content.contentDescription = description;
    content.contentURL = contentURL;
    return content;
}

std::shared_ptr<FBSDKShareButton> FBWrapper::createShareButton(const std::optional<std::string>& hashtag,
                                                               const std::optional<std::string>& quote,
                                                               const std::optional<std::string>& imageURL,
                                                               const std::optional<std::string>& title,
                                                               const std::optional<std::string>& description,
                                                               const std::optional<std::string>& contentURL) {
    auto button = FBSDKShareButton::create();
    // The content is built once, when the button is created. Unlike share(), this attaches no
    // delegate.
    button->setShareContent(createShareLinkContent(hashtag, quote, imageURL, title, description, contentURL));
    return button;
}

std::shared_ptr<FBSDKShareButton> FBWrapper::createShareButton(const std::optional<std::string>& hashtag,
                                                               const std::optional<Images>& images) {
    auto button = FBSDKShareButton::create();
    button->setShareContent(createSharePhotoContent(hashtag, images));
    return button;
}

FBSDKSharePhotoContent FBWrapper::createSharePhotoContent(const std::optional<std::string>& hashtag,
                                                          const std::optional<Images>& images) {
    FBSDKSharePhotoContent content;
    content.hashtag = hashtagOf(hashtag);
    // Unset images and an empty list both give content without photos; otherwise the photos keep
    // the order of the list.
    if (images)
        for (const auto& image : *images)
            content.photos.push_back(FBSDKSharePhoto{image, true});
    return content;
}

bool FBWrapper::invite() {
    return invite(getAppLink(), std::nullopt, std::nullopt, std::nullopt);
}

bool FBWrapper::invite(const std::optional<std::string>& appLinkURL,
                       const std::optional<std::string>& previewImageURL,
                       const std::optional<std::string>& promotionCode,
                       const std::optional<std::string>& promotionText) {
    const FBSDKAppInviteContent content{appLinkURL, previewImageURL, promotionCode, promotionText};
    // True means that the SDK returned a dialog. No delegate is passed, so the user's answer is
    // not reported.
    return FBSDKAppInviteDialog::showFromViewController(TavikAD::sharedInstance(), content) != nullptr;
}
