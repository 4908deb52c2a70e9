#pragma once
// A single full-screen promotion of one app: content image, close button and a download button that opens
// the app's App Store page inside the app.

#include "appshell/TavikViewController.h"
#include "platform/sdk/SKStoreProductViewController.h"

#include <memory>
#include <optional>
#include <string>

class UIInfo;

class AppRecommendAdViewController : public TavikViewController, public TavikViewControllerDelegate {
public:
    std::shared_ptr<UIInfo> contentImageUI;
    std::shared_ptr<UIInfo> closeButtonUI;
    std::shared_ptr<UIInfo> downloadButtonUI;
    std::optional<std::string> adAppId;

    void viewDidLoad() override;
    void onDownloadApp();
    void productViewControllerDidFinish(SKStoreProductViewController& controller) override;

    const std::shared_ptr<UIButton>& downloadButton() const { return downloadButton_; }
    const std::shared_ptr<UIButton>& closeButton() const { return closeButton_; }

private:
    std::shared_ptr<UIButton> closeButton_;
    std::shared_ptr<UIButton> downloadButton_;
};
