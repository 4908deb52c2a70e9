#pragma once
// The file operations every component uses: the app's folders, bundle files found by name prefix, bundle
// text and JSON files, keyed archives, image and data files in folders, and folder creation with the
// app's log lines. Failures are logged and answered with nil, false or 0.
//
// Folder arguments marked "folder-relative" are taken relative to Documents unless they begin with "/".
// File names given with them must be plain names (no "/", not ".."): anything else is refused.

#include "platform/core/Value.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Coding;
class UIImage;

class FolderUtility {
public:
    static std::string tavikDataDirLastComponentName() { return "TavikData"; }
    static std::string applicationDocumentsDirectory();
    static std::string applicationTavikDataDirectory();
    static std::string applicationCachesDirectory();
    static std::string dirHome();
    static std::string dirLib();
    static std::string dirTmp();

    // A folder at the path, made with intermediate folders; a file standing there is removed first.
    static bool createDirectory(const std::string& path);
    // Creates the folder when nothing is at the path; false when a file stands there.
    static bool initFolder(const std::string& path);

    static bool fileExistInBundle(const std::string& relativePath);
    // The first entry (in name order) of the folder that begins with the prefix; every later one is
    // logged as a duplicate.
    static std::optional<std::string> getFileNameInDir(const std::string& dir, const std::string& prefix);
    // The same in the bundle's folder, whose listing is read once for the process (the bundle does not
    // change while the app runs); other folders are read fresh on every call.
    static std::optional<std::string> getFileNameInBundleWithPrefix(const std::string& prefix);
    // Entry names in name order; nullopt when the folder cannot be listed.
    static std::optional<std::vector<std::string>> getAllFileNameOfDirectory(const std::string& dir);
    static int getContentNumInDir(const std::string& dir);
    static void clearAllContentsOfDirectory(const std::string& dir);

    // The largest text file split into lines: every line becomes its own string, so a megabyte of empty
    // lines already takes tens of megabytes.
    static constexpr std::size_t kMaxLineFileSize = std::size_t(1) << 20;
    // The bundle text file name.type split at every "\n"; nullopt, logged, for a file above kMaxLineFileSize
    // or not UTF-8.
    static std::optional<std::vector<std::string>> readFileLineByLineWithName(const std::string& name,
                                                                              const std::string& type);
    // The bundle JSON file (name with extension), a dictionary or an array, within PropertyList::Limits.
    static std::optional<Value> getDictionaryFromFile(const std::string& fileName);

    // Encrypted text files, decrypted with the current resource password.
    static std::optional<std::string> readEncryptedFileWithPath(const std::string& path);
    static std::optional<std::string> readEncryptedFileWithName(const std::string& name,
                                                                const std::string& type);

    // Folder-relative.
    static std::shared_ptr<UIImage> readImageFromDir(const std::string& dir, const std::string& name);
    // Always PNG bytes, whatever the name's extension.
    static bool saveImage(const std::shared_ptr<UIImage>& image, const std::string& dir,
                          const std::string& name);
    static bool saveFile(const Data& data, const std::string& dir, const std::string& name);
    static std::optional<Data> readFileFromPath(const std::string& path);
    static bool deleteImageFromDir(const std::string& dir, const std::string& name);
    // A keyed archive of the object, written atomically; a null object is a parameter error.
    static bool saveDictionary(const Value& object, const std::string& dir, const std::string& name);
    static bool saveDictionary(const Coding& object, const std::string& dir, const std::string& name);
    static std::optional<Value> readDictionaryFromDir(const std::string& dir, const std::string& name);
    // Fills an archivable object from the file; false when missing or refused.
    static bool readDictionaryFromDir(const std::string& dir, const std::string& name, Coding& object);
};
