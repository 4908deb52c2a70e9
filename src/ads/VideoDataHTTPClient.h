#pragma once
// What the Youku and YouTube video-data clients share: the JSON client set-up, the request that the cache
// answers first, and the errors of requests that cannot be sent or answered.

#include "ads/VideoFetchData.h"
#include "platform/core/HTTPClient.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The entries a request produced (freshly fetched or from the cache).
using VideoFetchSuccess = std::function<void(const std::vector<VideoFetchData>& videos)>;
// Every failure ends here, with the fresh cached entries of the request as a fallback.
using VideoFetchFailure =
    std::function<void(const HTTPError& error, const std::vector<VideoFetchData>& cached)>;

inline constexpr const char* kVideoFetchErrorDomain = "VideoFetchErrorDomain";

namespace VideoFetchErrorCode {
constexpr int NoClient = 1;          // the service's client was never configured
constexpr int UnsupportedMethod = 2; // only request method 0 (GET) is sent
constexpr int NotAvailable = 3;      // playlists exist only on the Chinese service
constexpr int BadAnswer = 4;         // the answer holds no video list
} // namespace VideoFetchErrorCode

class VideoDataHTTPClient : public HTTPClient {
public:
    static constexpr std::int32_t kGET = 0;

    // JSON both ways, "text/plain" and "text/html" accepted too.
    [[nodiscard]] bool initWithBaseURL(const std::string& baseURL) override;

    static HTTPError makeError(int code, const std::string& description);

    using Decoder = std::function<std::optional<std::vector<VideoFetchData>>(const Value& answer,
                                                                             const std::string& timestamp)>;
    // A video-id request: the cache answers when it holds every id fresh; otherwise only the missing ids
    // are asked for, the answer is decoded, cached and handed over.
    static void sendVideoIDRequest(const std::shared_ptr<HTTPClient>& client, const std::string& path,
                                   ValueDictionary parameters, const std::string& idParameter,
                                   std::int32_t requestMethod, const Decoder& decoder,
                                   VideoFetchSuccess success, VideoFetchFailure failure);

    // Splits "a,b,c" at ","; an empty text gives no ids.
    static std::vector<std::string> splitIDs(const std::string& joined);
    static std::string joinIDs(const std::vector<std::string>& ids);

protected:
    using FailureStep = std::function<void(const HTTPError& error)>;
    // False, after telling `fail`, when there is no client or the method is not GET.
    static bool checkSendable(const std::shared_ptr<HTTPClient>& client, std::int32_t requestMethod,
                              const FailureStep& fail);
    // GETs `path`, decodes the answer, caches the videos and hands them to `success`; errors go to `fail`.
    static void getVideos(const std::shared_ptr<HTTPClient>& client, const std::string& path,
                          ValueDictionary parameters, const Decoder& decoder, VideoFetchSuccess success,
                          FailureStep fail);
};

// The class-level client of one video service: one client with one base URL at a time.
template <class Client> class SharedVideoDataClient {
public:
    // Makes a new client on that base URL the class's client; false (client kept) when refused.
    static bool initWithRequestPrefix(const std::string& URLString) {
        auto client = std::make_shared<Client>();
        if (!client->initWithBaseURL(URLString)) return false;
        held() = std::move(client);
        return true;
    }
    static std::shared_ptr<Client> sharedClient() { return held(); }
    static void resetForTesting() { held().reset(); }

protected:
    static std::shared_ptr<Client>& held() {
        static std::shared_ptr<Client> client;
        return client;
    }
};
