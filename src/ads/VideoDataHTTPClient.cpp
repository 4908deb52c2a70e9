/*
 * Answers video-id requests from the cache first and from the network for the ids left over.
 * sendVideoIDRequest splits the id list, looks it up, checks that a request can be sent and passes
 * the missing ids to getVideos, which decodes the answer, stores it and then calls success. Errors
 * on the way run through one failure step that adds the cached entries still fresh.
 */
#include "ads/VideoDataHTTPClient.h"

#include "ads/JSONClientSetup.h"
#include "ads/VideoFetchCache.h"
#include "foundation/Time.h"
#include "platform/core/Log.h"

#include <algorithm>

// The JSON set-up is applied only once the base class has accepted the URL; after a refusal
// SharedVideoDataClient keeps the client it had.
bool VideoDataHTTPClient::initWithBaseURL(const std::string& baseURL) {
    if (!HTTPClient::initWithBaseURL(baseURL)) {
        return false;
    }
    JSONClientSetup::apply(*this);
    return true;
}

HTTPError VideoDataHTTPClient::makeError(int code, const std::string& description) {
    HTTPError error;
    error.domain = kVideoFetchErrorDomain;
    error.code = code;
    error.description = description;
    return error;
}

// Empty pieces are kept: "a,,b" gives "a", "" and "b". For "a,b" the first round finds the comma
// at 1 and takes "a"; the second starts at 2, finds none and takes the rest.
std::vector<std::string> VideoDataHTTPClient::splitIDs(const std::string& joined) {
    std::vector<std::string> ids;
    if (joined.empty()) {
        return ids;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = joined.find(',', start);
        ids.push_back(joined.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return ids;
}

std::string VideoDataHTTPClient::joinIDs(const std::vector<std::string>& ids) {
    std::string joined;
    for (const auto& id : ids) {
        if (!joined.empty()) {
            joined += ',';
        }
        joined += id;
    }
    return joined;
}

void VideoDataHTTPClient::sendVideoIDRequest(const std::shared_ptr<HTTPClient>& client,
                                             const std::string& path, ValueDictionary parameters,
                                             const std::string& idParameter, std::int32_t requestMethod,
                                             const Decoder& decoder, VideoFetchSuccess success,
                                             VideoFetchFailure failure) {
    const std::vector<std::string> requested = splitIDs(VideoFetchData::text(parameters[idParameter]));
    std::vector<VideoFetchData> cached = VideoFetchCache::hitCacheVideoInfoWithRequestIDs(requested);
    // Comparing counts is enough because the cache holds one entry per id, provided the requested
    // ids are distinct. An empty request matches as 0 to 0 and succeeds with an empty list.
    if (cached.size() == requested.size()) {
        if (success) {
            success(cached);
        }
        return;
    }
    // Looks the cache up again when the error arrives, so entries that went stale in the meantime
    // are left out.
    auto fail = [failure, requested](const HTTPError& error) {
        TLOG_ERROR("[VideoFetch] Request failed: {}", error.localizedDescription());
        if (failure) {
            failure(error, VideoFetchCache::hitCacheVideoInfoWithRequestIDs(requested));
        }
    };
    // Checked after the cache, so a full hit is answered even with no client configured.
    if (!checkSendable(client, requestMethod, fail)) {
        return;
    }
    const std::vector<std::string> hits = VideoFetchCache::hitCacheVideoIDsWithRequestIDs(requested);
    std::vector<std::string> missing;
    for (const auto& id : requested) {
        if (std::find(hits.begin(), hits.end(), id) == hits.end()) {
            missing.push_back(id);
        }
    }
    // With "a,b,c" requested and b fresh in the cache, "a,c" is sent.
    parameters[idParameter] = Value(joinIDs(missing));

    getVideos(client, path, std::move(parameters), decoder, std::move(success), std::move(fail));
}

bool VideoDataHTTPClient::checkSendable(const std::shared_ptr<HTTPClient>& client, std::int32_t requestMethod,
                                        const FailureStep& fail) {
    if (!client) {
        fail(makeError(VideoFetchErrorCode::NoClient, "The video-data client is not configured."));
        return false;
    }
    if (requestMethod != kGET) {
        fail(makeError(VideoFetchErrorCode::UnsupportedMethod, "Only GET requests are sent."));
        return false;
    }
    return true;
}

void VideoDataHTTPClient::getVideos(const std::shared_ptr<HTTPClient>& client, const std::string& path,
                                    ValueDictionary parameters, const Decoder& decoder,
                                    VideoFetchSuccess success, FailureStep fail) {
    // Dereferences the client, so checkSendable must have passed. The callbacks hold copies
    // because they may run after this method has returned.
    client->GET(
        path, Value(std::move(parameters)),
        [decoder, success, fail](const std::shared_ptr<HTTPTask>&, const Value& answer) {
            // The stamp is the time the answer arrives, not the time of the request; isFresh
            // counts the day from it.
            auto videos = decoder(answer, std::to_string(Time::getUnixTime()));
            if (!videos) {
                fail(makeError(VideoFetchErrorCode::BadAnswer, "The answer holds no video list."));
                return;
            }
            // Stored before success runs, so a callback that starts another request already finds
            // these entries.
            VideoFetchCache::updateVideoInfoCache(*videos);
            if (success) {
                success(*videos);
            }
        },
        [fail](const std::shared_ptr<HTTPTask>&, const HTTPError& error) { fail(error); });
}
