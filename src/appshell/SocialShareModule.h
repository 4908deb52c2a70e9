#pragma once
// The app's share front, one per process: a text, an image or both go out through the UMeng icon sheet
// (WeChat chat and moments, QQ, Sina Weibo; optionally SMS, e-mail and save to the album) or through the
// system share sheet (with one extra activity for the Instagram app; in a popover on iPad). The UMeng
// client is configured at creation from the application delegate's shareIDs and the share-service keys
// of the bundle settings.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/sdk/MFMailComposeViewController.h"
#include "platform/sdk/MFMessageComposeViewController.h"
#include "platform/sdk/UMSocialUIDelegate.h"

class SocialShareModuleDelegate;
class UIImage;
class UIPopoverController;
class UIView;
class UIViewController;

class SocialShareModule : public UMSocialUIDelegate,
                          public MFMessageComposeViewControllerDelegate,
                          public MFMailComposeViewControllerDelegate,
                          public std::enable_shared_from_this<SocialShareModule> {
public:
    // The system sheet's completion: activity type (none when cancelled), completed, returned items, error.
    using ShareHandler =
        std::function<void(const std::optional<std::string>& activityType, bool completed,
                           const Value& returnedItems, const std::optional<std::string>& activityError)>;
    // Share kinds: the system sheet; any other value is the UMeng sheet.
    static constexpr int kShareSystem = 0;
    static constexpr int kShareUMeng = 1;
    static constexpr const char* kInstagramActivityType = "com.instagram.exclusivegram";

    static SocialShareModule& instance();
    static std::shared_ptr<SocialShareModule> instancePtr();

    SocialShareModule();
    // Called once by instance(): configures UMeng from the application delegate's shareIDs.
    void init();
    void initConfigWithUMengAppID(const std::string& appKey);

    static bool UMengIsReady();
    static void useSmsEmailSave(bool use);
    // The next UMeng sheet only: 0 WeChat (chat and moments), 1 QQ, 2 Sina Weibo.
    static void shareToUMengOnce(long long platformGroup);
    static void shareContent(bool withLink);
    static void shareImageWithController(const std::shared_ptr<UIViewController>& controller,
                                         const std::shared_ptr<SocialShareModuleDelegate>& delegate,
                                         ShareHandler handler, int apiType,
                                         const std::shared_ptr<UIImage>& image,
                                         const std::optional<std::string>& text,
                                         const std::shared_ptr<UIView>& parentView);
    static bool saveToLocal(const std::shared_ptr<UIImage>& image);
    static bool saveToLocal(const std::shared_ptr<UIImage>& image,
                            const std::shared_ptr<SocialShareModuleDelegate>& delegate);
    static void shareViaSms(const Data& data);
    static void shareViaEmail(const Data& data);

    // A fresh, empty file for an attachment, in a folder private to the app; none when it cannot be made.
    std::optional<std::string> generateTmpFileName();
    void customEmailAndSmsIcon();
    void customSaveShareIconFromRenrenIcon();
    void notifyDelegate(const UMSocialResponseEntity& response);

    // UMSocialUIDelegate
    bool isDirectShareInIconActionSheet() override;
    void didSelectSocialPlatform(const std::string& platformName, const Value& socialData) override;
    void didFinishGetUMSocialDataInViewController(const UMSocialResponseEntity& response) override;
    void didCloseUIViewController(UMSViewControllerType fromViewControllerType) override;
    bool closeOauthWebViewController() override { return true; }

    // MFMessageComposeViewControllerDelegate
    void messageComposeViewController(MFMessageComposeViewController& controller,
                                      MessageComposeResult didFinishWithResult) override;
    // MFMailComposeViewControllerDelegate
    void mailComposeController(MFMailComposeViewController& controller,
                               MFMailComposeResult didFinishWithResult,
                               const std::optional<MFMailComposeError>& error) override;

    // --- Properties ---
    const std::string& umengAppID() const { return umengAppID_; }
    const std::vector<std::string>& shareAppList() const { return shareAppList_; }
    const std::optional<std::vector<std::string>>& onceShareAppList() const { return onceShareAppList_; }
    void setOnceShareAppList(std::optional<std::vector<std::string>> list) {
        onceShareAppList_ = std::move(list);
    }
    bool useSmsEmailSaveFlag() const { return useSmsEmailSave_; }
    std::shared_ptr<SocialShareModuleDelegate> delegate() const { return delegate_.lock(); }
    const std::shared_ptr<UIImage>& shareImage() const { return shareImage_; }
    bool hasProcessShare() const { return hasProcessShare_; }
    bool hasInitedUMeng() const { return hasInitedUMeng_; }
    const std::shared_ptr<UIPopoverController>& popover() const { return popover_; }

    // A fresh module on the next instance() call.
    static void resetForTesting();

private:
    std::string umengAppID_;
    std::vector<std::string> shareAppList_;
    std::optional<std::vector<std::string>> onceShareAppList_;
    bool useSmsEmailSave_ = false;
    std::weak_ptr<SocialShareModuleDelegate> delegate_;
    std::shared_ptr<UIImage> shareImage_;
    bool hasProcessShare_ = false;
    bool hasInitedUMeng_ = false;
    std::shared_ptr<UIPopoverController> popover_;
};
