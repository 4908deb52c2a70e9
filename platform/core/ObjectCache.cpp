/*
 * Keeps objects by key in memory and, in encoded form, as one file per key on disk. A lookup tries
 * memory first, then reads, checks and decodes the file and remembers the result; a store fills
 * memory at once and writes the file either on the calling thread or on the cache's queue. Expiry
 * is judged from the time in the file's header and applies to disk entries only. mutex_ guards
 * memory and the age limit, diskMutex_ the files; expiry checks take mutex_ while diskMutex_ is
 * held, so the reverse nesting would risk deadlock.
 */
#include "platform/core/ObjectCache.h"

#include "platform/core/Crypto.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/KeyedArchive.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// Every disk entry begins with this header: magic, format version, then the wall time of storing as the
// bits of a little-endian double. The time is kept exactly (a file's own time stamp would round it).
constexpr char kMagic[4] = {'T', 'K', 'O', 'C'};
constexpr std::uint32_t kFormatVersion = 1;
// 4 bytes of magic, 4 of version and 8 of time; the payload starts right after, at offset 16.
constexpr std::size_t kHeaderSize = 16;

// Lowest byte first whatever the machine's own order: the value 1 in 4 bytes becomes 01 00 00 00.
// getLE is the inverse and does no bounds check, so its caller must know that offset + bytes lies
// within the data.
void putLE(Data& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

std::uint64_t getLE(const Data& in, std::size_t offset, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint64_t(in[offset + i]) << (8 * i);
    return value;
}

Data makeEntry(double storedAt, const Data& payload) {
    Data entry(kMagic, kMagic + sizeof kMagic);
    entry.reserve(kHeaderSize + payload.size());
    putLE(entry, kFormatVersion, 4);
    std::uint64_t bits;
    std::memcpy(&bits, &storedAt, sizeof bits);
    putLE(entry, bits, 8);
    entry.insert(entry.end(), payload.begin(), payload.end());
    return entry;
}

// The header's time, or nullopt for a file that is not one of ours.
// Cache files are named by a 32-digit MD5; anything else in the folder (a write in progress) is left alone.
bool isEntryFileName(const std::string& name) {
    if (name.size() != 32) return false;
    for (char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Needs only the first 16 bytes, so cleanDisk can pass a bare header. The size test comes first
// because the reads after it rely on it.
std::optional<double> entryTime(const Data& entry) {
    if (entry.size() < kHeaderSize || std::memcmp(entry.data(), kMagic, 4) != 0 ||
        getLE(entry, 4, 4) != kFormatVersion)
        return std::nullopt;
    std::uint64_t bits = getLE(entry, 8, 8);
    double storedAt;
    std::memcpy(&storedAt, &bits, sizeof storedAt);
    return storedAt;
}

} // namespace

ObjectCache& ObjectCache::sharedCache() {
    static ObjectCache cache("default");
    return cache;
}

ObjectCache::ObjectCache(std::string nameSpace, std::string diskDirectory)
    : nameSpace_(std::move(nameSpace)), diskDirectory_(std::move(diskDirectory)),
      queue_(DispatchQueue::create("ObjectCache." + nameSpace_)) {
    // Starts OpenSSL before a process-wide cache is complete, so that OpenSSL's exit-time clean-up runs
    // after that cache's destructor has stopped its queue (whose thread hashes keys).
    Crypto::md5Hex({});
}

ObjectCache::~ObjectCache() {
    // Queued stores capture this, so they must have run before the members go away.
    waitForPendingStores();
}

void ObjectCache::setMaxCacheAge(double seconds) {
    std::lock_guard lock(mutex_);
    maxCacheAge_ = seconds;
}

double ObjectCache::maxCacheAge() const {
    std::lock_guard lock(mutex_);
    return maxCacheAge_;
}

std::string ObjectCache::diskDirectory() const {
    if (!diskDirectory_.empty()) return diskDirectory_;
    return FileSystem::joinPath(Sandbox::cachesDirectory(), nameSpace_);
}

std::string ObjectCache::diskPathForKey(const std::string& key) const {
    // Hashed so that no key, whatever it holds, can name a path outside the folder.
    return FileSystem::joinPath(diskDirectory(), Crypto::md5Hex(key));
}

// A negative limit means entries never expire. The comparison is strict: with a limit of 60, an
// entry stored at 100 is still good at 160 and expired at 161.
bool ObjectCache::isExpired(double storedAt) const {
    double maxAge = maxCacheAge();
    if (maxAge < 0) return false;
    return RunLoop::main().wallTime() - storedAt > maxAge;
}

bool ObjectCache::writeEntry(const std::string& key, const Data& payload) {
    // An entry readEntry would drop unread is not written: the old one, if any, stays.
    if (payload.size() > kMaxEntryFileSize - kHeaderSize) {
        TLOG_ERROR("Cache write refused: key={} ({} bytes, more than an entry holds)", key, payload.size());
        return false;
    }
    std::string folder = diskDirectory();
    if (!FileSystem::isDirectory(folder) && !FileSystem::createDirectories(folder)) {
        TLOG_ERROR("Create dir[{}] error", folder);
        return false;
    }
    std::lock_guard diskLock(diskMutex_);
    if (!FileSystem::writeFileAtomically(diskPathForKey(key),
                                         makeEntry(RunLoop::main().wallTime(), payload))) {
        TLOG_ERROR("Cache write failed: key={}", key);
        return false;
    }
    return true;
}

std::optional<Data> ObjectCache::readEntry(const std::string& key) {
    std::string path = diskPathForKey(key);
    // Held through both the read and the removal of a bad or expired file; otherwise a store in
    // between could have its fresh entry deleted.
    std::lock_guard diskLock(diskMutex_);
    if (!FileSystem::fileExists(path)) return std::nullopt;
    std::string reason = "no entry header";
    auto entry = FileSystem::readFile(path, kMaxEntryFileSize, &reason);
    auto storedAt = entry ? entryTime(*entry) : std::nullopt;
    if (!storedAt) {
        TLOG_WARN("Cache entry unreadable, dropped: key={} ({})", key, reason);
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return std::nullopt;
    }
    if (isExpired(*storedAt)) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return std::nullopt;
    }
    return Data(entry->begin() + kHeaderSize, entry->end());
}

// A memory hit returns with neither decoding nor an age check. The decoder runs with no lock held,
// and an empty result is not remembered, so the next call reads the disk again.
std::any ObjectCache::objectForKey(const std::string& key, const Decoder& decode) {
    {
        std::lock_guard lock(mutex_);
        auto it = memory_.find(key);
        if (it != memory_.end()) return it->second;
    }
    auto data = readEntry(key);
    if (!data || !decode) return {};
    std::any object = decode(*data);
    if (object.has_value()) {
        std::lock_guard lock(mutex_);
        memory_[key] = object;
    }
    return object;
}

// Memory is filled before encoding, so the object can be found there even when this returns false:
// the result speaks only for the disk. A missing encoder or an empty payload writes no file.
bool ObjectCache::storeObject(const std::any& object, const std::string& key, const Encoder& encode) {
    {
        std::lock_guard lock(mutex_);
        memory_[key] = object;
    }
    Data payload = encode ? encode() : Data{};
    if (payload.empty()) return false;
    return writeEntry(key, payload);
}

void ObjectCache::storeObjectAsync(const std::any& object, const std::string& key, Encoder encode,
                                   Completion completion) {
    {
        std::lock_guard lock(mutex_);
        memory_[key] = object;
    }
    // The encoder runs after this call may have returned, so it must own whatever it uses. The
    // completion is called on the queue, after the write attempt.
    queue_->async([this, key, encode = std::move(encode), completion = std::move(completion)] {
        Data payload = encode ? encode() : Data{};
        bool stored = !payload.empty() && writeEntry(key, payload);
        if (completion) completion(stored);
    });
}

std::optional<Value> ObjectCache::valueForKey(const std::string& key) {
    std::any object = objectForKey(key, [](const Data& data) -> std::any {
        auto value = KeyedArchive::unarchiveObjectWithData(data);
        if (!value) return {};
        return *value;
    });
    // The pointer form of any_cast gives null instead of throwing, so a key whose memory object is
    // of another type, or that has no object, yields nullopt.
    if (const Value* value = std::any_cast<Value>(&object)) return *value;
    return std::nullopt;
}

bool ObjectCache::storeValue(const Value& value, const std::string& key) {
    // Capturing by reference is fine here because storeObject calls the encoder before it returns.
    return storeObject(value, key, [&value] { return KeyedArchive::archivedDataWithRootObject(value); });
}

std::optional<Data> ObjectCache::diskDataForKey(const std::string& key) {
    return readEntry(key);
}

// Bypasses memory, so objectForKey keeps returning an object already held there. Unlike
// storeObject it accepts empty data: the file is then just the header and reads back as an empty
// payload, not as a missing entry.
bool ObjectCache::storeDataToDisk(const Data& data, const std::string& key) {
    return writeEntry(key, data);
}

// Reads the whole entry rather than testing for the file, so an unreadable or expired one counts
// as absent and is deleted on the way.
bool ObjectCache::diskDataExists(const std::string& key) {
    return readEntry(key).has_value();
}

void ObjectCache::removeObjectForKey(const std::string& key) {
    {
        std::lock_guard lock(mutex_);
        memory_.erase(key);
    }
    std::lock_guard diskLock(diskMutex_);
    std::error_code ec;
    std::filesystem::remove(diskPathForKey(key), ec);
}

void ObjectCache::clearMemory() {
    std::lock_guard lock(mutex_);
    memory_.clear();
}

void ObjectCache::clearDisk() {
    std::lock_guard diskLock(diskMutex_);
    std::error_code ec;
    // Takes the folder itself too; the next writeEntry creates it again.
    std::filesystem::remove_all(diskDirectory(), ec);
    if (ec) TLOG_ERROR("Clear cache dir[{}] error: {}", diskDirectory(), ec.message());
}

void ObjectCache::cleanDisk() {
    std::lock_guard diskLock(diskMutex_);
    std::error_code ec;
    std::filesystem::directory_iterator it(diskDirectory(), ec);
    if (ec) return;
    for (const auto& file : it) {
        if (!file.is_regular_file(ec) || !isEntryFileName(file.path().filename().string())) continue;
        Data header(kHeaderSize);
        std::ifstream in(file.path(), std::ios::binary);
        in.read(reinterpret_cast<char*>(header.data()), std::streamsize(kHeaderSize));
        // Shrunk to what was really read: a 10-byte file leaves 10 bytes, which entryTime refuses,
        // so the file is removed like an expired one.
        header.resize(std::size_t(in.gcount()));
        auto storedAt = entryTime(header);
        if (!storedAt || isExpired(*storedAt)) std::filesystem::remove(file.path(), ec);
    }
}

void ObjectCache::waitForPendingStores() {
    // Relies on the queue running its blocks in order: the empty block's turn comes only after the
    // stores queued before it.
    queue_->sync([] {});
}
