/*
 * Tests the fetching of video details, from a list of ids to mapped entries, with a local HTTP
 * server in place of the video services. A request first looks in the cache; ids without a fresh
 * entry go to the client chosen by the interface language, and the answer is mapped, stamped,
 * stored and handed to the success block. A failure block gets the error together with any fresh
 * cached entries. The wall clock is set by hand, so the ages of entries are exact.
 */
#include "ads/VideoFetchClient.h"
#include "ads/VideoFetchCache.h"
#include "ads/YoukuHTTPClient.h"
#include "ads/YoutubeHTTPClient.h"

#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "support/LocalHTTPServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

// An upper limit for waiting, not a delay: a lost answer fails the test instead of hanging it.
constexpr double kPatience = 20;
// A fixed time makes the stored stamps predictable, such as "1700000000".
constexpr double kNow = 1700000000;

// Each requested id becomes one item / video of the answer.
std::string youtubeAnswer(const std::string& ids) {
    std::string items;
    for (const auto& id : VideoDataHTTPClient::splitIDs(ids)) {
        if (!items.empty()) items += ",";
        items += R"({"id":")" + id + R"(","snippet":{"title":"T)" + id +
                 R"(","channelTitle":"C","thumbnails":{"high":{"url":"http://img/)" + id +
                 R"(.jpg"}}},"statistics":{"viewCount":"12","likeCount":"3"}})";
    }
    return R"({"kind":"youtube#videoListResponse","items":[)" + items + "]}";
}

std::string youkuAnswer(const std::string& ids) {
    std::string videos;
    for (const auto& id : VideoDataHTTPClient::splitIDs(ids)) {
        if (!videos.empty()) videos += ",";
        // The view count is a JSON number and the up count a string, so the mapping has to accept
        // both. Two picture sizes are given to show which one is chosen.
        videos += R"({"id":")" + id + R"(","title":"Y)" + id + R"(","bigThumbnail":"http://big/)" + id +
                  R"(","thumbnail":"http://small/)" + id +
                  R"(","view_count":1024,"up_count":"8","user":{"name":"U"},"link":"http://v.youku/)" + id +
                  "\"}";
    }
    return R"({"total":2,"videos":[)" + videos + "]}";
}

// Records what a fetch delivered. The optionals tell a block that was not called from one called
// with an empty list, and the call count reveals a missing or double answer.
struct Outcome {
    int calls = 0;
    std::optional<std::vector<VideoFetchData>> videos;
    std::optional<HTTPError> error;
    std::vector<VideoFetchData> cached;

    VideoFetchSuccess success() {
        // The lambda keeps a pointer to this object, so an Outcome must stay in place and alive
        // until its request has ended.
        return [this](const std::vector<VideoFetchData>& v) { ++calls, videos = v; };
    }
    VideoFetchFailure failure() {
        return [this](const HTTPError& e, const std::vector<VideoFetchData>& c) {
            ++calls, error = e, cached = c;
        };
    }
    std::vector<std::string> ids() const {
        return videos ? VideoFetchCache::getVideoIDsArrayFromVideoInfoArray(*videos)
                      : std::vector<std::string>{};
    }
};

class VideoFetchClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data directory moves to the temporary folder before the defaults are touched, which
        // keeps the tests away from real user data.
        ASSERT_TRUE(Sandbox::setDataDirectory(root));
        defaults().resetForTesting();
        Settings::shared().resetForTesting();
        loop.resetForTesting();
        loop.useManualClock();
        loop.setWallTime(kNow);
        YoukuHTTPClient::resetForTesting();
        YoutubeHTTPClient::resetForTesting();
        // One base address ends in a slash and the other does not; both have to lead to the routes
        // registered below.
        ASSERT_TRUE(Settings::shared().override("YoutubeAPIBaseURL", server.baseURL() + "/"));
        ASSERT_TRUE(Settings::shared().override("YoukuAPIBaseURL", server.baseURL()));
        server.routeHandler("/youtube/v3/videos", [](const LocalHTTPServer::Request& r) {
            auto id = r.params.find("id");
            return LocalHTTPServer::Response{
                200, "application/json", youtubeAnswer(id == r.params.end() ? "" : id->second), {}, 0};
        });
        server.routeHandler("/v2/videos/show_batch.json", [](const LocalHTTPServer::Request& r) {
            auto id = r.params.find("video_ids");
            return LocalHTTPServer::Response{
                200, "text/plain", youkuAnswer(id == r.params.end() ? "" : id->second), {}, 0};
        });
        // Comes last because it configures the API client, which needs the server's addresses
        // already in the settings.
        setLanguage("en");
    }
    void TearDown() override {
        YoukuHTTPClient::resetForTesting();
        YoutubeHTTPClient::resetForTesting();
        loop.resetForTesting();
        Settings::shared().resetForTesting();
        defaults().resetForTesting();
    }

    static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
    // The language decides which service is used, and it is read when the API is configured.
    // Writing the preference alone would leave the earlier client in place.
    static void setLanguage(const char* language) {
        defaults().setObject("AppleLanguages", ValueArray{Value(language)});
        VideoFetchClient::configAPI();
    }

    // Also works for a cache hit, where the block has run before the wait begins. A timeout here
    // leaves only this helper, so callers still check the outcome before they read it.
    void fetch(const std::vector<std::string>& ids, Outcome& outcome) {
        VideoFetchClient::fetchVideoInfo(ids, outcome.success(), outcome.failure());
        ASSERT_TRUE(loop.runUntil([&] { return outcome.calls > 0; }, kPatience));
    }

    TempDir temp{"tavik-videofetch"};
    // Initialized from temp, so it must stay declared after it.
    const std::string root = temp.path();
    RunLoop& loop = RunLoop::main();
    LocalHTTPServer server;
};

// Makes an entry of a chosen age; the stamp is kept as text in whole seconds, as the cache stores
// it.
VideoFetchData entry(const std::string& id, std::uint32_t stamp) {
    VideoFetchData data;
    data.videoID = id;
    data.title = "t" + id;
    data.cacheTimestamp = std::to_string(stamp);
    return data;
}

} // namespace

TEST_F(VideoFetchClientTest, YoutubeAnswerIsMappedAndCachedAndRepeatsAreAskedOnce) {
    LogCapture capture(true);
    Outcome first;
    // The repeated id is dropped before sending, so the server sees "a,b" and the answer holds two
    // videos.
    fetch({"a", "b", "a"}, first);
    ASSERT_TRUE(first.videos);
    ASSERT_EQ(first.ids(), (std::vector<std::string>{"a", "b"}));
    const VideoFetchData& a = first.videos->at(0);
    EXPECT_EQ(a.thumbnail, "http://img/a.jpg");
    EXPECT_EQ(a.title, "Ta");
    EXPECT_EQ(a.viewCount, "12");
    EXPECT_EQ(a.likeCount, "3");
    EXPECT_EQ(a.author, "C");
    EXPECT_EQ(a.linkUrl, "https://www.youtube.com/watch?v=a");
    EXPECT_EQ(a.cacheTimestamp, "1700000000");
    EXPECT_FALSE(a.cachePlistIDAndPage);
    EXPECT_TRUE(capture.hasMessage("Try to send Youtube request: videos", LogFlagInfo));

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].params.find("id")->second, "a,b");
    EXPECT_EQ(requests[0].params.find("part")->second, "snippet,statistics");
    EXPECT_EQ(requests[0].params.find("key")->second, Settings::shared().string("YoutubeAPIKey"));

    // Everything fresh: answered at once from the cache, nothing sent.
    capture.clear();
    Outcome second;
    // Calls the client directly, without the waiting helper, to prove that a full cache hit
    // answers before the call returns.
    VideoFetchClient::fetchVideoInfo({"b", "a", "b"}, second.success(), second.failure());
    EXPECT_EQ(second.calls, 1);
    // The order is that of the store, not of the request, which began with b.
    EXPECT_EQ(second.ids(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(VideoFetchClientTest, OnlyTheIdsTheCacheLacksAreAskedFor) {
    VideoFetchCache::updateVideoInfoCache({entry("a", kNow - 10)});
    LogCapture capture(true);
    Outcome outcome;
    fetch({"a", "b"}, outcome);
    // The success block receives the newly fetched part alone. The cached a is not merged into it,
    // though the store holds both afterwards.
    EXPECT_EQ(outcome.ids(), std::vector<std::string>{"b"});
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].params.find("id")->second, "b");
    EXPECT_TRUE(capture.hasMessage("VideoID[a] hit cache!", LogFlagInfo));
    EXPECT_EQ(VideoFetchCache::getVideoIDsArrayFromVideoInfoArray(VideoFetchCache::storedEntries()),
              (std::vector<std::string>{"a", "b"}));
}

TEST_F(VideoFetchClientTest, AnEntryIsFreshForOneDayLessASecond) {
    struct Case {
        double age;
        bool answeredFromCache;
    };
    // A day has 86400 seconds, and an entry of exactly that age is already stale. An age of -1
    // stands for a clock that was set back: a stamp from the future is not fresh either.
    const Case cases[] = {{0, true}, {86399, true}, {86400, false}, {-1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        // Empties the store, so the seeding request really goes out and stamps its entry with kNow
        // in every case.
        defaults().removeObjectForKey(kVideoCacheUserDefaultKey);
        loop.setWallTime(kNow);
        Outcome seed;
        fetch({"v"}, seed);
        const std::size_t before = server.requests().size();

        loop.setWallTime(kNow + c.age);
        EXPECT_EQ(VideoFetchCache::hitCacheVideoInfoWithRequestIDs({"v"}).size(),
                  c.answeredFromCache ? 1u : 0u);
        // A stale entry is not returned but stays in the store until the next update.
        EXPECT_EQ(VideoFetchCache::storedEntries().size(), 1u);
        Outcome again;
        fetch({"v"}, again);
        EXPECT_EQ(server.requests().size(), before + (c.answeredFromCache ? 0 : 1));
        ASSERT_TRUE(again.videos);
        // A cache hit keeps the seed's stamp, while a new fetch takes the current time: 1700086400
        // for the age of 86400. The cast to an integer keeps decimals out of the text.
        EXPECT_EQ(again.videos->at(0).cacheTimestamp,
                  std::to_string(std::uint32_t(kNow + (c.answeredFromCache ? 0 : c.age))));
    }
}

TEST_F(VideoFetchClientTest, UpdatingReplacesInPlaceAppendsNewIdsAndPrunesStaleOnes) {
    // At the next update, five seconds later, "old" is 86005 seconds old and still within the day,
    // so it survives that one.
    VideoFetchCache::updateVideoInfoCache({entry("old", kNow - 86000), entry("a", kNow), entry("b", kNow)});
    VideoFetchData newer = entry("a", kNow + 5);
    newer.title = "new a";
    loop.setWallTime(kNow + 5);
    // a keeps its place and takes the new title. c comes twice but is stored once, with the stamp
    // of its first occurrence.
    VideoFetchCache::updateVideoInfoCache({entry("c", kNow + 5), newer, entry("c", kNow + 1)});
    auto stored = VideoFetchCache::storedEntries();
    ASSERT_EQ(VideoFetchCache::getVideoIDsArrayFromVideoInfoArray(stored),
              (std::vector<std::string>{"old", "a", "b", "c"}));
    EXPECT_EQ(stored[1].title, "new a");
    EXPECT_EQ(stored[3].cacheTimestamp, std::to_string(std::uint32_t(kNow + 5)));

    // A day after the first write only what was fetched since survives the next update.
    loop.setWallTime(kNow + 86400);
    // By now b is exactly 86400 seconds old and is pruned along with "old". a and c were stamped
    // five seconds later, so at 86395 they stay.
    VideoFetchCache::updateVideoInfoCache({entry("d", kNow + 86400)});
    EXPECT_EQ(VideoFetchCache::getVideoIDsArrayFromVideoInfoArray(VideoFetchCache::storedEntries()),
              (std::vector<std::string>{"a", "c", "d"}));
}

TEST_F(VideoFetchClientTest, YoukuBatchInAChineseInterface) {
    setLanguage("zh-Hans");
    Outcome outcome;
    fetch({"x1", "x2"}, outcome);
    ASSERT_TRUE(outcome.videos);
    ASSERT_EQ(outcome.videos->size(), 2u);
    const VideoFetchData& x = outcome.videos->at(0);
    EXPECT_EQ(x.videoID, "x1");
    // The big picture wins when both sizes are present; the playlist test covers an answer with
    // the small one alone.
    EXPECT_EQ(x.thumbnail, "http://big/x1");
    EXPECT_EQ(x.viewCount, "1024");
    EXPECT_EQ(x.likeCount, "8");
    EXPECT_EQ(x.author, "U");
    EXPECT_EQ(x.linkUrl, "http://v.youku/x1");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/v2/videos/show_batch.json");
    EXPECT_EQ(requests[0].params.find("video_ids")->second, "x1,x2");
    EXPECT_EQ(requests[0].params.find("client_id")->second, Settings::shared().string("YoukuClientID"));
}

// A playlist page is cached as a unit under its id and page number, joined as "P9_2". The size of
// the whole list, 57, travels on the first video, and the others carry "0".
TEST_F(VideoFetchClientTest, PlaylistPageCarriesTheTotalOnItsFirstVideoAndIsCachedByPage) {
    server.routeHandler("/v2/playlists/videos.json", [](const LocalHTTPServer::Request&) {
        return LocalHTTPServer::Response{
            200,
            "application/json",
            R"({"playlist_id":"P9","page":2,"total":57,"videos":[{"id":"p1","thumbnail":"t1"},{"id":"p2"},{"id":"p3"}]})",
            {},
            0};
    });
    setLanguage("zh-Hans");
    // Playlists need a configuration step of their own, made after the language has been switched.
    VideoFetchClient::configYoukuListAPI();
    Outcome outcome;
    VideoFetchClient::fetchVideoPlistInfo("P9", "2", outcome.success(), outcome.failure());
    ASSERT_TRUE(loop.runUntil([&] { return outcome.calls > 0; }, kPatience));
    ASSERT_TRUE(outcome.videos);
    ASSERT_EQ(outcome.videos->size(), 3u);
    EXPECT_EQ(outcome.videos->at(0).thumbnail, "t1");
    const char* totals[] = {"57", "0", "0"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(outcome.videos->at(i).cachePlistIDAndPage, "P9_2");
        EXPECT_EQ(outcome.videos->at(i).plistVideoTotalCount, totals[i]);
    }
    auto request = server.requests().at(0);
    EXPECT_EQ(request.params.find("count")->second, "20");
    EXPECT_EQ(request.params.find("page")->second, "2");
    EXPECT_EQ(request.params.find("playlist_id")->second, "P9");

    EXPECT_EQ(VideoFetchCache::hitCacheVideoStringWithRequestPlistIDAndPage("P9_2"), "P9_2");
    // Another page of the same list is a miss, because the page number is part of the key.
    EXPECT_EQ(VideoFetchCache::hitCacheVideoPlistIDWithRequesetPlistIDAndPage("P9_3"), std::nullopt);
    Outcome again;
    VideoFetchClient::fetchVideoPlistInfo("P9", "2", again.success(), again.failure());
    // Checked without running the loop: the stored page is answered inside the call, and the
    // server still has its single request.
    EXPECT_EQ(again.calls, 1);
    EXPECT_EQ(again.videos->size(), 3u);
    EXPECT_EQ(server.requests().size(), 1u);
}

// Walks through the failures in an order that matters: the entry for a is stored at the start and
// must still be there at the end, when the client is gone.
TEST_F(VideoFetchClientTest, EveryFailureReachesTheFailureBlock) {
    VideoFetchCache::updateVideoInfoCache({entry("a", kNow)});
    server.route("/youtube/v3/videos", 503, "application/json", "{}");
    Outcome down;
    fetch({"a", "b"}, down);
    ASSERT_TRUE(down.error);
    EXPECT_EQ(down.error->statusCode, 503);
    EXPECT_FALSE(down.videos);
    // The fresh cached part of the request comes along as a fallback.
    EXPECT_EQ(VideoFetchCache::getVideoIDsArrayFromVideoInfoArray(down.cached),
              std::vector<std::string>{"a"});

    // The status is 200 but the list of items is missing, so the fault is found in the mapping and
    // not in the transfer.
    server.route("/youtube/v3/videos", 200, "application/json", R"({"error":"quota"})");
    Outcome bad;
    // Asks for b because it is still uncached after the failed request; a would be answered from
    // the store.
    fetch({"b"}, bad);
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(bad.error->code, VideoFetchErrorCode::BadAnswer);

    Outcome method;
    // The method value 1 is refused inside the call, so the failure block has run without the
    // loop.
    YoutubeHTTPClient::sendRequest("videos", {{"id", Value("b")}}, 1, method.success(), method.failure());
    ASSERT_TRUE(method.error);
    EXPECT_EQ(method.error->code, VideoFetchErrorCode::UnsupportedMethod);

    Outcome playlist;
    // The interface is English here, and playlists are refused at once in that setup.
    VideoFetchClient::fetchVideoPlistInfo("P", "1", playlist.success(), playlist.failure());
    ASSERT_TRUE(playlist.error);
    EXPECT_EQ(playlist.error->code, VideoFetchErrorCode::NotAvailable);

    YoutubeHTTPClient::resetForTesting();
    Outcome noClient;
    VideoFetchClient::fetchVideoInfo({"b"}, noClient.success(), noClient.failure());
    ASSERT_TRUE(noClient.error);
    EXPECT_EQ(noClient.error->code, VideoFetchErrorCode::NoClient);
    // The cache still answers without a client.
    Outcome cachedOnly;
    // The store is consulted before the client is needed, so a full hit works even without one.
    VideoFetchClient::fetchVideoInfo({"a"}, cachedOnly.success(), cachedOnly.failure());
    EXPECT_EQ(cachedOnly.ids(), std::vector<std::string>{"a"});
}

TEST_F(VideoFetchClientTest, ArchiveRoundTripKeepsEveryField) {
    // One entry has the playlist fields set and the other leaves them out, since an absent value
    // must come back absent and not as an empty string.
    VideoFetchData data = entry("z", kNow);
    data.thumbnail = "th";
    data.linkUrl = "li";
    data.cachePlistIDAndPage = "P_1";
    data.plistVideoTotalCount = "0";
    auto back =
        VideoFetchCache::entriesFromArchive(VideoFetchCache::archiveFromEntries({data, entry("y", 1)}));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ(back->at(0), data);
    EXPECT_FALSE(back->at(1).cachePlistIDAndPage);
    // Bytes that are no archive give no result at all, which keeps unreadable data apart from an
    // archive with no entries.
    EXPECT_FALSE(VideoFetchCache::entriesFromArchive(Data{'n', 'o'}));
    // The first occurrence of an id decides its place, so the order of a request survives the
    // removal of repeats.
    EXPECT_EQ(VideoFetchClient::discardDuplicateElementInArray({"b", "a", "b", "c", "a"}),
              (std::vector<std::string>{"b", "a", "c"}));
}
