/*
 * Stores an object as a keyed archive with a digest appended, and decodes a file only when the
 * digest recomputed over its archive matches. saveGameData and loadFromPath mirror each other, so
 * the root key, digest length and byte order must change together. Saving and removing act on the
 * path that loadInstanceWithPath sets after the load.
 */
#include "engine/BaseSaveGameData.h"

#include "foundation/FolderConstants.h"
#include "foundation/FolderUtility.h"
#include "platform/core/Crypto.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

constexpr const char* kBaseSaveGameDataRootKey = "archiverObject";
// The digest after the archive: MD5 as lower-case hex text.
constexpr std::size_t kBaseSaveGameDataDigestLength = 32;

// The length is separate because loading hashes only the front of a buffer that still ends in the
// digest.
std::string baseSaveGameDataDigest(const Data& archive, std::size_t length) {
    return Crypto::md5Hex(std::string_view(reinterpret_cast<const char*>(archive.data()), length));
}

} // namespace

std::string BaseSaveGameData::getFilePathWithDisplaySceneName(const std::string& sceneName) {
    const std::string folder = FolderConstants::configDirectory();
    if (!FileSystem::isDirectory(folder)) FolderUtility::createDirectory(folder);
    return FileSystem::joinPath(folder, sceneName);
}

bool BaseSaveGameData::loadFromPath(const std::string& path) {
    std::string reason;
    // The archive is held to the property-list limit when written; the digest comes on top.
    auto bytes =
        FileSystem::readFile(path, PropertyList::kMaxFileSize + kBaseSaveGameDataDigestLength, &reason);
    if (!bytes) {
        // A missing file is the ordinary new-game case and is not logged.
        if (FileSystem::fileExists(path)) TLOG_ERROR("Saved game[{}] unreadable: {}", path, reason);
        return false;
    }
    if (bytes->size() < kBaseSaveGameDataDigestLength) return false;
    // A 1032-byte file splits into a 1000-byte archive and its digest; the check above keeps this
    // from wrapping around.
    const std::size_t archiveLength = bytes->size() - kBaseSaveGameDataDigestLength;
    const std::string_view digest(reinterpret_cast<const char*>(bytes->data()) + archiveLength,
                                  kBaseSaveGameDataDigestLength);
    // The view points into bytes, so compare it before resize cuts the digest off.
    if (digest != baseSaveGameDataDigest(*bytes, archiveLength)) return false;
    bytes->resize(archiveLength);
    auto coder = KeyedUnarchiver::fromData(*bytes);
    // An archive without the object, or one the class refuses, is no saved game either.
    return coder && coder->decodeObject(kBaseSaveGameDataRootKey, *this);
}

bool BaseSaveGameData::saveGameData() const {
    KeyedArchiver coder;
    coder.encodeObject(*this, kBaseSaveGameDataRootKey);
    Data bytes = coder.finishEncoding();
    if (bytes.empty()) return false;
    const std::string digest = baseSaveGameDataDigest(bytes, bytes.size());
    bytes.insert(bytes.end(), digest.begin(), digest.end());
    return FileSystem::writeFileAtomically(filePath_, bytes);
}

void BaseSaveGameData::removeGameData() const {
    std::error_code ec;
    // remove also returns false, without an error, when there was no file, so that case takes the
    // else branch.
    if (std::filesystem::remove(filePath_, ec) && !ec) {
        TLOG_INFO("***************文件删除成功*****************");
    } else {
        TLOG_INFO("***************文件删除失败*****************");
    }
}

std::vector<BaseCodingObject::Field> BaseSaveGameData::ownFields() const {
    // loadInstanceWithPath sets both after decoding, so values from an archive would not last.
    return {field("_isExist", &BaseSaveGameData::isExist_), field("_filePath", &BaseSaveGameData::filePath_)};
}
