/*
 * Carries a downloaded file from received bytes to live copy and keeps the outcome per file. A
 * derived puller appends an item for a request, save writes the bytes, and replace then swaps the
 * files. Both record their result as a status on the item found by name, and the query methods
 * work from those items alone without looking at the disk.
 */
#include "engine/AFBasePuller.h"

#include <filesystem>
#include <system_error>

#include "foundation/UIImage+Encryption.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PasswordCryptor.h"

// Static, so a derived class hides it rather than overriding it; a call made through the base
// class ends up here.
void AFBasePuller::setServerDirectory(const std::string&) {
    TLOG_ERROR("never call here...");
}

void AFBasePuller::setServerArea(std::int64_t) {
    TLOG_ERROR("never call here...");
}

std::string AFBasePuller::itemPath(const std::string&) {
    TLOG_ERROR("never call here...");
    return {};
}

bool AFBasePuller::initWithBaseURL(const std::string& baseURL) {
    if (!HTTPClient::initWithBaseURL(baseURL)) {
        return false;
    }
    // Items are dropped only once the client has accepted the new URL; after a failure the old
    // list remains.
    items_.clear();
    return true;
}

// The four ways out each set a status first, so a caller may ignore the result and ask loaded or
// status later.
bool AFBasePuller::save(const Data& data, const std::string& path, bool encrypt, const std::string& name) {
    // The old file stays until the new bytes are validated, encrypted and written beside it.
    if (!validate(data, name)) {
        setStatus(AFInfo::kStatusInvalid, name);
        TLOG_ERROR("Fail to validate data:{}", Log::excerpt(std::string(data.begin(), data.end())));
        return false;
    }
    Data bytes = data;
    if (encrypt) {
        bytes = PasswordCryptor::encrypt(data, UIImageEncryption::encryptKey());
        // Empty output is how a failed encryption shows; stopping here keeps it from being written
        // as an empty file.
        if (bytes.empty()) {
            setStatus(AFInfo::kStatusEncryptFailed, name);
            TLOG_ERROR("Encryp file[{}] fail: {}", name, "encryption failed");
            return false;
        }
    }
    const auto folder = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent folder, so there is nothing to create. A folder that could
    // not be created shows up as a failed write below.
    if (!folder.empty() && !FileSystem::isDirectory(folder)) {
        FileSystem::createDirectories(folder);
    }
    if (!FileSystem::writeFileAtomically(path, bytes)) {
        setStatus(AFInfo::kStatusWriteFailed, name);
        TLOG_ERROR("Fail to save file:{}", name);
        return false;
    }
    setStatus(AFInfo::kStatusSaved, name);
    return true;
}

bool AFBasePuller::validate(const Data&, const std::string&) {
    return true;
}

bool AFBasePuller::replace(const std::string& name) {
    const std::string live = pathOfItem(name);
    const std::string fresh = newPathOfItem(name);
    const std::string bak = bakPathOfItem(name);
    if (!FileSystem::fileExists(fresh)) {
        return false;
    }
    std::error_code error;
    if (FileSystem::fileExists(live)) {
        std::filesystem::remove(bak, error);
        // Failing to delete the old backup does not count by itself; the rename that follows
        // decides.
        error.clear();
        std::filesystem::rename(live, bak, error);
        if (error) {
            TLOG_ERROR("Fail to move {} to {}\nerror:{}", live, bak, error.message());
            setStatus(AFInfo::kStatusMoveFailed, name);
            return false;
        }
    }
    // On a first download there is no live file, so this is the only move and no backup is made.
    std::filesystem::rename(fresh, live, error);
    if (error) {
        TLOG_ERROR("Fail to move {} to {}\nerror:{}", fresh, live, error.message());
        setStatus(AFInfo::kStatusMoveFailed, name);
        return false;
    }
    setStatus(AFInfo::kStatusReplaced, name);
    return true;
}

// Names may occur twice, as append does not check. The earliest item answers until it is removed.
std::shared_ptr<AFInfo> AFBasePuller::item(const std::string& name) const {
    for (const auto& item : items_) {
        if (item->name() == name) {
            return item;
        }
    }
    return nullptr;
}

bool AFBasePuller::loaded(const std::string& name) const {
    const auto s = status(name);
    // A successful swap overwrites the saved status, so both values mean that the download
    // arrived.
    return s == AFInfo::kStatusSaved || s == AFInfo::kStatusReplaced;
}

bool AFBasePuller::replaced(const std::string& name) const {
    return status(name) == AFInfo::kStatusReplaced;
}

bool AFBasePuller::prepared(const std::string& name) const {
    auto found = item(name);
    return !found || found->prepared();
}

bool AFBasePuller::prepared() const {
    // One failed item settles the answer. With no items at all the result is true.
    if (failed()) {
        return false;
    }
    for (const auto& item : items_) {
        if (!item->prepared()) {
            return false;
        }
    }
    return true;
}

bool AFBasePuller::failed(const std::string& name) const {
    auto found = item(name);
    return found && found->failed();
}

bool AFBasePuller::failed() const {
    for (const auto& item : items_) {
        if (item->failed()) {
            return true;
        }
    }
    return false;
}

void AFBasePuller::remove(const std::string& name) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if ((*it)->name() == name) {
            items_.erase(it);
            // Leaves at once, because erasing invalidates the iterator; a second item of the same
            // name stays.
            return;
        }
    }
}

std::uint32_t AFBasePuller::status(const std::string& name) const {
    auto found = item(name);
    return found ? found->status() : AFInfo::kStatusNone;
}

void AFBasePuller::setStatus(std::uint32_t status, const std::string& name) {
    if (auto found = item(name)) {
        found->setStatus(status);
    }
}
