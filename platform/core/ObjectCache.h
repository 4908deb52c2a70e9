#pragma once
// A memory-and-disk object cache keyed by strings. The memory store keeps any object as it was given;
// the disk store keeps one file of bytes per key under <caches>/<namespace>/, named by the key's MD5, with
// the time of storing. Disk entries older than the age limit (on the run loop's wall clock) are dropped.
// Callable from any thread; asynchronous stores run in order on the cache's own serial queue.

#include "platform/core/Value.h"

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

class DispatchQueue;

class ObjectCache {
public:
    // Turns an object into the bytes kept on disk (empty: nothing to keep), and bytes back into an object
    // (an empty std::any when they do not decode).
    using Encoder = std::function<Data()>;
    using Decoder = std::function<std::any(const Data&)>;
    using Completion = std::function<void(bool storedOnDisk)>;

    static constexpr double kDefaultMaxCacheAge = 7 * 24 * 3600.0;
    // The largest disk entry read back: an entry is an archived object or a downloaded picture. A larger
    // file is dropped unread.
    static constexpr std::size_t kMaxEntryFileSize = std::size_t(64) << 20;

    // The process-wide cache, namespace "default".
    static ObjectCache& sharedCache();

    // diskDirectory empty: <Sandbox caches>/<nameSpace>, looked up at each use so it follows the sandbox.
    explicit ObjectCache(std::string nameSpace, std::string diskDirectory = {});
    ~ObjectCache();
    ObjectCache(const ObjectCache&) = delete;
    ObjectCache& operator=(const ObjectCache&) = delete;

    // Seconds a disk entry lives; an entry is dropped only once it is older than this. Negative: forever.
    void setMaxCacheAge(double seconds);
    double maxCacheAge() const;

    // ---- Any object, with the caller's coding for the disk.

    // Memory, then disk (decoded and put back in memory). Empty when absent, expired or undecodable.
    std::any objectForKey(const std::string& key, const Decoder& decode);
    // Memory at once; disk before returning. False when the disk write failed.
    bool storeObject(const std::any& object, const std::string& key, const Encoder& encode);
    // Memory at once; encoding and disk on the cache's queue, then `completion` there.
    void storeObjectAsync(const std::any& object, const std::string& key, Encoder encode,
                          Completion completion = {});

    // ---- Property-list values, kept on disk as keyed archives.

    std::optional<Value> valueForKey(const std::string& key);
    bool storeValue(const Value& value, const std::string& key);

    // ---- The disk store alone.

    std::optional<Data> diskDataForKey(const std::string& key);
    bool storeDataToDisk(const Data& data, const std::string& key);
    bool diskDataExists(const std::string& key);
    std::string diskPathForKey(const std::string& key) const;
    std::string diskDirectory() const;

    void removeObjectForKey(const std::string& key);
    void clearMemory();
    void clearDisk();
    // Deletes every disk entry older than the age limit.
    void cleanDisk();
    // Waits until every asynchronous store queued so far has finished.
    void waitForPendingStores();

private:
    bool writeEntry(const std::string& key, const Data& payload);
    std::optional<Data> readEntry(const std::string& key);
    bool isExpired(double storedAt) const;

    std::string nameSpace_;
    std::string diskDirectory_;
    mutable std::mutex mutex_; // the memory store and the age limit
    std::mutex diskMutex_;     // one disk operation at a time, so a check-then-remove cannot race a write
    std::unordered_map<std::string, std::any> memory_;
    double maxCacheAge_ = kDefaultMaxCacheAge;
    std::shared_ptr<DispatchQueue> queue_;
};
