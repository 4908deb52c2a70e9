// Video-data answers from the Youku and YouTube services, and the cache's archive read back from user
// defaults. Every decoded entry must survive the cache's archive unchanged, and a YouTube link must stay on
// the watch page whatever the id holds.
#include "ads/VideoFetchCache.h"
#include "ads/VideoFetchData.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto answer = PropertyList::fromJSON(text)) {
        std::vector<VideoFetchData> all;
        for (auto decoded : {VideoFetchData::videosFromYoukuAnswer(*answer, "1"),
                             VideoFetchData::videosFromYoutubeAnswer(*answer, "1"),
                             VideoFetchData::videosFromYoukuPlaylistAnswer(*answer, "1")})
            if (decoded) all.insert(all.end(), decoded->begin(), decoded->end());
        if (auto youtube = VideoFetchData::videosFromYoutubeAnswer(*answer, "1"))
            for (const auto& video : *youtube) {
                const std::string link = video.linkUrl;
                if (link.rfind("https://www.youtube.com/watch?v=", 0) != 0) __builtin_trap();
                if (link.find_first_of("&#/", 32) != std::string::npos) __builtin_trap();
            }
        if (!all.empty()) {
            auto back = VideoFetchCache::entriesFromArchive(VideoFetchCache::archiveFromEntries(all));
            if (!back || *back != all) __builtin_trap();
        }
    }
    (void)VideoFetchCache::entriesFromArchive(Data(data, data + size));
    return 0;
}
