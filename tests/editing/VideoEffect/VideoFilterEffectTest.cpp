// The filter effect: a movie with fine detail goes through the image filter graph into effectMovie.MOV, and
// the written pictures are compared with the source's; its place goes to the system log.

#include "editing/VideoEffect/VideoEffect.h"

#include "editing/VideoEditor/VideoTestSupport.h"
#include "foundation/FolderUtility.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/imagefilter/FilterContext.h"
#include "platform/imagefilter/FilterMovie.h"
#include "platform/media/MovieWriter.h"
#include "platform/ui/UIView.h"
#include "support/DamagedClips.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

constexpr int kDetailWidth = 96;
constexpr int kDetailHeight = 64;

// Half a second of stripes two pixels wide over a gradient, with a tone: pixellation cannot leave it alone.
std::string detailClip(const std::string& name, bool sound) {
    std::string path = FileSystem::joinPath(Sandbox::tmpDirectory(), name);
    std::filesystem::remove(path);
    MovieWriter::Settings settings;
    settings.width = kDetailWidth;
    settings.height = kDetailHeight;
    settings.sound = sound;
    settings.x264Preset = "ultrafast";
    MovieWriter writer;
    if (!writer.open(path, settings)) return "";
    if (sound) {
        std::vector<float> tone(44100 / 2 * 2);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.4f * float(std::sin(2 * 3.14159265 * 440 * double(i / 2) / 44100));
        if (!writer.addSound(tone)) return "";
    }
    std::vector<std::uint8_t> bgra(std::size_t(kDetailWidth) * kDetailHeight * 4);
    for (int frame = 0; frame < 15; ++frame) {
        for (int y = 0; y < kDetailHeight; ++y)
            for (int x = 0; x < kDetailWidth; ++x) {
                std::uint8_t* p = bgra.data() + (std::size_t(y) * kDetailWidth + std::size_t(x)) * 4;
                bool stripe = (x / 2) % 2 == 0;
                p[0] = std::uint8_t(stripe ? 230 : 20);
                p[1] = std::uint8_t(y * 255 / kDetailHeight);
                p[2] = std::uint8_t(stripe ? 40 : 220);
                p[3] = 255;
            }
        if (!writer.addPicture(bgra.data(), kDetailWidth * 4)) return "";
    }
    return writer.finish() ? path : "";
}

// The mean difference of two movies' pictures at a time, per channel in 0...255; -1 when either is missing.
double meanDifference(const std::string& a, const std::string& b, double seconds) {
    auto first = MovieFrameDecoder::open(a, -1);
    auto second = MovieFrameDecoder::open(b, -1);
    const auto* p = first ? first->pictureAtTime(seconds) : nullptr;
    const auto* q = second ? second->pictureAtTime(seconds) : nullptr;
    if (!p || !q || p->width != q->width || p->height != q->height) return -1;
    double sum = 0;
    for (int y = 0; y < p->height; ++y)
        for (int x = 0; x < p->width * 4; ++x)
            if (x % 4 != 3)
                sum += std::abs(int(p->pixels[std::size_t(y) * std::size_t(p->stride) + std::size_t(x)]) -
                                int(q->pixels[std::size_t(y) * std::size_t(q->stride) + std::size_t(x)]));
    return sum / (double(p->width) * p->height * 3);
}

class VideoFilterEffect : public testing::Test {
protected:
    void SetUp() override {
        if (!FilterContext::shared().isAvailable()) GTEST_SKIP() << "No OpenGL ES 2 here";
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        host_ = std::make_shared<UIView>();
        host_->setFrame({0, 0, 320, 240});
    }
    void TearDown() override { RunLoop::main().resetForTesting(); }

    struct Result {
        int calls = 0;
        bool onMain = false;
        std::string url;
        double at = -1; // the run loop's clock at the callback
    };

    // Runs the effect to its callback, turning the main queue as the app's run loop would and stepping its
    // clock a frame at a time (the effect plays the movie at its own speed).
    Result run(long type, const std::string& source) {
        Result result;
        VideoEffect::videoAddFilterEffect(type, AVURLAsset::URLAssetWithURL(source), host_,
                                          [&result](const std::string& url) {
                                              ++result.calls;
                                              result.onMain = DispatchQueue::isMainThread();
                                              result.url = url;
                                              result.at = RunLoop::main().now();
                                          });
        EXPECT_EQ(result.calls, 0) << "the effect returns before it calls back";
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (result.calls == 0 && std::chrono::steady_clock::now() < limit)
            RunLoop::main().runFor(1.0 / 60);
        RunLoop::main().runPending();
        return result;
    }

    // The written movie, copied aside so that the next effect can replace it.
    std::string keep(const Result& result, const std::string& name) {
        std::string path = FileSystem::joinPath(Sandbox::tmpDirectory(), name);
        std::filesystem::remove(path);
        std::filesystem::copy_file(result.url, path);
        return path;
    }

    std::shared_ptr<UIView> host_;
};

TEST_F(VideoFilterEffect, TypesPixellateOrPassThroughIntoEffectMovie) {
    std::string source = detailClip("filter-detail.mov", true);
    ASSERT_FALSE(source.empty());
    std::string expected =
        FileSystem::joinPath(FolderUtility::applicationTavikDataDirectory(), "effectMovie.MOV");
    std::map<long, std::string> written;
    LogCapture log;
    for (long type : {0L, 1L, 2L, 5L}) {
        SCOPED_TRACE(type);
        Result result = run(type, source);
        EXPECT_EQ(result.calls, 1);
        EXPECT_TRUE(result.onMain);
        ASSERT_EQ(result.url, expected);
        written[type] = keep(result, "effect-" + std::to_string(type) + ".mov");
    }
    // Each movie's place goes to the system log, not the app's.
    Log::flush();
    int systemLines = 0;
    for (const auto& entry : log.entries())
        systemLines += entry.flag == 0 && entry.message == "url = " + expected;
    EXPECT_EQ(systemLines, 4);
    // The movie keeps the source's size, its frames and its sound.
    auto info = videotest::probe(written[0]);
    ASSERT_TRUE(info.contains("streams"));
    int pictures = 0, sounds = 0;
    for (const auto& stream : info["streams"]) {
        if (stream["codec_type"] == "video") {
            ++pictures;
            EXPECT_EQ(stream["width"], kDetailWidth);
            EXPECT_EQ(stream["height"], kDetailHeight);
            EXPECT_EQ(stream["nb_frames"], "15");
        }
        if (stream["codec_type"] == "audio") ++sounds;
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(sounds, 1);

    EXPECT_LT(meanDifference(written[0], written[1], 0.2), 0.5) << "types 0 and 1 are the same pixellation";
    EXPECT_GT(meanDifference(written[0], written[2], 0.2), 8) << "type 2 is the polar pixellation";
    EXPECT_GT(meanDifference(written[0], source, 0.2), 8) << "pixellation blurs the stripes";
    double through = meanDifference(written[5], source, 0.2);
    EXPECT_GE(through, 0);
    EXPECT_LT(through, 4) << "other types leave the pictures as they are";
    // The preview views stay in the host.
    EXPECT_EQ(host_->subviews().size(), 4u);
}

TEST_F(VideoFilterEffect, AnOddSizeLosesItsLastColumnAndRowUnstretched) {
    // 65 x 49 pixels, red with blue from column 32 on, losslessly (the ffmpeg tool, in PNG: H.264 would not
    // take the odd size either).
    std::string source = FileSystem::joinPath(Sandbox::tmpDirectory(), "filter-odd.mov");
    std::filesystem::remove(source);
    std::string command = "ffmpeg -v error -y -f lavfi -i \"color=c=red:s=66x50:d=0.5:r=30,format=rgb24,"
                          "crop=65:49:0:0,drawbox=x=32:y=0:w=33:h=49:color=blue:t=fill\" -c:v png '" +
                          source + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (long type : {5L, 0L}) {
        SCOPED_TRACE(type);
        Result result = run(type, source);
        EXPECT_EQ(result.calls, 1);
        ASSERT_FALSE(result.url.empty()) << "the encoder took the movie";
        auto decoder = MovieFrameDecoder::open(result.url, -1);
        const auto* picture = decoder ? decoder->pictureAtTime(0.2) : nullptr;
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width, 64);
        EXPECT_EQ(picture->height, 48);
        if (type != 5) continue;
        // Passed through, the edge stays between columns 31 and 32: cropped, not scaled to the new width.
        auto at = [&](int x, int y) {
            return picture->pixels.data() + std::size_t(y) * std::size_t(picture->stride) +
                   std::size_t(x) * 4;
        };
        for (int y : {0, 24, 47}) {
            SCOPED_TRACE(y);
            EXPECT_GT(at(31, y)[2], 200);
            EXPECT_LT(at(31, y)[0], 50);
            EXPECT_LT(at(32, y)[2], 50);
            EXPECT_GT(at(32, y)[0], 200);
        }
    }
}

TEST_F(VideoFilterEffect, FramesKeepTheirOrderAndTimesThroughTheWorkers) {
    // Eight frames, one colour each (more than the workers hold at once), passed through unchanged.
    movieclips::ClipSpec spec;
    spec.frameRate = 1;
    spec.seconds = 8;
    spec.toneHz = 0;
    std::string source = FileSystem::joinPath(Sandbox::tmpDirectory(), "filter-colours.mov");
    ASSERT_TRUE(movieclips::writeClip(source, spec));
    Result result = run(5, source);
    ASSERT_FALSE(result.url.empty());
    auto decoder = MovieFrameDecoder::open(result.url, -1);
    ASSERT_NE(decoder, nullptr);
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE(frame);
        const auto* picture = decoder->pictureAtTime(frame + 0.5);
        ASSERT_NE(picture, nullptr);
        const std::uint8_t* centre = picture->pixels.data() +
                                     std::size_t(picture->height / 2) * std::size_t(picture->stride) +
                                     std::size_t(picture->width / 2) * 4;
        movieclips::RGB want = movieclips::clipColourAt(frame);
        EXPECT_NEAR(centre[2], want.r, 12);
        EXPECT_NEAR(centre[1], want.g, 12);
        EXPECT_NEAR(centre[0], want.b, 12);
    }
    EXPECT_EQ(videotest::probe(result.url)["streams"][0]["nb_frames"], "8");
    // The movie plays at its own speed on the run loop's clock: the last frame goes at 7 s.
    EXPECT_GE(result.at, 7.0);
    EXPECT_LT(result.at, 8.0);
}

TEST_F(VideoFilterEffect, ACancelledMovieStopsItsWorkersAndWritesWhatWasSent) {
    movieclips::ClipSpec spec;
    spec.seconds = 2;
    std::string source = FileSystem::joinPath(Sandbox::tmpDirectory(), "filter-cancel.mov");
    ASSERT_TRUE(movieclips::writeClip(source, spec));
    std::string path = FileSystem::joinPath(Sandbox::tmpDirectory(), "filter-cancelled.mov");
    std::filesystem::remove(path);
    auto movie = FilterMovie::create(AVURLAsset::URLAssetWithURL(source));
    auto writer = FilterMovieWriter::create(path, spec.width, spec.height);
    movie->addTarget(writer);
    movie->enableSynchronizedEncodingUsingMovieWriter(writer);
    ASSERT_TRUE(writer->startRecording());
    movie->startProcessing();
    // Five frames sent while the workers decode and encode around them, then the rest is let go.
    while (movie->framesSent() < 5)
        RunLoop::main().runPending();
    movie->cancelProcessing();
    EXPECT_FALSE(movie->isProcessing());
    EXPECT_EQ(writer->status(), FilterMovieWriterStatus::Completed);
    EXPECT_EQ(videotest::probe(path)["streams"][0]["nb_frames"], "5");
    RunLoop::main().runPending(); // a turn still queued finds the movie ended
    EXPECT_EQ(movie->framesSent(), 5u);
}

// A movie whose reader fails midway (the file cut short, or too many pictures damaged) is not written as if
// the pictures before were all of it: the callback comes without a URL and the last effect's movie stays.
TEST_F(VideoFilterEffect, AMovieReadShortIsNotWrittenAndTheLastEffectStays) {
    std::string clean = FileSystem::joinPath(Sandbox::tmpDirectory(), "filter-pattern.mov");
    std::string cut = FileSystem::joinPath(Sandbox::tmpDirectory(), "filter-pattern-cut.mov");
    std::string many = FileSystem::joinPath(Sandbox::tmpDirectory(), "filter-pattern-many.mov");
    ASSERT_TRUE(damagedclips::writePatternClip(clean));
    ASSERT_TRUE(damagedclips::writeCutCopy(clean, cut));
    ASSERT_TRUE(damagedclips::writeDamagedCopy(clean, many, 0.2, 11));
    Result first = run(0, clean);
    ASSERT_FALSE(first.url.empty());
    auto before = FileSystem::readFile(first.url);
    ASSERT_TRUE(before);
    for (const std::string& source : {cut, many}) {
        SCOPED_TRACE(source);
        LogCapture log(true);
        Result result = run(0, source);
        EXPECT_EQ(result.calls, 1);
        EXPECT_EQ(result.url, "");
        EXPECT_EQ(FileSystem::readFile(first.url), before);
        EXPECT_TRUE(log.contains("its movie was not read whole", LogFlagError));
    }
}

TEST_F(VideoFilterEffect, WhatCannotBeFilteredCallsBackWithoutURL) {
    movieclips::ClipSpec spec;
    spec.videoTracks = 0;
    std::string soundOnly = FileSystem::joinPath(Sandbox::tmpDirectory(), "filter-sound-only.mov");
    ASSERT_TRUE(movieclips::writeClip(soundOnly, spec));
    std::string missing = FileSystem::joinPath(Sandbox::tmpDirectory(), "filter-missing.mov");
    for (const std::string& source : {soundOnly, missing}) {
        SCOPED_TRACE(source);
        Result result = run(0, source);
        EXPECT_EQ(result.calls, 1);
        EXPECT_TRUE(result.onMain);
        EXPECT_EQ(result.url, "");
        EXPECT_FALSE(std::filesystem::exists(
            FileSystem::joinPath(FolderUtility::applicationTavikDataDirectory(), "effectMovie.MOV")));
    }
}

} // namespace
