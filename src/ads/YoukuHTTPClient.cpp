/*
 * Sends video batch and playlist requests with the held client and gives each kind its own parser
 * for the answer. A playlist page is looked up in VideoFetchCache first, and a hit is answered
 * without a request.
 */
#include "ads/YoukuHTTPClient.h"

#include "ads/VideoFetchCache.h"
#include "platform/core/Log.h"

void YoukuHTTPClient::sendRequest(const std::string& path, ValueDictionary parameters,
                                  std::int32_t requestMethod, VideoFetchSuccess success,
                                  VideoFetchFailure failure) {
    sendVideoIDRequest(held(), path, std::move(parameters), "video_ids", requestMethod,
                       &VideoFetchData::videosFromYoukuAnswer, std::move(success), std::move(failure));
}

void YoukuHTTPClient::sendvideoPlistRequest(const std::string& path, ValueDictionary parameters,
                                            std::int32_t requestMethod, VideoFetchSuccess success,
                                            VideoFetchFailure failure) {
    // Built before parameters is moved into getVideos. Playlist "abc" with page "2" gives "abc_2",
    // the key for the hit test, the cached answer and the failure path.
    const std::string key =
        VideoFetchData::text(parameters["playlist_id"]) + "_" + VideoFetchData::text(parameters["page"]);
    if (VideoFetchCache::hitCacheVideoStringWithRequestPlistIDAndPage(key)) {
        if (success) {
            success(VideoFetchCache::hitCacheVideoInfoWithRequestPlistIDAndPage(key));
        }
        return;
    }
    // Wraps the caller's failure so that it also receives what the cache returns for this page. It
    // captures copies, so it does not depend on this call's locals.
    auto fail = [failure, key](const HTTPError& error) {
        TLOG_ERROR("[VideoFetch] Playlist request failed: {}", error.localizedDescription());
        if (failure) {
            failure(error, VideoFetchCache::hitCacheVideoInfoWithRequestPlistIDAndPage(key));
        }
    };
    auto client = held();
    if (!checkSendable(client, requestMethod, fail)) {
        return;
    }
    getVideos(client, path, std::move(parameters), &VideoFetchData::videosFromYoukuPlaylistAnswer,
              std::move(success), std::move(fail));
}
