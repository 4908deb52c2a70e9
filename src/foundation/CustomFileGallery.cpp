/*
 * Stores files in one folder under the app's data directory and keeps their names in an in-memory
 * list. The list is filled by a folder scan at construction; after that, saving and deleting
 * change the disk first and the list only once that has succeeded. Lookups by name consult the
 * list, whereas deletion checks the disk.
 */
#include "foundation/CustomFileGallery.h"

#include "foundation/FolderUtility.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderName = "custom-file-gallery";

std::string listDescription(const std::vector<std::string>& names) {
    return Value(ValueArray(names.begin(), names.end())).description();
}

// Names come from callers: only a plain name may be joined to the gallery folder.
bool checkName(const std::string& fileName, const char* action) {
    if (FileSystem::isPlainFileName(fileName)) return true;
    TLOG_ERROR("{} file[{}]: not a plain file name", action, fileName);
    return false;
}

} // namespace

CustomFileGallery& CustomFileGallery::sharedInstance() {
    static CustomFileGallery shared;
    return shared;
}

CustomFileGallery::CustomFileGallery() {
    loadFileFromGallery();
}

void CustomFileGallery::resetForTesting() {
    // Rescans the folder; the files in it stay.
    sharedInstance().loadFileFromGallery();
}

std::string CustomFileGallery::fullDirName() const {
    std::string dir = FileSystem::joinPath(FolderUtility::applicationTavikDataDirectory(), kFolderName);
    // Checked on each call, so a folder removed while the app runs is created again. The outcome
    // is not examined here, which is why saving tests the folder once more.
    if (!FileSystem::isDirectory(dir)) FolderUtility::createDirectory(dir);
    return dir;
}

void CustomFileGallery::loadFileFromGallery() {
    const std::string dir = fullDirName();
    std::vector<std::string> names;
    if (auto listed = FolderUtility::getAllFileNameOfDirectory(dir)) {
        for (auto& name : *listed) {
            std::error_code ec;
            // The error_code form makes an unreadable entry count as not regular instead of
            // throwing. Subfolders are left out the same way.
            if (fs::is_regular_file(FileSystem::joinPath(dir, name), ec)) names.push_back(std::move(name));
        }
    }
    // Sorted only on loading; names saved later are appended, so the list as a whole need not stay
    // in order.
    std::sort(names.begin(), names.end());
    galleryFileNames_ = std::move(names);
    TLOG_INFO("---------------- Load file: {}", listDescription(galleryFileNames_));
}

bool CustomFileGallery::checkExistSameNameFile(const std::string& fileName) const {
    // Exact, case-sensitive comparison against the list; a file added to the folder by other means
    // is not seen until the next load.
    return std::find(galleryFileNames_.begin(), galleryFileNames_.end(), fileName) != galleryFileNames_.end();
}

bool CustomFileGallery::saveFileToGallery(const Data& data, const std::string& fileName) {
    if (!checkName(fileName, "Save")) return false;
    if (checkExistSameNameFile(fileName)) {
        TLOG_ERROR("File with name:{} exist...", fileName);
        return false;
    }
    const std::string dir = fullDirName();
    if (!FileSystem::isDirectory(dir)) {
        TLOG_ERROR("Save file[{}]: gallery folder {} is not available", fileName, dir);
        return false;
    }
    if (!FileSystem::writeFileAtomically(FileSystem::joinPath(dir, fileName), data)) {
        TLOG_ERROR("Save file[{}] to gallery failed", fileName);
        return false;
    }
    galleryFileNames_.push_back(fileName);
    return true;
}

bool CustomFileGallery::deleteFileFromGallery(const std::string& fileName) {
    if (!DispatchQueue::isMainThread()) {
        TLOG_ERROR("You must call this method in main thread...");
        return false;
    }
    if (!checkName(fileName, "Delete")) return false;
    const std::string path = FileSystem::joinPath(fullDirName(), fileName);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    // remove also answers false without an error when the file vanished after the check above;
    // that counts as failure too, and the list keeps the name.
    if (!fs::remove(path, ec) || ec) {
        TLOG_ERROR("Delete file[{}] from gallery failed: {}", fileName, ec.message());
        return false;
    }
    // Drops every equal entry, and does nothing if the name was on disk but not listed.
    galleryFileNames_.erase(std::remove(galleryFileNames_.begin(), galleryFileNames_.end(), fileName),
                            galleryFileNames_.end());
    return true;
}
