/*
 * Fills in and presents a mail carrying game data, and closes the composer when it is finished.
 * Sending is one pass: a check that the device can mail, argument checks that only log, then
 * building the composer and showing it over the host. The finish callback belongs to the delegate
 * the caller passes in.
 */
#include "engine/TavikMFMailViewController.h"

#include "appshell/SettingViewController.h"
#include "engine/BaseGameViewControllerDelegate.h"
#include "engine/BaseSharedObject.h"
#include "platform/core/Log.h"
#include "platform/ui/UIAlertView.h"

#include <algorithm>
#include <ctime>

namespace {

// The current local time as "MM-dd HH:mm:ss".
std::string tavikMailSubjectTime() {
    const std::time_t now = std::time(nullptr);
    // localtime_r fills this local struct, so no static buffer is shared with other threads.
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

void TavikMFMailViewController::sendToRecipients(
    const std::vector<std::string>& recipients, const std::vector<Data>& gameDatas,
    const std::vector<std::string>& fileNames, const std::optional<std::string>& fileType,
    const std::shared_ptr<MFMailComposeViewControllerDelegate>& delegate) {
    if (!MFMailComposeViewController::canSendMail()) {
        UIAlertView::create("This device does not support email.", "", nullptr, std::string("OK"))->show();
        return;
    }
    // Data and names pair up by index, so the counts must match. Three items with two names log
    // the error here and still go out with the first two attached; no items at all give a mail
    // without attachments.
    if (gameDatas.empty() || gameDatas.size() != fileNames.size()) {
        TLOG_ERROR("gameData mistake.../TavikMFMailViewController");
    }
    if (recipients.empty()) TLOG_WARN("recipients is nil.../TavikMFMailViewController");
    if (!fileType) TLOG_ERROR("fileType is nil.../TavikMFMailViewController");

    // Null when the shared delegate is unset or is no view controller. That is acted on only after
    // the composer has been filled in, and then nothing is shown.
    auto host = std::dynamic_pointer_cast<UIViewController>(BaseSharedObject::instance()->delegate());
    auto composer = std::make_shared<TavikMFMailViewController>();
    composer->setMailComposeDelegate(delegate);
    composer->setSubject("GameData/" + tavikMailSubjectTime());
    composer->setToRecipients(recipients);
    composer->setMessageBody("游戏数据");
    // A data item without a file name cannot be attached (the mismatch is logged above).
    const std::size_t count = std::min(gameDatas.size(), fileNames.size());
    for (std::size_t i = 0; i < count; ++i) {
        composer->addAttachmentData(gameDatas[i], fileType.value_or(""), fileNames[i]);
    }
    if (!host) {
        TLOG_ERROR("No host controller to present the mail composer from");
        return;
    }
    host->presentViewController(composer, true);
}

void TavikMFMailViewController::mailComposeController(MFMailComposeViewController& controller,
                                                      MFMailComposeResult result,
                                                      const std::optional<MFMailComposeError>& error) {
    SettingViewController::logMailResult(result, error);
    // A presented composer has no parent here: its presenter closes it then.
    if (auto parent = controller.parentViewController()) {
        parent->dismissViewControllerAnimated(true);
    } else if (auto presenter = controller.presentingViewController()) {
        presenter->dismissViewControllerAnimated(true);
    }
}
