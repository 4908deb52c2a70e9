#pragma once
// The Youku open API client: video batches on its videos path and playlist pages on its playlists path.
// The class holds one client with one base URL at a time.

#include "ads/VideoDataHTTPClient.h"

class YoukuHTTPClient : public VideoDataHTTPClient, public SharedVideoDataClient<YoukuHTTPClient> {
public:
    // Videos by the ids in "video_ids" (comma-separated), with "client_id".
    static void sendRequest(const std::string& path, ValueDictionary parameters, std::int32_t requestMethod,
                            VideoFetchSuccess success, VideoFetchFailure failure);
    // One playlist page: "playlist_id", "page", "count" and "client_id".
    static void sendvideoPlistRequest(const std::string& path, ValueDictionary parameters,
                                      std::int32_t requestMethod, VideoFetchSuccess success,
                                      VideoFetchFailure failure);
};
