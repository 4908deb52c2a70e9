#pragma once
// The one-day cache of fetched video data: a keyed archive of one array of VideoFetchData in user defaults
// under "UserDefaultKey-VideoCache", one entry per video id. Only fresh entries (fetched less than 86,400
// seconds ago; a time stamp in the future counts as stale) are ever returned; stale ones are dropped at the
// next update.

#include "ads/VideoFetchData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kVideoCacheUserDefaultKey = "UserDefaultKey-VideoCache";

class VideoFetchCache {
public:
    static constexpr std::uint32_t kFreshSeconds = 86400;

    // The fresh entries whose id is among `ids`, in cache order.
    static std::vector<VideoFetchData> hitCacheVideoInfoWithRequestIDs(const std::vector<std::string>& ids);
    // Their ids, each logged as a hit.
    static std::vector<std::string> hitCacheVideoIDsWithRequestIDs(const std::vector<std::string>& ids);
    // The fresh entries of one playlist page ("<playlist id>_<page>"), in cache order.
    static std::vector<VideoFetchData> hitCacheVideoInfoWithRequestPlistIDAndPage(const std::string& key);
    // The key when a fresh entry carries it.
    static std::optional<std::string> hitCacheVideoStringWithRequestPlistIDAndPage(const std::string& key);
    static std::optional<std::string> hitCacheVideoPlistIDWithRequesetPlistIDAndPage(const std::string& key);

    // Merges new entries: a known id keeps its position with the new entry, a new id is appended; stale
    // entries are dropped. Written and flushed at once.
    static void updateVideoInfoCache(const std::vector<VideoFetchData>& entries);

    static std::vector<std::string>
    getVideoIDsArrayFromVideoInfoArray(const std::vector<VideoFetchData>& entries);
    // Appends each element of `other` that `array` does not yet hold.
    static void joinUniquelyArray(std::vector<std::string>& array, const std::vector<std::string>& other);

    // Every stored entry, fresh or not; empty when nothing (or nothing readable) is stored.
    static std::vector<VideoFetchData> storedEntries();
    // The archive's bytes as entries; nullopt when they are no archive of an array.
    static std::optional<std::vector<VideoFetchData>> entriesFromArchive(const Data& data);
    static Data archiveFromEntries(const std::vector<VideoFetchData>& entries);
    static bool isFresh(const VideoFetchData& entry, std::uint32_t now);
};
