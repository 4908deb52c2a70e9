#pragma once
// The entry point of the video-data service: display data of online videos by id or by playlist page, from
// the Youku open API in a Chinese interface and from the YouTube Data API otherwise, answered from the
// one-day cache where it can. Service addresses and credentials are the settings "YoukuAPIBaseURL",
// "YoukuClientID", "YoutubeAPIBaseURL" and "YoutubeAPIKey".

#include "ads/VideoDataHTTPClient.h"

#include <string>
#include <vector>

class VideoFetchClient {
public:
    // The client for video-id requests: Youku on its videos path in a Chinese interface, YouTube otherwise.
    static void configAPI();
    // Points the Youku client at its playlists path; call configAPI again before video-id requests.
    static void configYoukuListAPI();

    static void fetchVideoInfo(const std::vector<std::string>& videoIDs, VideoFetchSuccess success,
                               VideoFetchFailure failure);
    // Chinese interface only; elsewhere the failure block hears that playlists are not available.
    static void fetchVideoPlistInfo(const std::string& plistID, const std::string& videoPlistPage,
                                    VideoFetchSuccess success, VideoFetchFailure failure);

    static std::vector<std::string> discardDuplicateElementInArray(const std::vector<std::string>& array);
};
