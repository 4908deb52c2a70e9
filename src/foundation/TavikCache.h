#pragma once
// The key-value cache over the shared memory-and-disk object cache: images under their own key
// (synchronous lookup, asynchronous store), other values under the key followed by "###kv" (synchronous
// lookup and store). Disk entries live three days.

#include "platform/core/Value.h"

#include <memory>
#include <optional>
#include <string>

class ObjectCache;
class UIImage;

class TavikCache {
public:
    static constexpr double kMaxCacheAge = 259200; // 3 days, in seconds

    static TavikCache& sharedInstance();

    // The shared object cache itself, for callers that use its disk store directly.
    ObjectCache& sharedStore();

    // nullptr when the key is nil or nothing (decodable) is stored under it.
    std::shared_ptr<UIImage> searchImage(const std::optional<std::string>& key);
    // Returns at once; the store (and its log line) completes on the cache's queue.
    void updateImage(const std::shared_ptr<UIImage>& image, const std::optional<std::string>& key);
    // nullopt when the key is nil or nothing is stored under it.
    std::optional<Value> searchValue(const std::optional<std::string>& key);
    // A null value counts as nil. Stored in memory and on disk before returning.
    void updateValue(const Value& value, const std::optional<std::string>& key);

    static std::string specilKey(const std::string& key);

private:
    TavikCache();
};
