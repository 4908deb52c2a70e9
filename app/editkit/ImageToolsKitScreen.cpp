/*
 * Runs each image tool on one sample photo and shows what comes out. viewDidLoad fetches the photo
 * once, and each button's closure keeps it, so a tool starts from that photo and not from the last
 * result. The closures all end in show(), which logs the outcome and updates the status label and
 * the preview. Those two views are therefore made before the buttons that lead to them.
 */
#include "ImageToolsKitScreen.h"

#include <functional>
#include <numbers>

#include "EditKitSample.h"
#include "drawing/Compositor/PSImagePreviewView.h"
#include "drawing/UIImage/PSTools/UIImage+PSResize.h"
#include "drawing/UIImage/PSTools/UIImage+PSRotate.h"
#include "drawing/UIImage/PSTools/UIImage+PSTools.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

namespace {

// Fitted rather than stretched, so turned pictures keep their shape.
class ImageToolsKitPreview : public PSImagePreviewView {
public:
    std::shared_ptr<UIImageView> createImageView() const override {
        auto view = PSImagePreviewView::createImageView();
        view->setContentMode(UIViewContentMode::ScaleAspectFit);
        return view;
    }
};

// The JPEG limit of the "JPEG" button.
constexpr std::int64_t kImageToolsKitJPEGLimit = 100 * 1024;
constexpr int kImageToolsKitColumns = 4;
constexpr CGFloat kImageToolsKitButtonHeight = 40;

} // namespace

std::shared_ptr<UIViewController> ImageToolsKitScreen::make(const std::vector<std::string>&) {
    return std::make_shared<ImageToolsKitScreen>();
}

void ImageToolsKitScreen::viewDidLoad() {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    const CGFloat width = bounds.size.width, height = bounds.size.height;
    view()->setBackgroundColor(UIColor::colorWithWhite(0.12, 1));
    auto photo = EditKitSample::photo();

    // Room for three button rows: ten tools in four columns fill 4, 4 and 2 places. On a screen
    // 568 points high the rows run from 392 to 512, just above the status label at 520; a fourth
    // row would run into the label.
    const CGFloat buttonsTop = height - 3 * kImageToolsKitButtonHeight - 56;
    preview_ = std::make_shared<ImageToolsKitPreview>();
    // Ends 8 points above the buttons: with buttonsTop at 392 the height is 320, so the preview
    // runs from 64 to 384.
    preview_->initWithFrame(CGRectMake(8, 64, width - 16, buttonsTop - 72));
    view()->addSubview(preview_);
    preview_->showImage(photo);

    status_ = UILabel::create(CGRectMake(8, height - 48, width - 16, 36));
    status_->setTextColor(UIColor::whiteColor());
    status_->setFont(UIFont::systemFontOfSize(15));
    status_->setTextAlignment(NSTextAlignment::Center);
    status_->setText("Tap a tool");
    view()->addSubview(status_);

    // The closures share ownership of the photo but hold the screen by plain pointer, so they
    // count on the screen outliving its buttons.
    const std::vector<std::pair<std::string, std::function<void()>>> tools = {
        {"Blur", [this, photo] { show("Blur", UIImagePSTools::blurImage(photo)); }},
        {"Frosted",
         [this, photo] {
             show("Frosted",
                  UIImagePSTools::applyBlurWithRadius(photo, 12, UIColor(1, 1, 1, 0.3), 1.8, nullptr));
         }},
        {"Grey",
         [this, photo] {
             // The Frosted call again, with no radius, no tint and 0 in place of 1.8.
             show("Grey", UIImagePSTools::applyBlurWithRadius(photo, 0, std::nullopt, 0, nullptr));
         }},
        {"Turn 30°",
         [this, photo] {
             // pi / 6 radians is 30 degrees. "Turn, cut" makes the same turn and differs only in
             // its last argument, 0 instead of 1.
             show("Turn 30°", UIImagePSRotate::rotateImageWithRadian(photo, std::numbers::pi / 6, 1));
         }},
        {"Turn, cut",
         [this, photo] {
             show("Turn, cut", UIImagePSRotate::rotateImageWithRadian(photo, std::numbers::pi / 6, 0));
         }},
        {"Orient",
         [this, photo] {
             const long orientation = nextOrientation_;
             // Steps through 1 to 7 and starts over: 1 % 7 + 1 is 2, and 7 % 7 + 1 is 1. The value
             // is copied first, so the title and the turn use the same number.
             nextOrientation_ = nextOrientation_ % 7 + 1;
             show("Orientation " + std::to_string(orientation),
                  UIImagePSRotate::rotateToOrient(photo, orientation));
         }},
        {"Fit 200",
         [this, photo] { show("Fit 200 x 200", UIImagePSResize::resizeImage(photo, CGSizeMake(200, 200))); }},
        {"JPEG",
         [this, photo] {
             // The encoded bytes are decoded again, so the preview shows the picture as the JPEG
             // holds it. Without data, show() gets a null picture and reports that.
             auto data = UIImagePSResize::imageDataFromOriginImage(photo, kImageToolsKitJPEGLimit);
             show(data ? "JPEG of " + std::to_string(data->size()) + " bytes" : "JPEG",
                  data ? UIImage::imageWithData(*data) : nullptr);
         }},
        {"Mirror", [this, photo] { show("Mirror", UIImagePSResize::reverseImage(photo)); }},
        {"Original", [this, photo] { show("Original", photo); }},
    };
    const CGFloat buttonWidth = (width - 16) / kImageToolsKitColumns;
    for (std::size_t n = 0; n < tools.size(); ++n) {
        // The remainder gives the column and the whole-number quotient the row: tool 5 lands in
        // column 1 of row 1. The division has to happen before the conversion to CGFloat, or tool
        // 5 would sit 1.25 rows down.
        const CGFloat x = 8 + buttonWidth * CGFloat(n % kImageToolsKitColumns);
        const CGFloat y = buttonsTop + kImageToolsKitButtonHeight * CGFloat(n / kImageToolsKitColumns);
        EditKitSample::addButton(*view(), CGRectMake(x, y, buttonWidth, kImageToolsKitButtonHeight),
                                 tools[n].first, tools[n].second);
    }
    EditKitSample::addBackButton(*view());
}

void ImageToolsKitScreen::show(const std::string& tool, const std::shared_ptr<UIImage>& result) {
    // Without a result the preview keeps the picture it had; only the label and the log tell of
    // the failure.
    if (!result) {
        TLOG_INFO("editkit: {} gave no picture", tool);
        status_->setText(tool + ": no picture");
        return;
    }
    const std::string size =
        std::to_string(result->pixelWidth()) + " x " + std::to_string(result->pixelHeight());
    TLOG_INFO("editkit: {} gave a picture of {} pixels", tool, size);
    status_->setText(tool + ": " + size);
    preview_->showImage(result, true);
}
