/*
 * Loads images stored in encrypted form: it finds the file, reads it, decrypts the bytes with the
 * current password and decodes the result. Loading by name leads to loading by path, which leads
 * to loading from bytes, and a failure at any stage is logged and answered with null. The password
 * and directory are shared settings behind one mutex and are read when a load needs them, so a
 * change affects later loads only.
 */
#include "foundation/UIImage+Encryption.h"

#include "foundation/LookUp.h"
#include "platform/core/Bundle.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PasswordCryptor.h"
#include "platform/core/Settings.h"
#include "platform/graphics/UIImage.h"

#include <mutex>
#include <optional>

namespace {

// Once a key is set, whatever its content, it hides the bundle setting until resetForTesting.
struct EncryptionState {
    std::mutex mutex;
    std::optional<std::string> key; // unset: the bundle setting
    std::string dir = "Material";
};

EncryptionState& encryptionState() {
    static EncryptionState shared;
    return shared;
}

// The match is case-sensitive, so "a.PNG" or "a.jpeg" counts as a name without an extension and
// goes to LookUp.
bool hasImageExtension(const std::string& name) {
    return name.ends_with(".png") || name.ends_with(".jpg");
}

} // namespace

namespace UIImageEncryption {

std::string encryptKey() {
    {
        // The inner block releases the lock before the settings are read.
        auto& s = encryptionState();
        std::lock_guard lock(s.mutex);
        if (s.key) return *s.key;
    }
    return Settings::shared().string("ResourcePassword", "");
}

void setEncryptKey(const std::string& key) {
    auto& s = encryptionState();
    std::lock_guard lock(s.mutex);
    s.key = key;
}

std::string encryptDir() {
    auto& s = encryptionState();
    std::lock_guard lock(s.mutex);
    return s.dir;
}

void setEncryptDir(const std::string& dir) {
    auto& s = encryptionState();
    std::lock_guard lock(s.mutex);
    s.dir = dir;
}

std::string encryptFullDir() {
    return FileSystem::joinPath(Bundle::mainBundle().bundlePath(), encryptDir());
}

std::shared_ptr<UIImage> encryptedImageWithData(const Data& bytes) {
    std::string error;
    auto plain = PasswordCryptor::decrypt(bytes, encryptKey(), &error);
    if (!plain) {
        // The password stays out of the log.
        TLOG_ERROR("DecodeImage: decode fail, error={}", error);
        return nullptr;
    }
    auto image = UIImage::imageWithData(*plain);
    if (!image) {
        TLOG_ERROR("DecodeImage: file not UIImage format!");
        return nullptr;
    }
    return image;
}

std::shared_ptr<UIImage> encryptedImageWithPath(const std::string& path) {
    std::string error;
    std::shared_ptr<UIImage> image;
    // The size limit is passed to the reader, so a file that is too large is refused there, before
    // any decryption.
    if (auto bytes = PasswordCryptor::readContainerFile(path, &error, UIImage::kMaxFileSize)) {
        image = encryptedImageWithData(*bytes);
    } else if (FileSystem::fileExists(path)) {
        TLOG_ERROR("DecodeImage: decode fail, error={}", error); // too large or unreadable
    } else {
        image = encryptedImageWithData(Data{}); // no bytes: logged as a failed decryption
    }
    if (!image) TLOG_ERROR("DecodeImage[{}] failed...", path);
    return image;
}

std::shared_ptr<UIImage> encryptedImageNamed(const std::string& name, const std::string& dir) {
    // Checked before the name is joined to a directory or given to LookUp.
    if (!FileSystem::isPlainFileName(name)) {
        TLOG_ERROR("DecodeImage[{}]: refused file name", name);
        return nullptr;
    }
    std::string path;
    if (hasImageExtension(name)) {
        // Existence is not checked here; a missing file shows up as a failure in
        // encryptedImageWithPath.
        path = FileSystem::joinPath(dir, name);
    } else if (auto found = LookUp::pathOfImageNamed(name, dir)) {
        path = *found;
    } else {
        TLOG_ERROR("DecodeImage[{}]: file not exists!", name);
        return nullptr;
    }
    return encryptedImageWithPath(path);
}

std::shared_ptr<UIImage> encryptedImageNamed(const std::string& name) {
    return encryptedImageNamed(name, encryptFullDir());
}

// The password and directory play a part only when encrypted is true.
std::shared_ptr<UIImage> imageNamed(const std::string& name, bool encrypted) {
    return encrypted ? encryptedImageNamed(name) : UIImage::imageNamed(name);
}

void resetForTesting() {
    auto& s = encryptionState();
    std::lock_guard lock(s.mutex);
    s.key.reset();
    // Must stay the same as the initial value in EncryptionState.
    s.dir = "Material";
}

} // namespace UIImageEncryption
