#pragma once
// The fixed settings screen, drawn from "setting-head-…" and "setting-content-…" layout records: a head
// with title and back button, the app's icon in a frame, a discover section with the self-ad button and a
// general section with share and feedback. Its class-level createFeedbackMailController builds the
// feedback mail every screen sends.

#include "appshell/TavikViewController.h"
#include "platform/sdk/MFMailComposeViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class UIInfo;
class UIImageView;
class UIImage;

class SettingViewController : public TavikViewController,
                              public MFMailComposeViewControllerDelegate,
                              public TavikViewControllerDelegate {
public:
    // Configuration, set before the view loads.
    std::shared_ptr<UIInfo> background;
    std::optional<UIColor> backgroundColor;
    std::shared_ptr<UIInfo> cancelButtonUI;
    std::shared_ptr<UIInfo> titleImageUI;
    std::int64_t gaussianBlurBias = 0;
    bool disableBackButton = false;
    bool disableTitleImage = false;
    double moveUpDeltaY = 0;
    std::optional<std::string> tabBarIconImageName;

    // Made by drawing.
    const std::shared_ptr<UIImageView>& discoveryCategoryTitle() const { return discoveryCategoryTitle_; }
    const std::shared_ptr<UIImageView>& generalCategoryTitle() const { return generalCategoryTitle_; }
    const std::shared_ptr<UIButton>& feedbackButton() const { return feedbackButton_; }
    const std::shared_ptr<UIImageView>& bgImageView() const { return bgImageView_; }
    const std::shared_ptr<UIImageView>& iconImageView() const { return iconImageView_; }
    const std::shared_ptr<UIImageView>& headTitleImageView() const { return headTitleImageView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::optional<std::string> iconImageName() const { return tabBarIconImageName; }

    void onShare();
    void onFeedback();

    // A configured, not yet presented composer: recipient, subject and body with the information block.
    [[nodiscard]] static std::shared_ptr<MFMailComposeViewController> createFeedbackMailController();
    // The body's trailing information block, from "\n\n\n\n-----…" to the closing dashes.
    static std::string feedbackInformationBlock();
    // Logs the outcome and dismisses the composer; shared with the table settings screen.
    static void logMailResult(MFMailComposeResult result, const std::optional<MFMailComposeError>& error);

    void mailComposeController(MFMailComposeViewController& controller, MFMailComposeResult result,
                               const std::optional<MFMailComposeError>& error) override;

    // The 5 x 5 binomial blur over the RGBA bytes (divisor 256, bias added to each sum, sums clamped to
    // 0...255, a 2-pixel border copied unchanged); null for a null image.
    static std::shared_ptr<UIImage> gaussianBlur(const std::shared_ptr<UIImage>& image, std::int64_t bias);

private:
    void decodeSettingUI();
    void drawUI();

    std::shared_ptr<UIInfo> headTitle_, back_, iconBG_, icon_, discoverCategory_, discover_, generalCategory_,
        share_, feedback_;
    std::shared_ptr<UIImageView> bgImageView_;
    std::shared_ptr<UIImageView> iconImageView_;
    std::shared_ptr<UIImageView> headTitleImageView_;
    std::shared_ptr<UIImageView> discoveryCategoryTitle_;
    std::shared_ptr<UIImageView> generalCategoryTitle_;
    std::shared_ptr<UIButton> feedbackButton_;
};
