#pragma once
// Where the app keeps its own files: the data folder "TavikData" under Documents and its image,
// configuration and gallery sub-folders, whose names may be replaced (before first use).

#include <string>

class FolderConstants {
public:
    static std::string baseDirectory();
    static std::string imageDirectory();
    static std::string configDirectory();
    static std::string galleryDirectory();

    static void setImageDirectory(const std::string& name);
    static void setConfigDirectory(const std::string& name);
    static void setGalleryDirectory(const std::string& name);

    // EEXIST: the POSIX error number of an item that already exists.
    static int fileExistsErrorCode() { return 17; }

    // Back to "encrypt_image", "config" and "gallery".
    static void resetForTesting();
};
