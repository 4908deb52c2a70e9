/*
 * Picks the video service by interface language and builds the request parameters it expects. The
 * config methods set up the service's client and must run before a fetch that goes to the network;
 * the fetch methods then pass relative paths to that client. The language is read anew on each
 * call, so after a switch configAPI has to run again for the other service.
 */
#include "ads/VideoFetchClient.h"

#include "ads/YoukuHTTPClient.h"
#include "ads/YoutubeHTTPClient.h"
#include "foundation/UIInfo.h"
#include "platform/core/Settings.h"

#include <algorithm>

namespace {

// Strips all trailing slashes from the setting because `path` brings its own: "base//" and
// "/v2/videos/" give "base/v2/videos/".
std::string serviceURL(const char* setting, const char* path) {
    std::string root = Settings::shared().string(setting);
    while (!root.empty() && root.back() == '/') {
        root.pop_back();
    }
    return root + path;
}

} // namespace

void VideoFetchClient::configAPI() {
    if (UIInfo::isChinese()) {
        YoukuHTTPClient::initWithRequestPrefix(serviceURL("YoukuAPIBaseURL", "/v2/videos/"));
    } else {
        YoutubeHTTPClient::initWithRequestPrefix(serviceURL("YoutubeAPIBaseURL", "/youtube/v3/"));
    }
}

// Replaces the client that configAPI made for Youku, since both go through the same class-level
// client. The "videos.json" of fetchVideoPlistInfo counts on this path.
void VideoFetchClient::configYoukuListAPI() {
    YoukuHTTPClient::initWithRequestPrefix(serviceURL("YoukuAPIBaseURL", "/v2/playlists/"));
}

void VideoFetchClient::fetchVideoInfo(const std::vector<std::string>& videoIDs, VideoFetchSuccess success,
                                      VideoFetchFailure failure) {
    // Repeats must go before the request: sendVideoIDRequest compares the number of ids with the
    // number of cached entries, and "a,a" would never match the single entry for a.
    const std::string joined = VideoDataHTTPClient::joinIDs(discardDuplicateElementInArray(videoIDs));
    if (UIInfo::isChinese()) {
        ValueDictionary parameters{{"client_id", Value(Settings::shared().string("YoukuClientID"))},
                                   {"video_ids", Value(joined)}};
        YoukuHTTPClient::sendRequest("show_batch.json", std::move(parameters), VideoDataHTTPClient::kGET,
                                     std::move(success), std::move(failure));
    } else {
        // videosFromYoutubeAnswer reads titles, thumbnails and channel names from "snippet" and
        // the counts from "statistics"; without a part here, its fields would come out empty.
        ValueDictionary parameters{{"part", Value("snippet,statistics")},
                                   {"id", Value(joined)},
                                   {"key", Value(Settings::shared().string("YoutubeAPIKey"))}};
        YoutubeHTTPClient::sendRequest("videos", std::move(parameters), VideoDataHTTPClient::kGET,
                                       std::move(success), std::move(failure));
    }
}

void VideoFetchClient::fetchVideoPlistInfo(const std::string& plistID, const std::string& videoPlistPage,
                                           VideoFetchSuccess success, VideoFetchFailure failure) {
    // The failure block is called before this method returns, with an empty list; the cache is not
    // consulted.
    if (!UIInfo::isChinese()) {
        if (failure) {
            failure(VideoDataHTTPClient::makeError(VideoFetchErrorCode::NotAvailable,
                                                   "Playlists are only served in a Chinese interface."),
                    {});
        }
        return;
    }
    // The cache key of a page is made of playlist id and page, not of this count, so entries
    // fetched with another count keep the same key until they go stale.
    ValueDictionary parameters{{"client_id", Value(Settings::shared().string("YoukuClientID"))},
                               {"playlist_id", Value(plistID)},
                               {"page", Value(videoPlistPage)},
                               {"count", Value("20")}};
    YoukuHTTPClient::sendvideoPlistRequest("videos.json", std::move(parameters), VideoDataHTTPClient::kGET,
                                           std::move(success), std::move(failure));
}

// Keeps the first occurrence of each item and the order: b, a, b gives b, a. The search is linear
// per item, which suits short id lists.
std::vector<std::string>
VideoFetchClient::discardDuplicateElementInArray(const std::vector<std::string>& array) {
    std::vector<std::string> out;
    for (const auto& item : array) {
        if (std::find(out.begin(), out.end(), item) == out.end()) {
            out.push_back(item);
        }
    }
    return out;
}
