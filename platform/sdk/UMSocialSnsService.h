#pragma once
// The UMeng share client, simulated: the app key, the per-platform share data (WeChat, QQ, Sina Weibo),
// custom platform entries, the icon sheet and inbound URLs. Nothing leaves the machine: a platform
// chosen in the sheet "shares" by writing the text and image into the "Shared" folder of the data
// directory and answers with the scripted response code (200 unless set). Every call is recorded.
//
// The sheet: a tap on a platform asks the delegate isDirectShareInIconActionSheet, tells it
// didSelectSocialPlatform, closes the sheet and then reports didFinishGetUMSocialDataInViewController;
// a custom entry runs its handler instead. "Cancel" closes the sheet and reports
// didCloseUIViewController with the icon sheet's kind.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/sdk/UMSocialResponseEntity.h"
#include "platform/sdk/UMSocialUIDelegate.h"

class ShareSheetViewController;
class UIImage;
class UIViewController;

// WeChat message kinds: 2 image, 4 web page; QQ: 0 web page (text and image), 1 image.
enum UMSocialWXMessageType : int { UMSocialWXMessageTypeImage = 2, UMSocialWXMessageTypeWeb = 4 };
enum UMSocialQQMessageType : int { UMSocialQQMessageTypeDefault = 0, UMSocialQQMessageTypeImage = 1 };

struct UMSocialShareData {
    std::optional<std::string> wechatSessionURL;
    std::optional<std::string> wechatTimelineURL;
    std::optional<std::string> qqURL;
    int wxMessageType = UMSocialWXMessageTypeImage;
    int qqMessageType = UMSocialQQMessageTypeImage;
};

struct UMSocialPlatformRegistration {
    std::string appID;
    std::string secret;
    std::string url;
};

struct UMSocialCustomPlatform {
    std::string iconImageName;
    std::string displayName;
    std::function<void()> handler;
};

class UMSocialSnsService {
public:
    static void setAppKey(const std::string& appKey);
    static std::optional<std::string> appKey();

    // Per-platform share data, changed in place by the app before a share.
    static UMSocialShareData& shareData();
    // "wechat", "qq" and "sina" registrations.
    static void setWXAppId(const std::string& appID, const std::string& appSecret, const std::string& url);
    static void setQQWithAppId(const std::string& appID, const std::string& appKey, const std::string& url);
    static void openNewSinaSSOWithAppKey(const std::string& appKey, const std::string& secret,
                                         const std::string& redirectURL);
    static std::optional<UMSocialPlatformRegistration> registration(const std::string& service);
    // A platform name's icon, display name and action (for "sms", "email", "renren").
    static void setCustomPlatform(const std::string& platformName, UMSocialCustomPlatform platform);
    static std::optional<UMSocialCustomPlatform> customPlatform(const std::string& platformName);

    // Presents the icon sheet from the controller; null (logged) when it cannot be shown.
    static std::shared_ptr<ShareSheetViewController> presentSnsIconSheetView(
        const std::shared_ptr<UIViewController>& controller, const std::string& appKey,
        const std::optional<std::string>& shareText, const std::shared_ptr<UIImage>& shareImage,
        const std::vector<std::string>& platformNames, const std::shared_ptr<UMSocialUIDelegate>& delegate);
    // Inbound URLs of the share services: true for the schemes of the registered platforms.
    static bool handleOpenURL(const std::string& url);

    // The display name of a platform in the sheet.
    static std::string displayName(const std::string& platformName);

    // --- Tests ---
    static void setNextResponseCodeForTesting(int code);
    static std::vector<std::string> recordedCallsForTesting();
    static void resetForTesting();
};
