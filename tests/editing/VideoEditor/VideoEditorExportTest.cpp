// The video editor's operations end to end: clips written by the test are cut, slowed, joined, turned and
// exported for real, then read back (and by ffprobe) for their length, rate, size, pictures and sound.

#include "editing/VideoEditor/VideoEditor.h"

#include "editing/VideoEditor/VideoTestSupport.h"
#include "foundation/FolderUtility.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/media/AVMutableComposition.h"
#include "platform/media/AVVideoComposition.h"
#include "platform/media/MovieFrameDecoder.h"
#include "platform/media/MovieSoundDecoder.h"
#include "platform/media/SoundFixtures.h"
#include "platform/ui/UIAlertView.h"
#include "support/LogCapture.h"
#include "support/MovieClips.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

using movieclips::kClipColours;
using movieclips::RGB;
using videotest::colourAt;
using videotest::expectColour;
using videotest::probe;

// How far a picture track's length may be off: one picture at 30 a second, about 0.033 s, as a
// movie holds whole pictures only.
constexpr double kFrame = 1.0 / 30;
// AAC ends on a whole packet of 1024 samples.
constexpr double kSoundSlack = 1024.0 / 44100 + 0.005;
// What the marker half of a clip written with lowerHalfMarker must read back as; the portrait test
// tells left from right by it.
const RGB kWhite{235, 235, 235};

// Names are used as given, not made unique. Several tests write "video.mov", "music.mov" or
// "silent.mov" with different contents, so each has to write its own clip before reading it and
// must not count on one from another test.
std::string tmpPath(const std::string& name) {
    return FileSystem::joinPath(Sandbox::tmpDirectory(), name);
}

// Writes the clip first and then opens it as an asset. A failed write is only an EXPECT, since
// ASSERT cannot be used in a function that returns a value; the test then goes on with an asset
// whose file may be missing.
std::shared_ptr<AVAsset> clip(const std::string& name, movieclips::ClipSpec spec) {
    std::string path = tmpPath(name);
    EXPECT_TRUE(movieclips::writeClip(path, spec)) << path;
    return AVURLAsset::URLAssetWithURL(path);
}

// A 16:9 clip, small so that real exports stay quick. Tests change single fields of the result:
// toneHz = 0 leaves out the sound, videoTracks = 0 the pictures. The colour checks count on second
// n of the clip showing kClipColours[n].
movieclips::ClipSpec small(double seconds) {
    movieclips::ClipSpec spec;
    spec.width = 160;
    spec.height = 90;
    spec.seconds = seconds;
    return spec;
}

// What one callback saw.
struct Answer {
    // Plain fields without a lock: waitFor reads them on the main thread, which is also where the
    // callback is required to arrive.
    int calls = 0;
    bool onMain = false;
    std::string url;
};

// The callback shares ownership of the answer, so one that comes after the test has given up
// waiting still writes to live memory.
VideoEditor::CallBack recordInto(const std::shared_ptr<Answer>& answer) {
    return [answer](const std::string& url) {
        ++answer->calls;
        answer->onMain = DispatchQueue::isMainThread();
        answer->url = url;
    };
}

// Waits for the callback, then a little longer to see that it does not come twice.
void waitFor(const std::shared_ptr<Answer>& answer) {
    // A timeout here ends waitFor alone, not the test that called it. Callers therefore check
    // answer->url next, which is still empty if no callback came.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return answer->calls > 0; }, 300)) << "no callback";
    // The condition is never true, so the loop runs for the full 0.05 s and a second callback
    // already on its way is delivered and counted.
    RunLoop::main().runUntil([] { return false; }, 0.05);
    EXPECT_EQ(answer->calls, 1);
    EXPECT_TRUE(answer->onMain);
}

// Length of the first sound track, or -1 without one. As no length is negative, a missing track
// fails the comparison rather than passing as a sound of 0 s.
double soundSeconds(const std::shared_ptr<AVAsset>& asset) {
    auto sound = asset->tracksWithMediaType(AVMediaTypeAudio);
    return sound.empty() ? -1 : CMTimeGetSeconds(sound.front()->timeRange().duration);
}

// Root mean square of the decoded samples: a sine of amplitude 0.5 gives about 0.35, silence gives
// 0. A file that does not open gives -1, so every failure falls below the 0.2 the tests ask for.
double soundLevel(const std::string& path, double seconds) {
    auto decoder = MovieSoundDecoder::open(path, -1);
    if (!decoder) return -1;
    // A failed read becomes an empty list, which the return below reports as level 0 instead of
    // dividing by zero.
    auto samples = decoder->read(0, std::size_t(seconds * 44100), 44100).value_or(std::vector<float>{});
    double sum = 0;
    for (float v : samples)
        sum += double(v) * v;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// The movie as both readers see it: length, 30 pictures a second at the size, H.264 and AAC.
void expectMovie(const std::string& path, double seconds, int width, int height, bool sound = true) {
    // The asserts below leave only this function, so a caller carries on with its own checks after
    // a movie that could not be read.
    auto asset = AVURLAsset::URLAssetWithURL(path);
    ASSERT_TRUE(asset->isReadable());
    auto video = asset->tracksWithMediaType(AVMediaTypeVideo);
    ASSERT_EQ(video.size(), 1u);
    // The extra 1e-6 keeps a length that is off by exactly one picture from failing through
    // floating-point rounding.
    EXPECT_NEAR(CMTimeGetSeconds(video[0]->timeRange().duration), seconds, kFrame + 1e-6);
    EXPECT_NEAR(video[0]->nominalFrameRate(), 30, 0.5);
    EXPECT_EQ(video[0]->naturalSize(), (CGSize{double(width), double(height)}));
    if (sound)
        EXPECT_NEAR(soundSeconds(asset), seconds, kSoundSlack);
    else
        EXPECT_TRUE(asset->tracksWithMediaType(AVMediaTypeAudio).empty());

    // A second, independent reader: a mistake shared by the editor's writer and the platform's own
    // reader would not show in the checks above.
    auto info = probe(path);
    ASSERT_TRUE(info.is_object()) << "ffprobe could not read " << path;
    // Counted by type instead of by the number of streams, so that both a missing and a doubled
    // track are caught.
    int pictures = 0, sounds = 0;
    for (const auto& stream : info["streams"]) {
        if (stream["codec_type"] == "video") {
            ++pictures;
            EXPECT_EQ(stream["codec_name"], "h264");
            EXPECT_EQ(stream["width"], width);
            EXPECT_EQ(stream["height"], height);
            EXPECT_EQ(stream["r_frame_rate"], "30/1");
            // ffprobe gives durations as text, hence the conversion.
            EXPECT_NEAR(std::stod(stream["duration"].get<std::string>()), seconds, kFrame + 1e-6);
        } else if (stream["codec_type"] == "audio") {
            ++sounds;
            EXPECT_EQ(stream["codec_name"], "aac");
        }
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(sounds, sound ? 1 : 0);
    // ffprobe names this family of containers with one comma-separated list, such as
    // "mov,mp4,m4a", so the name is searched for and not compared whole.
    EXPECT_NE(info["format"]["format_name"].get<std::string>().find("mov"), std::string::npos);
}

class VideoEditorExportTest : public ::testing::Test {
protected:
    // Alerts are recorded across tests; without this, the failure test's count of exactly one
    // would depend on what ran before it.
    void SetUp() override { UIAlertView::resetForTesting(); }
};

TEST_F(VideoEditorExportTest, CutWindowAtItsSpeedOrSlowed) {
    auto source = clip("four.mov", small(4));
    struct Case {
        float scale;
        double seconds;
        std::vector<std::pair<double, int>> colours; // output time → colour index
    };
    // The window is seconds 1 to 3 of the source. At scale 0 it keeps its 2 s, so output 0.5 is
    // source 1.5, colour 1. At scale 2 it lasts 4 s and output t shows source 1 + t / 2: 1.9 gives
    // 1.95, still colour 1, and 2.1 gives 2.05, colour 2. The two close probes pin the change of
    // colour to the slowed time.
    const Case cases[] = {{0, 2, {{0.5, 1}, {1.5, 2}}}, {2, 4, {{0.5, 1}, {1.9, 1}, {2.1, 2}, {3.9, 2}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        std::string out = tmpPath("cut-" + std::to_string(int(c.scale)) + ".mov");
        auto answer = std::make_shared<Answer>();
        // Shape 1 gives a 16:9 picture from the width alone: 160 × 9 / 16 = 90, whatever height is
        // passed, here 284.
        VideoEditor::cutAndSaveSingleAvasset(source, CMTimeMake(600, 600), CMTimeMake(1800, 600), c.scale,
                                             {160, 284}, out, 1, recordInto(answer));
        EXPECT_EQ(answer->calls, 0); // later, not from within the call
        waitFor(answer);
        ASSERT_EQ(answer->url, out);
        expectMovie(out, c.seconds, 160, 90);
        for (auto [time, index] : c.colours)
            expectColour(colourAt(out, time), kClipColours[std::size_t(index)], "at " + std::to_string(time));
    }
}

TEST_F(VideoEditorExportTest, SlowedWindowKeepsTheRestAtItsSpeed) {
    auto source = clip("three.mov", small(3));
    std::string out = tmpPath("slowed.mov");
    auto answer = std::make_shared<Answer>();
    // Only second 1 to 2 is slowed, so the output is 1 + 2 + 1 = 4 s. Output 1.2 is source 1.1 and
    // 2.8 is source 1.9, both colour 1, while 3.5 is source 2.5, colour 2: the part after the
    // window moves one second later but plays at its own speed.
    VideoEditor::sloAndSaveSingleAvasset(source, CMTimeMake(30, 30), CMTimeMake(60, 30), 2, {160, 160}, out,
                                         1, recordInto(answer));
    waitFor(answer);
    ASSERT_EQ(answer->url, out);
    expectMovie(out, 4, 160, 90);
    const std::pair<double, int> colours[] = {{0.5, 0}, {1.2, 1}, {2.8, 1}, {3.5, 2}};
    for (auto [time, index] : colours)
        expectColour(colourAt(out, time), kClipColours[std::size_t(index)], "at " + std::to_string(time));
}

TEST_F(VideoEditorExportTest, JoinPlaysTheWindowsOneAfterAnother) {
    auto first = clip("first.mov", small(3));
    auto second = clip("second.mov", small(3));
    // Second 0 to 1 of the first clip, then second 2 to 3 of the other. Both clips have the same
    // colours, so colour 2 in the second half shows that each window was applied to its own video.
    VideoEditorTime a, b;
    a.setStartTime(CMTimeMake(0, 600));
    a.setEndTime(CMTimeMake(600, 600));
    b.setStartTime(CMTimeMake(1200, 600));
    b.setEndTime(CMTimeMake(1800, 600));
    for (float scale : {0.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        std::string out = tmpPath("joined-" + std::to_string(int(scale)) + ".mov");
        auto answer = std::make_shared<Answer>();
        VideoEditor::cutAndSaveMutableVideoWithAvassetArray({first, second}, {a, b}, out, {160, 160}, scale,
                                                            1, recordInto(answer));
        waitFor(answer);
        ASSERT_EQ(answer->url, out);
        // Each one-second window lasts `unit` seconds in the output, so the probes fall in the
        // middle of each: 0.5 and 1.5 s unslowed, 1 and 3 s at scale 2.
        double unit = scale == 0 ? 1 : 2;
        expectMovie(out, 2 * unit, 160, 90);
        expectColour(colourAt(out, 0.5 * unit), kClipColours[0], "first window");
        expectColour(colourAt(out, 1.5 * unit), kClipColours[2], "second window");
    }
}

TEST_F(VideoEditorExportTest, PortraitClipShowsUprightInEveryShape) {
    auto spec = small(1);
    // The matrix sends (x, y) to (90 - y, x), so the stored 160 × 90 picture becomes 90 × 160. The
    // lower half, y from 45 to 90, lands at x from 45 down to 0.
    spec.transform = {0, 1, -1, 0, 90, 0}; // recorded turned a quarter, as phones do
    spec.lowerHalfMarker = true;           // upright, the marker is the left half
    auto source = clip("portrait.mov", spec);
    struct Case {
        long shape;
        int width, height;
    };
    // The width stays 90 and the shape sets the height: square for 0, 90 × 9 / 16 = 50.6, written
    // as 50, for 1, and 90 × 16 / 9 = 160 for 2.
    for (Case c : {Case{0, 90, 90}, Case{1, 90, 50}, Case{2, 90, 160}}) {
        SCOPED_TRACE(c.shape);
        std::string out = tmpPath("portrait-" + std::to_string(c.shape) + ".mov");
        auto answer = std::make_shared<Answer>();
        VideoEditor::cutAndSaveSingleAvasset(source, kCMTimeZero, CMTimeMake(1, 1), 0, {90, 160}, out,
                                             c.shape, recordInto(answer));
        waitFor(answer);
        ASSERT_EQ(answer->url, out);
        expectMovie(out, 1, c.width, c.height);
        // Positions are fractions of the picture's width and height. The upright clip has to fill
        // the frame: fitted whole into 90 × 50 it would be only 28 wide, and the points at 0.2 and
        // 0.8 would miss it. The two corner points catch a clip left unturned, whose marker would
        // lie across the bottom.
        expectColour(colourAt(out, 0.5, 0.2, 0.5), kWhite, "left");
        expectColour(colourAt(out, 0.5, 0.8, 0.5), kClipColours[0], "right");
        expectColour(colourAt(out, 0.5, 0.2, 0.1), kWhite, "top left");
        expectColour(colourAt(out, 0.5, 0.8, 0.9), kClipColours[0], "bottom right");
    }
}

TEST_F(VideoEditorExportTest, SoundExtractionsWriteMPEG4Audio) {
    auto source = clip("tone.mov", small(2));
    // The whole sound replaces an older file in the data folder.
    std::string whole = FileSystem::joinPath(FolderUtility::applicationTavikDataDirectory(), "MixVideo.m4a");
    ASSERT_TRUE(FileSystem::createDirectories(FolderUtility::applicationTavikDataDirectory()));
    // Bytes that are no movie, so the checks below can pass only if the extraction replaced them.
    ASSERT_TRUE(FileSystem::writeFileAtomically(whole, std::string("old")));
    auto answer = std::make_shared<Answer>();
    VideoEditor::saveVideoAudioWithAvasset(source, recordInto(answer));
    waitFor(answer);
    ASSERT_EQ(answer->url, whole);
    auto extracted = AVURLAsset::URLAssetWithURL(whole);
    EXPECT_TRUE(extracted->tracksWithMediaType(AVMediaTypeVideo).empty());
    EXPECT_NEAR(soundSeconds(extracted), 2, kSoundSlack);
    // The length alone would also be right for a silent track; the level shows that the tone
    // itself came through.
    EXPECT_GT(soundLevel(whole, 1.5), 0.2);
    auto info = probe(whole);
    ASSERT_TRUE(info.is_object());
    ASSERT_EQ(info["streams"].size(), 1u);
    EXPECT_EQ(info["streams"][0]["codec_name"], "aac");
    // A brand is always four characters, so the trailing space belongs to it.
    EXPECT_EQ(info["format"]["tags"]["major_brand"], "M4A ");

    // A window into a composition of the caller's, to the temporary folder under the name the kit gives it.
    auto composition = AVMutableComposition::composition();
    auto track = composition->addMutableTrackWithMediaType(AVMediaTypeAudio);
    auto window = std::make_shared<Answer>();
    // The range is a start and a duration: one second of the source from 0.5 s, placed at 0.5 s in
    // the composition. The empty half second before it counts towards the length, which makes 1.5
    // s.
    VideoEditor::saveVideoAudioWithAvasset(source, composition, track,
                                           CMTimeRangeMake(CMTimeMake(300, 600), CMTimeMake(600, 600)),
                                           CMTimeMake(300, 600), recordInto(window));
    waitFor(window);
    std::string part = FileSystem::joinPath(FolderUtility::dirTmp(), "MixVideo.wav");
    ASSERT_EQ(window->url, part);
    // Half a second of nothing, then the window.
    EXPECT_NEAR(soundSeconds(AVURLAsset::URLAssetWithURL(part)), 1.5, kSoundSlack);
    // The sound is AAC although the name ends in .wav, so a reader must go by the content and not
    // the extension.
    EXPECT_EQ(probe(part)["streams"][0]["codec_name"], "aac");
}

TEST_F(VideoEditorExportTest, BackgroundMusicWithAndWithoutTheVideosOwnSound) {
    auto video = clip("video.mov", small(2));
    auto silentSpec = small(2);
    silentSpec.toneHz = 0;
    auto silent = clip("silent.mov", silentSpec);
    auto musicSpec = small(3);
    musicSpec.toneHz = 880;
    auto music = clip("music.mov", musicSpec);
    struct Case {
        const char* name;
        std::shared_ptr<AVAsset> video, music;
        bool ownSound;
        bool heard;
    };
    // ownSound asks for the video's sound if there is any: over the silent video it must not fail
    // the export, and the music is heard alone. With neither source, the movie must have no sound
    // track at all rather than a silent one.
    const Case cases[] = {{"both", video, music, true, true},
                          {"music only", video, music, false, true},
                          {"own sound only", video, nullptr, true, true},
                          {"music over a silent video", silent, music, true, true},
                          {"neither", video, nullptr, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto composition = VideoEditor::addBackgroundMusicWithVideoAsset(c.video, c.music, c.ownSound);
        // The layer refers to the composition's own picture track, not the source asset's, because
        // the composition is what gets exported.
        auto layer =
            AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(
                composition->tracksWithMediaType(AVMediaTypeVideo).front());
        std::string out = tmpPath(std::string(c.name) + ".mov");
        auto answer = std::make_shared<Answer>();
        VideoEditor::saveVideoWithAVMutableComposition(
            composition, AVMutableVideoCompositionInstruction::videoCompositionInstruction(), {160, 90},
            {layer}, out, 1, recordInto(answer));
        waitFor(answer);
        ASSERT_EQ(answer->url, out);
        // The music is cut to the video's two seconds.
        expectMovie(out, 2, 160, 90, c.heard);
        if (c.heard) {
            // expectMovie checks only that a sound track exists and how long it is; a track of
            // silence would pass it.
            EXPECT_GT(soundLevel(out, 1.5), 0.2);
        }
    }
}

// Music whose sound cannot be decoded fails the export: the movie written before stays as it was, byte for
// byte, rather than being replaced by one without sound, and the callback comes without a URL.
TEST_F(VideoEditorExportTest, MusicThatCannotBeDecodedLeavesTheLastMovieAsItWas) {
    auto video = clip("video.mov", small(1));
    auto goodMusic = clip("music.mov", small(2));
    std::string badPath = tmpPath("65535-channels.wav");
    // The header claims 65535 channels, which the decoder refuses.
    ASSERT_TRUE(FileSystem::writeFileAtomically(badPath, SoundFixtures::wavClaimingChannels(65535, 2)));
    auto badMusic = AVURLAsset::URLAssetWithURL(badPath);
    // The track must still be listed. Otherwise the music would count as having no sound, and the
    // export could succeed silently without ever reaching the decoder.
    ASSERT_EQ(badMusic->tracksWithMediaType(AVMediaTypeAudio).size(), 1u);
    std::string out = tmpPath("music-export.mov");
    // The video's own sound is left out, so the music is the only sound and its failure cannot be
    // covered by another track.
    auto exportWith = [&](const std::shared_ptr<AVAsset>& music) {
        auto composition = VideoEditor::addBackgroundMusicWithVideoAsset(video, music, false);
        auto layer =
            AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(
                composition->tracksWithMediaType(AVMediaTypeVideo).front());
        auto answer = std::make_shared<Answer>();
        VideoEditor::saveVideoWithAVMutableComposition(
            composition, AVMutableVideoCompositionInstruction::videoCompositionInstruction(), {160, 90},
            {layer}, out, 1, recordInto(answer));
        waitFor(answer);
        return answer->url;
    };
    ASSERT_EQ(exportWith(goodMusic), out);
    auto before = FileSystem::readFile(out);
    ASSERT_TRUE(before);

    // Capture starts after the good export, so the messages found below can come only from the
    // failing one.
    LogCapture log(true);
    EXPECT_EQ(exportWith(badMusic), "");
    // `before` is known to hold a value, so a file that was deleted fails this comparison as well
    // as one that was changed.
    EXPECT_EQ(FileSystem::readFile(out), before);
    EXPECT_TRUE(log.contains("cannot read the sound of \"" + badPath + "\": its sound has 65535 channels",
                             LogFlagError));
    EXPECT_TRUE(log.contains("VideoEditor: nothing written to \"" + out + "\"", LogFlagError));
}

TEST_F(VideoEditorExportTest, EveryFailureCallsBackOnceWithoutAURL) {
    auto soundOnlySpec = small(1);
    soundOnlySpec.videoTracks = 0;
    auto soundOnly = clip("sound-only.mov", soundOnlySpec);
    auto silentSpec = small(1);
    silentSpec.toneHz = 0;
    auto silent = clip("silent.mov", silentSpec);
    auto good = clip("good.mov", small(1));
    VideoEditorTime window;
    // Only the end is set; the start keeps its default.
    window.setEndTime(CMTimeMake(1, 2));
    CMTime half = CMTimeMake(1, 2);
    struct Case {
        const char* name;
        // Starts one failing operation with the given callback. The cases capture the test's
        // locals by reference, which is sound because each is called within this test.
        std::function<void(VideoEditor::CallBack)> run;
        const char* logged;
    };
    const Case cases[] = {
        {"cut without pictures",
         [&](auto cb) {
             VideoEditor::cutAndSaveSingleAvasset(soundOnly, kCMTimeZero, half, 0, {90, 90}, tmpPath("a.mov"),
                                                  0, cb);
         },
         "the source has no picture track"},
        {"slow motion without pictures",
         [&](auto cb) {
             VideoEditor::sloAndSaveSingleAvasset(soundOnly, kCMTimeZero, half, 2, {90, 90}, tmpPath("b.mov"),
                                                  0, cb);
         },
         "the source has no picture track"},
        {"join without pictures",
         [&](auto cb) {
             VideoEditor::cutAndSaveMutableVideoWithAvassetArray({soundOnly}, {window}, tmpPath("c.mov"),
                                                                 {90, 90}, 0, 0, cb);
         },
         "video 0 has no picture track"},
        {"join with fewer videos than windows",
         [&](auto cb) {
             VideoEditor::cutAndSaveMutableVideoWithAvassetArray({good}, {window, window}, tmpPath("d.mov"),
                                                                 {90, 90}, 0, 0, cb);
         },
         "2 windows for 1 videos"},
        {"no frame shape, so no render size",
         [&](auto cb) {
             // The frame shapes with a size are 0, 1 and 2; 3 yields none, so the failure appears
             // only when the export is to be written.
             VideoEditor::cutAndSaveSingleAvasset(good, kCMTimeZero, half, 0, {90, 90}, tmpPath("e.mov"), 3,
                                                  cb);
         },
         "nothing written to"},
        {"the sound of a silent video", [&](auto cb) { VideoEditor::saveVideoAudioWithAvasset(silent, cb); },
         "the video has no sound to extract"},
        {"no output",
         [&](auto cb) {
             VideoEditor::cutAndSaveSingleAvasset(good, kCMTimeZero, half, 0, {90, 90}, "", 0, cb);
         },
         "no export for \"\""},
        {"an unreadable file",
         [&](auto cb) {
             // Making an asset for a file that does not exist succeeds; the failure shows as an
             // asset without tracks, hence the same message as for a clip without pictures.
             VideoEditor::cutAndSaveSingleAvasset(AVURLAsset::URLAssetWithURL(tmpPath("none.mov")),
                                                  kCMTimeZero, half, 0, {90, 90}, tmpPath("f.mov"), 0, cb);
         },
         "the source has no picture track"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case: several expect the same message, and one left from an
        // earlier case would satisfy a later one.
        LogCapture log(true);
        auto answer = std::make_shared<Answer>();
        c.run(recordInto(answer));
        waitFor(answer);
        // The url starts out empty, so this check proves nothing by itself; waitFor has already
        // shown that the callback came, once and on the main thread.
        EXPECT_EQ(answer->url, "");
        EXPECT_TRUE(log.contains(c.logged, LogFlagError)) << c.logged;
    }
    // The silent video's extraction also told the user.
    auto alerts = UIAlertView::shownForTesting();
    // Exactly one alert from all eight cases: the other seven failures are logged and answered but
    // not shown to the user.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "error");
    EXPECT_EQ(alerts[0]->message(), "this video no audio");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(alerts[0]->cancelButtonIndex()), "OK");
    EXPECT_EQ(alerts[0]->delegate(), nullptr);
}

TEST_F(VideoEditorExportTest, AFileAtTheOutputIsReplaced) {
    auto source = clip("one.mov", small(1));
    std::string out = tmpPath("taken.mov");
    // Text instead of a movie, so a file left in place could not pass expectMovie.
    ASSERT_TRUE(FileSystem::writeFileAtomically(out, std::string("an older file")));
    auto answer = std::make_shared<Answer>();
    VideoEditor::cutAndSaveSingleAvasset(source, kCMTimeZero, CMTimeMake(1, 1), 0, {160, 160}, out, 1,
                                         recordInto(answer));
    waitFor(answer);
    ASSERT_EQ(answer->url, out);
    expectMovie(out, 1, 160, 90);
}

} // namespace
