/*
 * Draws a settings screen from named layout records and answers its share and feedback buttons.
 * Loading first resolves the records, applying the caller's replacements and vertical shift, and
 * then builds the views from them; each later appearance only adjusts what is hidden. The fields
 * that shape the drawing are therefore read once, while disableBackButton is read at each
 * appearance. Feedback runs from a composer built by a static method to a delegate callback on
 * this screen, which logs the result and closes the composer. The blur works on pixel bytes alone
 * and touches no screen state.
 */
#include "appshell/SettingViewController.h"

#include "ads/ADConfigInfo.h"
#include "appshell/Lauvio.h"
#include "foundation/UIButton+Tavik.h"
#include "foundation/UIImageView+Tavik.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImageView.h"

#include <algorithm>

namespace {

const std::string kDashes(26, '-');

// The record replaced by a copy moved up by dy points; null stays null.
void moveUp(std::shared_ptr<UIInfo>& info, double dy) {
    // The shift goes into a copy, so other holders of the same record keep their rectangle. With
    // dy 20 a record at y 100 ends at y 80.
    if (info) {
        auto moved = info->copy();
        moved->setImageRect(CGRectOffset(info->imageRect(), 0, -dy));
        info = moved;
    }
}

// A button action that calls the screen's member while the screen lives.
template <class T> UIControl::Action action(const std::shared_ptr<T>& screen, void (T::*member)()) {
    // The screen owns its buttons and a button owns its action, so a strong pointer here would
    // keep both alive in a circle.
    return weakly(screen, [member](T& s, UIControl&, UIEvent*) { (s.*member)(); });
}

} // namespace

// The records have to be decoded before drawUI, which reads them and does no lookup of its own.
void SettingViewController::viewDidLoad() {
    TavikViewController::viewDidLoad();
    decodeSettingUI();
    setSubVCDelegate(std::dynamic_pointer_cast<SettingViewController>(selfPtr()));
    setDisplayBannerAD(false);
    drawUI();
}

void SettingViewController::viewWillAppear(bool animated) {
    TavikViewController::viewWillAppear(animated);
    // The back button exists only if drawUI built the head, hence the check. disableBackButton
    // hides the button but does not stop it from being made.
    if (backButton()) {
        backButton()->setHidden(disableBackButton);
    }
    // The discover heading follows the ad button, so it does not stand over an empty section.
    // Without an ad button it stays visible.
    if (discoveryCategoryTitle_) {
        discoveryCategoryTitle_->setHidden(adButton() ? adButton()->isHidden() : false);
    }
}

void SettingViewController::decodeSettingUI() {
    // The switch belongs to UIInfo as a whole, not to this screen, so its old value is kept here
    // and put back once the lookups are done.
    const bool forced = UIInfo::getForceToUseNewVersion();
    UIInfo::setForceToUseNewVersion(true);
    // A record given by the caller wins, and the named one is then not looked up.
    headTitle_ = titleImageUI ? titleImageUI : UIInfo::infoWithImageNamePrefix("setting-head-title-image");
    back_ = cancelButtonUI ? cancelButtonUI : UIInfo::infoWithImageNamePrefix("setting-head-cancel-button");
    iconBG_ = UIInfo::infoWithImageNamePrefix("setting-content-picture-bg-icon");
    icon_ = UIInfo::infoWithImageNamePrefix("setting-content-picture-icon");
    discoverCategory_ = UIInfo::infoWithImageNamePrefix("setting-content-discover-image");
    discover_ = UIInfo::infoWithImageNamePrefix("setting-content-discover-button");
    generalCategory_ = UIInfo::infoWithImageNamePrefix("setting-content-general-image");
    share_ = UIInfo::infoWithImageNamePrefix("setting-content-general-share-button");
    feedback_ = UIInfo::infoWithImageNamePrefix("setting-content-general-send-button");
    // Only the content records move; the title and back button stay where their records put them.
    // The list holds addresses because moveUp replaces the member pointer itself.
    for (auto* info :
         {&iconBG_, &icon_, &discoverCategory_, &discover_, &generalCategory_, &share_, &feedback_}) {
        moveUp(*info, moveUpDeltaY);
    }
    UIInfo::setForceToUseNewVersion(forced);
}

// Views are added from back to front: the background has to come first or it would cover the rest,
// and the icon's frame comes before the icon.
void SettingViewController::drawUI() {
    const auto& root = view();
    const auto self = std::dynamic_pointer_cast<SettingViewController>(selfPtr());

    if (background) {
        bgImageView_ = UIImageViewTavik::imageViewWithBGImagePrefix(background, root);
        // A bias of 0 or less leaves the picture sharp. The blur runs here, on the calling thread,
        // so a large background delays the loading of the screen.
        if (gaussianBlurBias >= 1 && bgImageView_->image()) {
            bgImageView_->setImage(gaussianBlur(bgImageView_->image(), gaussianBlurBias));
        }
    } else {
        auto plain = UIImageView::create(root->bounds());
        plain->setBackgroundColor(backgroundColor.value_or(UIColor::blackColor()));
        root->addSubview(plain);
        bgImageView_ = plain;
    }

    // The screen draws its own head only when the navigation bar is hidden. Otherwise the title
    // view stays null and no back button is set here.
    if (hideNavigationBar()) {
        if (!disableTitleImage) {
            headTitleImageView_ = UIImageViewTavik::imageViewWithBGImagePrefix(headTitle_, root);
        }
        // The template argument is written out because onBack belongs to the base class while self
        // points to the derived one; deduction would find two different types and fail.
        setBackButton(UIButtonTavik::buttonWithBGImagePrefix(
            back_, root, this, action<TavikViewController>(self, &TavikViewController::onBack)));
    }

    UIImageViewTavik::imageViewWithBGImagePrefix(iconBG_, root);
    iconImageView_ = UIImageViewTavik::imageViewWithBGImagePrefix(icon_, root);
    // The record supplies the place and the corner radius, while the picture is replaced by the
    // app's own icon. Clipping is needed for the rounded corners to cut the image.
    iconImageView_->setImage(UIImage::imageNamed("AppIcon60x60"));
    iconImageView_->setCornerRadius(icon_ ? icon_->imageAdditionalInfo() : 0);
    iconImageView_->setClipsToBounds(true);

    discoveryCategoryTitle_ = UIImageViewTavik::imageViewWithBGImagePrefix(discoverCategory_, root);
    setAdButton(UIButtonTavik::buttonWithBGImagePrefix(
        discover_, root, this, action<TavikViewController>(self, &TavikViewController::onAD)));
    generalCategoryTitle_ = UIImageViewTavik::imageViewWithBGImagePrefix(generalCategory_, root);
    setShareButton(UIButtonTavik::buttonWithBGImagePrefix(
        share_, root, this, action<SettingViewController>(self, &SettingViewController::onShare)));
    feedbackButton_ = UIButtonTavik::buttonWithBGImagePrefix(
        feedback_, root, this, action<SettingViewController>(self, &SettingViewController::onFeedback));
}

void SettingViewController::onShare() {
    const std::string text = "I've found a great app: " + Lauvio::sharedInstance().appStoreURL();
    shareViaSystem(text, iconImageView_ ? iconImageView_->image() : nullptr, selfPtr());
}

// The composer can't be used on a device without mail set up, so that case ends with an alert. The
// delegate is set before presenting, because mailComposeController is what closes the composer
// again.
void SettingViewController::onFeedback() {
    if (!MFMailComposeViewController::canSendMail()) {
        UIAlertView::create("This device does not support email.", "", nullptr, "OK")->show();
        return;
    }
    auto composer = createFeedbackMailController();
    composer->setMailComposeDelegate(std::dynamic_pointer_cast<SettingViewController>(selfPtr()));
    presentViewController(composer, true);
}

// Builds "Key=value" lines between two rows of 26 dashes. The four leading newlines end the
// message line and leave three blank lines before the first row. A missing language is written as
// "(null)", so its line is still there.
std::string SettingViewController::feedbackInformationBlock() {
    Lauvio& lauvio = Lauvio::sharedInstance();
    std::string block = "\n\n\n\n" + kDashes + "\n";
    block += "AppName=" + Lauvio::applicationName() + "\n";
    block += "AppAppleID=" + lauvio.appStoreIDString() + "\n";
    block += "AppVersion=" + Lauvio::applicationVersion() + "\n";
    block += "Country=" + lauvio.appStoreCountry() + "\n";
    block += "Language=" + UIInfo::preferredLanguage().value_or("(null)") + "\n";
    block += "Model=" + UIDevice::currentDevice().model() + "\n";
    block += "System=" + UIDevice::currentDevice().systemVersion() + "\n";
    block += kDashes;
    return block;
}

// Sets no delegate and presents nothing: the caller has to do both, as onFeedback does. It is
// static, so other screens can use it without a settings screen.
std::shared_ptr<MFMailComposeViewController> SettingViewController::createFeedbackMailController() {
    const std::string appName = Lauvio::applicationName();
    auto composer = std::make_shared<MFMailComposeViewController>();
    composer->setNavigationBarTintColor(UIColor(0, 0, 1, 1));
    const ADConfigInfo& config = ADConfigInfo::sharedInstance();
    // Without a configured address the recipient stays empty, for the user to fill in.
    if (!config.email().empty()) {
        composer->setToRecipients({config.email()});
    }
    std::string body;
    if (UIInfo::isChinese()) {
        composer->setSubject(appName + " 用户反馈");
        body = "请亲们写下你们的建议或者遇到的问题吧：";
    } else {
        composer->setSubject("Feedback for " + appName);
        // The configured message is used only outside Chinese, and only if it is present and not
        // empty; otherwise the built-in sentence stands in.
        const auto& remote = config.feedbackMessage();
        body = remote && !remote->empty() ? *remote
                                          : "If you have any questions or suggestions when using " + appName +
                                                ", please tell us, thank you!";
    }
    // False marks the body as plain text, so the newlines of the information block remain line
    // breaks.
    composer->setMessageBody(body + feedbackInformationBlock(), false);
    return composer;
}

// Only writes to the log; closing the composer is left to the caller. An error text is expected
// just for Failed, and "(null)" stands in if none came.
void SettingViewController::logMailResult(MFMailComposeResult result,
                                          const std::optional<MFMailComposeError>& error) {
    switch (result) {
    case MFMailComposeResult::Cancelled:
        TLOG_INFO("You cancelled sending this email.");
        break;
    case MFMailComposeResult::Saved:
        TLOG_INFO("You saved a draft of this email");
        break;
    case MFMailComposeResult::Sent:
        TLOG_INFO("You sent the email.");
        break;
    case MFMailComposeResult::Failed:
        TLOG_ERROR("Mail failed: {}.", error ? error->localizedDescription() : std::string("(null)"));
        break;
    default:
        TLOG_ERROR("Unkonwn result type: {}.", int(result));
        break;
    }
}

void SettingViewController::mailComposeController(MFMailComposeViewController&, MFMailComposeResult result,
                                                  const std::optional<MFMailComposeError>& error) {
    logMailResult(result, error);
    dismissViewControllerAnimated(true);
}

std::shared_ptr<UIImage> SettingViewController::gaussianBlur(const std::shared_ptr<UIImage>& image,
                                                             std::int64_t bias) {
    if (!image) {
        return nullptr;
    }
    // The weights add up to 16, and used in both directions to 16 * 16 = 256, which is the divisor
    // below. An even area therefore keeps its value: 100 gives 25600 / 256 = 100, and a bias of 30
    // makes it 130.
    static const int kernel[5] = {1, 4, 6, 4, 1};
    const int w = image->pixelWidth(), h = image->pixelHeight();
    const std::vector<std::uint8_t>& in = image->pixels();
    // Results go to a copy, since neighbours still to be computed need the unblurred bytes. The
    // copy also supplies the untouched border; an image under 5 pixels wide or high comes back
    // unchanged.
    std::vector<std::uint8_t> out = in;
    for (int y = 2; y < h - 2; ++y) {
        for (int x = 2; x < w - 2; ++x) {
            std::int64_t value[4];
            // The four channels are computed before any is stored, because the colours are limited
            // by the final alpha. The bias is added to alpha as well.
            for (int c = 0; c < 4; ++c) {
                std::int64_t sum = 0;
                for (int j = -2; j <= 2; ++j) {
                    for (int i = -2; i <= 2; ++i) {
                        // The row is widened to size_t before multiplying, so the byte offset of a
                        // large image does not overflow an int.
                        sum += kernel[j + 2] * kernel[i + 2] * in[(std::size_t(y + j) * w + (x + i)) * 4 + c];
                    }
                }
                // Saturate: a bias can push the sum past the byte.
                value[c] = std::clamp<std::int64_t>(sum / 256 + bias, 0, 255);
            }
            // The pixels are premultiplied: no colour above its alpha.
            std::uint8_t* pixel = &out[(std::size_t(y) * w + x) * 4];
            pixel[3] = std::uint8_t(value[3]);
            for (int c = 0; c < 3; ++c) {
                pixel[c] = std::uint8_t(std::min(value[c], value[3]));
            }
        }
    }
    // Passing the scale on keeps the image's size in points.
    return UIImage::imageWithPixels(w, h, std::move(out), image->scale());
}
