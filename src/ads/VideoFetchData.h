#pragma once
// The display data of one online video, as the Youku and YouTube data services describe it, with the time
// it was fetched; kept in the video-data cache.

#include "platform/core/KeyedArchive.h"
#include "platform/core/Value.h"

#include <optional>
#include <string>
#include <vector>

class VideoFetchData : public Coding {
public:
    std::string videoID;
    std::string thumbnail;
    std::string title;
    std::string viewCount;
    std::string likeCount;
    std::string author;
    std::string linkUrl;
    // Unix seconds of fetching, as decimal text.
    std::string cacheTimestamp;
    // Playlist pages only: "<playlist id>_<page>".
    std::optional<std::string> cachePlistIDAndPage;
    // Playlist pages only: the playlist's total on the page's first video, "0" on the others.
    std::optional<std::string> plistVideoTotalCount;

    void encodeWithCoder(KeyedArchiver& coder) const override;
    bool initWithCoder(const KeyedUnarchiver& coder) override;

    // Decoding the services' answers; elements that are not objects are skipped. Each entry is stamped with
    // `timestamp`. Nullopt when the answer holds no list under its key.
    // A Youku batch answer: {"videos": [...]}.
    static std::optional<std::vector<VideoFetchData>> videosFromYoukuAnswer(const Value& answer,
                                                                            const std::string& timestamp);
    // A YouTube answer: {"items": [...]}.
    static std::optional<std::vector<VideoFetchData>> videosFromYoutubeAnswer(const Value& answer,
                                                                              const std::string& timestamp);
    // A Youku playlist page: {"videos": [...], "page": p, "playlist_id": id, "total": n}.
    static std::optional<std::vector<VideoFetchData>>
    videosFromYoukuPlaylistAnswer(const Value& answer, const std::string& timestamp);

    // A JSON scalar as the platform's "%@" writes it: strings as they are, numbers in decimal; else "".
    static std::string text(const Value& value);

    bool operator==(const VideoFetchData& other) const;
};
