#pragma once
// The image picker, backed by a folder: the photo library lists the images (PNG, JPEG) of the library
// folder, by name; the camera "captures" the newest of them (the last by name), mirrored when asked. A
// tap on a tile or on the shutter picks; with editing allowed the camera first shows what it took with
// "Retake" and "Use Photo". With multiple selection the library toggles tiles and "Done" hands the chosen
// assets over. The delegate hears the result or the cancel and closes the picker itself.
//
// Pictures are decoded at the size they are shown: tiles and the camera preview at theirs, a picked one to
// fit in kPickedImageMaxPixels, so that no file, however large, is held whole. Every decode runs on the
// global queue: the picker shows at once with empty places, each filled on the main queue when its picture
// is ready (a camera's photo takes a few hundred milliseconds), and a pick reaches the delegate from the
// main queue once its picture is decoded, as the system's picker loads a pick before it reports. A picture
// that cannot be read says so on screen where it would show, and once in the log.
//
// Also the process-wide camera settings (starting camera, preview frame) and the photo-library
// authorization, which the system asks the user for once with its own alert.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/UIImage.h"
#include "platform/ui/UIViewController.h"

class UIImagePickerController;
class UIImageView;
class UIScrollView;

enum class UIImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
enum class UIImagePickerControllerCameraDevice { Rear = 0, Front = 1 };
enum class UIPhotoAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

inline constexpr const char* UIImagePickerMediaTypeImage = "public.image";

// The box, in pixels, a picked picture is decoded to fit in: a phone camera's 12-megapixel photo (4032 x
// 3024) comes whole, larger ones scaled down. Above the editor's largest result (2560 x 1698), so that a
// crop of five eighths of the picture still fills it; 64 MB at most.
inline constexpr int kPickedImageMaxPixels = 4096;

// What a single pick hands over.
struct UIImagePickerMediaInfo {
    std::string mediaType = UIImagePickerMediaTypeImage;
    std::shared_ptr<UIImage> originalImage;
    // The image as edited (cropped) by the picker; null when the picker did not edit it.
    std::shared_ptr<UIImage> editedImage;
    std::string path; // the file the image came from
};

// A library item picked in multiple selection: the stored bitmap with the scale and orientation it is
// shown with (the orientation its file records).
struct UIImagePickerAsset {
    std::string path;
    CGFloat scale = 1;
    UIImageOrientation orientation = UIImageOrientation::Up;
    // The stored pixels, upright as stored (scale 1, orientation Up), scaled down to fit in
    // kPickedImageMaxPixels; nullptr when unreadable (logged).
    std::shared_ptr<UIImage> fullResolutionImage() const;
};

class UIImagePickerControllerDelegate {
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController& picker,
                                                                    const UIImagePickerMediaInfo& info) {
        (void)picker, (void)info;
    }
    virtual void imagePickerControllerDidFinishPickingAssets(UIImagePickerController& picker,
                                                             const std::vector<UIImagePickerAsset>& assets) {
        (void)picker, (void)assets;
    }
    virtual void imagePickerControllerDidCancel(UIImagePickerController& picker) { (void)picker; }
};

class UIImagePickerController : public UIViewController {
public:
    static constexpr CGFloat kTileSize = 100;

    // The folder-backed camera and library are always there.
    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType type);
    // <data folder>/PhotoLibrary unless set; setting an empty path goes back to it.
    static std::string libraryFolder();
    static void setLibraryFolder(const std::string& path);

    // Camera settings shared by every picker made afterwards.
    static UIImagePickerControllerCameraDevice defaultCameraDevice();
    static void setDefaultCameraDevice(UIImagePickerControllerCameraDevice device);
    // Where the camera preview goes in the picker's view; the default is the whole view (empty rect).
    static CGRect previewFrame();
    static void setPreviewFrame(CGRect frame);
    static void resetPreviewFrame();

    static UIPhotoAuthorizationStatus authorizationStatus();
    // The host's or a test's answer, without asking.
    static void setAuthorizationStatus(UIPhotoAuthorizationStatus status);
    // Not determined: the system alert asks (over the key window's top controller) and the answer is
    // kept; otherwise the handler hears the kept status at once. Without a window to ask in, the status
    // stays undetermined and the handler hears it.
    static void requestAuthorization(std::function<void(UIPhotoAuthorizationStatus)> handler);

    // Forgets the folder, camera, preview and authorization settings.
    static void resetForTesting();

    UIImagePickerController();
    static std::shared_ptr<UIImagePickerController>
    create(UIImagePickerControllerSourceType type = UIImagePickerControllerSourceType::PhotoLibrary);

    UIImagePickerControllerSourceType sourceType() const { return sourceType_; }
    void setSourceType(UIImagePickerControllerSourceType type);
    UIImagePickerControllerCameraDevice cameraDevice() const { return cameraDevice_; }
    void setCameraDevice(UIImagePickerControllerCameraDevice device) { cameraDevice_ = device; }
    // The camera mirrors what it captures (left to right).
    bool mirrorsCapturedImage() const { return mirrors_; }
    void setMirrorsCapturedImage(bool mirrors) { mirrors_ = mirrors; }
    // The camera shows its capture for confirmation before handing it over.
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    // The library collects several images and hands them over as assets.
    bool allowsMultipleSelection() const { return multiple_; }
    void setAllowsMultipleSelection(bool allows) { multiple_ = allows; }
    // A custom view laid over the camera's preview (the app's own camera controls).
    const std::shared_ptr<UIView>& cameraOverlayView() const { return overlay_; }
    void setCameraOverlayView(std::shared_ptr<UIView> view);
    std::shared_ptr<UIImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIImagePickerControllerDelegate>& delegate) {
        delegate_ = delegate;
    }

    // The library folder's image files, by name (read anew each time).
    std::vector<std::string> imagePaths() const;

    // Library: picks (or, with multiple selection, toggles) the image; camera: captures it. The picture is
    // decoded on the global queue and handed to the delegate from the main queue once decoded, never
    // before this returns (the camera with editing allowed shows it for confirmation instead). False
    // (logged) for an index out of range, while an earlier pick still loads, and for a file that the
    // picker's tiles or preview already found unreadable; a file found unreadable by the pick's own decode
    // is logged once and handed to no one.
    bool pickImageAtIndex(std::size_t index);
    // Camera: captures the newest image of the folder, as pickImageAtIndex does. False when there is none.
    bool takePicture();
    // Whether a pick's picture is being decoded or handed over.
    bool isLoadingPick() const { return loadingPick_ != 0; }
    // The confirmation step of the camera. "Use Photo" hands the picture over from the main queue.
    bool hasPendingImage() const { return pending_.originalImage != nullptr; }
    bool usePendingImage();
    void retakePicture();
    // Multiple selection.
    const std::vector<std::size_t>& selectedIndexes() const { return selected_; }
    // Hands the selected assets over (in the order they were chosen); false when none is chosen.
    bool finishSelection();
    void cancel();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void reloadContent();
    void addBarButton(const std::string& title, CGRect frame,
                      std::function<void(UIImagePickerController&)> act);
    void addCameraContent();
    void addLibraryContent();
    // Hands `show` the picture decoded to fit in the size (pixels), or nullptr when unreadable: now when
    // decoded before, else from the global queue's decode through the main queue. Main thread.
    using ShowDecoded = std::function<void(const std::shared_ptr<UIImage>&)>;
    void showDecoded(const std::string& path, CGSize maxPixelSize, ShowDecoded show);
    void finishDecode(const std::string& key, const std::string& path, const std::shared_ptr<UIImage>& image,
                      const std::string& error);
    std::shared_ptr<UIImagePickerController> self();
    bool pickPath(const std::string& path, std::size_t index);
    // Decodes the picked picture on the global queue; finishPick takes it on the main queue.
    void loadPick(const std::string& path);
    void finishPick(std::uint64_t pick, const std::string& path, const std::shared_ptr<UIImage>& image,
                    const std::string& error);
    void deliver(const UIImagePickerMediaInfo& info);

    UIImagePickerControllerSourceType sourceType_ = UIImagePickerControllerSourceType::PhotoLibrary;
    UIImagePickerControllerCameraDevice cameraDevice_;
    bool mirrors_ = false;
    bool allowsEditing_ = false;
    bool multiple_ = false;
    std::weak_ptr<UIImagePickerControllerDelegate> delegate_;
    UIImagePickerMediaInfo pending_;
    std::vector<std::size_t> selected_;
    // The pick being loaded (0: none), numbered from picks_: a cancel, a retake, a change of source or the
    // picker leaving the screen drops it, and its picture then goes nowhere.
    std::uint64_t loadingPick_ = 0;
    std::uint64_t picks_ = 0;
    std::shared_ptr<UIView> content_;
    std::shared_ptr<UIView> overlay_;
    mutable std::set<std::string> reportedUnreadable_;
    // Tiles and previews by path and size: decoded (nullptr when unreadable), and those still decoding
    // with the places that wait for them.
    std::map<std::string, std::shared_ptr<UIImage>> decoded_;
    std::map<std::string, std::vector<ShowDecoded>> decoding_;
};
