/*
 * Turns the answers of the video services into one common record and moves that record in and out
 * of the keyed archive. The three decoders find the list with path, skip elements that are not
 * objects and convert each field with text, so missing or oddly typed fields become empty strings
 * instead of errors. encodeWithCoder and initWithCoder share one table of field names, which keeps
 * the two directions in step.
 */
#include "ads/VideoFetchData.h"

#include <cctype>

namespace {

// The ten fields under their own names, for the archive.
template <typename Data, typename Visit> void forEachString(Data& data, Visit visit) {
    // These names are the keys of archives already stored on devices: after a rename, the field of
    // an older entry would read as empty. The two optional playlist fields are handled apart,
    // because their absence has to survive the round trip.
    visit("videoID", data.videoID);
    visit("thumbnail", data.thumbnail);
    visit("title", data.title);
    visit("viewCount", data.viewCount);
    visit("likeCount", data.likeCount);
    visit("author", data.author);
    visit("linkUrl", data.linkUrl);
    visit("cacheTimestamp", data.cacheTimestamp);
}

// Follows the keys one level at a time and gives null as soon as a level is not a dictionary, so
// {"user": "x"} with the keys user, name gives null. The result refers into `root`, which must
// outlive it.
const Value& path(const Value& root, std::initializer_list<const char*> keys) {
    const Value* value = &root;
    for (const char* key : keys) {
        if (!value->isDictionary()) {
            return Value::null();
        }
        value = &(*value)[key];
    }
    return *value;
}

// `video` must be a dictionary, which the callers check. The thumbnail key is passed in because
// batch answers are read under "bigThumbnail" and playlist pages under "thumbnail". The playlist
// fields stay unset here.
VideoFetchData fromYouku(const Value& video, const char* thumbnailKey, const std::string& timestamp) {
    VideoFetchData data;
    data.videoID = VideoFetchData::text(video["id"]);
    data.thumbnail = VideoFetchData::text(video[thumbnailKey]);
    data.title = VideoFetchData::text(video["title"]);
    data.viewCount = VideoFetchData::text(video["view_count"]);
    data.likeCount = VideoFetchData::text(video["up_count"]);
    data.author = VideoFetchData::text(path(video, {"user", "name"}));
    data.linkUrl = VideoFetchData::text(video["link"]);
    data.cacheTimestamp = timestamp;
    return data;
}

// Keeps only the characters a query value may carry unescaped, so an id cannot reshape the link.
std::string watchURL(const std::string& videoID) {
    std::string escaped;
    // The unsigned type matters: isalnum must not get a negative value, and the shift below has to
    // give an index from 0 to 15. An "&" is 0x26, so it becomes "%" with hex[2] and hex[6], "%26".
    for (unsigned char c : videoID) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            escaped += char(c);
        } else {
            static const char* hex = "0123456789ABCDEF";
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        }
    }
    return "https://www.youtube.com/watch?v=" + escaped;
}

} // namespace

void VideoFetchData::encodeWithCoder(KeyedArchiver& coder) const {
    forEachString(*this, [&](const char* key, const std::string& value) { coder.encodeString(value, key); });
    // An unset field is not written at all, so decoding gives nullopt again and not an empty
    // string.
    if (cachePlistIDAndPage) {
        coder.encodeString(*cachePlistIDAndPage, "cachePlistIDAndPage");
    }
    if (plistVideoTotalCount) {
        coder.encodeString(*plistVideoTotalCount, "plistVideoTotalCount");
    }
}

// Succeeds even when keys are missing; those strings become "". An entry without a time stamp thus
// loads, but isFresh reads its stamp as 0 and treats it as stale.
bool VideoFetchData::initWithCoder(const KeyedUnarchiver& coder) {
    forEachString(*this,
                  [&](const char* key, std::string& value) { value = coder.decodeString(key).value_or(""); });
    cachePlistIDAndPage = coder.decodeString("cachePlistIDAndPage");
    plistVideoTotalCount = coder.decodeString("plistVideoTotalCount");
    return true;
}

// Lets a service send a count as a number or as text: 1500 and "1500" both give "1500". Null,
// arrays and dictionaries give "".
std::string VideoFetchData::text(const Value& value) {
    if (value.isString()) {
        return value.string();
    }
    if (value.isInteger()) {
        return std::to_string(value.asInt());
    }
    if (value.isReal() || value.isBool()) {
        return value.description();
    }
    return {};
}

std::optional<std::vector<VideoFetchData>>
VideoFetchData::videosFromYoukuAnswer(const Value& answer, const std::string& timestamp) {
    const Value& videos = path(answer, {"videos"});
    // This also catches an answer that is not a dictionary, since path gives null for it. An empty
    // list passes and gives no entries, which getVideos treats as success, not as a bad answer.
    if (!videos.isArray()) {
        return std::nullopt;
    }
    std::vector<VideoFetchData> out;
    for (const Value& video : videos.array()) {
        if (video.isDictionary()) {
            out.push_back(fromYouku(video, "bigThumbnail", timestamp));
        }
    }
    return out;
}

std::optional<std::vector<VideoFetchData>>
VideoFetchData::videosFromYoutubeAnswer(const Value& answer, const std::string& timestamp) {
    const Value& items = path(answer, {"items"});
    if (!items.isArray()) {
        return std::nullopt;
    }
    std::vector<VideoFetchData> out;
    for (const Value& item : items.array()) {
        if (!item.isDictionary()) {
            continue;
        }
        VideoFetchData data;
        // The id is expected as plain text; an object in its place would give "" and a link
        // without an id.
        data.videoID = text(item["id"]);
        data.thumbnail = text(path(item, {"snippet", "thumbnails", "high", "url"}));
        data.title = text(path(item, {"snippet", "title"}));
        data.viewCount = text(path(item, {"statistics", "viewCount"}));
        data.likeCount = text(path(item, {"statistics", "likeCount"}));
        data.author = text(path(item, {"snippet", "channelTitle"}));
        // The link is not taken from the answer but built from the id, so the id has to be set
        // first.
        data.linkUrl = watchURL(data.videoID);
        data.cacheTimestamp = timestamp;
        out.push_back(std::move(data));
    }
    return out;
}

std::optional<std::vector<VideoFetchData>>
VideoFetchData::videosFromYoukuPlaylistAnswer(const Value& answer, const std::string& timestamp) {
    const Value& videos = path(answer, {"videos"});
    if (!videos.isArray()) {
        return std::nullopt;
    }
    // The key comes from the answer, not from the request: playlist_id "7" and page 2 give "7_2".
    // Indexing `answer` is fine here because finding the list in it has shown that it is a
    // dictionary.
    const std::string key = text(answer["playlist_id"]) + "_" + text(answer["page"]);
    const std::string total = text(answer["total"]);
    std::vector<VideoFetchData> out;
    for (const Value& video : videos.array()) {
        if (!video.isDictionary()) {
            continue;
        }
        VideoFetchData data = fromYouku(video, "thumbnail", timestamp);
        data.cachePlistIDAndPage = key;
        // Tests the output rather than the position in the list, so the total still lands on the
        // first entry kept when leading elements are skipped. A total of 45 gives "45", "0", "0",
        // and adding up the page gives 45 again.
        data.plistVideoTotalCount = out.empty() ? total : std::string("0");
        out.push_back(std::move(data));
    }
    return out;
}

// The time stamp counts too, so the same video fetched at two different seconds compares unequal.
// An unset playlist field differs from an empty one.
bool VideoFetchData::operator==(const VideoFetchData& other) const {
    return videoID == other.videoID && thumbnail == other.thumbnail && title == other.title &&
           viewCount == other.viewCount && likeCount == other.likeCount && author == other.author &&
           linkUrl == other.linkUrl && cacheTimestamp == other.cacheTimestamp &&
           cachePlistIDAndPage == other.cachePlistIDAndPage &&
           plistVideoTotalCount == other.plistVideoTotalCount;
}
