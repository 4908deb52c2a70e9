/*
 * Logs the path and sends a batch request with the held client, naming "id" as the parameter for
 * the video ids and videosFromYoutubeAnswer as the parser.
 */
#include "ads/YoutubeHTTPClient.h"

#include "platform/core/Log.h"

void YoutubeHTTPClient::sendRequest(const std::string& path, ValueDictionary parameters,
                                    std::int32_t requestMethod, VideoFetchSuccess success,
                                    VideoFetchFailure failure) {
    TLOG_INFO("Try to send Youtube request: {}", path);
    sendVideoIDRequest(held(), path, std::move(parameters), "id", requestMethod,
                       &VideoFetchData::videosFromYoutubeAnswer, std::move(success), std::move(failure));
}
