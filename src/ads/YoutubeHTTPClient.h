#pragma once
// The YouTube Data API (v3) client for videos by id. The class holds one client.

#include "ads/VideoDataHTTPClient.h"

class YoutubeHTTPClient : public VideoDataHTTPClient, public SharedVideoDataClient<YoutubeHTTPClient> {
public:
    // Videos by the ids in "id" (comma-separated), with "part" and "key".
    static void sendRequest(const std::string& path, ValueDictionary parameters, std::int32_t requestMethod,
                            VideoFetchSuccess success, VideoFetchFailure failure);
};
