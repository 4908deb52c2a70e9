/*
 * Shares a picture, a text or both through the UMSocial icon sheet or the system's activity sheet,
 * and can also save a picture or attach it to an SMS or mail. One shared instance holds the app
 * key, the platform lists and the state of the current share. For the icon sheet,
 * shareImageWithController stores the delegate and picture first; the custom platform actions take
 * the picture from there, and the sheet's callbacks end in notifyDelegate, which clears the state
 * and reports back. The system sheet reports through the handler passed in instead.
 */
#include "appshell/SocialShareModule.h"

#include "ads/TavikAD.h"
#include "appshell/Lauvio.h"
#include "appshell/SocialShareModuleDelegate.h"
#include "appshell/TavikAppDelegate.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIInfo.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/graphics/UIImage.h"
#include "platform/sdk/UIActivity.h"
#include "platform/sdk/UIActivityViewController.h"
#include "platform/sdk/UMSocialSnsService.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIPopoverController.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Guards the gInstance pointer only, not the fields of the module.
std::mutex gMutex;
std::shared_ptr<SocialShareModule> gInstance;

const std::vector<std::string> kBasicPlatforms = {"wxsession", "wxtimeline", "qq", "sina"};
// The three extra entries are served by actions registered in this module, so this list belongs
// together with the two custom icon methods.
const std::vector<std::string> kAllPlatforms = {"wxsession", "wxtimeline", "qq",    "sina",
                                                "sms",       "email",      "renren"};

void showAlert(const std::string& title, const std::string& message, const std::string& button) {
    UIAlertView::create(title, message, nullptr, button)->show();
}

std::optional<std::string> appStoreURL() {
    return Lauvio::sharedInstance().appStoreURL();
}

} // namespace

SocialShareModule::SocialShareModule() = default;

// The instance is stored under the lock but set up after it is released. The mutex is not
// recursive, so code reached from init, such as the application delegate, could not ask for the
// module if the lock were still held.
std::shared_ptr<SocialShareModule> SocialShareModule::instancePtr() {
    std::shared_ptr<SocialShareModule> created;
    {
        std::lock_guard lock(gMutex);
        if (gInstance) return gInstance;
        gInstance = created = std::make_shared<SocialShareModule>();
    }
    created->init();
    return created;
}

// The reference stays valid after the temporary pointer is gone because gInstance still owns the
// module; resetForTesting ends that ownership.
SocialShareModule& SocialShareModule::instance() {
    return *instancePtr();
}

void SocialShareModule::resetForTesting() {
    std::lock_guard lock(gMutex);
    gInstance.reset();
}

// The first share ID is the UMSocial app key. If it is missing or empty, this returns before
// hasInitedUMeng_ is turned on, and shareImageWithController uses the system sheet while that flag
// is off.
void SocialShareModule::init() {
    std::vector<std::string> ids;
    if (auto delegate = TavikAppDelegate::sharedDelegate()) ids = delegate->shareIDs();
    if (ids.empty() || ids[0].empty()) {
        TLOG_ERROR("You must config shareIDs at index[{}]", 0);
        return;
    }
    initConfigWithUMengAppID(ids[0]);
}

// The lists and icons are chosen from useSmsEmailSave_ as it stands at this moment. The ready flag
// is set last, after the key has been handed over.
void SocialShareModule::initConfigWithUMengAppID(const std::string& appKey) {
    umengAppID_ = appKey;
    if (useSmsEmailSave_) {
        shareAppList_ = kAllPlatforms;
        customEmailAndSmsIcon();
        customSaveShareIconFromRenrenIcon();
    } else {
        shareAppList_ = kBasicPlatforms;
    }
    UMSocialSnsService::setAppKey(appKey);
    hasInitedUMeng_ = true;
}

bool SocialShareModule::UMengIsReady() {
    return instance().hasInitedUMeng_;
}

// The flag is read only in initConfigWithUMengAppID, so a change shows at the next call of that
// method. Getting the instance here may itself create the module and run its setup first.
void SocialShareModule::useSmsEmailSave(bool use) {
    instance().useSmsEmailSave_ = use;
}

// Narrows the next share to one group: 0 for the two WeChat targets, 1 for QQ, 2 for Sina. Another
// number leaves an earlier choice as it was.
void SocialShareModule::shareToUMengOnce(long long platformGroup) {
    auto& self = instance();
    switch (platformGroup) {
    case 0:
        self.onceShareAppList_ = std::vector<std::string>{"wxsession", "wxtimeline"};
        break;
    case 1:
        self.onceShareAppList_ = std::vector<std::string>{"qq"};
        break;
    case 2:
        self.onceShareAppList_ = std::vector<std::string>{"sina"};
        break;
    default:
        break;
    }
}

// Prepares the data shared by the whole service, so it has to run before the icon sheet is
// presented. The links are assigned even when there is none, which clears those of the previous
// share.
void SocialShareModule::shareContent(bool withLink) {
    auto& settings = Settings::shared();
    std::optional<std::string> storeURL = appStoreURL();
    std::optional<std::string> link = withLink ? storeURL : std::nullopt;
    auto& data = UMSocialSnsService::shareData();
    data.wechatSessionURL = link;
    data.wechatTimelineURL = link;
    data.qqURL = link;
    // The message types must match the link: with one the share is a web message, without one
    // WeChat and QQ get a plain image.
    data.wxMessageType = link ? UMSocialWXMessageTypeWeb : UMSocialWXMessageTypeImage;
    data.qqMessageType = link ? UMSocialQQMessageTypeDefault : UMSocialQQMessageTypeImage;
    // The app registrations get the store page whether or not the message itself carries the link.
    const std::string page = storeURL.value_or("");
    UMSocialSnsService::setWXAppId(settings.string("WeChatAppID"), settings.string("WeChatAppSecret"), page);
    UMSocialSnsService::setQQWithAppId(settings.string("QQAppID"), settings.string("QQAppKey"), page);
    UMSocialSnsService::openNewSinaSSOWithAppKey(
        settings.string("SinaAppKey"), settings.string("SinaAppSecret"), settings.string("SinaRedirectURL"));
}

// Takes the icon sheet if the module is ready and apiType does not ask for the system, otherwise
// the activity sheet. The two report differently: the icon sheet path uses the delegate and never
// calls handler, the system path calls handler and ignores the delegate.
void SocialShareModule::shareImageWithController(const std::shared_ptr<UIViewController>& controller,
                                                 const std::shared_ptr<SocialShareModuleDelegate>& delegate,
                                                 ShareHandler handler, int apiType,
                                                 const std::shared_ptr<UIImage>& image,
                                                 const std::optional<std::string>& text,
                                                 const std::shared_ptr<UIView>& parentView) {
    auto self = instancePtr();
    // Returning here leaves a list set by shareToUMengOnce in place for the next real share.
    if (!image && !text) {
        TLOG_ERROR("Nothing to share...");
        return;
    }
    if (apiType != kShareSystem && self->hasInitedUMeng_) {
        // The module holds the delegate weakly, so the caller has to keep it alive until the share
        // ends. The picture is stored for the SMS, email and save actions, which get no arguments.
        self->delegate_ = delegate;
        self->shareImage_ = image;
        std::vector<std::string> platforms =
            self->onceShareAppList_ ? *self->onceShareAppList_ : self->shareAppList_;
        // The store link is added only when there is both a picture and a text.
        shareContent(image && text);
        UMSocialSnsService::presentSnsIconSheetView(controller, self->umengAppID_, text, image, platforms,
                                                    self);
    } else {
        std::vector<UIActivityViewController::ActivityItem> items;
        if (text) items.emplace_back(*text);
        if (image) items.emplace_back(image);
        auto instagram = std::make_shared<UIActivity>(kInstagramActivityType, "Instagram");
        auto sheet = std::make_shared<UIActivityViewController>(
            std::move(items), std::vector<std::shared_ptr<UIActivity>>{instagram});
        // The module keeps the popover and the sheet inside it keeps this handler, so a strong
        // pointer would close a circle.
        std::weak_ptr<SocialShareModule> weakSelf = self;
        sheet->setCompletionWithItemsHandler(
            [handler, weakSelf](const std::optional<std::string>& activityType, bool completed,
                                const Value& returnedItems, const std::optional<std::string>& error) {
                if (auto module = weakSelf.lock()) module->popover_.reset();
                if (handler) handler(activityType, completed, returnedItems, error);
            });
        // An iPad shows the sheet in a popover, which needs a view to point at. The controller's
        // view stands in for a missing parentView; with neither, nothing is presented.
        if (UIDeviceHardware::isPad()) {
            std::shared_ptr<UIView> anchor = parentView;
            if (!anchor) {
                TLOG_ERROR("In iPad, version 8.0 above, can't has no parentView...");
                if (controller) anchor = controller->view();
            }
            if (anchor) {
                auto popover = UIPopoverController::create(sheet);
                const CGRect bounds = anchor->bounds();
                // Kept in the module because the local pointer ends with this call while the
                // popover is still on screen. The completion handler lets it go.
                self->popover_ = popover;
                // The popover points at an empty rectangle in the middle of the anchor: for a view
                // of 300 by 200 that is the point 150, 100.
                popover->presentPopoverFromRect(
                    CGRectMake(bounds.size.width / 2, bounds.size.height / 2, 0, 0), anchor,
                    UIPopoverArrowDirectionAny, true);
            }
        } else if (controller) {
            controller->presentViewController(sheet, true);
        } else {
            TLOG_ERROR("No controller to present the share sheet from");
        }
    }
    // The one-time list is spent by either kind of sheet, so the following share gets the normal
    // list again.
    self->onceShareAppList_.reset();
}

bool SocialShareModule::saveToLocal(const std::shared_ptr<UIImage>& image) {
    return saveToLocal(image, nullptr);
}

// Every outcome reaches the log check and the delegate below, since a null image, an empty PNG or
// a missing folder just leaves saved false.
bool SocialShareModule::saveToLocal(const std::shared_ptr<UIImage>& image,
                                    const std::shared_ptr<SocialShareModuleDelegate>& delegate) {
    bool saved = false;
    Data png = image ? UIImagePNGRepresentation(image) : Data();
    if (!png.empty()) {
        const std::string folder = UIImagePickerController::libraryFolder();
        if (FileSystem::createDirectories(folder)) {
            // Looks for the first free name: if IMG_1.png and IMG_2.png exist, IMG_3.png is
            // written. A failed write is not tried again under another number, and with 99999
            // names taken nothing is saved.
            for (int n = 1; n < 100000 && !saved; ++n) {
                std::string path = FileSystem::joinPath(folder, "IMG_" + std::to_string(n) + ".png");
                if (FileSystem::fileExists(path)) continue;
                saved = FileSystem::writeFileAtomically(path, png);
                break;
            }
        }
    }
    if (!saved) TLOG_ERROR("Save image to the photo album failed");
    if (delegate) delegate->finishSaveToLocal(saved);
    return saved;
}

std::optional<std::string> SocialShareModule::generateTmpFileName() {
    // A folder only this user can enter, and a new file in it that no other share can have taken.
    const std::string folder = FileSystem::joinPath(Sandbox::tmpDirectory(), "ShareAttachments");
    // The mode is set on each call, so a folder that already existed with wider rights is narrowed
    // too.
    if (!FileSystem::createDirectories(folder) || ::chmod(folder.c_str(), 0700) != 0) {
        TLOG_ERROR("Create dir[{}] error: {}", folder, std::strerror(errno));
        return std::nullopt;
    }
    std::string pattern = FileSystem::joinPath(folder, "gifAttachmentData-XXXXXX.gif");
    // mkstemps writes the chosen name over the six X's, so it needs a writable buffer that ends
    // with a zero byte.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // The 4 is the length of ".gif", the part after the X's that has to stay as it is. The call
    // creates the file as well as naming it, so two shares can't be given the same name.
    int fd = ::mkstemps(buffer.data(), 4);
    if (fd < 0) {
        TLOG_ERROR("Create temporary file in [{}] error: {}", folder, std::strerror(errno));
        return std::nullopt;
    }
    ::close(fd);
    return std::string(buffer.data());
}

// Registers what happens when the SMS or email icon is chosen. The titles are fixed in the
// language in use at this moment.
void SocialShareModule::customEmailAndSmsIcon() {
    const bool chinese = UIInfo::isChinese();
    UMSocialSnsService::setCustomPlatform(
        "sms", {"customSmsIcon", chinese ? "短信" : "SMS", [] {
                    // The exchange hands the picture over and empties the field in one step, so
                    // the module does not hold it while the composer is open.
                    auto self = instancePtr();
                    shareViaSms(UIImagePNGRepresentation(std::exchange(self->shareImage_, nullptr)));
                }});
    UMSocialSnsService::setCustomPlatform(
        "email", {"customEmailIcon", chinese ? "邮件" : "Email", [] {
                      auto self = instancePtr();
                      shareViaEmail(UIImagePNGRepresentation(std::exchange(self->shareImage_, nullptr)));
                  }});
}

// Puts saving to the photo folder in the slot named "renren", which is why that name appears in
// kAllPlatforms. The delegate passed along hears of the result through finishSaveToLocal.
void SocialShareModule::customSaveShareIconFromRenrenIcon() {
    const bool chinese = UIInfo::isChinese();
    UMSocialSnsService::setCustomPlatform(
        "renren", {"saveToLocal", chinese ? "相册" : "Camera Roll", [] {
                       auto self = instancePtr();
                       saveToLocal(std::exchange(self->shareImage_, nullptr), self->delegate());
                   }});
}

void SocialShareModule::shareViaSms(const Data& data) {
    if (!MFMessageComposeViewController::canSendText()) {
        showAlert("Error", "The device does not support SMS feature!", "OK");
        return;
    }
    auto self = instancePtr();
    auto composer = std::make_shared<MFMessageComposeViewController>();
    composer->setMessageComposeDelegate(self);
    // Only the last part of the path serves, as the attachment's name; the bytes come from data.
    // Without a path the test below stops before trying to attach, and both failures show the same
    // alert.
    auto path = self->generateTmpFileName();
    std::string name = path ? path->substr(path->rfind('/') + 1) : std::string();
    if (!path || !composer->addAttachmentData(data, "public.image", name)) {
        showAlert("Error", "Failed to attach image!", "OK");
        return;
    }
    // Presented through TavikAD because this static method is given no controller.
    TavikAD::presentViewController(composer, true);
}

void SocialShareModule::shareViaEmail(const Data& data) {
    if (!MFMailComposeViewController::canSendMail()) {
        showAlert("Error",
                  "The device does not support e-mail feature or have not yet set up a mail account!", "OK");
        return;
    }
    // The module is the composer's delegate, so its mailComposeController closes what is presented
    // here.
    auto self = instancePtr();
    auto composer = std::make_shared<MFMailComposeViewController>();
    composer->setMailComposeDelegate(self);
    composer->setSubject("See my gif");
    auto path = self->generateTmpFileName();
    if (!path || !composer->addAttachmentData(data, "image/gif", path->substr(path->rfind('/') + 1))) {
        showAlert("Error", "Failed to attach image!", "OK");
        return;
    }
    TavikAD::presentViewController(composer, true);
}

// Only a failure is announced; a sent or cancelled message just closes the composer.
// shared_from_this needs a composer owned by a shared pointer, as the one made in shareViaSms is.
void SocialShareModule::messageComposeViewController(MFMessageComposeViewController& controller,
                                                     MessageComposeResult result) {
    if (result == MessageComposeResult::Failed) showAlert("Error", "Failed to send SMS!", "OK");
    TavikAD::dismissViewController(controller.shared_from_this(), true, {});
}

void SocialShareModule::mailComposeController(MFMailComposeViewController& controller,
                                              MFMailComposeResult result,
                                              const std::optional<MFMailComposeError>&) {
    if (result == MFMailComposeResult::Failed) showAlert("Error", "Failed to send Email!", "OK");
    TavikAD::dismissViewController(controller.shared_from_this(), true, {});
}

// Tells the delegate that sharing starts and records it in hasProcessShare_, from which
// didCloseUIViewController later tells success from cancel.
bool SocialShareModule::isDirectShareInIconActionSheet() {
    TLOG_INFO("[YouMeng][1]{}", "isDirectShareInIconActionSheet");
    if (auto delegate = delegate_.lock()) delegate->startShare();
    hasProcessShare_ = true;
    return false;
}

void SocialShareModule::didSelectSocialPlatform(const std::string& platformName, const Value& socialData) {
    (void)socialData;
    TLOG_INFO("[YouMeng][2]{}: {}", "didSelectSocialPlatform", platformName);
}

void SocialShareModule::didFinishGetUMSocialDataInViewController(const UMSocialResponseEntity& response) {
    TLOG_ERROR("[YouMeng][4]{}: {}", "didFinishGetUMSocialDataInViewController", response.responseCode);
    // The platform's name is the first key of the response data, or "(null)" if that is empty. A
    // success skips the alert, but the delegate is told in both cases.
    if (response.responseCode != UMSResponseCodeSuccess) {
        const std::string platform = response.data.empty() ? "(null)" : response.data.begin()->first;
        const bool chinese = UIInfo::isChinese();
        showAlert(chinese ? "分享到" + platform + "失败" : "Share to " + platform + " fail", "",
                  chinese ? "知道了" : "OK");
    }
    notifyDelegate(response);
}

void SocialShareModule::didCloseUIViewController(UMSViewControllerType fromViewControllerType) {
    TLOG_INFO("[YouMeng][3]{}: {}", "didCloseUIViewController", int(fromViewControllerType));
    UMSocialResponseEntity response;
    // The close callback brings no result, so one is made up: success if a share was started,
    // cancel if not. The flag has to be read before notifyDelegate, which clears it.
    response.responseCode = hasProcessShare_ ? UMSResponseCodeSuccess : UMSResponseCodeCancel;
    notifyDelegate(response);
}

// State is cleared before the delegate is called, so a delegate that starts another share from
// finishShare does not lose its new picture. A delegate that is already gone is skipped.
void SocialShareModule::notifyDelegate(const UMSocialResponseEntity& response) {
    if (hasProcessShare_) hasProcessShare_ = false;
    // The share is over: its picture (often a whole screen) is not kept until the next one.
    shareImage_.reset();
    if (auto delegate = delegate_.lock()) delegate->finishShare(response);
}
