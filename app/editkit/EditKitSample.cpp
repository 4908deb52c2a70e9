#include "EditKitSample.h"

#include <cstdint>
#include <utility>

#include "ads/TavikAD.h"
#include "foundation/UIImage+Tavik.h"
#include "platform/core/Bundle.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"

namespace EditKitSample {

namespace {

struct ChosenPhoto {
    std::string path;
    std::shared_ptr<UIImage> image;
    bool isPNG = false;
    std::string notice;
};

ChosenPhoto& chosen() {
    static ChosenPhoto photo;
    return photo;
}

// The last read asked for: one asked for earlier and read later is dropped. Main thread.
std::uint64_t& latestRead() {
    static std::uint64_t read = 0;
    return read;
}

// The reason a file gives no picture, for the line on screen and in the log; empty when it gives one.
std::string readPhoto(const std::string& path, ChosenPhoto& into) {
    {
        const auto bytes = FileSystem::readFile(path, UIImage::kMaxFileSize);
        if (!bytes) return "cannot be read";
        if (bytes->empty()) return "is empty";
        into.isPNG = ImageCodec::isPNG(*bytes);
    }
    // Decoded to fit as the picker's pick is, so that a camera's largest photo is never held whole: read
    // again there, where the picture keeps the file's bytes only when they weigh less than its pixels.
    std::string error;
    auto image = UIImage::imageWithContentsOfFile(
        path, CGSizeMake(kPickedImageMaxPixels, kPickedImageMaxPixels), &error);
    if (!image) return "is no picture the decoder reads (" + error + ")";
    // Upright, as the app turns a picked photo before its screens read the pixels: the canvases and filters
    // read them as stored.
    into.image = UIImageTavik::fixOrientation(image);
    if (!into.image) return "cannot be turned upright";
    return {};
}

// In place on the main thread, with its one line.
void takePhoto(ChosenPhoto photo, const std::string& reason) {
    if (!reason.empty()) {
        photo.image.reset();
        photo.notice = "The photo " + photo.path + " " + reason + "; the sample photo is used";
        TLOG_ERROR("editkit: the photo {} {}; the sample photo is used", photo.path, reason);
    } else {
        TLOG_INFO("editkit: the photo {} ({} x {} pixels as decoded) replaces the sample photo", photo.path,
                  photo.image->pixelWidth(), photo.image->pixelHeight());
    }
    chosen() = std::move(photo);
}

} // namespace

void readPhotoFile(const std::string& path, std::function<void()> read) {
    chosen() = ChosenPhoto{};
    const std::uint64_t number = ++latestRead();
    if (path.empty()) {
        if (read) read();
        return;
    }
    // The block owns what it reads: the file, decoded and turned, takes up to a second for the largest.
    DispatchQueue::global().async([path, number, read = std::move(read)]() mutable {
        ChosenPhoto photo;
        photo.path = path;
        std::string reason = readPhoto(path, photo);
        dispatchAsyncToMain(
            [photo = std::move(photo), reason = std::move(reason), number, read = std::move(read)]() mutable {
                if (number != latestRead()) return;
                takePhoto(std::move(photo), reason);
                if (read) read();
            });
    });
}

const std::string& photoNotice() {
    return chosen().notice;
}

std::shared_ptr<UIImage> photo() {
    if (chosen().image) return chosen().image;
    auto image = UIImage::imageNamed("editkit-sample.jpg");
    if (!image) TLOG_ERROR("editkit: the sample photo \"editkit-sample.jpg\" is not in the bundle");
    return image;
}

bool stockPhotoLibrary() {
    if (!std::make_shared<UIImagePickerController>()->imagePaths().empty()) return true;
    const std::string folder = UIImagePickerController::libraryFolder();
    // The folder's reader tells a picture by its extension: the chosen photo's names its kind, whatever the
    // file was called.
    std::optional<Data> bytes;
    std::string name = "editkit-sample.jpg";
    // The chosen file is read again rather than held: it can weigh tens of megabytes.
    if (chosen().image) {
        bytes = FileSystem::readFile(chosen().path, UIImage::kMaxFileSize);
        name = chosen().isPNG ? "editkit-photo.png" : "editkit-photo.jpg";
    } else if (const auto sample = Bundle::mainBundle().pathForResource("editkit-sample", "jpg")) {
        bytes = FileSystem::readFile(*sample, UIImage::kMaxFileSize);
    }
    if (!bytes || !FileSystem::createDirectories(folder) ||
        !FileSystem::writeFileAtomically(FileSystem::joinPath(folder, name), *bytes)) {
        TLOG_ERROR("editkit: cannot put the photo in the picture folder {}", folder);
        return false;
    }
    TLOG_INFO("editkit: the picture folder {} was empty; the camera takes {}", folder, name);
    return true;
}

std::shared_ptr<UIButton> addButton(UIView& view, CGRect frame, const std::string& title,
                                    std::function<void()> action) {
    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setFrame(frame);
    button->setTitle(title, UIControlStateNormal);
    button->addTarget(
        button.get(), [action = std::move(action)](UIControl&, UIEvent*) { action(); },
        UIControlEventTouchUpInside);
    view.addSubview(button);
    return button;
}

std::shared_ptr<UIButton> addBackButton(UIView& view) {
    return addButton(view, CGRectMake(8, 24, 64, 32), "Back",
                     [] { TavikAD::popViewControllerAnimated(true); });
}

void showPhoto(UIView& view) {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    view.setBackgroundColor(UIColor::blackColor());
    auto photo = UIImageView::create(bounds);
    photo->setContentMode(UIViewContentMode::ScaleAspectFit);
    photo->setImage(EditKitSample::photo());
    view.addSubview(photo);
}

} // namespace EditKitSample
