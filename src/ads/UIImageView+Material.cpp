/*
 * Puts remote images on image views, with a folder of files on disk in front of the network. An
 * attach first looks for the file named by the hash of the material path and decodes it. On a miss
 * it marks the view as in use, downloads, and ends both success and failure in one finishing step
 * that shows, stores and reports the result, then clears the mark. The mark is an associated
 * object on the view itself, so it lives and dies with the view. Bundled images can be copied into
 * the same folders beforehand, under the same hashed names, so a later attach finds them without
 * the network.
 */
#include "ads/UIImageView+Material.h"

#include "ads/DownloadedImage.h"
#include "ads/UIImageViewMaterialDelegate.h"
#include "foundation/FolderUtility.h"
#include "foundation/UIImage+Encryption.h"
#include "foundation/UIView+HUD.h"
#include "platform/core/Bundle.h"
#include "platform/core/Crypto.h"
#include "platform/core/FileSystem.h"
#include "platform/core/HTTPClient.h"
#include "platform/core/Log.h"
#include "platform/core/PasswordCryptor.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"

#include <cctype>

namespace UIImageViewMaterial {
namespace {

constexpr const char* kInUseKey = "inUse";
constexpr const char* kSeedKeyPrefix = "Tavik-ImageView-Material";

// Looks for the dot only in the last path component: "img/cat.png" gives "png", while "v1.2/cat"
// gives nothing because the dot comes before the last slash. A path ending in a dot also gives an
// empty string.
std::string extensionOf(const std::string& path) {
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot + 1);
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Escapes byte by byte, so a multi-byte UTF-8 character becomes several %XX groups, and a space
// (0x20) becomes "%20". The percent sign is among the characters let through, which keeps a path
// that is already escaped from being escaped twice. The loop variable is unsigned because
// std::isalnum and the shift below need a non-negative value.
std::string materialPercentEscaped(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) ||
            std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(char(c)) != std::string_view::npos) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// One client is built on first use and shared by the downloads of all views. Its serializer hands
// the body over as raw Data, which is what the success handler in the attach tests for before
// decoding.
HTTPClient& downloader() {
    static std::shared_ptr<HTTPClient> client = [] {
        auto c = HTTPClient::create("");
        c->setResponseSerializer(HTTPClient::ResponseSerializer::Data);
        return c;
    }();
    return *client;
}

// Plain files are decoded for the shown size and the screen scale. Encrypted files go through the
// container reader, which takes no size, so shownSize has no effect on them.
std::shared_ptr<UIImage> imageFromCache(const Data& data, bool encrypted, CGSize shownSize) {
    if (encrypted) return UIImageEncryption::encryptedImageWithData(data);
    return DownloadedImage::imageWithData(data, shownSize, UIScreen::mainScreen().scale());
}

// Common end of a download; a null image means failure. Showing, storing and reporting are
// separate: when the tag no longer matches, the image is still cached and still handed to the
// delegate, only the view keeps what it has.
void finishDownload(const std::shared_ptr<UIImageView>& view, const std::string& materialPath, bool encrypted,
                    const std::shared_ptr<UIImageViewMaterialDelegate>& delegate, std::int64_t imageIndex,
                    bool isNeedHUD, const std::shared_ptr<UIImage>& image) {
    if (image) {
        if (isNeedHUD) {
            // With the HUD the image is set directly and imageIndex is not compared.
            view->setImage(image);
        } else if (view->tag() == imageIndex) {
            // The block holds its own references to view and image, so both outlive this call.
            UIView::transitionWithView(
                view, 0.5, UIViewAnimationOptionTransitionCrossDissolve | UIViewAnimationOptionCurveEaseInOut,
                [view, image] { view->setImage(image); });
        }
        // The decoded image is encoded again, so the cache does not hold the server's original
        // bytes. Only a path ending in lower-case "png" stays PNG; any other path is stored as
        // JPEG at quality 0.5, whatever its extension says.
        Data encoded = endsWith(materialPath, "png") ? UIImagePNGRepresentation(image)
                                                     : UIImageJPEGRepresentation(image, 0.5);
        std::optional<Data> toStore = encoded;
        if (encrypted) {
            Data container = PasswordCryptor::encrypt(encoded, UIImageEncryption::encryptKey());
            // An empty container signals that encryption failed. Nothing is stored then, so plain
            // bytes never land in the encrypted folder; the image is still shown, and a later
            // attach has to download it again.
            if (container.empty()) {
                TLOG_ERROR("Encrypt image data failed: {}", "encryption error");
                toStore.reset();
            } else {
                toStore = std::move(container);
            }
        }
        if (toStore) saveImageData(generateFinalImageKey(materialPath), toStore, encrypted);
        view->setNeedsDisplay();
    }
    UIViewHUD::hideHTProgressHUD(view);
    if (delegate) {
        if (image)
            delegate->imageView(*view, image);
        else
            delegate->imageViewDidFailed(*view);
    }
    // Runs on success and on failure; without it the view would refuse every later download. It
    // comes after the delegate call, so the view still counts as busy inside that callback.
    setInUse(*view, "NO");
}

} // namespace

// Gives none both when nothing was ever stored and when an empty std::any was stored, since the
// cast to std::string fails on it.
std::optional<std::string> inUse(const UIImageView& view) {
    const std::any* value = view.associatedObject(kInUseKey);
    if (!value) return std::nullopt;
    if (const auto* text = std::any_cast<std::string>(value)) return *text;
    return std::nullopt;
}

// Passing none stores an empty std::any, which inUse reads back as none.
void setInUse(UIImageView& view, const std::optional<std::string>& value) {
    if (value)
        view.setAssociatedObject(kInUseKey, *value);
    else
        view.setAssociatedObject(kInUseKey, std::any());
}

// Builds the path only. The folder is created by saveImageData on the first write, so readers must
// expect it to be absent.
std::string pathName(bool encrypted) {
    return FileSystem::joinPath(
        FileSystem::joinPath(FolderUtility::applicationTavikDataDirectory(), "TavikImageView"),
        encrypted ? "encrypted" : "normal");
}

// "img/cat.png" has 11 characters and a 3-character extension, so the first 11 - 3 - 1 = 7,
// "img/cat", are hashed and ".png" is put back. Without an extension the whole path is hashed.
// Writers and readers must both use this name, and changing the rule orphans the files already
// cached.
std::string generateFinalImageKey(const std::string& materialPath) {
    std::string extension = extensionOf(materialPath);
    if (extension.empty()) return Crypto::md5Hex(materialPath);
    std::string key = Crypto::md5Hex(materialPath.substr(0, materialPath.size() - extension.size() - 1));
    std::string finalKey = key + "." + extension;
    TLOG_INFO("key={} finalKey={}", key, finalKey);
    return finalKey;
}

// Writes the bytes exactly as given: for the encrypted folder the caller must pass data that is
// already encrypted. Failures are only logged, and the caller is not told.
void saveImageData(const std::string& name, const std::optional<Data>& data, bool encrypted) {
    if (!data) return;
    const std::string dir = pathName(encrypted);
    if (!FolderUtility::createDirectory(dir)) {
        TLOG_ERROR("create dir({}) failed", dir);
        return;
    }
    const std::string path = FileSystem::joinPath(dir, name);
    // The name is tested before the write, so one that is not a plain file name never reaches the
    // disk. The atomic write keeps a reader from finding a half-written file.
    if (!FileSystem::isPlainFileName(name) || !FileSystem::writeFileAtomically(path, *data))
        TLOG_ERROR("Write to file({}) failed: {}", path, "cannot write the file");
    else
        TLOG_INFO("Write to file({}) success", path);
}

// Returns the stored bytes without decrypting them; imageFromCache does that for the encrypted
// folder. UIImage::kMaxFileSize bounds the read.
std::optional<Data> readImageData(const std::string& name, bool encrypted) {
    const std::string path = FileSystem::joinPath(pathName(encrypted), name);
    if (!FileSystem::isPlainFileName(name) || !FileSystem::fileExists(path)) {
        TLOG_ERROR("Read file not exists: path={}", path);
        return std::nullopt;
    }
    std::string reason;
    auto data = FileSystem::readFile(path, UIImage::kMaxFileSize, &reason);
    if (!data) TLOG_ERROR("Read file data error: path={} ({})", path, reason);
    return data;
}

// Returns a path only if the file exists at this moment. With encrypted set, the file behind it is
// the container, not a plain image.
std::optional<std::string> parseLocalImageFilePathWithRemoteFilePath(const std::string& materialPath,
                                                                     bool encrypted) {
    const std::string path = FileSystem::joinPath(pathName(encrypted), generateFinalImageKey(materialPath));
    if (!FileSystem::fileExists(path)) {
        TLOG_ERROR("Read file not exists: path={}", path);
        return std::nullopt;
    }
    return path;
}

// The flag's key ends in the app's short version, for example "Tavik-ImageView-Material1.2", so a
// new version copies its images again. If the bundle gives no version string, the bare prefix is
// the key.
void addDefaultImageData(const ValueDictionary& data) {
    std::string key = kSeedKeyPrefix;
    const Value& version = Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleShortVersionString");
    if (version.isString()) key += version.string();
    auto& defaults = UserDefaults::standardUserDefaults();
    if (defaults.boolForKey(key)) {
        TLOG_INFO("Add local image cache failed: already added, key={}", key);
        return;
    }
    TLOG_WARN("Add local image cache success: key={} data={}", key, Value(data).description());
    for (const auto& [materialPath, entry] : data) {
        // A malformed entry is skipped on its own and the others are still copied.
        if (!entry.isArray() || entry.size() < 2 || !entry.at(0).isString()) {
            TLOG_ERROR("Bad default image entry: {}", materialPath);
            continue;
        }
        const std::string& fileName = entry.at(0).string();
        bool encrypted = entry.at(1).asBool();
        std::string folder = Bundle::mainBundle().resourcePath();
        // Encrypted bundle files sit in their own subfolder and are copied as they are, with no
        // encryption step here, so they must already be in the container format.
        if (encrypted) folder = FileSystem::joinPath(folder, UIImageEncryption::encryptDir());
        if (!FileSystem::isPlainFileName(fileName)) {
            TLOG_ERROR("Bad default image entry: {}", materialPath);
            continue;
        }
        const std::string localPath = FileSystem::joinPath(folder, fileName);
        TLOG_INFO("localPath:{}", localPath);
        std::string reason;
        auto bytes = FileSystem::readFile(localPath, UIImage::kMaxFileSize, &reason);
        if (bytes)
            saveImageData(generateFinalImageKey(materialPath), bytes, encrypted);
        else
            TLOG_ERROR("Read default image[{}] failed: {}", localPath, reason);
    }
    // Set after the loop, whether or not single entries were skipped, so the work is done once per
    // version.
    defaults.setBool(key, true);
    defaults.synchronize();
}

void attachImageWithMaterialPath(const std::shared_ptr<UIImageView>& view, const std::string& materialPath,
                                 bool encrypted, const std::shared_ptr<UIImageViewMaterialDelegate>& delegate,
                                 std::int64_t imageIndex, const std::shared_ptr<UIImage>& placeholderImage,
                                 bool isNeedHUD) {
    if (!view) return;
    // Clears or replaces the old picture at once, so a reused view does not show the previous
    // item's image during the download. In HUD mode the old image stays and placeholderImage is
    // not used.
    if (!isNeedHUD) view->setImage(placeholderImage);

    const std::string finalKey = generateFinalImageKey(materialPath);
    // The existence test comes first so that an ordinary cache miss does not log the error that
    // readImageData writes for an absent file.
    if (FileSystem::fileExists(FileSystem::joinPath(pathName(encrypted), finalKey))) {
        if (auto data = readImageData(finalKey, encrypted)) {
            if (auto image = imageFromCache(*data, encrypted, view->bounds().size)) {
                TLOG_INFO("Hit image view cache: {}", materialPath);
                // Set within the attach call itself, so no tag comparison is needed here.
                view->setImage(image);
                if (delegate) delegate->imageView(*view, image);
                return;
            }
            // A file that exists but does not decode falls through to the download, whose result
            // is written under the same name.
            TLOG_ERROR("Image view cache data error: {}", materialPath);
        }
    }

    // Both none and "NO" let the download start; only "YES" blocks it. The test comes after the
    // cache lookup, so a cached image is shown even while another download runs.
    if (inUse(*view) == std::optional<std::string>("YES")) {
        TLOG_WARN("Network in use!!!!");
        // The caller hears that this attach brought no image; the running download goes on.
        if (delegate) delegate->imageViewDidFailed(*view);
        return;
    }
    setInUse(*view, "YES");
    if (delegate) delegate->imageViewWillDownload(*view);
    if (isNeedHUD) {
        UIViewHUD::showHTProgressHUD(view, true);
        UIViewHUD::updateHTHUDProgress(view, 0.2);
    }

    // Captures the view and the delegate by shared_ptr, so both stay alive until the request has
    // ended.
    auto done = [view, materialPath, encrypted, delegate, imageIndex,
                 isNeedHUD](const std::shared_ptr<UIImage>& image) {
        finishDownload(view, materialPath, encrypted, delegate, imageIndex, isNeedHUD, image);
    };
    auto task = downloader().GET(
        materialPercentEscaped(materialPath), Value(),
        [done, view](const std::shared_ptr<HTTPTask>&, const Value& object) {
            // Stays null if the body is not Data or does not decode, and finishDownload then
            // reports a failure even though the request succeeded.
            std::shared_ptr<UIImage> image;
            // Decoded for the view's size when the picture comes (it may have been laid out meanwhile).
            if (object.isData())
                image = DownloadedImage::imageWithData(object.data(), view->bounds().size,
                                                       UIScreen::mainScreen().scale());
            done(image);
        },
        [done](const std::shared_ptr<HTTPTask>&, const HTTPError& error) {
            TLOG_ERROR("Download material image fail: {}", error.localizedDescription());
            done(nullptr);
        });
    (void)task;
}

void attachImageWithMaterialPath(const std::shared_ptr<UIImageView>& view, const std::string& materialPath,
                                 bool encrypted,
                                 const std::shared_ptr<UIImageViewMaterialDelegate>& delegate) {
    attachImageWithMaterialPath(view, materialPath, encrypted, delegate, 0, nullptr, true);
}

void attachImageWithMaterialPath(const std::shared_ptr<UIImageView>& view, const std::string& materialPath,
                                 bool encrypted, const std::shared_ptr<UIImageViewMaterialDelegate>& delegate,
                                 std::int64_t withTokenSharedBySelfAndDownloadedImage,
                                 const std::shared_ptr<UIImage>& placeholderImage) {
    attachImageWithMaterialPath(view, materialPath, encrypted, delegate,
                                withTokenSharedBySelfAndDownloadedImage, placeholderImage, false);
}

} // namespace UIImageViewMaterial
