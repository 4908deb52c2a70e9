/*
 * Keeps the share client's settings, registrations and call record in one process-wide state, and
 * runs the icon sheet on top of it. A choice in the sheet ends in one of three ways: a close
 * report, a custom entry's handler, or share(), which stores the content and answers the delegate.
 * The calls that set something record themselves first and then take the mutex for the change.
 * Handlers and delegates are called with the mutex released.
 */
#include "platform/sdk/UMSocialSnsService.h"

#include "platform/core/Log.h"
#include "platform/core/SystemText.h"
#include "platform/sdk/ShareSheetViewController.h"
#include "platform/sdk/SharedItemStore.h"
#include "platform/ui/UIViewController.h"

#include <mutex>

namespace {

struct ShareServiceState {
    std::optional<std::string> appKey;
    UMSocialShareData shareData;
    std::map<std::string, UMSocialPlatformRegistration> registrations;
    std::map<std::string, UMSocialCustomPlatform> custom;
    // Holds for one share only: share() puts it back to success as it reads it.
    int nextResponseCode = UMSResponseCodeSuccess;
    std::vector<std::string> calls;
};

// Recursive, so a thread that already holds it can call another function here that locks it too.
std::recursive_mutex gMutex;

// Doesn't lock by itself; the callers that need the mutex take it before they use the reference.
ShareServiceState& shareServiceState() {
    static ShareServiceState s;
    return s;
}

void recordShare(std::string call) {
    std::lock_guard lock(gMutex);
    shareServiceState().calls.push_back(std::move(call));
}

// Answers through the delegate with a single data entry under the platform's name: the list of
// written paths on success, a short text otherwise. A missing delegate changes neither the files
// nor the record.
void share(const std::string& platformName, const std::optional<std::string>& text,
           const std::shared_ptr<UIImage>& image, const std::shared_ptr<UMSocialUIDelegate>& delegate) {
    int code;
    {
        // Read and reset under one lock, so two shares can't both take the same scripted code.
        // With 510 set, the next share answers 510 and the one after it 200. The scope ends the
        // lock before files are written and the delegate runs.
        std::lock_guard lock(gMutex);
        code = shareServiceState().nextResponseCode;
        shareServiceState().nextResponseCode = UMSResponseCodeSuccess;
    }
    UMSocialResponseEntity response;
    response.responseCode = code;
    if (code == UMSResponseCodeSuccess) {
        ValueArray written;
        for (auto& path : SharedItemStore::store("umeng-" + platformName, text, image))
            written.emplace_back(path);
        response.data[platformName] = Value(std::move(written));
    } else {
        response.data[platformName] = Value("share failed");
    }
    // Recorded before the delegate is told, so a delegate that reads the calls already finds this
    // share among them.
    recordShare("share " + platformName + " " + std::to_string(code));
    if (delegate) delegate->didFinishGetUMSocialDataInViewController(response);
}

} // namespace

void UMSocialSnsService::setAppKey(const std::string& appKey) {
    // Only the call's name goes into the record, not the key; the registration calls below do the
    // same.
    recordShare("setAppKey");
    std::lock_guard lock(gMutex);
    shareServiceState().appKey = appKey;
}

std::optional<std::string> UMSocialSnsService::appKey() {
    std::lock_guard lock(gMutex);
    return shareServiceState().appKey;
}

// The reference stays valid for the life of the program. resetForTesting assigns over the same
// object, so a reference kept from earlier then shows the defaults.
UMSocialShareData& UMSocialSnsService::shareData() {
    return shareServiceState().shareData;
}

void UMSocialSnsService::setWXAppId(const std::string& appID, const std::string& appSecret,
                                    const std::string& url) {
    recordShare("setWXAppId");
    std::lock_guard lock(gMutex);
    // A later registration replaces the earlier one as a whole. The service names used as keys
    // here are the ones handleOpenURL looks up.
    shareServiceState().registrations["wechat"] = {appID, appSecret, url};
}

void UMSocialSnsService::setQQWithAppId(const std::string& appID, const std::string& appKey,
                                        const std::string& url) {
    recordShare("setQQWithAppId");
    std::lock_guard lock(gMutex);
    shareServiceState().registrations["qq"] = {appID, appKey, url};
}

void UMSocialSnsService::openNewSinaSSOWithAppKey(const std::string& appKey, const std::string& secret,
                                                  const std::string& redirectURL) {
    recordShare("openNewSinaSSOWithAppKey");
    std::lock_guard lock(gMutex);
    shareServiceState().registrations["sina"] = {appKey, secret, redirectURL};
}

std::optional<UMSocialPlatformRegistration> UMSocialSnsService::registration(const std::string& service) {
    std::lock_guard lock(gMutex);
    auto it = shareServiceState().registrations.find(service);
    if (it == shareServiceState().registrations.end()) return std::nullopt;
    return it->second;
}

void UMSocialSnsService::setCustomPlatform(const std::string& platformName, UMSocialCustomPlatform platform) {
    recordShare("setCustomPlatform " + platformName);
    std::lock_guard lock(gMutex);
    shareServiceState().custom[platformName] = std::move(platform);
}

// Returns a copy, so the caller can run the handler without the mutex, and the handler may even
// replace its own entry.
std::optional<UMSocialCustomPlatform> UMSocialSnsService::customPlatform(const std::string& platformName) {
    std::lock_guard lock(gMutex);
    auto it = shareServiceState().custom.find(platformName);
    if (it == shareServiceState().custom.end()) return std::nullopt;
    return it->second;
}

// A custom entry wins over the built-in names and its text is used as it stands, while built-in
// names are localised. An unknown platform shows its own name: "abc" gives "abc".
std::string UMSocialSnsService::displayName(const std::string& platformName) {
    if (auto custom = customPlatform(platformName)) return custom->displayName;
    static const std::map<std::string, std::string> kNames = {
        {"wxsession", "WeChat"}, {"wxtimeline", "Moments"}, {"qq", "QQ"},        {"sina", "Weibo"},
        {"sms", "SMS"},          {"email", "Email"},        {"renren", "Renren"}};
    auto it = kNames.find(platformName);
    return it == kNames.end() ? platformName : SystemText::localized(it->second);
}

std::shared_ptr<ShareSheetViewController> UMSocialSnsService::presentSnsIconSheetView(
    const std::shared_ptr<UIViewController>& controller, const std::string& appKey,
    const std::optional<std::string>& shareText, const std::shared_ptr<UIImage>& shareImage,
    const std::vector<std::string>& platformNames, const std::shared_ptr<UMSocialUIDelegate>& delegate) {
    // Joins the names for the record with commas between them: "sms" and "qq" give "sms,qq". The
    // call is recorded even when there turns out to be no controller.
    std::string list;
    for (const auto& name : platformNames)
        list += (list.empty() ? "" : ",") + name;
    recordShare("presentSnsIconSheetView " + list);
    if (!controller) {
        TLOG_ERROR("[UMeng] No controller to present the share sheet from");
        return nullptr;
    }
    // Only logged; the sheet still opens.
    if (appKey.empty()) TLOG_ERROR("[UMeng] Share sheet without an app key");
    std::vector<ShareSheetViewController::Entry> entries;
    for (const auto& name : platformNames)
        entries.push_back({name, displayName(name)});
    auto sheet =
        std::make_shared<ShareSheetViewController>(SystemText::localized("Share to"), std::move(entries));
    // The sheet doesn't keep the delegate alive. If it is gone by the time of the tap, the share
    // or custom action still runs and only the callbacks are left out.
    std::weak_ptr<UMSocialUIDelegate> weakDelegate = delegate;
    sheet->setChoiceHandler(
        [weakDelegate, shareText, shareImage](const std::optional<std::string>& platform) {
            auto delegate = weakDelegate.lock();
            if (!platform) {
                recordShare("close");
                if (delegate) delegate->didCloseUIViewController(UMSViewControllerActionSheet);
                return;
            }
            if (delegate) {
                // Asked before the selection is reported; either answer leads to the same steps
                // below.
                delegate->isDirectShareInIconActionSheet();
                delegate->didSelectSocialPlatform(*platform, Value());
            }
            // Looked up at the tap, so an entry set while the sheet is open counts, although its
            // row keeps the name it was built with. A custom entry uses up no scripted response
            // code and brings no finish callback.
            if (auto custom = customPlatform(*platform)) {
                recordShare("custom " + *platform);
                if (custom->handler) custom->handler();
                return;
            }
            share(*platform, shareText, shareImage, delegate);
        });
    controller->presentViewController(sheet, true);
    return sheet;
}

bool UMSocialSnsService::handleOpenURL(const std::string& url) {
    recordShare("handleOpenURL " + url);
    auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    const std::string scheme = url.substr(0, colon);
    std::lock_guard lock(gMutex);
    const auto& regs = shareServiceState().registrations;
    auto matches = [&](const char* service, const std::string& prefix) {
        auto it = regs.find(service);
        // Without the check for an empty app ID, a registration with no ID would accept the bare
        // prefix, such as "tencent:".
        return it != regs.end() && !it->second.appID.empty() && scheme == prefix + it->second.appID;
    };
    // WeChat app ids carry their own "wx" prefix and are the scheme as they stand.
    return matches("wechat", "") || matches("qq", "tencent") || matches("sina", "wb");
}

void UMSocialSnsService::setNextResponseCodeForTesting(int code) {
    std::lock_guard lock(gMutex);
    shareServiceState().nextResponseCode = code;
}

std::vector<std::string> UMSocialSnsService::recordedCallsForTesting() {
    std::lock_guard lock(gMutex);
    return shareServiceState().calls;
}

void UMSocialSnsService::resetForTesting() {
    std::lock_guard lock(gMutex);
    // Assigning a fresh state also clears the recorded calls and sets the response code back to
    // success.
    shareServiceState() = ShareServiceState();
}
