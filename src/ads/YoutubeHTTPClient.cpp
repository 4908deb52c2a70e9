#include "ads/YoutubeHTTPClient.h"

#include "platform/core/Log.h"

namespace {

std::shared_ptr<YoutubeHTTPClient>& heldYoutubeClient() {
    static std::shared_ptr<YoutubeHTTPClient> client;
    return client;
}

} // namespace

bool YoutubeHTTPClient::initWithRequestPrefix(const std::string& URLString) {
    auto client = std::make_shared<YoutubeHTTPClient>();
    if (!client->initWithBaseURL(URLString)) {
        return false;
    }
    heldYoutubeClient() = std::move(client);
    return true;
}

std::shared_ptr<YoutubeHTTPClient> YoutubeHTTPClient::sharedClient() {
    return heldYoutubeClient();
}

void YoutubeHTTPClient::sendRequest(const std::string& path, ValueDictionary parameters,
                                    std::int32_t requestMethod, VideoFetchSuccess success,
                                    VideoFetchFailure failure) {
    TLOG_INFO("Try to send Youtube request: {}", path);
    sendVideoIDRequest(heldYoutubeClient(), path, std::move(parameters), "id", requestMethod,
                       &VideoFetchData::videosFromYoutubeAnswer, std::move(success), std::move(failure));
}

void YoutubeHTTPClient::resetForTesting() {
    heldYoutubeClient().reset();
}
