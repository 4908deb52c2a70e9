/*
 * Stands in for the system photo library and camera with a folder of image files: the library
 * source shows them as a grid of tiles, and the camera source takes the last file in sorted order
 * as its view and its shot. A tap ends in pickPath, which either toggles a selection or starts a
 * decode on a global queue whose result returns to the main queue in finishPick. From there the
 * picture goes to the delegate, or waits in pending_ for Retake or Use Photo. The view is rebuilt
 * whole from the picker's members, so code that changes them with the view loaded calls
 * reloadContent afterwards. Folder, default camera, preview frame and photo permission are shared
 * by the whole process.
 */
#include "platform/ui/UIImagePickerController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <utility>

#include "platform/core/Bundle.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/SystemText.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/ExifOrientation.h"
#include "platform/ui/TopPresentedViewController.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIWindow.h"

namespace {

// The height of the picker's bars of buttons, in points.
constexpr CGFloat kBarHeight = 44;

// What all pickers share. An empty folder means the default one, and a preview without a positive
// width and height means the picker places it itself. `asking` is true while the permission alert
// is unanswered, and `waiting` holds the handlers to call with its answer.
struct Settings {
    std::mutex mutex;
    std::string folder;
    UIImagePickerControllerCameraDevice camera = UIImagePickerControllerCameraDevice::Rear;
    CGRect preview = CGRectZero;
    UIPhotoAuthorizationStatus authorization = UIPhotoAuthorizationStatus::NotDetermined;
    bool asking = false;
    std::vector<std::function<void(UIPhotoAuthorizationStatus)>> waiting;
};

// A local static is built on first use, and the language makes that first use thread-safe.
Settings& settings() {
    static Settings s;
    return s;
}

// One setting read or written under the settings' lock.
template <class T> T lockedSetting(T Settings::*field) {
    // The value is copied out before the lock goes, so callers never hold a reference into the
    // shared struct. The mutex is not recursive: do not call this with the lock already held.
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    return s.*field;
}

template <class T> void setLockedSetting(T Settings::*field, T value) {
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    s.*field = std::move(value);
}

// Judges by the extension alone, in any case: "A.JPG" passes and "a.gif" does not. A broken file
// with a good extension is listed too, and shows up as unreadable once it is decoded.
bool isImageFile(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // tolower is undefined for negative values, which a plain char can hold in a non-ASCII name,
    // hence the unsigned char.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

std::shared_ptr<UIButton> makeButton(const std::string& title, CGRect frame) {
    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setFrame(frame);
    button->setTitle(title, UIControlStateNormal);
    return button;
}

// The limit given to the decoder for a picture that is handed over; tiles and the camera preview
// pass the size they are drawn at instead.
const CGSize kPickedSize = CGSizeMake(kPickedImageMaxPixels, kPickedImageMaxPixels);

// "This photo cannot be read", in the interface's language, over `frame`.
std::shared_ptr<UILabel> unreadableLabel(CGRect frame, CGFloat fontSize) {
    auto label = UILabel::create(frame);
    label->setText(
        Bundle::mainBundle().localizedString("PhotoUnreadable", "This photo cannot be read", "PhotoLibrary"));
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextColor(UIColor::whiteColor());
    label->setTextAlignment(NSTextAlignment::Center);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    return label;
}

// The pixels of `size` points on this screen.
CGSize pixelsOf(CGSize size) {
    // Rounds up, so a fractional size never loses a pixel: 100.5 points at scale 3 make 301.5,
    // hence 302. The result is whole, so showDecoded can put it in its key as an int without loss.
    const CGFloat scale = UIScreen::mainScreen().scale();
    return CGSizeMake(std::ceil(size.width * scale), std::ceil(size.height * scale));
}

// The orientation that shows a picture mirrored left to right: a turned one's mirror turns the other way.
UIImageOrientation mirroredOrientation(UIImageOrientation orientation) {
    // Each pair maps both ways, so mirroring twice gives the first orientation back: Left becomes
    // RightMirrored, and RightMirrored becomes Left.
    switch (orientation) {
    case UIImageOrientation::Up:
        return UIImageOrientation::UpMirrored;
    case UIImageOrientation::UpMirrored:
        return UIImageOrientation::Up;
    case UIImageOrientation::Down:
        return UIImageOrientation::DownMirrored;
    case UIImageOrientation::DownMirrored:
        return UIImageOrientation::Down;
    case UIImageOrientation::Left:
        return UIImageOrientation::RightMirrored;
    case UIImageOrientation::RightMirrored:
        return UIImageOrientation::Left;
    case UIImageOrientation::Right:
        return UIImageOrientation::LeftMirrored;
    case UIImageOrientation::LeftMirrored:
        return UIImageOrientation::Right;
    }
    // Reached only by a value outside the enumerators, which is passed through unchanged.
    return orientation;
}

// The orientation the file records for its pixels (Up for one that cannot be read: its pick says why).
UIImageOrientation recordedOrientation(const std::string& path) {
    const auto bytes = FileSystem::readFile(path, UIImage::kMaxFileSize);
    return bytes ? ExifOrientation::orientationOfData(*bytes) : UIImageOrientation::Up;
}

} // namespace

// Decodes on the calling thread at every call and keeps nothing. The result is labelled scale 1
// and Up whatever the file records; the recorded orientation travels separately, in the asset that
// finishSelection builds.
std::shared_ptr<UIImage> UIImagePickerAsset::fullResolutionImage() const {
    std::string error;
    auto image = UIImage::imageWithContentsOfFile(path, kPickedSize, &error);
    if (!image) {
        TLOG_ERROR("Asset image unreadable: {}: {}", path, error);
        return nullptr;
    }
    return UIImage::imageWithImage(image, 1, UIImageOrientation::Up);
}

// --- Process-wide settings ---

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType) {
    // Both kinds of content are fed from the picture folder, so no source depends on hardware.
    return true;
}

// Worked out at each call, so a new folder takes effect at the next listing. Setting an empty path
// brings the default folder back.
std::string UIImagePickerController::libraryFolder() {
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    if (!s.folder.empty()) return s.folder;
    return FileSystem::joinPath(Sandbox::dataDirectory(), "PhotoLibrary");
}

void UIImagePickerController::setLibraryFolder(const std::string& path) {
    setLockedSetting(&Settings::folder, path);
}

UIImagePickerControllerCameraDevice UIImagePickerController::defaultCameraDevice() {
    return lockedSetting(&Settings::camera);
}

// A picker reads this in its constructor, so a change here does not reach pickers that already
// exist.
void UIImagePickerController::setDefaultCameraDevice(UIImagePickerControllerCameraDevice device) {
    setLockedSetting(&Settings::camera, device);
}

CGRect UIImagePickerController::previewFrame() {
    return lockedSetting(&Settings::preview);
}

void UIImagePickerController::setPreviewFrame(CGRect frame) {
    setLockedSetting(&Settings::preview, frame);
}

// A zero rectangle is the unset value: addCameraContent then fills the space between the two bars.
void UIImagePickerController::resetPreviewFrame() {
    setPreviewFrame(CGRectZero);
}

UIPhotoAuthorizationStatus UIImagePickerController::authorizationStatus() {
    return lockedSetting(&Settings::authorization);
}

// Only stores the status. Handlers queued by requestAuthorization are called by the alert's
// answer, not from here.
void UIImagePickerController::setAuthorizationStatus(UIPhotoAuthorizationStatus status) {
    setLockedSetting(&Settings::authorization, status);
}

// Answers at once when the status is settled; otherwise the handler waits for the alert. If three
// callers ask before the user taps OK, the first brings up the alert, the other two join the
// queue, and all three hear Authorized in the order they asked. A null handler is accepted and
// skipped.
void UIImagePickerController::requestAuthorization(std::function<void(UIPhotoAuthorizationStatus)> handler) {
    auto& s = settings();
    const auto status = authorizationStatus();
    if (status != UIPhotoAuthorizationStatus::NotDetermined) {
        if (handler) handler(status);
        return;
    }
    if (s.asking) { // one system alert at a time; later askers hear its answer
        s.waiting.push_back(std::move(handler));
        return;
    }
    auto presenter = topPresentedViewController();
    // The status stays NotDetermined and `asking` stays false, so a later request can still bring
    // up the alert.
    if (!presenter) {
        TLOG_WARN("Photo library access: no window to ask in");
        if (handler) handler(status);
        return;
    }
    s.asking = true;
    s.waiting.push_back(std::move(handler));
    auto answer = [](UIPhotoAuthorizationStatus result) {
        auto& s = settings();
        // Stored before the handlers run, so one that reads authorizationStatus or asks again gets
        // the settled answer.
        setAuthorizationStatus(result);
        s.asking = false;
        // The loop runs over a local list, so nothing a handler does to the shared one can disturb
        // it.
        auto waiting = std::move(s.waiting);
        s.waiting.clear();
        for (auto& h : waiting)
            if (h) h(result);
    };
    // The title reads like “App” Would Like to Access Your Photos, with "App" used when the bundle
    // has no display name. Chinese text takes no space after the closing quote.
    const auto& name = Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleDisplayName");
    auto alert = UIAlertController::alertControllerWithTitle(
        "\u201c" + (name.isString() ? name.asString() : std::string("App")) + "\u201d" +
            (SystemText::isChinese() ? "" : " ") + SystemText::localized("Would Like to Access Your Photos"),
        "", UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitle(
        SystemText::localized("Don't Allow"), UIAlertActionStyle::Cancel,
        [answer](UIAlertAction&) { answer(UIPhotoAuthorizationStatus::Denied); }));
    alert->addAction(UIAlertAction::actionWithTitle(
        SystemText::localized("OK"), UIAlertActionStyle::Default,
        [answer](UIAlertAction&) { answer(UIPhotoAuthorizationStatus::Authorized); }));
    presenter->presentViewController(alert, true);
}

// Handlers still waiting are dropped without being called. The fields are written directly because
// the setters would lock the same mutex again.
void UIImagePickerController::resetForTesting() {
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    s.folder.clear();
    s.camera = UIImagePickerControllerCameraDevice::Rear;
    s.preview = CGRectZero;
    s.authorization = UIPhotoAuthorizationStatus::NotDetermined;
    s.asking = false;
    s.waiting.clear();
}

// --- The picker ---

UIImagePickerController::UIImagePickerController() : cameraDevice_(defaultCameraDevice()) {}

std::shared_ptr<UIImagePickerController>
UIImagePickerController::create(UIImagePickerControllerSourceType type) {
    // The picker must be owned by a shared_ptr: its decodes, buttons and delegate calls use
    // shared_from_this, which throws without one.
    auto picker = std::make_shared<UIImagePickerController>();
    picker->sourceType_ = type;
    return picker;
}

// A held picture, a running pick and a selection belong to the old source, so all three are
// dropped. Zeroing loadingPick_ makes finishPick ignore a decode that is still under way. With no
// view loaded yet, viewWillAppear builds the content later.
void UIImagePickerController::setSourceType(UIImagePickerControllerSourceType type) {
    sourceType_ = type;
    pending_ = {};
    loadingPick_ = 0;
    selected_.clear();
    if (isViewLoaded()) reloadContent();
}

// Only the camera content shows the overlay; null leaves it out of the next rebuild.
void UIImagePickerController::setCameraOverlayView(std::shared_ptr<UIView> view) {
    overlay_ = std::move(view);
    if (isViewLoaded()) reloadContent();
}

// Reads the folder afresh at each call, without its subfolders. Directory order is unspecified, so
// the paths are sorted, and an index elsewhere in the picker is a position in this order: b.png,
// notes.txt and a.jpg give a.jpg at 0 and b.png at 1. A folder that cannot be opened gives an
// empty list, not an exception.
std::vector<std::string> UIImagePickerController::imagePaths() const {
    std::vector<std::string> paths;
    std::error_code ec;
    std::filesystem::directory_iterator it(libraryFolder(), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Has its own error code, so an entry whose type cannot be read is skipped without ending
        // the loop, which stops on `ec`.
        std::error_code typeError;
        if (it->is_regular_file(typeError) && isImageFile(it->path())) paths.push_back(it->path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Calls `show` with the picture, or with null if it cannot be read. A cached result is shown
// before this returns; otherwise `show` runs later from finishDecode. If the grid is rebuilt while
// a.jpg is still decoding at 320x320, the new tile joins the old one's list and a single decode
// serves both.
void UIImagePickerController::showDecoded(const std::string& path, CGSize maxPixelSize, ShowDecoded show) {
    // The size is part of the key, as in "a.jpg\n320x320", so a small tile is never reused for the
    // large camera preview.
    const std::string key = path + "\n" + std::to_string(int(maxPixelSize.width)) + "x" +
                            std::to_string(int(maxPixelSize.height));
    if (auto it = decoded_.find(key); it != decoded_.end()) {
        show(it->second);
        return;
    }
    auto& waiting = decoding_[key];
    waiting.push_back(std::move(show));
    if (waiting.size() > 1) return; // already decoding
    // decoded_ and decoding_ have no lock. The worker block therefore works on its own copies and
    // leaves the picker's members to the main queue.
    std::weak_ptr<UIImagePickerController> weak =
        std::static_pointer_cast<UIImagePickerController>(shared_from_this());
    DispatchQueue::global().async([weak, key, path, maxPixelSize] {
        std::string error;
        auto image = UIImage::imageWithContentsOfFile(path, maxPixelSize, &error);
        if (image) image->isOpaque(); // found here rather than by the frame that uploads it
        dispatchAsyncToMain([weak, key, path, image, error] {
            if (auto picker = weak.lock()) picker->finishDecode(key, path, image, error);
        });
    });
}

void UIImagePickerController::finishDecode(const std::string& key, const std::string& path,
                                           const std::shared_ptr<UIImage>& image, const std::string& error) {
    // A failure is cached as null, so later requests for it get null at once instead of another
    // decode.
    decoded_[key] = image;
    // The set is shared with finishPick, so a file is logged once however many sizes fail, and
    // pickPath turns down the paths in it.
    if (!image && reportedUnreadable_.insert(path).second)
        TLOG_ERROR("Image picker: unreadable image {}: {}", path, error);
    // Taken out and erased before the calls: a callback that asks for more pictures may change
    // decoding_, which must not happen to a list being walked.
    auto waiting = std::move(decoding_[key]);
    decoding_.erase(key);
    for (const auto& show : waiting)
        show(image);
}

std::shared_ptr<UIImagePickerController> UIImagePickerController::self() {
    return std::static_pointer_cast<UIImagePickerController>(shared_from_this());
}

void UIImagePickerController::deliver(const UIImagePickerMediaInfo& info) {
    // The delegate may drop the last reference to the picker during the call; this one keeps it
    // alive until the call returns.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
}

// The block owns what it reads and holds the picker weakly: a picker gone by the time the picture is
// decoded hears nothing, and one that dropped the pick meanwhile ignores it (finishPick).
void UIImagePickerController::loadPick(const std::string& path) {
    // The number tells picks apart. If pick 1 is cancelled while it decodes and pick 2 starts, the
    // late result of 1 does not match loadingPick_, now 2, and is ignored.
    const std::uint64_t pick = ++picks_;
    loadingPick_ = pick;
    // Settled here, so the worker never reads the picker's members and a later change of source
    // does not affect this picture.
    const bool mirrored = sourceType_ == UIImagePickerControllerSourceType::Camera && mirrors_;
    std::weak_ptr<UIImagePickerController> weak = self();
    DispatchQueue::global().async([weak, pick, path, mirrored] {
        std::string error;
        auto image = UIImage::imageWithContentsOfFile(path, kPickedSize, &error);
        if (image && mirrored)
            image = UIImage::imageWithImage(image, image->scale(),
                                            mirroredOrientation(image->imageOrientation()));
        if (image) image->isOpaque(); // found here rather than by the frame that uploads it
        dispatchAsyncToMain([weak, pick, path, image, error] {
            if (auto picker = weak.lock()) picker->finishPick(pick, path, image, error);
        });
    });
}

// Clearing loadingPick_ comes before the outcome is looked at, so the next pick is possible after
// a failure too. The delegate is not told of a failure. A camera shot with editing allowed is held
// in pending_ until the user decides; other pictures are delivered at once.
void UIImagePickerController::finishPick(std::uint64_t pick, const std::string& path,
                                         const std::shared_ptr<UIImage>& image, const std::string& error) {
    if (pick != loadingPick_) return;
    loadingPick_ = 0;
    if (!image) {
        if (reportedUnreadable_.insert(path).second)
            TLOG_ERROR("Image picker: unreadable image {}: {}", path, error);
        return;
    }
    UIImagePickerMediaInfo info;
    info.path = path;
    info.originalImage = image;
    if (sourceType_ == UIImagePickerControllerSourceType::Camera && allowsEditing_) {
        pending_ = std::move(info);
        if (isViewLoaded()) reloadContent();
        return;
    }
    deliver(info);
}

// True means that the selection was toggled or a load was started, not that a picture was
// delivered. Only multiple selection uses `index`; a single pick goes by `path`.
bool UIImagePickerController::pickPath(const std::string& path, std::size_t index) {
    if (sourceType_ != UIImagePickerControllerSourceType::Camera && multiple_) {
        // selected_ keeps the order of the taps, and a second tap takes a tile out: taps on 4, 1,
        // 4, 7 leave 1, 7.
        auto it = std::find(selected_.begin(), selected_.end(), index);
        if (it != selected_.end())
            selected_.erase(it);
        else
            selected_.push_back(index);
        if (isViewLoaded()) reloadContent();
        return true;
    }
    if (isLoadingPick()) {
        TLOG_WARN("Image picker: {} is not picked while the picture picked before loads", path);
        return false;
    }
    // Its tile, preview or an earlier pick found it unreadable, and said so.
    if (reportedUnreadable_.count(path)) return false;
    loadPick(path);
    return true;
}

// Does what a tap on that tile does, but checks the index against the folder as it is now.
bool UIImagePickerController::pickImageAtIndex(std::size_t index) {
    const auto paths = imagePaths();
    if (index >= paths.size()) {
        TLOG_ERROR("Image picker: no image at index {} (of {})", index, paths.size());
        return false;
    }
    return pickPath(paths[index], index);
}

bool UIImagePickerController::takePicture() {
    const auto paths = imagePaths();
    if (paths.empty()) {
        TLOG_WARN("Image picker: nothing to capture in {}", libraryFolder());
        return false;
    }
    // Must stay the file that addCameraContent previews, or the shot would differ from what the
    // user saw.
    return pickPath(paths.back(), paths.size() - 1);
}

// Handed over from the main queue, as a pick is: the delegate's work (a crop screen, say) never lands in
// the frame of the tap.
bool UIImagePickerController::usePendingImage() {
    if (!hasPendingImage() || isLoadingPick()) return false;
    auto info = std::move(pending_);
    // A moved-from struct has no promised content, and the rebuild below looks at pending_ to
    // choose its picture and buttons.
    pending_ = {};
    if (isViewLoaded()) reloadContent();
    // Takes a number as a decoded pick does, so a cancel, a retake or the picker closing before
    // the block runs still drops the picture, and pickPath starts no other meanwhile.
    const std::uint64_t pick = ++picks_;
    loadingPick_ = pick;
    dispatchAsyncToMain(weakly(self(), [pick, info](UIImagePickerController& picker) {
        if (pick != picker.loadingPick_) return;
        picker.loadingPick_ = 0;
        picker.deliver(info);
    }));
    return true;
}

void UIImagePickerController::retakePicture() {
    pending_ = {};
    loadingPick_ = 0;
    if (isViewLoaded()) reloadContent();
}

// Hands over the assets in the order of the taps: with five files and a selection of 3, 0, the
// fourth file comes first. With nothing selected it returns false and the delegate hears nothing.
bool UIImagePickerController::finishSelection() {
    if (selected_.empty()) return false;
    const auto paths = imagePaths();
    std::vector<UIImagePickerAsset> assets;
    for (auto index : selected_) {
        // An index past the end of the fresh listing is left out, so there may be fewer assets
        // than selected tiles. Each file is read here, on the calling thread, for its orientation.
        if (index < paths.size()) assets.push_back({paths[index], 1, recordedOrientation(paths[index])});
    }
    selected_.clear();
    if (isViewLoaded()) reloadContent();
    auto keep = shared_from_this();
    if (auto d = delegate()) d->imagePickerControllerDidFinishPickingAssets(*this, assets);
    return true;
}

// The state is cleared before the delegate hears, so a decode still running delivers nothing
// afterwards. The picker does not dismiss itself here.
void UIImagePickerController::cancel() {
    pending_ = {};
    loadingPick_ = 0;
    selected_.clear();
    auto keep = shared_from_this();
    if (auto d = delegate()) d->imagePickerControllerDidCancel(*this);
}

void UIImagePickerController::loadView() {
    auto view = UIView::create(UIScreen::mainScreen().bounds());
    view->setBackgroundColor(UIColor::blackColor());
    setView(view);
}

void UIImagePickerController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Built at every appearance, so files added to the folder while the picker was hidden show up.
    reloadContent();
}

// A picker closed while its pick loads hands nothing over.
void UIImagePickerController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    loadingPick_ = 0;
}

// Cheap enough to run after each tap because decoded pictures come back from decoded_; only the
// views are made anew.
void UIImagePickerController::reloadContent() {
    const auto& view = this->view();
    if (content_) {
        content_->removeFromSuperview();
        // A tile or button may be mid-action when the content changes: release the old views later.
        RunLoop::main().post([old = std::move(content_)] {});
    }
    content_ = UIView::create(view->bounds());
    content_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->addSubview(content_);
    if (sourceType_ == UIImagePickerControllerSourceType::Camera)
        addCameraContent();
    else
        addLibraryContent();
}

void UIImagePickerController::addBarButton(const std::string& title, CGRect frame,
                                           std::function<void(UIImagePickerController&)> act) {
    // The view tree holds the button and the button holds this block, so a strong reference to the
    // picker would form a cycle and neither would be freed.
    std::weak_ptr<UIImagePickerController> weak =
        std::static_pointer_cast<UIImagePickerController>(shared_from_this());
    auto button = makeButton(title, frame);
    button->addTarget(
        button.get(),
        [weak, act = std::move(act)](UIControl&, UIEvent*) {
            if (auto picker = weak.lock()) act(*picker);
        },
        UIControlEventTouchUpInside);
    content_->addSubview(button);
}

// Stacks the preview first, then the overlay, then the buttons, so an overlay never covers the
// buttons.
void UIImagePickerController::addCameraContent() {
    const CGRect bounds = content_->bounds();
    CGRect preview = previewFrame();
    // In a 320 by 480 view the default preview starts at y 44 and is 480 - 88 = 392 points high.
    if (preview.size.width <= 0 || preview.size.height <= 0)
        preview = {{0, kBarHeight}, {bounds.size.width, bounds.size.height - 2 * kBarHeight}};
    auto imageView = UIImageView::createWithImage(pending_.originalImage);
    imageView->setFrame(preview);
    imageView->setContentMode(UIViewContentMode::ScaleAspectFit);
    content_->addSubview(imageView);
    // A held picture is already in the image view, so the folder is decoded only when there is
    // none.
    if (const auto paths = imagePaths(); !pending_.originalImage && !paths.empty()) {
        // The decode may finish after a rebuild has thrown this image view away, so it is held
        // weakly and a missing one is skipped.
        std::weak_ptr<UIImageView> place = imageView;
        showDecoded(paths.back(), pixelsOf(preview.size), [place, preview](const auto& image) {
            auto view = place.lock();
            if (!view) return;
            if (image)
                view->setImage(image);
            else if (auto content = view->superview())
                content->insertSubviewAbove(unreadableLabel(preview, 17), view);
        });
    }
    if (overlay_) content_->addSubview(overlay_);
    const CGFloat y = bounds.size.height - kBarHeight;
    // Retake and Use Photo share the bar in halves. Cancel and Capture take a third each, which
    // centres Capture and leaves the right third free.
    if (hasPendingImage()) {
        addBarButton(SystemText::localized("Retake"), {{0, y}, {bounds.size.width / 2, kBarHeight}},
                     [](UIImagePickerController& p) { p.retakePicture(); });
        addBarButton(SystemText::localized("Use Photo"),
                     {{bounds.size.width / 2, y}, {bounds.size.width / 2, kBarHeight}},
                     [](UIImagePickerController& p) { p.usePendingImage(); });
    } else {
        addBarButton(SystemText::localized("Cancel"), {{0, y}, {bounds.size.width / 3, kBarHeight}},
                     [](UIImagePickerController& p) { p.cancel(); });
        addBarButton(SystemText::localized("Capture"),
                     {{bounds.size.width / 3, y}, {bounds.size.width / 3, kBarHeight}},
                     [](UIImagePickerController& p) { p.takePicture(); });
    }
}

void UIImagePickerController::addLibraryContent() {
    const CGRect bounds = content_->bounds();
    addBarButton(SystemText::localized("Cancel"), {{0, 0}, {bounds.size.width / 3, kBarHeight}},
                 [](UIImagePickerController& p) { p.cancel(); });
    if (multiple_) {
        addBarButton(SystemText::localized("Done"),
                     {{bounds.size.width * 2 / 3, 0}, {bounds.size.width / 3, kBarHeight}},
                     [](UIImagePickerController& p) { p.finishSelection(); });
    }
    auto grid = UIScrollView::create({{0, kBarHeight}, {bounds.size.width, bounds.size.height - kBarHeight}});
    content_->addSubview(grid);
    std::weak_ptr<UIImagePickerController> weak =
        std::static_pointer_cast<UIImagePickerController>(shared_from_this());
    const auto paths = imagePaths();
    // As many whole tiles as fit, then stretched to fill the row: if kTileSize were 100, a width
    // of 320 would give 3 columns of about 106.7 points. The minimum of 1 keeps a very narrow view
    // from dividing by zero below.
    const std::size_t columns = std::max<std::size_t>(1, std::size_t(bounds.size.width / kTileSize));
    const CGFloat tile = bounds.size.width / CGFloat(columns);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Fills row by row: with 3 columns, tile 7 lands in column 1 of row 2, counting from 0.
        auto button =
            UIButton::create({{tile * CGFloat(i % columns), tile * CGFloat(i / columns)}, {tile, tile}});
        std::weak_ptr<UIButton> place = button;
        showDecoded(paths[i], pixelsOf({tile, tile}), [place, tile](const auto& thumbnail) {
            auto button = place.lock();
            if (!button) return;
            if (thumbnail)
                button->setBackgroundImage(thumbnail, UIControlStateNormal);
            else
                button->addSubview(unreadableLabel({{2, 0}, {tile - 4, tile}}, 12));
        });
        // Half transparency marks a selected tile; the rebuild after each toggle brings it up to
        // date.
        if (std::find(selected_.begin(), selected_.end(), i) != selected_.end()) button->setAlpha(0.5);
        const std::string& path = paths[i];
        // The block copies the path, so a tap picks the file the tile was built for even if the
        // folder has changed since.
        button->addTarget(
            button.get(),
            [weak, path, i](UIControl&, UIEvent*) {
                if (auto picker = weak.lock()) picker->pickPath(path, i);
            },
            UIControlEventTouchUpInside);
        grid->addSubview(button);
    }
    // Rows are rounded up so that a partly filled last row can be scrolled to: 7 files in 3
    // columns give (7 + 2) / 3 = 3 rows, and no files give 0.
    grid->setContentSize({bounds.size.width, tile * CGFloat((paths.size() + columns - 1) / columns)});
}
