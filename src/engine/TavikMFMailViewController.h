#pragma once
// Mails game data (saved game records, say) from inside a game: checks that the device can send mail,
// fills in the fixed subject ("GameData/<MM-dd HH:mm:ss>", local time) and body ("游戏数据", plain text),
// attaches the data, and presents the composer over the game's host controller (the shared settings
// object's delegate). As its own compose delegate it logs how the composer was finished and closes it.
//
//     TavikMFMailViewController::sendToRecipients({"dev@example.com"}, {saved}, {"RunScene"},
//                                                 "application/octet-stream", nullptr);

#include "platform/sdk/MFMailComposeViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TavikMFMailViewController : public MFMailComposeViewController,
                                  public MFMailComposeViewControllerDelegate {
public:
    // Without mail on the device only the alert "This device does not support email." shows. Argument
    // faults are logged and the composer is still presented; a data item without a file name is not
    // attached. `delegate` receives the finish callback (held weakly).
    static void sendToRecipients(const std::vector<std::string>& recipients,
                                 const std::vector<Data>& gameDatas,
                                 const std::vector<std::string>& fileNames,
                                 const std::optional<std::string>& fileType,
                                 const std::shared_ptr<MFMailComposeViewControllerDelegate>& delegate);

    // The body as plain text (never HTML).
    void setMessageBody(std::string body) {
        MFMailComposeViewController::setMessageBody(std::move(body), false);
    }

    // Logs the result, then closes the composer.
    void mailComposeController(MFMailComposeViewController& controller, MFMailComposeResult result,
                               const std::optional<MFMailComposeError>& error) override;
};
