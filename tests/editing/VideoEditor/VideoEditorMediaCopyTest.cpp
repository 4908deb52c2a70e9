// The reversal and the WAV conversion for real: clips written by the test are reversed and converted, then
// read back (and by ffprobe) for their pictures, times, size, rate and samples.

#include "editing/VideoEditor/VideoEditor.h"

#include "editing/VideoEditor/VideoTestSupport.h"
#include "foundation/FolderUtility.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/media/SoundFixtures.h"
#include "support/LogCapture.h"
#include "support/MovieClips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

using movieclips::kClipColours;
using movieclips::RGB;
using videotest::colourAt;
using videotest::expectColour;
using videotest::probe;

std::string copyTestPath(const std::string& name) {
    return FileSystem::joinPath(Sandbox::tmpDirectory(), name);
}

std::string writeTestClip(const std::string& name, const movieclips::ClipSpec& spec) {
    std::string path = copyTestPath(name);
    std::filesystem::remove(path);
    EXPECT_TRUE(movieclips::writeClip(path, spec)) << path;
    return path;
}

// Five frames a second apart, each in its own colour.
movieclips::ClipSpec fiveFrames(int videoTracks = 1) {
    movieclips::ClipSpec spec;
    spec.width = 96;
    spec.height = 64;
    spec.seconds = 5;
    spec.frameRate = 1;
    spec.videoTracks = videoTracks;
    return spec;
}

RGB inverse(RGB c) {
    return {255 - c.r, 255 - c.g, 255 - c.b};
}

TEST(VideoEditorReverse, PicturesRunBackwardsOverTheSameTimes) {
    struct Case {
        const char* name;
        int videoTracks;
        bool lastIsInverse; // the clip writer paints a second track in the opposite colours
    };
    for (const Case& c : {Case{"one track", 1, false}, Case{"two tracks: the last is reversed", 2, true}}) {
        SCOPED_TRACE(c.name);
        std::string source = writeTestClip("reverse-source.mov", fiveFrames(c.videoTracks));
        std::string output = copyTestPath("reversed.mp4");
        std::filesystem::remove(output);

        auto reversed = VideoEditor::assetByReversingAsset(AVURLAsset::URLAssetWithURL(source), output);

        ASSERT_TRUE(reversed);
        // Whole when handed back: readable at once, with every frame.
        auto* file = dynamic_cast<AVURLAsset*>(reversed.get());
        ASSERT_TRUE(file && file->isReadable());
        auto video = reversed->tracksWithMediaType(AVMediaTypeVideo);
        ASSERT_EQ(video.size(), 1u);
        EXPECT_TRUE(reversed->tracksWithMediaType(AVMediaTypeAudio).empty());
        EXPECT_TRUE(CGAffineTransformIsIdentity(video[0]->preferredTransform()));
        for (int i = 0; i < 5; ++i) {
            RGB expected = kClipColours[std::size_t(4 - i)];
            expectColour(colourAt(output, i + 0.5), c.lastIsInverse ? inverse(expected) : expected,
                         "frame at " + std::to_string(i) + " s");
        }
    }
}

TEST(VideoEditorReverse, WritesH264InMPEG4AtTheSourceSizeAndRate) {
    movieclips::ClipSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.seconds = 4;
    spec.quality = 23;
    std::string source = writeTestClip("reverse-rate.mov", spec);
    std::string output = copyTestPath("reversed-rate.mp4");
    std::filesystem::remove(output);
    auto asset = AVURLAsset::URLAssetWithURL(source);
    // A clip that could not be written has no track to ask.
    auto sourceVideo = asset->tracksWithMediaType(AVMediaTypeVideo);
    ASSERT_FALSE(sourceVideo.empty());
    float sourceRate = sourceVideo.front()->estimatedDataRate();
    ASSERT_GT(sourceRate, 0);

    ASSERT_TRUE(VideoEditor::assetByReversingAsset(asset, output));

    auto info = probe(output);
    ASSERT_TRUE(info.is_object());
    EXPECT_NE(info["format"]["format_name"].get<std::string>().find("mp4"), std::string::npos);
    ASSERT_EQ(info["streams"].size(), 1u);
    const auto& stream = info["streams"][0];
    EXPECT_EQ(stream["codec_name"], "h264");
    EXPECT_EQ(stream["width"], 320);
    EXPECT_EQ(stream["height"], 240);
    double rate = std::stod(stream["bit_rate"].get<std::string>());
    EXPECT_NEAR(rate, sourceRate, 0.2 * sourceRate);
}

TEST(VideoEditorReverse, RefusesWhatItCannotReverse) {
    movieclips::ClipSpec soundOnly = fiveFrames();
    soundOnly.videoTracks = 0;
    std::string noVideo = writeTestClip("reverse-no-video.mov", soundOnly);
    std::string good = writeTestClip("reverse-good.mov", fiveFrames());
    std::string taken = copyTestPath("reverse-taken.mp4");
    ASSERT_TRUE(FileSystem::writeFileAtomically(taken, std::string("already here")));
    struct Case {
        const char* name;
        std::string source;
        std::string output;
    };
    for (const Case& c :
         {Case{"no video track", noVideo, copyTestPath("r1.mp4")},
          Case{"no such file", copyTestPath("missing.mov"), copyTestPath("r2.mp4")},
          Case{"a file at the output, which stays", noVideo, taken},
          Case{"no output folder", good, copyTestPath("no-folder/r3.mp4")}, Case{"no output", good, ""}}) {
        SCOPED_TRACE(c.name);
        LogCapture log(true);
        EXPECT_EQ(VideoEditor::assetByReversingAsset(AVURLAsset::URLAssetWithURL(c.source), c.output),
                  nullptr);
        EXPECT_GE(log.count("", LogFlagError), 1);
    }
    EXPECT_EQ(FileSystem::readFile(taken)->size(), std::string("already here").size());
}

// What one conversion's callback saw.
struct Converted {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    bool onMain = true;
    std::string url;
};

std::shared_ptr<Converted> convert(const std::string& input) {
    auto answer = std::make_shared<Converted>();
    VideoEditor::convertAudioFileTypeToWavWithFile(input, [answer](const std::string& url) {
        std::lock_guard lock(answer->mutex);
        ++answer->calls;
        answer->onMain = DispatchQueue::isMainThread();
        answer->url = url;
        answer->changed.notify_all();
    });
    std::unique_lock lock(answer->mutex);
    answer->changed.wait_for(lock, std::chrono::seconds(120), [&] { return answer->calls > 0; });
    return answer;
}

// A mono 48 kHz AAC file of a tone, made by the ffmpeg tool.
std::string monoAAC(const std::string& name, double seconds) {
    std::string path = copyTestPath(name);
    std::filesystem::remove(path);
    std::string command = "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" +
                          std::to_string(seconds) + " -ac 1 -c:a aac '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return path;
}

std::uint32_t le(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | std::uint8_t(bytes[at + std::size_t(i)]);
    return value;
}

TEST(VideoEditorWavConversion, MonoAACBecomesStereo44kWithSamplesAtByte46) {
    std::string wav = FileSystem::joinPath(FolderUtility::applicationTavikDataDirectory(), "mixAudio.wav");
    for (double seconds : {1.5, 0.75}) { // the second conversion replaces the first file
        SCOPED_TRACE(seconds);
        auto answer = convert(monoAAC("tone.m4a", seconds));
        ASSERT_EQ(answer->calls, 1);
        EXPECT_FALSE(answer->onMain);
        EXPECT_EQ(answer->url, wav);

        auto bytes = FileSystem::readFile(wav);
        ASSERT_TRUE(bytes);
        std::string file(bytes->begin(), bytes->end());
        ASSERT_GE(file.size(), 46u);
        EXPECT_EQ(file.substr(0, 4), "RIFF");
        EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(le(file, 16, 4), 18u);    // the "fmt " block with its zero extension size
        EXPECT_EQ(le(file, 20, 2), 1u);     // linear PCM
        EXPECT_EQ(le(file, 22, 2), 2u);     // channels
        EXPECT_EQ(le(file, 24, 4), 44100u); // rate
        EXPECT_EQ(le(file, 34, 2), 16u);    // bits
        EXPECT_EQ(le(file, 36, 2), 0u);
        EXPECT_EQ(file.substr(38, 4), "data");
        EXPECT_EQ(le(file, 42, 4), file.size() - 46);
        double duration = double(file.size() - 46) / (44100 * 4);
        EXPECT_NEAR(duration, seconds, 0.010);
        // The tone is there, in both channels alike.
        double level = 0;
        for (std::size_t at = 46 + 44100; at + 4 <= file.size(); at += 4) {
            auto left = std::int16_t(le(file, at, 2));
            EXPECT_EQ(left, std::int16_t(le(file, at + 2, 2)));
            level = std::max(level, std::abs(double(left)));
        }
        EXPECT_GT(level, 3000);
        auto info = probe(wav);
        ASSERT_TRUE(info.is_object());
        EXPECT_EQ(info["streams"][0]["codec_name"], "pcm_s16le");
    }
}

// A sound file made by the ffmpeg tool: one second of a 440 Hz tone at half of full scale, in one channel
// unless `pan` (FFmpeg's pan filter) places it, with the options that choose its format.
std::string toneFile(const std::string& name, const std::string& options, int sampleRate = 44100,
                     const std::string& pan = "") {
    std::string path = copyTestPath(name);
    std::filesystem::remove(path);
    std::string command =
        "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(sampleRate) +
        ":duration=1 -af 'volume=4" + (pan.empty() ? "" : "," + pan) + "' " + options + " '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

// The music files users have open as sounds and convert.
TEST(VideoEditorWavConversion, MP3AACAndM4AMusicIsAccepted) {
    std::string wav = FileSystem::joinPath(FolderUtility::applicationTavikDataDirectory(), "mixAudio.wav");
    struct Case {
        const char* name;
        std::string options;
    };
    for (const Case& c : {Case{"music.mp3", "-c:a libmp3lame"}, Case{"music.aac", "-c:a aac"},
                          Case{"music.m4a", "-c:a aac"}}) {
        SCOPED_TRACE(c.name);
        std::string path = toneFile(c.name, c.options);
        LogCapture log(true);
        auto asset = AVURLAsset::URLAssetWithURL(path);
        EXPECT_TRUE(asset->isReadable()) << asset->unreadableReason();
        EXPECT_EQ(asset->tracksWithMediaType(AVMediaTypeAudio).size(), 1u);
        EXPECT_TRUE(asset->tracksWithMediaType(AVMediaTypeVideo).empty());
        EXPECT_NEAR(CMTimeGetSeconds(asset->duration()), 1.0, 0.1);
        EXPECT_EQ(convert(path)->url, wav);
        Log::flush();
        EXPECT_EQ(log.count("", LogFlagError), 0);
    }
}

// The RMS and peak of each side of a converted WAV, in fractions of full scale, over its middle: a tenth of
// a second is left out at either end, past the resampler's start and end.
struct Levels {
    double rms[2] = {0, 0};
    double peak[2] = {0, 0};
    std::size_t frames = 0;
};

Levels wavLevels(const std::string& wav) {
    Levels levels;
    auto bytes = FileSystem::readFile(wav);
    if (!bytes) return levels;
    std::string file(bytes->begin(), bytes->end());
    double sums[2] = {0, 0};
    for (std::size_t at = 46 + 4 * 4410; at + 4 * 4410 + 4 <= file.size(); at += 4, ++levels.frames)
        for (std::size_t channel = 0; channel < 2; ++channel) {
            double sample = double(std::int16_t(le(file, at + 2 * channel, 2))) / 32768;
            sums[channel] += sample * sample;
            levels.peak[channel] = std::max(levels.peak[channel], std::abs(sample));
        }
    for (std::size_t channel = 0; channel < 2 && levels.frames > 0; ++channel)
        levels.rms[channel] = std::sqrt(sums[channel] / double(levels.frames));
    return levels;
}

// Every sound keeps its level in the WAV: a mono one goes to both channels as it is, not 3 dB lower.
TEST(VideoEditorWavConversion, SoundsKeepTheirLevel) {
    std::string wav = FileSystem::joinPath(FolderUtility::applicationTavikDataDirectory(), "mixAudio.wav");
    struct Case {
        const char* name;
        std::string codec;
        int sampleRate;
        bool stereo;
    };
    const double expected = 0.5 / std::sqrt(2.0); // a sine's RMS at half of full scale
    for (const Case& c :
         {Case{"mono.wav", "pcm_s16le", 44100, false}, Case{"stereo.wav", "pcm_s16le", 44100, true},
          Case{"96k.wav", "pcm_s16le", 96000, true}, Case{"24bit.wav", "pcm_s24le", 48000, false},
          Case{"float.wav", "pcm_f32le", 44100, true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(convert(toneFile(c.name, "-c:a " + c.codec, c.sampleRate,
                                   c.stereo ? "pan=stereo|c0=c0|c1=c0" : ""))
                      ->url,
                  wav);
        Levels levels = wavLevels(wav);
        ASSERT_GT(levels.frames, 30000u);
        for (double rms : levels.rms)
            EXPECT_NEAR(rms, expected, expected * 0.02);
    }
}

// A 7.1 or 5.1 tone at half of full scale in the channels of `layout` named by `carried` (the pan
// filter's channel numbers), silence in the others.
std::string surroundTone(const std::string& name, const std::string& layout, const std::vector<int>& carried,
                         const std::string& codec) {
    std::string pan = "pan=" + layout;
    for (int channel : carried)
        pan += "|c" + std::to_string(channel) + "=c0";
    return toneFile(name, "-c:a " + codec, 44100, pan);
}

// Many-channel sound is mixed down as players do: the centre and the surrounds at -3 dB into their side,
// the LFE left out, and the whole matrix scaled so that no output takes more than full scale from its
// inputs (a tone in every channel comes out at its own level, never clipped).
TEST(VideoEditorWavConversion, SurroundSoundIsMixedDownByTheStandardMatrixWithoutClipping) {
    std::string wav = FileSystem::joinPath(FolderUtility::applicationTavikDataDirectory(), "mixAudio.wav");
    const double minus3dB = std::sqrt(0.5);
    // What one side takes: its front, the centre, its surround channels (7.1: back and side).
    const double rows71 = 1 + 3 * minus3dB, rows51 = 1 + 2 * minus3dB;
    const double tone = 0.5 / std::sqrt(2.0); // the RMS of a sine at half of full scale
    struct Case {
        const char* name;
        std::string layout;
        std::vector<int> carried;
        std::string codec;
        double left, right; // the expected RMS of each side
    };
    for (const Case& c : {
             Case{"all-71.wav", "7.1", {0, 1, 2, 3, 4, 5, 6, 7}, "pcm_s16le", tone, tone},
             Case{"all-71.m4a", "7.1", {0, 1, 2, 3, 4, 5, 6, 7}, "aac", tone, tone},
             Case{"centre-71.wav",
                  "7.1",
                  {2},
                  "pcm_s16le",
                  tone * minus3dB / rows71,
                  tone * minus3dB / rows71},
             Case{"left-71.wav", "7.1", {0}, "pcm_s16le", tone / rows71, 0},
             Case{"side-right-71.wav", "7.1", {7}, "pcm_s16le", 0, tone * minus3dB / rows71},
             Case{"lfe-71.wav", "7.1", {3}, "pcm_s16le", 0, 0},
             Case{"all-51.wav", "5.1", {0, 1, 2, 3, 4, 5}, "pcm_s16le", tone, tone},
             Case{"back-left-51.wav", "5.1", {4}, "pcm_s16le", tone * minus3dB / rows51, 0},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(convert(surroundTone(c.name, c.layout, c.carried, c.codec))->url, wav);
        Levels levels = wavLevels(wav);
        ASSERT_GT(levels.frames, 10000u);
        const double expected[2] = {c.left, c.right};
        for (std::size_t channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(channel);
            EXPECT_NEAR(levels.rms[channel], expected[channel], 0.02 * tone);
            // A sine's peak over its RMS: a clipped one would be flattened at full scale.
            EXPECT_LT(levels.peak[channel], expected[channel] * std::sqrt(2.0) * 1.05 + 0.002);
        }
    }
}

TEST(VideoEditorWavConversion, FailuresCallBackWithoutURLAfterTheirLogLine) {
    std::string movie = writeTestClip("convert-movie.mov", fiveFrames());
    std::string notMedia = copyTestPath("not-media.m4a");
    ASSERT_TRUE(FileSystem::writeFileAtomically(notMedia, std::string("no sound in here")));
    std::string missing = copyTestPath("missing.m4a");
    // The editor's own line, and a line that says what is wrong with the file.
    struct Case {
        const char* name;
        std::string input;
        std::string log, cause;
    };
    for (const Case& c :
         {Case{"a movie", movie, "can't add reder output...die!",
               "\"" + movie + "\" is a movie, not a sound"},
          Case{"not a sound file", notMedia, "error: ", "\"" + notMedia + "\": not a movie ("},
          Case{"no such file", missing, "error: ", "\"" + missing + "\": no such file"}}) {
        SCOPED_TRACE(c.name);
        LogCapture log(true);
        auto answer = convert(c.input);
        EXPECT_EQ(answer->calls, 1);
        EXPECT_FALSE(answer->onMain);
        EXPECT_EQ(answer->url, "");
        EXPECT_TRUE(log.contains(c.log, LogFlagError));
        EXPECT_TRUE(log.contains(c.cause, LogFlagError));
    }
}

// A sound file with a track that cannot be decoded (its header claims 65,535 channels) fails the
// conversion: the last conversion's file stays byte for byte, the callback comes without a URL, and one
// line names the file and why.
TEST(VideoEditorWavConversion, ASoundThatCannotBeDecodedLeavesTheLastWavAsItWas) {
    std::string wav = FileSystem::joinPath(FolderUtility::applicationTavikDataDirectory(), "mixAudio.wav");
    ASSERT_EQ(convert(monoAAC("tone.m4a", 1.0))->url, wav);
    auto before = FileSystem::readFile(wav);
    ASSERT_TRUE(before);
    ASSERT_GT(before->size(), 44100u * 4);

    std::string bad = copyTestPath("65535-channels.wav");
    ASSERT_TRUE(FileSystem::writeFileAtomically(bad, SoundFixtures::wavClaimingChannels(65535)));
    LogCapture log(true);
    auto answer = convert(bad);
    EXPECT_EQ(answer->calls, 1);
    EXPECT_FALSE(answer->onMain);
    EXPECT_EQ(answer->url, "");
    EXPECT_EQ(FileSystem::readFile(wav), before);
    EXPECT_EQ(log.count("", LogFlagError), 1);
    EXPECT_TRUE(log.contains("cannot decode the sound of \"" + bad + "\": its sound has 65535 channels",
                             LogFlagError));
}

} // namespace
