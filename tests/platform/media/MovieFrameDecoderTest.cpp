// The frame decoder's cost bounds: pictures scaled at decode to the size asked for, the decoder's threads
// bounded by the pictures they hold, and movies with more pixels than 3840x2160 refused at open (a portrait
// 4K clip, whose rows the decoder pads, is not).

#include "platform/media/MovieFrameDecoder.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Sandbox.h"
#include "platform/media/AVAsset.h"
#include "platform/media/MovieFile.h"
#include "support/LogCapture.h"
#include "support/MovieClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

std::string decoderTestClip(const std::string& name, const movieclips::ClipSpec& spec) {
    std::string path = FileSystem::joinPath(Sandbox::tmpDirectory(), name);
    EXPECT_TRUE(movieclips::writeClip(path, spec)) << path;
    return path;
}

movieclips::RGB decodedCentre(const MovieFrameDecoder::Picture& picture) {
    const std::uint8_t* p = picture.pixels.data() +
                            std::size_t(picture.height / 2) * std::size_t(picture.stride) +
                            std::size_t(picture.width / 2) * 4;
    return {p[2], p[1], p[0]};
}

TEST(MovieFrameDecoder, PicturesComeAtTheSizeAskedKeepingTheirShape) {
    movieclips::ClipSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.seconds = 2;
    spec.toneHz = 0;
    std::string clip = decoderTestClip("wide.mov", spec);
    struct Case {
        const char* name;
        CGSize fit;
        int width, height;
    };
    const Case cases[] = {{"stored size", CGSizeZero, 320, 180},
                          {"halved", CGSizeMake(160, 160), 160, 90},
                          {"by the height", CGSizeMake(1000, 45), 80, 45},
                          {"rounded", CGSizeMake(90, 400), 90, 51},
                          {"never enlarged", CGSizeMake(1000, 1000), 320, 180},
                          {"at least a pixel", CGSizeMake(1, 1), 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoder = MovieFrameDecoder::open(clip, -1);
        ASSERT_TRUE(decoder);
        decoder->fitPicturesWithin(c.fit);
        // Forward, then back across the seek: every picture at the asked size, the right colour.
        for (double seconds : {1.5, 0.2}) {
            const MovieFrameDecoder::Picture* picture = decoder->pictureAtTime(seconds);
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->width, c.width);
            EXPECT_EQ(picture->height, c.height);
            EXPECT_GE(picture->stride, c.width * 4);
            EXPECT_GE(picture->pixels.size(), std::size_t(picture->stride) * std::size_t(c.height));
            movieclips::RGB expected = movieclips::clipColourAt(seconds), actual = decodedCentre(*picture);
            EXPECT_NEAR(actual.r, expected.r, 40);
            EXPECT_NEAR(actual.g, expected.g, 40);
            EXPECT_NEAR(actual.b, expected.b, 40);
        }
    }
}

// The pictures the frame threads hold stay near the budget whatever the number of cores.
TEST(MovieFrameDecoder, ThreadsAreBoundedByThePicturesTheyHold) {
    const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    const int most = std::min(cores, MovieFile::kMaxDecoderThreads);
    struct Case {
        int width, height, threads;
    };
    const Case cases[] = {{320, 240, 1},      {1280, 720, most},
                          {1920, 1080, most}, {3840, 2160, std::min(most, 4)},
                          {7680, 4320, 1},    {8192, 8192, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const int threads = MovieFile::decoderThreadCount(c.width, c.height);
        EXPECT_EQ(threads, c.threads);
        if (threads > 1)
            EXPECT_LE(long(threads) * c.width * c.height * 3 / 2, MovieFile::kDecoderPictureBudget);
    }
}

// Refused before any picture is decoded, with one line naming the size; the largest allowed opens and
// decodes either way round, though the decoder pads a 2160-pixel row to 2176.
TEST(MovieFrameDecoder, MoviesWithMorePixelsThan4KAreRefusedAtOpen) {
    movieclips::ClipSpec spec;
    spec.seconds = 0.1;
    spec.toneHz = 0;
    struct Case {
        int width, height;
        bool opens;
    };
    const Case cases[] = {
        {3840, 2160, true}, {2160, 3840, true}, {4096, 2048 + 16, false}, {2176, 3840, false}};
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(size);
        spec.width = c.width;
        spec.height = c.height;
        std::string clip = decoderTestClip("clip-" + size + ".mov", spec);
        LogCapture log(true);
        auto asset = AVURLAsset::URLAssetWithURL(clip);
        std::string why;
        auto decoder = MovieFrameDecoder::open(clip, -1, &why);
        EXPECT_EQ(asset->isReadable(), c.opens);
        EXPECT_EQ(bool(decoder), c.opens);
        if (c.opens) {
            decoder->fitPicturesWithin(CGSizeMake(c.width / 10, c.height / 10));
            const MovieFrameDecoder::Picture* picture = decoder->pictureAtTime(0);
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->width, c.width / 10);
            EXPECT_EQ(picture->height, c.height / 10);
            EXPECT_EQ(decoder->damage().damaged(), 0u);
            continue;
        }
        const std::string line = "a picture of " + size + " has more pixels than 3840x2160";
        EXPECT_EQ(why, line);
        EXPECT_EQ(log.count(line, LogFlagError), 1);
        EXPECT_EQ(log.count("AVURLAsset: cannot read \"" + clip + "\": " + line, LogFlagError), 1);
    }
}

} // namespace
