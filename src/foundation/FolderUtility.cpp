/*
 * Finds the app's folders and reads, writes, lists and deletes files in them, reporting trouble by
 * a false, null or empty result and usually a log line. Functions that take a folder and a file
 * name first check the name, then resolve a relative folder against Documents, and only then touch
 * the disk. Bundle resources are looked up through Bundle instead, and the bundle's own listing is
 * cached for prefix searches. Dictionaries are stored as keyed archives through one shared write
 * routine, while encrypted text is decrypted in memory and returned only if it is valid UTF-8.
 */
#include "foundation/FolderUtility.h"

#include "foundation/UIImage+Encryption.h"
#include "platform/core/Bundle.h"
#include "platform/core/FileSystem.h"
#include "platform/core/KeyedArchive.h"
#include "platform/core/Log.h"
#include "platform/core/PasswordCryptor.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UTF8.h"
#include "platform/graphics/UIImage.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* kNull = "(null)";

std::string orNull(const std::string& text) {
    return text.empty() ? kNull : text;
}

// A folder that begins with a slash is used as it stands; "photos" becomes the "photos" folder
// under Documents.
std::string absoluteFolder(const std::string& dir) {
    if (!dir.empty() && dir.front() == '/') return dir;
    return FileSystem::joinPath(FolderUtility::applicationDocumentsDirectory(), dir);
}

// Names from outside data must not climb out of the folder they are joined to.
bool checkFileName(const std::string& name, const char* operation) {
    if (FileSystem::isPlainFileName(name)) return true;
    TLOG_ERROR("{}: refused file name[{}]", operation, name);
    return false;
}

// The byte length of a new-line character at `at` (LF, VT, FF, CR, NEL, LS, PS), else 0.
std::size_t newlineLength(std::string_view text, std::size_t at) {
    // Works on UTF-8 bytes: LF to CR are single bytes, NEL is C2 85, and LS and PS are E2 80 A8
    // and E2 80 A9. The caller must pass an index inside the text.
    auto c = std::uint8_t(text[at]);
    if (c >= 0x0A && c <= 0x0D) return 1;
    // Past the end this yields 0, which matches none of the expected bytes, so a sequence cut off
    // at the end is not taken for a new line.
    auto next = [&](std::size_t k) { return at + k < text.size() ? std::uint8_t(text[at + k]) : 0; };
    if (c == 0xC2 && next(1) == 0x85) return 2;
    if (c == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) return 3;
    return 0;
}

// A saved keyed archive's bytes: nullopt, silently, when there is none; logged when it cannot be read.
std::optional<Data> readArchiveFile(const std::string& path) {
    if (!FileSystem::fileExists(path)) return std::nullopt;
    std::string reason;
    auto bytes = FileSystem::readFile(path, PropertyList::kMaxFileSize, &reason);
    if (!bytes) TLOG_ERROR("Read dictionary[{}] failed: {}", path, reason);
    return bytes;
}

} // namespace

std::string FolderUtility::applicationDocumentsDirectory() {
    return Sandbox::documentsDirectory();
}

std::string FolderUtility::applicationTavikDataDirectory() {
    return FileSystem::joinPath(applicationDocumentsDirectory(), tavikDataDirLastComponentName());
}

std::string FolderUtility::applicationCachesDirectory() {
    return Sandbox::cachesDirectory();
}

std::string FolderUtility::dirHome() {
    return Sandbox::homeDirectory();
}

std::string FolderUtility::dirLib() {
    return Sandbox::libraryDirectory();
}

std::string FolderUtility::dirTmp() {
    return Sandbox::tmpDirectory();
}

// Makes the folder with its missing parents, and clears away an item that is not a folder if one
// stands at the path. initFolder differs there: it leaves such an item alone and fails.
bool FolderUtility::createDirectory(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    // symlink_status looks at the link itself, so a link whose target is gone also counts as an
    // item in the way; a plain existence test would miss it.
    if (fs::exists(fs::symlink_status(path, ec))) {
        TLOG_ERROR("[{}] is not a dictory.", path);
        fs::remove(path, ec);
    }
    fs::create_directories(path, ec);
    // The final state is tested as well as the error code. The second code, check, keeps that test
    // from overwriting the message that is logged from ec.
    if (std::error_code check; ec || !fs::is_directory(path, check)) {
        TLOG_ERROR("Create dir[{}] error: {}", path, ec ? ec.message() : "not a folder");
        return false;
    }
    TLOG_INFO("Create dir[{}] success", path);
    return true;
}

bool FolderUtility::initFolder(const std::string& path) {
    std::error_code ec;
    // Links are followed here, so a link to a folder is accepted as the folder.
    auto status = fs::status(path, ec);
    if (fs::is_directory(status)) return true;
    if (fs::exists(status)) {
        // A file where the folder should be is no folder: callers would write into nothing.
        TLOG_ERROR("Create dir[{}] fail: {}", path, "a file stands at the path");
        return false;
    }
    fs::create_directories(path, ec);
    if (std::error_code check; ec || !fs::is_directory(path, check)) {
        TLOG_ERROR("Create dir[{}] fail: {}", path, ec ? ec.message() : "not a folder");
        return false;
    }
    return true;
}

bool FolderUtility::fileExistInBundle(const std::string& relativePath) {
    return FileSystem::fileExists(FileSystem::joinPath(Bundle::mainBundle().bundlePath(), relativePath));
}

namespace {

// The names beginning with the prefix sit together in the sorted listing, from the prefix's place on.
std::optional<std::string> firstWithPrefix(const std::vector<std::string>& sortedNames,
                                           const std::string& prefix) {
    auto it = std::lower_bound(sortedNames.begin(), sortedNames.end(), prefix);
    if (it == sortedNames.end() || !it->starts_with(prefix)) return std::nullopt;
    const std::string& first = *it;
    // Further matches are logged but do not change the result; the loop ends at the first name
    // without the prefix.
    for (++it; it != sortedNames.end() && it->starts_with(prefix); ++it) {
        TLOG_ERROR("[UIInfo]: Two png files have same prefix({}), first={}, second={}", prefix, first, *it);
    }
    return first;
}

// The bundle does not change while the app runs: its listing is read once per folder. Layout records look
// up many prefixes, and a bundle holds thousands of files.
std::shared_ptr<const std::vector<std::string>> bundleListing(const std::string& dir) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const std::vector<std::string>>> listings;
    // The lock is held while the folder is read, so two threads asking for the same folder at once
    // cause a single listing.
    std::lock_guard lock(mutex);
    auto found = listings.find(dir);
    if (found != listings.end()) return found->second;
    auto names = FolderUtility::getAllFileNameOfDirectory(dir);
    // A folder that cannot be listed is not remembered: it may appear (tests lay bundles out as they go).
    if (!names) return nullptr;
    // The list is shared and constant, so a caller can go on searching it after the lock is
    // released.
    auto listing = std::make_shared<const std::vector<std::string>>(std::move(*names));
    listings.emplace(dir, listing);
    return listing;
}

} // namespace

std::optional<std::string> FolderUtility::getFileNameInDir(const std::string& dir,
                                                           const std::string& prefix) {
    // Read from disk on every call, unlike the bundle search below, so files added or removed
    // meanwhile are seen.
    auto names = getAllFileNameOfDirectory(dir);
    if (!names) return std::nullopt;
    return firstWithPrefix(*names, prefix);
}

std::optional<std::string> FolderUtility::getFileNameInBundleWithPrefix(const std::string& prefix) {
    auto names = bundleListing(Bundle::mainBundle().bundlePath());
    if (!names) return std::nullopt;
    return firstWithPrefix(*names, prefix);
}

// Gives the bare names of the direct entries, sub-folders included. An empty folder yields an
// empty list, and nullopt means that the folder could not be listed.
std::optional<std::vector<std::string>> FolderUtility::getAllFileNameOfDirectory(const std::string& dir) {
    std::error_code ec;
    std::vector<std::string> names;
    fs::directory_iterator it(dir, ec), end;
    if (ec) return std::nullopt;
    for (; it != end; it.increment(ec)) {
        if (ec) return std::nullopt;
        names.push_back(it->path().filename().string());
    }
    // A failed increment turns the iterator into the end iterator and so leaves the loop; without
    // this test a partial list would pass for a complete one.
    if (ec) return std::nullopt;
    // Sorted, so that the first match of a prefix does not depend on the file system.
    std::sort(names.begin(), names.end());
    return names;
}

// A folder that cannot be listed counts as 0, the same as an empty one.
int FolderUtility::getContentNumInDir(const std::string& dir) {
    auto names = getAllFileNameOfDirectory(dir);
    return names ? int(names->size()) : 0;
}

// The folder itself stays. All names are collected before the first removal, so nothing is deleted
// under a running iterator.
void FolderUtility::clearAllContentsOfDirectory(const std::string& dir) {
    auto names = getAllFileNameOfDirectory(dir);
    if (!names) return;
    for (const auto& name : *names) {
        // Each entry has its own error code and a failure is passed over, so one entry that cannot
        // be removed does not keep the others.
        std::error_code ec;
        fs::remove_all(FileSystem::joinPath(dir, name), ec);
    }
}

std::optional<std::vector<std::string>> FolderUtility::readFileLineByLineWithName(const std::string& name,
                                                                                  const std::string& type) {
    auto path = Bundle::mainBundle().pathForResource(name, type);
    if (!path) {
        TLOG_ERROR("File[{}.{}] not exists", name, type);
        return std::nullopt;
    }
    // Preset for the file that is read but then fails the UTF-8 check, which gives no reason of
    // its own.
    std::string reason = "not UTF-8 text";
    const auto file = FileSystem::readTextFile(*path, kMaxLineFileSize, &reason);
    if (!file || !UTF8::isValid(*file)) {
        TLOG_ERROR("Read file[{}.{}] failed: {}", name, type, reason);
        return std::nullopt;
    }
    // Every new-line character ends an item, so "\r\n" leaves an empty item between its two halves.
    std::vector<std::string> lines;
    // A view into the file's text, which therefore has to live until the loop is done; the lines
    // themselves are copies.
    const std::string_view text = *file;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = newlineLength(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        // For "a\r\nb" this adds "a" at the CR and an empty item at the LF, and the code after the
        // loop adds "b".
        lines.emplace_back(text.substr(start, i - start));
        i += length;
        start = i;
    }
    // The rest after the last new line is added even when empty, so "a\n" gives two items and an
    // empty file gives one.
    lines.emplace_back(text.substr(start));
    return lines;
}

std::optional<Value> FolderUtility::getDictionaryFromFile(const std::string& fileName) {
    // Only the last dot separates the extension: "ui.layout.json" is looked up as "ui.layout" with
    // type "json". Without a dot the type is empty.
    auto dot = fileName.rfind('.');
    std::string base = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
    auto path = Bundle::mainBundle().pathForResource(base, extension);
    if (!path) {
        TLOG_ERROR("Local config file[{}] not exists", fileName);
        return std::nullopt;
    }
    std::string problem;
    // Reading and parsing share one problem text, so the log line at the end gives the reason of
    // whichever step failed.
    auto text = FileSystem::readTextFile(*path, PropertyList::kMaxFileSize, &problem);
    // Parsed once, element by element within the reader's budget; the parser's own error text is kept.
    auto value = text ? PropertyList::fromJSON(*text, {}, &problem) : std::nullopt;
    // Like the platform's parser without options: the top level is an object or an array.
    if (value && !(value->isDictionary() || value->isArray())) {
        problem = "the top level is neither an object nor an array";
        value.reset();
    }
    if (!value) {
        TLOG_ERROR("Local config file[{}] not json format: {}", fileName, problem);
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> FolderUtility::readEncryptedFileWithPath(const std::string& path) {
    if (path.empty()) {
        TLOG_ERROR("Encrypted file[{}] not exists", kNull);
        return std::nullopt;
    }
    std::string error;
    auto bytes = PasswordCryptor::readContainerFile(path, &error, PropertyList::kMaxFileSize);
    // An existing file that gave no bytes is reported with its reason; a missing path or a folder
    // falls through to the "no data" message below.
    if (!bytes && FileSystem::fileExists(path) && !FileSystem::isDirectory(path)) {
        TLOG_ERROR("Decrypt file[{}] failed: {}", path, error); // too large or unreadable
        return std::nullopt;
    }
    if (!bytes || bytes->empty()) {
        TLOG_ERROR("Encrypted file[{}] no data", path);
        return std::nullopt;
    }
    auto plain = PasswordCryptor::decrypt(*bytes, UIImageEncryption::encryptKey(), &error);
    if (!plain) {
        TLOG_ERROR("Decrypt file[{}] failed: {}", path, error);
        return std::nullopt;
    }
    // The result is handed on as text, so plain bytes that are not valid UTF-8 are refused instead
    // of returned.
    if (!UTF8::isValid(*plain)) {
        TLOG_ERROR("Decrypt file[{}] failed: {}", path, "the plain bytes are not UTF-8 text");
        return std::nullopt;
    }
    return std::string(plain->begin(), plain->end());
}

std::optional<std::string> FolderUtility::readEncryptedFileWithName(const std::string& name,
                                                                    const std::string& type) {
    auto path = Bundle::mainBundle().pathForResource(name, type, UIImageEncryption::encryptDir());
    // A resource that is not found becomes an empty path, which readEncryptedFileWithPath logs as
    // "(null)" and answers with nullopt.
    return readEncryptedFileWithPath(path.value_or(std::string()));
}

std::shared_ptr<UIImage> FolderUtility::readImageFromDir(const std::string& dir, const std::string& name) {
    if (!checkFileName(name, "Read image")) return nullptr;
    std::string path = FileSystem::joinPath(absoluteFolder(dir), name);
    // A missing file is an ordinary answer and is not logged, unlike one that exists but cannot be
    // read within the size limit.
    if (!FileSystem::fileExists(path)) return nullptr;
    std::string reason;
    auto bytes = FileSystem::readFile(path, UIImage::kMaxFileSize, &reason);
    if (!bytes) TLOG_ERROR("Read image[{}] failed: {}", path, reason);
    return bytes ? UIImage::imageWithData(*bytes) : nullptr;
}

bool FolderUtility::saveImage(const std::shared_ptr<UIImage>& image, const std::string& dir,
                              const std::string& name) {
    // The name and the image are checked before the folder is made, so a refused call leaves
    // nothing on disk.
    if (!checkFileName(name, "Save image")) return false;
    if (!image) {
        TLOG_ERROR("Save image[{}]: no image", name);
        return false;
    }
    std::string folder = absoluteFolder(dir);
    if (!FileSystem::isDirectory(folder) && !createDirectory(folder)) return false;
    // Always encoded as PNG, whatever extension the name has.
    Data png = UIImagePNGRepresentation(image);
    if (png.empty()) {
        TLOG_ERROR("Save image[{}]: PNG encoding failed", name);
        return false;
    }
    return FileSystem::writeFileAtomically(FileSystem::joinPath(folder, name), png);
}

bool FolderUtility::saveFile(const Data& data, const std::string& dir, const std::string& name) {
    if (!checkFileName(name, "Save file")) return false;
    std::string folder = absoluteFolder(dir);
    if (!FileSystem::isDirectory(folder) && !createDirectory(folder)) return false;
    return FileSystem::writeFileAtomically(FileSystem::joinPath(folder, name), data);
}

// The path goes on as given; a relative one is not placed under Documents as in the functions that
// take a folder.
std::optional<Data> FolderUtility::readFileFromPath(const std::string& path) {
    return FileSystem::readFile(path);
}

bool FolderUtility::deleteImageFromDir(const std::string& dir, const std::string& name) {
    if (!checkFileName(name, "Delete image")) return false;
    std::string path = FileSystem::joinPath(absoluteFolder(dir), name);
    std::error_code ec;
    // The link itself is tested and removed, not its target, so a link that leads nowhere can
    // still be deleted. A missing file gives false, which is why deletePhotoFromGallery looks for
    // the file again before it reports a failure.
    if (!fs::exists(fs::symlink_status(path, ec))) return false;
    return fs::remove(path, ec) && !ec;
}

namespace {

// Archives and writes under the exception guard; `archive` makes the bytes (empty when it cannot).
template <typename Archive>
bool writeArchive(const std::string& dir, const std::string& name, Archive archive) {
    // The name is not checked here: callers must have passed checkArchiveParameters first.
    std::string folder = absoluteFolder(dir);
    std::string path = FileSystem::joinPath(folder, name);
    try {
        std::error_code ec;
        // The error is not examined, because a folder that could not be made shows up as a failed
        // write below.
        fs::create_directories(folder, ec);
        // The bytes are made inside the try block, so an exception thrown while the object is
        // being encoded becomes a log line and false.
        Data bytes = archive();
        if (bytes.empty()) {
            TLOG_ERROR("Save dictionary to path[{}] fail: {}", path, "the object cannot be archived");
            return false;
        }
        // The write's own result: a failed write must not look like a saved file.
        if (!FileSystem::writeFileAtomically(path, bytes)) {
            TLOG_ERROR("Save dictionary to path[{}] fail: {}", path, "the file cannot be written");
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        TLOG_ERROR("Save dictionary to path[{}] fail: {}", path, e.what());
        return false;
    }
}

bool checkArchiveParameters(const std::string& object, const std::string& dir, const std::string& name) {
    // Stricter than absoluteFolder, which takes an empty folder as relative: here it is a
    // parameter error.
    if (!dir.empty() && FileSystem::isPlainFileName(name)) return true;
    TLOG_ERROR("Param error: dictionary={}, dir={}, name={}", object, orNull(dir), orNull(name));
    return false;
}

} // namespace

bool FolderUtility::saveDictionary(const Value& object, const std::string& dir, const std::string& name) {
    // A null value is refused before any archiving, so nothing is written and a file saved earlier
    // under the name stays.
    if (object.isNull()) {
        TLOG_ERROR("Param error: dictionary={}, dir={}, name={}", kNull, orNull(dir), orNull(name));
        return false;
    }
    if (!checkArchiveParameters(object.description(), dir, name)) return false;
    return writeArchive(dir, name, [&] { return KeyedArchive::archivedDataWithRootObject(object); });
}

bool FolderUtility::saveDictionary(const Coding& object, const std::string& dir, const std::string& name) {
    // The object has no description to log here, so a fixed text stands in its place.
    if (!checkArchiveParameters("<object>", dir, name)) return false;
    return writeArchive(dir, name, [&] { return KeyedArchive::archivedDataWithRootObject(object); });
}

// A refused name, a missing file and an unreadable one all give nullopt; the log tells the first
// and the last apart, and a missing file is silent.
std::optional<Value> FolderUtility::readDictionaryFromDir(const std::string& dir, const std::string& name) {
    if (!checkFileName(name, "Read dictionary")) return std::nullopt;
    std::string path = FileSystem::joinPath(absoluteFolder(dir), name);
    auto bytes = readArchiveFile(path);
    if (!bytes) return std::nullopt;
    return KeyedArchive::unarchiveObjectWithData(*bytes);
}

bool FolderUtility::readDictionaryFromDir(const std::string& dir, const std::string& name, Coding& object) {
    if (!checkFileName(name, "Read dictionary")) return false;
    std::string path = FileSystem::joinPath(absoluteFolder(dir), name);
    auto bytes = readArchiveFile(path);
    // The object is passed to the unarchiver only when bytes were read, so a refused name or a
    // missing file leaves it untouched.
    return bytes && KeyedArchive::unarchiveObjectWithData(*bytes, object);
}
