#pragma once
// The user's saved images: numbered PNG files ("image_0000001.png", ...) in "custom-photo-gallery" of
// the data folder, with the decoded images kept in memory in the same order. Loaded once when the
// singleton is made, then kept up to date by its own save and delete. Save and delete are main-thread
// only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class UIImage;

class CustomPhotoGallery {
public:
    static CustomPhotoGallery& sharedInstance();

    std::string fullDirName() const;
    // Reads the folder again: names in ascending order of their number, each with its image. A file
    // that does not decode as an image is skipped, so the two lists stay index-aligned.
    void loadPhotoFromGallery();
    // The number of the last (largest) name; -1 for an empty gallery.
    std::int64_t getMaxLocalImageIndex() const;
    // Writes the image under the next number; the lists change only when the file was written.
    bool savePhotoToGallery(const std::shared_ptr<UIImage>& image);
    // Deletes the file at the index; the lists change only when the file is gone.
    bool deletePhotoFromGallery(std::int64_t index);

    const std::vector<std::shared_ptr<UIImage>>& galleryPhotos() const { return galleryPhotos_; }
    void setGalleryPhotos(std::vector<std::shared_ptr<UIImage>> photos) {
        galleryPhotos_ = std::move(photos);
    }
    const std::vector<std::string>& galleryFileNames() const { return galleryFileNames_; }
    void setGalleryFileNames(std::vector<std::string> names) { galleryFileNames_ = std::move(names); }

    // Reads the folder again, forgetting what was in memory.
    static void resetForTesting();

private:
    CustomPhotoGallery();

    std::vector<std::shared_ptr<UIImage>> galleryPhotos_;
    std::vector<std::string> galleryFileNames_;
};
