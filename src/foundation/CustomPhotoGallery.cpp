/*
 * Keeps a folder of numbered pictures and two parallel in-memory lists, names and images, in which
 * the same index means the same picture. The constructor fills both lists from disk; later a save
 * appends to both and a delete erases from both. The disk is changed first in either case, so a
 * failed write or delete leaves the lists as they were. The next file number is taken from the
 * last name, so the name list must stay in ascending numeric order.
 */
#include "foundation/CustomPhotoGallery.h"

#include "foundation/FolderUtility.h"
#include "foundation/NSString+Tavik.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Value.h"
#include "platform/graphics/UIImage.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr const char* kPhotoFolderName = "custom-photo-gallery";

std::string photoListDescription(const std::vector<std::string>& names) {
    return Value(ValueArray(names.begin(), names.end())).description();
}

std::int64_t numberOf(const std::string& name) {
    return NSStringTavik::getIntegerValue(name);
}

// Pads to at least seven digits: 7 gives "image_0000007.png". A number with more digits is written
// in full, which is why the names are ordered by number and not as text.
std::string nameForNumber(std::int64_t number) {
    return fmt::format("image_{:07d}.png", number);
}

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

CustomPhotoGallery& CustomPhotoGallery::sharedInstance() {
    static CustomPhotoGallery shared;
    return shared;
}

CustomPhotoGallery::CustomPhotoGallery() {
    loadPhotoFromGallery();
}

void CustomPhotoGallery::resetForTesting() {
    sharedInstance().loadPhotoFromGallery();
}

// Only builds the path. The folder may not exist until the first save, when
// FolderUtility::saveImage makes it, so loading checks for it first.
std::string CustomPhotoGallery::fullDirName() const {
    return FileSystem::joinPath(FolderUtility::applicationTavikDataDirectory(), kPhotoFolderName);
}

void CustomPhotoGallery::loadPhotoFromGallery() {
    const std::string dir = fullDirName();
    std::vector<std::string> names;
    if (FileSystem::isDirectory(dir)) {
        if (auto listed = FolderUtility::getAllFileNameOfDirectory(dir)) names = std::move(*listed);
    }
    // The listing arrives sorted as text, and the stable sort keeps that order between names that
    // have the same number.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return numberOf(a) < numberOf(b); });

    std::vector<std::string> loadedNames;
    std::vector<std::shared_ptr<UIImage>> photos;
    for (const auto& name : names) {
        // A sub-folder or other special item is passed over without a log line.
        if (!isRegularFile(FileSystem::joinPath(dir, name))) continue;
        auto image = FolderUtility::readImageFromDir(dir, name);
        if (!image) {
            // Keeping the name without an image would break the index pairing of the two lists.
            TLOG_WARN("---------------- Skip unreadable image: {}", name);
            continue;
        }
        loadedNames.push_back(name);
        photos.push_back(std::move(image));
    }
    // Both lists are built aside and replaced together at the end, so a reload drops whatever was
    // held before, including values put in by the setters.
    galleryFileNames_ = std::move(loadedNames);
    TLOG_INFO("---------------- Load image: {}", photoListDescription(galleryFileNames_));
    galleryPhotos_ = std::move(photos);
}

std::int64_t CustomPhotoGallery::getMaxLocalImageIndex() const {
    // With -1 for an empty gallery the first save gets number 0, hence "image_0000000.png".
    if (galleryFileNames_.empty()) return -1;
    return numberOf(galleryFileNames_.back());
}

bool CustomPhotoGallery::savePhotoToGallery(const std::shared_ptr<UIImage>& image) {
    if (!DispatchQueue::isMainThread()) {
        TLOG_ERROR("You must call this method in main thread...");
        return false;
    }
    if (!image) {
        TLOG_ERROR("Save image to gallery: no image");
        return false;
    }
    const std::string dir = fullDirName();
    // If the last listed name has number 4 and an unlisted file already holds 5, the loop below
    // moves on and the image is saved as number 6.
    std::int64_t number = getMaxLocalImageIndex() + 1;
    // A file skipped at load (one that did not decode) may hold the next number: never write over it.
    while (FileSystem::fileExists(FileSystem::joinPath(dir, nameForNumber(number))))
        ++number;
    const std::string name = nameForNumber(number);
    if (!FolderUtility::saveImage(image, dir, name)) {
        TLOG_ERROR("Save image to gallery[{}] failed", name);
        return false;
    }
    galleryFileNames_.push_back(name);
    galleryPhotos_.push_back(image);
    TLOG_INFO("---------------- Save image: {}", name);
    TLOG_INFO("---------------- All  image: {}", photoListDescription(galleryFileNames_));
    return true;
}

bool CustomPhotoGallery::deletePhotoFromGallery(std::int64_t index) {
    if (!DispatchQueue::isMainThread()) {
        TLOG_ERROR("You must call this method in main thread...");
        return false;
    }
    // The sizes are compared as well because each list has its own setter; erasing at one index is
    // only meaningful while the lists pair up.
    if (index < 0 || static_cast<std::uint64_t>(index) >= galleryFileNames_.size() ||
        galleryFileNames_.size() != galleryPhotos_.size()) {
        TLOG_ERROR("Delete image: index {} out of range (count {})", index, galleryFileNames_.size());
        return false;
    }
    const auto position = static_cast<std::size_t>(index);
    const std::string dir = fullDirName();
    // A reference into the list: it must not be used after the erase below.
    const std::string& name = galleryFileNames_[position];
    // A file already removed by other means is gone all the same: only a file that stays is a failure.
    if (!FolderUtility::deleteImageFromDir(dir, name) &&
        FileSystem::fileExists(FileSystem::joinPath(dir, name))) {
        TLOG_ERROR("Delete image[{}] from gallery failed", name);
        return false;
    }
    galleryFileNames_.erase(galleryFileNames_.begin() + static_cast<std::ptrdiff_t>(position));
    galleryPhotos_.erase(galleryPhotos_.begin() + static_cast<std::ptrdiff_t>(position));
    TLOG_INFO("---------------- Delete image: {}", index);
    TLOG_INFO("---------------- All    image: {}", photoListDescription(galleryFileNames_));
    return true;
}
