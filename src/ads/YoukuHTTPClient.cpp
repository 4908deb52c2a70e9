#include "ads/YoukuHTTPClient.h"

#include "ads/VideoFetchCache.h"
#include "platform/core/Log.h"

namespace {

std::shared_ptr<YoukuHTTPClient>& heldYoukuClient() {
    static std::shared_ptr<YoukuHTTPClient> client;
    return client;
}

} // namespace

bool YoukuHTTPClient::initWithRequestPrefix(const std::string& URLString) {
    auto client = std::make_shared<YoukuHTTPClient>();
    if (!client->initWithBaseURL(URLString)) {
        return false;
    }
    heldYoukuClient() = std::move(client);
    return true;
}

std::shared_ptr<YoukuHTTPClient> YoukuHTTPClient::sharedClient() {
    return heldYoukuClient();
}

void YoukuHTTPClient::sendRequest(const std::string& path, ValueDictionary parameters,
                                  std::int32_t requestMethod, VideoFetchSuccess success,
                                  VideoFetchFailure failure) {
    sendVideoIDRequest(heldYoukuClient(), path, std::move(parameters), "video_ids", requestMethod,
                       &VideoFetchData::videosFromYoukuAnswer, std::move(success), std::move(failure));
}

void YoukuHTTPClient::sendvideoPlistRequest(const std::string& path, ValueDictionary parameters,
                                            std::int32_t requestMethod, VideoFetchSuccess success,
                                            VideoFetchFailure failure) {
    const std::string key =
        VideoFetchData::text(parameters["playlist_id"]) + "_" + VideoFetchData::text(parameters["page"]);
    if (VideoFetchCache::hitCacheVideoStringWithRequestPlistIDAndPage(key)) {
        if (success) {
            success(VideoFetchCache::hitCacheVideoInfoWithRequestPlistIDAndPage(key));
        }
        return;
    }
    auto fail = [failure, key](const HTTPError& error) {
        TLOG_ERROR("[VideoFetch] Playlist request failed: {}", error.localizedDescription());
        if (failure) {
            failure(error, VideoFetchCache::hitCacheVideoInfoWithRequestPlistIDAndPage(key));
        }
    };
    auto client = heldYoukuClient();
    if (!checkSendable(client, requestMethod, fail)) {
        return;
    }
    getVideos(client, path, std::move(parameters), &VideoFetchData::videosFromYoukuPlaylistAnswer,
              std::move(success), std::move(fail));
}

void YoukuHTTPClient::resetForTesting() {
    heldYoukuClient().reset();
}
