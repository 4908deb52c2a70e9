#pragma once
// Files saved under caller-chosen plain names in "custom-file-gallery" of the data folder. Loaded once
// when the singleton is made, then kept up to date by its own save and delete. Entries are bare file
// names. Delete is main-thread only.

#include "platform/core/Value.h"

#include <string>
#include <utility>
#include <vector>

class CustomFileGallery {
public:
    static CustomFileGallery& sharedInstance();

    // The gallery folder's path; the folder is made when no directory stands there.
    std::string fullDirName() const;
    // The folder's file names in plain string order.
    void loadFileFromGallery();
    bool checkExistSameNameFile(const std::string& fileName) const;
    // Writes the bytes atomically under the name; refuses a name already in the gallery and any name
    // that is not a plain file name. The list changes only when the file was written.
    bool saveFileToGallery(const Data& data, const std::string& fileName);
    bool deleteFileFromGallery(const std::string& fileName);

    const std::vector<std::string>& galleryFileNames() const { return galleryFileNames_; }
    void setGalleryFileNames(std::vector<std::string> names) { galleryFileNames_ = std::move(names); }

    // Reads the folder again, forgetting what was in memory.
    static void resetForTesting();

private:
    CustomFileGallery();

    std::vector<std::string> galleryFileNames_;
};
