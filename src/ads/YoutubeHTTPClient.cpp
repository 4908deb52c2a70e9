#include "ads/YoutubeHTTPClient.h"

#include "platform/core/Log.h"

namespace {

std::shared_ptr<YoutubeHTTPClient>& heldClient() {
    static std::shared_ptr<YoutubeHTTPClient> client;
    return client;
}

} // namespace

bool YoutubeHTTPClient::initWithRequestPrefix(const std::string& URLString) {
    auto client = std::make_shared<YoutubeHTTPClient>();
    if (!client->initWithBaseURL(URLString)) {
        return false;
    }
    heldClient() = std::move(client);
    return true;
}

std::shared_ptr<YoutubeHTTPClient> YoutubeHTTPClient::sharedClient() {
    return heldClient();
}

void YoutubeHTTPClient::sendRequest(const std::string& path, ValueDictionary parameters,
                                    std::int32_t requestMethod, VideoFetchSuccess success,
                                    VideoFetchFailure failure) {
    TLOG_INFO("Try to send Youtube request: {}", path);
    sendVideoIDRequest(heldClient(), path, std::move(parameters), "id", requestMethod,
                       &VideoFetchData::videosFromYoutubeAnswer, std::move(success), std::move(failure));
}

void YoutubeHTTPClient::resetForTesting() {
    heldClient().reset();
}
