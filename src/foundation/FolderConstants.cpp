/*
 * Joins the data folder's path with one of three replaceable sub-folder names on every call, so a
 * changed name affects later calls but not paths already handed out. The names sit in one static
 * object, and the getters and setters reach them through read and write, which take its mutex. No
 * folder is created here.
 */
#include "foundation/FolderConstants.h"

#include "foundation/FolderUtility.h"
#include "platform/core/FileSystem.h"

#include <mutex>

namespace {

struct FolderNames {
    std::mutex mutex;
    std::string image = "encrypt_image";
    std::string config = "config";
    std::string gallery = "gallery";
};

FolderNames& names() {
    static FolderNames shared;
    return shared;
}

// The member pointer selects the name, and the text is copied while the lock is held.
std::string read(std::string FolderNames::*member) {
    auto& n = names();
    std::lock_guard lock(n.mutex);
    return n.*member;
}

void write(std::string FolderNames::*member, const std::string& value) {
    auto& n = names();
    std::lock_guard lock(n.mutex);
    n.*member = value;
}

} // namespace

std::string FolderConstants::baseDirectory() {
    return FolderUtility::applicationTavikDataDirectory();
}

std::string FolderConstants::imageDirectory() {
    return FileSystem::joinPath(baseDirectory(), read(&FolderNames::image));
}

std::string FolderConstants::configDirectory() {
    return FileSystem::joinPath(baseDirectory(), read(&FolderNames::config));
}

std::string FolderConstants::galleryDirectory() {
    return FileSystem::joinPath(baseDirectory(), read(&FolderNames::gallery));
}

void FolderConstants::setImageDirectory(const std::string& name) {
    write(&FolderNames::image, name);
}

void FolderConstants::setConfigDirectory(const std::string& name) {
    write(&FolderNames::config, name);
}

void FolderConstants::setGalleryDirectory(const std::string& name) {
    write(&FolderNames::gallery, name);
}

// These texts repeat the initial values in FolderNames and must be kept equal to them.
void FolderConstants::resetForTesting() {
    write(&FolderNames::image, "encrypt_image");
    write(&FolderNames::config, "config");
    write(&FolderNames::gallery, "gallery");
}
