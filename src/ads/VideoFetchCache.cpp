/*
 * Keeps fetched videos as one archived array in user defaults and answers lookups by video id or
 * playlist page. Nothing is held in memory: each lookup reads and decodes the whole array through
 * storedEntries, drops stale entries and then filters. updateVideoInfoCache is the one writer; it
 * reads the array, merges the new entries and writes everything back.
 */
#include "ads/VideoFetchCache.h"

#include "foundation/Time.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Reads the clock once, so all entries are judged against the same moment. Moving out of the loop
// is fine because storedEntries returns a decoded copy.
std::vector<VideoFetchData> freshEntries() {
    const std::uint32_t now = Time::getUnixTime();
    std::vector<VideoFetchData> out;
    for (auto& entry : VideoFetchCache::storedEntries()) {
        if (VideoFetchCache::isFresh(entry, now)) {
            out.push_back(std::move(entry));
        }
    }
    return out;
}

} // namespace

bool VideoFetchCache::isFresh(const VideoFetchData& entry, std::uint32_t now) {
    // The leading integer of the text, as the platform's integerValue reads it.
    const auto stamp = static_cast<std::uint32_t>(std::strtoll(entry.cacheTimestamp.c_str(), nullptr, 10));
    // Unsigned subtraction covers future stamps without a second test: now 1000 and stamp 1100
    // wrap to 4294967196, far above 86400, so the entry is stale. An age of 86399 is fresh, 86400
    // is not. Text without a leading number reads as 0, which is stale at any present-day time.
    return static_cast<std::uint32_t>(now - stamp) < kFreshSeconds;
}

// An empty array gives an empty list, not nullopt, so storedEntries can tell an empty cache from
// an unreadable one. Elements that are not dictionaries are skipped and the rest is kept.
std::optional<std::vector<VideoFetchData>> VideoFetchCache::entriesFromArchive(const Data& data) {
    auto root = KeyedArchive::unarchiveObjectWithData(data);
    if (!root || !root->isArray()) {
        return std::nullopt;
    }
    std::vector<VideoFetchData> out;
    for (const Value& element : root->array()) {
        if (!element.isDictionary()) {
            continue;
        }
        VideoFetchData entry;
        if (entry.initWithCoder(KeyedUnarchiver::forEncodedValue(element))) {
            out.push_back(std::move(entry));
        }
    }
    return out;
}

Data VideoFetchCache::archiveFromEntries(const std::vector<VideoFetchData>& entries) {
    ValueArray array;
    for (const auto& entry : entries) {
        array.push_back(KeyedArchiver::encodedValue(entry));
    }
    return KeyedArchive::archivedDataWithRootObject(Value(std::move(array)));
}

// Nothing stored is the normal first run and is not logged; unreadable bytes are. Both give an
// empty list, so the next update starts afresh and overwrites the bytes.
std::vector<VideoFetchData> VideoFetchCache::storedEntries() {
    auto data = UserDefaults::standardUserDefaults().dataForKey(kVideoCacheUserDefaultKey);
    if (!data) {
        return {};
    }
    auto entries = entriesFromArchive(*data);
    if (!entries) {
        TLOG_ERROR("[VideoFetchCache] Unreadable cache under [{}]", kVideoCacheUserDefaultKey);
        return {};
    }
    return std::move(*entries);
}

std::vector<VideoFetchData>
VideoFetchCache::hitCacheVideoInfoWithRequestIDs(const std::vector<std::string>& ids) {
    std::vector<VideoFetchData> out;
    // Walks the entries rather than the ids, so an id repeated in the request still gives its
    // entry once.
    for (auto& entry : freshEntries()) {
        if (contains(ids, entry.videoID)) {
            out.push_back(std::move(entry));
        }
    }
    return out;
}

std::vector<std::string>
VideoFetchCache::hitCacheVideoIDsWithRequestIDs(const std::vector<std::string>& ids) {
    std::vector<std::string> out;
    for (const auto& entry : hitCacheVideoInfoWithRequestIDs(ids)) {
        TLOG_INFO("VideoID[{}] hit cache!", entry.videoID);
        out.push_back(entry.videoID);
    }
    return out;
}

std::vector<VideoFetchData>
VideoFetchCache::hitCacheVideoInfoWithRequestPlistIDAndPage(const std::string& key) {
    std::vector<VideoFetchData> out;
    for (auto& entry : freshEntries()) {
        // The whole key must match: "7_2" does not find entries of page "7_20". Entries fetched by
        // video id carry no key and are passed over.
        if (entry.cachePlistIDAndPage && *entry.cachePlistIDAndPage == key) {
            out.push_back(std::move(entry));
        }
    }
    return out;
}

std::optional<std::string>
VideoFetchCache::hitCacheVideoStringWithRequestPlistIDAndPage(const std::string& key) {
    // One fresh entry of the page is enough for a hit; the number of entries is not looked at.
    if (hitCacheVideoInfoWithRequestPlistIDAndPage(key).empty()) {
        return std::nullopt;
    }
    return key;
}

std::optional<std::string>
VideoFetchCache::hitCacheVideoPlistIDWithRequesetPlistIDAndPage(const std::string& key) {
    return hitCacheVideoStringWithRequestPlistIDAndPage(key);
}

// With a and b fresh and c stale in the store, new entries b and d give a, the new b, d. An entry
// is replaced whole; no field of the old one is carried over.
void VideoFetchCache::updateVideoInfoCache(const std::vector<VideoFetchData>& entries) {
    const std::uint32_t now = Time::getUnixTime();
    std::vector<VideoFetchData> stored;
    for (auto& entry : storedEntries()) {
        if (isFresh(entry, now)) {
            stored.push_back(std::move(entry));
        }
    }
    std::vector<std::string> ids = getVideoIDsArrayFromVideoInfoArray(stored);
    joinUniquelyArray(ids, getVideoIDsArrayFromVideoInfoArray(entries));

    std::vector<VideoFetchData> merged;
    merged.reserve(ids.size());
    for (const auto& id : ids) {
        auto byID = [&](const VideoFetchData& entry) { return entry.videoID == id; };
        // New entries are searched first, so they win over stored ones; if an id occurs twice
        // among them, the first is taken.
        auto fresh = std::find_if(entries.begin(), entries.end(), byID);
        if (fresh != entries.end()) {
            merged.push_back(*fresh);
        } else {
            // The result needs no check against end: each id came from one of the two lists, and
            // it was not found in the new entries.
            merged.push_back(*std::find_if(stored.begin(), stored.end(), byID));
        }
    }
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(kVideoCacheUserDefaultKey, Value(archiveFromEntries(merged)));
    defaults.synchronize();
}

std::vector<std::string>
VideoFetchCache::getVideoIDsArrayFromVideoInfoArray(const std::vector<VideoFetchData>& entries) {
    std::vector<std::string> ids;
    ids.reserve(entries.size());
    for (const auto& entry : entries) {
        ids.push_back(entry.videoID);
    }
    return ids;
}

// The test runs against the growing array, so repeats within `other` are appended once too.
// Repeats already in `array` stay.
void VideoFetchCache::joinUniquelyArray(std::vector<std::string>& array,
                                        const std::vector<std::string>& other) {
    for (const auto& item : other) {
        if (!contains(array, item)) {
            array.push_back(item);
        }
    }
}
