// Movies read through the asset stand-ins, edited as compositions and written by the export session, over
// small clips the test writes itself.

#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/media/AVAssetExportSession.h"
#include "platform/media/AVAssetReader.h"
#include "platform/media/AVMutableComposition.h"
#include "platform/media/MovieFile.h"
#include "platform/media/MovieFrameDecoder.h"
#include "platform/media/MovieSoundDecoder.h"
#include "platform/media/SoundFixtures.h"
#include "support/LogCapture.h"
#include "support/MovieClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>

namespace {

std::string clipPath(const std::string& name) {
    return FileSystem::joinPath(Sandbox::tmpDirectory(), name);
}

// Uses EXPECT because ASSERT needs a function returning void: a clip that fails to write is
// reported here and the test goes on with its path.
std::string writtenClip(const std::string& name, const movieclips::ClipSpec& spec) {
    std::string path = clipPath(name);
    EXPECT_TRUE(movieclips::writeClip(path, spec)) << path;
    return path;
}

// Opens a decoder of its own for each call and samples one pixel, so it suits clips of flat
// colour. A file that does not open, or has no picture at that time, gives -1 in each channel.
movieclips::RGB centreColour(const std::string& path, double seconds) {
    auto decoder = MovieFrameDecoder::open(path, -1);
    if (!decoder) return {-1, -1, -1};
    const auto* picture = decoder->pictureAtTime(seconds);
    if (!picture) return {-1, -1, -1};
    // Rows are stepped by stride, not by width times four, since a row may be padded. In a 64x48
    // picture this is row 24, column 32: 24 * stride + 128 bytes in.
    const std::uint8_t* p = picture->pixels.data() +
                            std::size_t(picture->height / 2) * std::size_t(picture->stride) +
                            std::size_t(picture->width / 2) * 4;
    // The pixel is stored blue, green, red, so the bytes are taken in reverse.
    return {p[2], p[1], p[0]};
}

// The wide tolerance allows for what lossy coding and the conversion to and from YUV do to a
// colour; it tells clip colours apart but does not measure them.
void expectColour(movieclips::RGB actual, movieclips::RGB expected) {
    EXPECT_NEAR(actual.r, expected.r, 40);
    EXPECT_NEAR(actual.g, expected.g, 40);
    EXPECT_NEAR(actual.b, expected.b, 40);
}

// Runs the export and waits for its handler, which runs on the export's worker.
AVAssetExportSessionStatus runExport(const std::shared_ptr<AVAssetExportSession>& session,
                                     int* handlerRuns = nullptr) {
    // The handler holds this by reference, which works because the function waits for the first
    // run before returning. The counter is shared instead, so a further run arriving later would
    // still have something to count in.
    std::promise<void> done;
    auto runs = std::make_shared<std::atomic<int>>(0);
    session->exportAsynchronouslyWithCompletionHandler([&done, runs] {
        // A second set_value would throw on the worker, so later runs are counted and nothing
        // more.
        if (++*runs == 1) done.set_value();
    });
    done.get_future().wait();
    // Read as soon as the first run has signalled, so it shows the runs made up to then.
    if (handlerRuns) *handlerRuns = runs->load();
    return session->status();
}

TEST(MovieAsset, ReadsTracksSizesTurnAndLength) {
    movieclips::ClipSpec spec;
    spec.seconds = 2;
    // A quarter turn: x' = 48 - y and y' = x. The 64x48 picture lands in 48x64 with its corner at
    // the origin, the 48 making up for the negative x.
    spec.transform = {0, 1, -1, 0, 48, 0};
    spec.videoTracks = 2;
    auto asset = AVURLAsset::URLAssetWithURL("file://" + writtenClip("turned.mov", spec));
    ASSERT_TRUE(asset->isReadable());
    // Looser than one frame because sound is coded in AAC packets of 1024 samples, about 0.023 s
    // at 44.1 kHz, and need not end where the pictures do.
    EXPECT_NEAR(CMTimeGetSeconds(asset->duration()), 2, 0.05);
    auto video = asset->tracksWithMediaType(AVMediaTypeVideo);
    auto sound = asset->tracksWithMediaType(AVMediaTypeAudio);
    ASSERT_EQ(video.size(), 2u);
    ASSERT_EQ(sound.size(), 1u);
    // The size is the one before the turn, although the picture is shown 48 wide and 64 high.
    EXPECT_EQ(video[0]->naturalSize(), (CGSize{64, 48}));
    EXPECT_EQ(video[0]->preferredTransform(), (CGAffineTransform{0, 1, -1, 0, 48, 0}));
    EXPECT_NEAR(video[0]->nominalFrameRate(), 30, 0.01);
    EXPECT_NEAR(CMTimeGetSeconds(video[0]->timeRange().duration), 2, 1.0 / 30);
    EXPECT_EQ(video[0]->formatDescriptions().front().codecName, "h264");
    EXPECT_EQ(sound[0]->formatDescriptions().front().codecName, "aac");
    EXPECT_EQ(sound[0]->formatDescriptions().front().sampleRate, 44100);
    EXPECT_NE(video[0]->trackID(), video[1]->trackID());
    // Looking a track up by id gives the very object the list holds, not an equal copy.
    EXPECT_EQ(asset->trackWithTrackID(sound[0]->trackID()), sound[0]);
    // The second picture track holds the opposite colours.
    expectColour(centreColour(asset->URL().substr(7), 0.5), movieclips::kClipColours[0]);
}

TEST(MovieAsset, ATurnWrittenWithoutItsTranslationGetsIt) {
    // Desktop tools write a quarter turn alone; phones add the move that keeps the picture at the origin.
    movieclips::ClipSpec spec;
    // Without a tone the clip has no sound track, which is why one track is expected below.
    spec.toneHz = 0;
    struct Case {
        std::array<double, 6> written;
        CGAffineTransform read;
    };
    // The move added is what brings the turned 64x48 picture back to the origin. In the first case
    // y' = -x runs from -64 to 0, so 64 is added to y; in the second x' = -y runs from -48 to 0,
    // so 48 is added to x; the half turn needs both. The last case already has its move and must
    // not get it twice.
    const Case cases[] = {{{0, -1, 1, 0, 0, 0}, {0, -1, 1, 0, 0, 64}},
                          {{0, 1, -1, 0, 0, 0}, {0, 1, -1, 0, 48, 0}},
                          {{-1, 0, 0, -1, 0, 0}, {-1, 0, 0, -1, 64, 48}},
                          {{0, 1, -1, 0, 48, 0}, {0, 1, -1, 0, 48, 0}}};
    for (const auto& c : cases) {
        spec.transform = c.written;
        auto asset = AVURLAsset::URLAssetWithURL(writtenClip("turn.mov", spec));
        ASSERT_EQ(asset->tracks().size(), 1u);
        EXPECT_EQ(asset->tracks()[0]->preferredTransform(), c.read);
        // Each case writes the same name, so the clip is cleared away before the next.
        std::filesystem::remove(asset->URL());
    }
}

TEST(MovieAsset, RefusesWhatIsNoPlainMovie) {
    std::string text = clipPath("notes.mov");
    ASSERT_TRUE(FileSystem::writeFileAtomically(text, std::string("not a movie at all\n")));
    // A good clip for the two lists to point at: if either were followed, the asset would turn out
    // readable and the test would fail.
    std::string clip = writtenClip("inner.mov", {});
    // Files that would make the reader open another file.
    std::string concat = clipPath("list.mov");
    // FFmpeg knows a concat list by this first line whatever the file is called, so the .mov
    // ending alone does not keep it from being followed.
    ASSERT_TRUE(FileSystem::writeFileAtomically(concat, "ffconcat version 1.0\nfile '" + clip + "'\n"));
    std::string playlist = clipPath("list.m3u8");
    ASSERT_TRUE(FileSystem::writeFileAtomically(playlist, "#EXTM3U\n#EXTINF:1,\n" + clip + "\n"));
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {{"missing", clipPath("missing.mov")},
                          {"a folder", Sandbox::tmpDirectory()},
                          {"text", text},
                          {"a concat list", concat},
                          {"a playlist", playlist},
                          {"empty", ""}};
    // An asset is made even for a bad path. The refusal shows as an unreadable asset with no
    // tracks and zero length, and as a single error line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened anew for each case, so the count of one below belongs to this case alone.
        LogCapture log(true);
        auto asset = AVURLAsset::URLAssetWithURL(c.path);
        EXPECT_FALSE(asset->isReadable());
        EXPECT_TRUE(asset->tracks().empty());
        EXPECT_EQ(CMTimeCompare(asset->duration(), kCMTimeZero), 0);
        EXPECT_EQ(log.count("AVURLAsset: cannot read", LogFlagError), 1);
    }
}

TEST(MovieAsset, CompositionTracksAreEditLists) {
    movieclips::ClipSpec spec;
    spec.seconds = 4;
    auto asset = AVURLAsset::URLAssetWithURL(writtenClip("four.mov", spec));
    auto source = asset->tracksWithMediaType(AVMediaTypeVideo).front();
    auto composition = AVMutableComposition::composition();
    // A free id is taken as asked; the next line asks for it again and gets another.
    auto track = composition->addMutableTrackWithMediaType(AVMediaTypeVideo, 7);
    EXPECT_EQ(track->trackID(), 7);
    EXPECT_EQ(composition->addMutableTrackWithMediaType(AVMediaTypeAudio, 7)->trackID(), 8); // in use: chosen
    // At 600 ticks a second the halves and whole seconds used here are exact: 0.5 s is 300 ticks.
    auto at = [](double seconds) { return CMTimeMakeWithSeconds(seconds, 600); };
    auto window = [&](double from, double to) { return CMTimeRangeFromTimeToTime(at(from), at(to)); };
    // Puts source 0-2 on an empty track, the stretch the next insert cuts in two.
    ASSERT_TRUE(track->insertTimeRange(window(0, 2), source, kCMTimeZero));
    // Into the middle: what follows moves on.
    ASSERT_TRUE(track->insertTimeRange(window(3, 4), source, at(1)));
    // Past the end: an empty stretch before it.
    ASSERT_TRUE(track->insertTimeRange(window(0, 1), source, at(5)));
    // A window reaching beyond the source inserts what the source holds.
    ASSERT_TRUE(track->insertTimeRange(window(3, 5), source, at(6)));
    std::string error;
    // Unlike the 3-5 window above, which overlaps the 4 s source and is trimmed to 3-4, this one
    // starts past its end and has nothing to insert.
    EXPECT_FALSE(track->insertTimeRange(window(5, 6), source, kCMTimeZero, &error));
    EXPECT_NE(error.find("outside the track"), std::string::npos);
    // The media type must match the track's, and a source must be given. None of the three refused
    // inserts may change the track, which the segment list below confirms.
    EXPECT_FALSE(track->insertTimeRange(window(0, 1), asset->tracksWithMediaType(AVMediaTypeAudio).front(),
                                        kCMTimeZero, &error));
    EXPECT_FALSE(track->insertTimeRange(window(0, 1), nullptr, kCMTimeZero, &error));

    // For an empty stretch the source times are placeholders and are not compared.
    struct Expected {
        double targetStart, targetEnd, sourceStart, sourceEnd;
        bool empty;
    };
    // An ASSERT in here ends the lambda, not the test, so a wrong segment count still lets the
    // later checks run.
    auto expectSegments = [&](const std::vector<Expected>& expected) {
        auto segments = track->segments();
        ASSERT_EQ(segments.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& s = segments[i];
            EXPECT_NEAR(CMTimeGetSeconds(s.targetRange.start), expected[i].targetStart, 1e-6);
            EXPECT_NEAR(CMTimeGetSeconds(CMTimeRangeGetEnd(s.targetRange)), expected[i].targetEnd, 1e-6);
            // A segment without a source is how the track stores an empty stretch.
            EXPECT_EQ(s.source == nullptr, expected[i].empty);
            if (expected[i].empty) continue;
            EXPECT_NEAR(CMTimeGetSeconds(s.sourceRange.start), expected[i].sourceStart, 1e-6);
            EXPECT_NEAR(CMTimeGetSeconds(CMTimeRangeGetEnd(s.sourceRange)), expected[i].sourceEnd, 1e-6);
        }
    };
    // The second insert cuts 0-2 at 1, lands on 1-2 and moves the rest to 2-3. The insert at 5
    // finds the track ending at 3, so 3-5 becomes empty and the clip takes 5-6. The last one,
    // trimmed to one second, takes 6-7.
    expectSegments({{0, 1, 0, 1, false},
                    {1, 2, 3, 4, false},
                    {2, 3, 1, 2, false},
                    {3, 5, 0, 0, true},
                    {5, 6, 0, 1, false},
                    {6, 7, 3, 4, false}});
    EXPECT_NEAR(CMTimeGetSeconds(composition->duration()), 7, 1e-6);
    // Scaling a range across two segments stretches the parts inside it and moves the rest.
    track->scaleTimeRange(window(0.5, 1.5), at(3));
    // One second becomes three, so the parts inside grow threefold: 0.5-1 becomes 0.5-2 and 1-1.5
    // becomes 2-3.5. Their source ranges stay as they were, which makes them play slower. Segments
    // crossing the edges are cut there, and what follows moves on by 2 s, taking the length from 7
    // to 9.
    expectSegments({{0, 0.5, 0, 0.5, false},
                    {0.5, 2, 0.5, 1, false},
                    {2, 3.5, 3, 3.5, false},
                    {3.5, 4, 3.5, 4, false},
                    {4, 5, 1, 2, false},
                    {5, 7, 0, 0, true},
                    {7, 8, 0, 1, false},
                    {8, 9, 3, 4, false}});
    EXPECT_NEAR(CMTimeGetSeconds(composition->duration()), 9, 1e-6);
}

TEST(MovieAsset, ExportsAMovieAsItIsAndRefusesAFileInTheWay) {
    movieclips::ClipSpec spec;
    spec.seconds = 2;
    // The same quarter turn as in the reading test. The export must carry it over as a transform:
    // the result still measures 64x48 and is not redrawn upright.
    spec.transform = {0, 1, -1, 0, 48, 0};
    auto asset = AVURLAsset::URLAssetWithURL(writtenClip("plain.mov", spec));
    auto session = AVAssetExportSession::exportSessionWithAsset(asset, AVAssetExportPresetHighestQuality);
    ASSERT_TRUE(session);
    std::string out = clipPath("plain-out.mov");
    session->setOutputURL(out);
    session->setOutputFileType(AVFileTypeQuickTimeMovie);
    int runs = 0;
    EXPECT_EQ(runExport(session, &runs), AVAssetExportSessionStatus::Completed);
    // The completion handler must have run just once by the time the wait ends.
    EXPECT_EQ(runs, 1);
    auto result = AVURLAsset::URLAssetWithURL(out);
    ASSERT_TRUE(result->isReadable());
    auto video = result->tracksWithMediaType(AVMediaTypeVideo);
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0]->naturalSize(), (CGSize{64, 48}));
    EXPECT_EQ(video[0]->preferredTransform(), (CGAffineTransform{0, 1, -1, 0, 48, 0}));
    // One frame at 30 a second, plus about one AAC packet for the sound.
    EXPECT_NEAR(CMTimeGetSeconds(result->duration()), 2, 1.0 / 30 + 0.03);
    // Samples the second colour, so an output stuck on its opening picture would not match.
    expectColour(centreColour(out, 1.5), movieclips::kClipColours[1]);

    // The platform refuses to write over a file; callers remove it first.
    auto again = AVAssetExportSession::exportSessionWithAsset(asset, AVAssetExportPresetHighestQuality);
    // The same path as the first export, whose file is still there.
    again->setOutputURL(out);
    again->setOutputFileType(AVFileTypeQuickTimeMovie);
    LogCapture log(true);
    EXPECT_EQ(runExport(again), AVAssetExportSessionStatus::Failed);
    ASSERT_TRUE(again->error());
    EXPECT_EQ(again->error()->code, AVErrorFileAlreadyExists);
}

TEST(MovieAsset, ExportRefusesWhatItCannotWrite) {
    auto asset = AVURLAsset::URLAssetWithURL(writtenClip("small.mov", {}));
    // A clip with pictures but no sound track, for the sound preset to find nothing in.
    auto silent = AVURLAsset::URLAssetWithURL(writtenClip("silent.mov", movieclips::ClipSpec{.toneHz = 0}));
    // Two kinds of refusal: a file type that does not go with the preset is a failed export, while
    // a source with nothing to write reports that no data was captured.
    struct Case {
        const char* name;
        std::shared_ptr<AVAsset> asset;
        std::string preset, type;
        int code;
    };
    const Case cases[] = {
        {"M4A as a movie", asset, AVAssetExportPresetAppleM4A, AVFileTypeQuickTimeMovie, AVErrorExportFailed},
        {"sound of a silent movie", silent, AVAssetExportPresetAppleM4A, AVFileTypeAppleM4A,
         AVErrorNoDataCaptured},
        {"an empty composition", AVMutableComposition::composition(), AVAssetExportPresetHighestQuality,
         AVFileTypeQuickTimeMovie, AVErrorNoDataCaptured},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The session is made in each of these cases; the refusal comes when the export runs,
        // through status and error.
        auto session = AVAssetExportSession::exportSessionWithAsset(c.asset, c.preset);
        std::string out = clipPath(std::string(c.name) + ".out");
        session->setOutputURL(out);
        session->setOutputFileType(c.type);
        LogCapture log(true);
        EXPECT_EQ(runExport(session), AVAssetExportSessionStatus::Failed);
        ASSERT_TRUE(session->error());
        EXPECT_EQ(session->error()->code, c.code);
        // Each case has an output name of its own, so a file here could not be another case's.
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_EQ(log.count("AVAssetExportSession: export to", LogFlagError), 1);
    }
    LogCapture log(true);
    // A preset that is not supported is refused earlier: there is no session to run.
    EXPECT_EQ(AVAssetExportSession::exportSessionWithAsset(asset, "AVAssetExportPreset640x480"), nullptr);
}

TEST(MovieAsset, ExportsSoundAsM4A) {
    movieclips::ClipSpec spec;
    spec.seconds = 1.5;
    auto asset = AVURLAsset::URLAssetWithURL(writtenClip("tone.mov", spec));
    auto session = AVAssetExportSession::exportSessionWithAsset(asset, AVAssetExportPresetAppleM4A);
    std::string out = clipPath("tone.m4a");
    session->setOutputURL(out);
    session->setOutputFileType(AVFileTypeAppleM4A);
    // Asks for the index ahead of the sound data, so that playback can start before the whole file
    // has arrived. The box order at the end checks it.
    session->setShouldOptimizeForNetworkUse(true);
    ASSERT_EQ(runExport(session), AVAssetExportSessionStatus::Completed);
    auto result = AVURLAsset::URLAssetWithURL(out);
    // The source clip has pictures too; this preset leaves them out.
    EXPECT_TRUE(result->tracksWithMediaType(AVMediaTypeVideo).empty());
    ASSERT_EQ(result->tracksWithMediaType(AVMediaTypeAudio).size(), 1u);
    EXPECT_NEAR(CMTimeGetSeconds(result->duration()), 1.5, 0.03);
    // The index is at the front: the "moov" box comes before "mdat".
    auto bytes = FileSystem::readFile(out);
    ASSERT_TRUE(bytes);
    std::string head(bytes->begin(), bytes->end());
    // A missing "moov" fails as well, since npos is the largest size and is less than nothing.
    EXPECT_LT(head.find("moov"), head.find("mdat"));
}

// Sound is read in runs (the reader's mix output streams a long file that way): run after run it must be
// the very samples one read of the whole window gives, across the runs' seams, from a window's start inside
// the sound and on into the silence past its end.
TEST(MovieAsset, SoundReadInRunsIsTheWindowReadWhole) {
    movieclips::ClipSpec spec;
    spec.seconds = 1.5;
    spec.soundSampleRate = 48000; // converted to 44.1 kHz on the way
    std::string path = writtenClip("runs.mov", spec);
    // About 74970 frames against 1.5 s of sound. From 0 the last 0.2 s are silence; from 0.4 the
    // sound ends after 1.1 s and the last 0.6 s are silence.
    const std::size_t frames = std::size_t(1.7 * 44100);
    for (double start : {0.0, 0.4}) {
        SCOPED_TRACE(start);
        auto whole = MovieSoundDecoder::open(path, -1);
        // A second decoder, so the position left by the whole read cannot affect the runs.
        auto inRuns = MovieSoundDecoder::open(path, -1);
        ASSERT_TRUE(whole && inRuns);
        std::vector<float> expected = whole->read(start, frames, 44100).value_or(std::vector<float>{});
        // Two floats a frame. Filling with 1 makes a sample the decoder leaves unwritten show up,
        // even where silence is expected.
        std::vector<float> got(frames * 2, 1.0f);
        // Fixes the start and the rate once; each readNext then carries on where the last one
        // stopped.
        ASSERT_TRUE(inRuns->begin(start, 44100));
        // Uneven lengths put the seams in odd places, the first after a single frame. The first
        // four add up to 9526 frames, and the fifth is cut by the min below to the 65444 or so
        // that remain.
        const std::size_t runs[] = {1, 1000, 8192, 333, 70000};
        for (std::size_t at = 0, i = 0; at < frames; ++i) {
            std::size_t count = std::min(runs[i % std::size(runs)], frames - at);
            EXPECT_TRUE(inRuns->readNext(got.data() + at * 2, count));
            at += count;
        }
        EXPECT_EQ(got, expected);
        // Two silent results would also be equal, so there must be real sound in the window.
        EXPECT_GT(*std::max_element(expected.begin(), expected.end()), 0.1f);
    }

    // The mix output of one track hands out that window from the start, buffer after buffer.
    auto asset = AVURLAsset::URLAssetWithURL(path);
    auto reader = AVAssetReader::assetReaderWithAsset(asset);
    auto output = AVAssetReaderAudioMixOutput::audioMixOutputWithAudioTracks(
        asset->tracksWithMediaType(AVMediaTypeAudio));
    ASSERT_TRUE(reader && reader->canAddOutput(output));
    reader->addOutput(output);
    ASSERT_TRUE(reader->startReading());
    std::vector<float> mixed;
    while (auto buffer = output->copyNextSampleBuffer()) {
        // Each stamp is the number of frames handed out before it over the rate, so buffers
        // neither overlap nor leave gaps.
        EXPECT_EQ(CMTimeGetSeconds(buffer->presentationTimeStamp()), double(mixed.size() / 2) / 44100);
        mixed.insert(mixed.end(), buffer->soundSamples().begin(), buffer->soundSamples().end());
    }
    // More than one buffer's worth, otherwise no seam between buffers would have been tested.
    ASSERT_GT(mixed.size(), 2 * AVAssetReaderAudioMixOutput::kFramesPerBuffer);
    // The mix is measured against a fresh decoder's single read of as many frames as the buffers
    // held.
    auto decoder = MovieSoundDecoder::open(path, -1);
    EXPECT_EQ(mixed, decoder->read(0, mixed.size() / 2, 44100));
    EXPECT_EQ(reader->status(), AVAssetReaderStatus::Completed);
}

// A sound with a track that cannot be decoded is no silence: the decoder refuses it, the reader's mix fails
// to start and the export fails, each naming the file and why, and nothing is written.
TEST(MovieAsset, ASoundThatCannotBeDecodedFailsEveryReader) {
    std::string wav = clipPath("65535-channels.wav");
    ASSERT_TRUE(FileSystem::writeFileAtomically(wav, SoundFixtures::wavClaimingChannels(65535)));
    // The header is enough to list the track, so the channel count is refused when decoding is
    // tried and not when the asset is opened.
    auto asset = AVURLAsset::URLAssetWithURL(wav);
    auto sound = asset->tracksWithMediaType(AVMediaTypeAudio);
    ASSERT_EQ(sound.size(), 1u) << "the stream is listed: its header reads";
    const std::string why = "its sound has 65535 channels (at most 8 are read)";

    std::string error;
    EXPECT_EQ(MovieSoundDecoder::open(wav, -1, &error), nullptr);
    EXPECT_EQ(error, why);

    // Starts after the decoder was opened directly, so the single error counted below comes from
    // the reader.
    LogCapture log(true);
    auto reader = AVAssetReader::assetReaderWithAsset(asset);
    auto output = AVAssetReaderAudioMixOutput::audioMixOutputWithAudioTracks(sound);
    ASSERT_TRUE(reader && reader->canAddOutput(output));
    reader->addOutput(output);
    EXPECT_FALSE(reader->startReading());
    EXPECT_EQ(reader->status(), AVAssetReaderStatus::Failed);
    // A reader that failed to start hands out nothing, rather than buffers of silence.
    EXPECT_EQ(output->copyNextSampleBuffer(), nullptr);
    EXPECT_EQ(log.count("", LogFlagError), 1);
    EXPECT_TRUE(log.contains("cannot decode the sound of \"" + wav + "\": " + why, LogFlagError));

    // The sound under a movie's pictures: the export fails rather than writing the movie silent.
    movieclips::ClipSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.seconds = 0.4;
    auto movie = AVURLAsset::URLAssetWithURL(writtenClip("pictures.mov", spec));
    auto composition = AVMutableComposition::composition();
    // The invalid id leaves the choice of a track id to the composition.
    auto pictures = composition->addMutableTrackWithMediaType(AVMediaTypeVideo, kCMPersistentTrackID_Invalid);
    auto music = composition->addMutableTrackWithMediaType(AVMediaTypeAudio, kCMPersistentTrackID_Invalid);
    CMTimeRange range = CMTimeRangeMake(kCMTimeZero, movie->duration());
    pictures->insertTimeRange(range, movie->tracksWithMediaType(AVMediaTypeVideo).front(), kCMTimeZero);
    music->insertTimeRange(range, sound.front(), kCMTimeZero);
    // The results of the inserts are not looked at, so this makes sure the sound got in; without
    // it the exports below would have no bad sound to fail on.
    ASSERT_EQ(music->segments().size(), 1u);
    // One preset writes the sound beside pictures and the other writes it alone; both must fail
    // for the same reason.
    for (const auto& preset : {AVAssetExportPresetHighestQuality, AVAssetExportPresetAppleM4A}) {
        SCOPED_TRACE(preset);
        LogCapture exportLog(true);
        auto session = AVAssetExportSession::exportSessionWithAsset(composition, preset);
        std::string out = clipPath("undecodable-" + preset);
        session->setOutputURL(out);
        // Takes a type the preset itself offers, so a mismatch of type cannot be the cause of the
        // failure.
        session->setOutputFileType(session->supportedFileTypes().front());
        EXPECT_EQ(runExport(session), AVAssetExportSessionStatus::Failed);
        ASSERT_TRUE(session->error());
        EXPECT_EQ(session->error()->localizedDescription, "cannot read the sound of \"" + wav + "\": " + why);
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_EQ(exportLog.count("", LogFlagError), 1);
    }
}

// The track output's RGBA is its BGRA with red and blue swapped, to the byte; a picture is filled again only
// once every holder let it go, so one still held keeps its pixels while the next are decoded.
TEST(MovieAsset, ATrackOutputsRGBAIsItsBGRASwappedAndAHeldPictureKeepsItsPixels) {
    movieclips::ClipSpec spec;
    spec.toneHz = 0;
    // At 30 pictures a second this gives the six counted at the end.
    spec.seconds = 0.2;
    spec.lowerHalfMarker = true;
    std::string path = writtenClip("rgba-pictures.mov", spec);
    auto asset = AVURLAsset::URLAssetWithURL(path);
    // Each call makes its own reader over the one asset, so the two formats are decoded apart and
    // can be stepped through side by side.
    auto outputIn = [&](OSType format) {
        auto reader = AVAssetReader::assetReaderWithAsset(asset);
        auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(
            asset->tracksWithMediaType(AVMediaTypeVideo).front(),
            {{kCVPixelBufferPixelFormatTypeKey, format}});
        EXPECT_TRUE(reader && reader->canAddOutput(output));
        reader->addOutput(output);
        EXPECT_TRUE(reader->startReading());
        // The reader goes back with its output because its status is checked after the last
        // picture.
        return std::pair(reader, output);
    };
    auto [bgraReader, bgra] = outputIn(kCVPixelFormatType_32BGRA);
    auto [rgbaReader, rgba] = outputIn(kCVPixelFormatType_32RGBA);
    std::shared_ptr<CVPixelBuffer> held;
    std::vector<std::uint8_t> heldPixels;
    // Kept for comparing addresses and never read through, since the memory behind it may have
    // been filled again.
    const std::uint8_t* letGo = nullptr;
    int pictures = 0;
    // The buffer is released at the end of each pass, before the next is asked for, so a picture
    // not held elsewhere can be reused at once.
    while (auto swapped = rgba->copyNextSampleBuffer()) {
        SCOPED_TRACE(pictures);
        auto buffer = bgra->copyNextSampleBuffer();
        ASSERT_NE(buffer, nullptr);
        const CVPixelBuffer& from = *buffer->imageBuffer();
        const auto& to = swapped->imageBuffer();
        ASSERT_EQ(to->pixelFormatType(), kCVPixelFormatType_32RGBA);
        ASSERT_EQ(to->dataSize(), from.dataSize());
        // Works on a copy, leaving the BGRA picture as it was decoded.
        std::vector<std::uint8_t> want(from.baseAddress(), from.baseAddress() + from.dataSize());
        for (std::size_t i = 0; i < want.size(); i += 4)
            std::swap(want[i], want[i + 2]);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), to->baseAddress()));
        // Holds on to the first picture and keeps its expected bytes apart, to be compared once
        // the others have been decoded.
        if (pictures == 0) {
            held = to;
            heldPixels = want;
        }
        // Each picture let go comes back for the next one: from the third on, the second's memory again.
        if (pictures >= 2) EXPECT_EQ(to->baseAddress(), letGo);
        // Picture 0 is held, so picture 1 needs memory of its own. That is let go when the pass
        // ends, picture 2 gets it back, and the same memory serves through picture 5.
        if (pictures == 1) letGo = to->baseAddress();
        ++pictures;
    }
    EXPECT_EQ(pictures, 6);
    // The loop reads this reader to its end, which is what completes it; the BGRA one is not asked
    // for a picture past the last.
    EXPECT_EQ(rgbaReader->status(), AVAssetReaderStatus::Completed);
    ASSERT_NE(held, nullptr);
    // Five more pictures have been decoded since this one was taken.
    EXPECT_TRUE(std::equal(heldPixels.begin(), heldPixels.end(), held->baseAddress()));
}

// A movie whose pictures do not decode is not exported as black frames: the export fails, naming the file.
TEST(MovieAsset, PicturesThatCannotBeDecodedFailTheExport) {
    movieclips::ClipSpec spec;
    spec.toneHz = 0;
    std::string path = writtenClip("damaged-pictures.mov", spec);
    auto bytes = FileSystem::readFile(path);
    ASSERT_TRUE(bytes);
    std::string file(bytes->begin(), bytes->end());
    // Finds the type name of the box holding the coded pictures; its size is in the four bytes
    // before.
    const std::size_t mdat = file.find("mdat");
    ASSERT_NE(mdat, std::string::npos);
    // The size is big-endian and counts the eight bytes of size and name: bytes 0, 0, 16, 0 mean
    // 4096, measured from mdat - 4. Going through uint8_t matters where char is signed, as a byte
    // of 0x80 or more would otherwise widen to a huge number.
    const std::size_t size = std::size_t(std::uint8_t(file[mdat - 4])) << 24 |
                             std::size_t(std::uint8_t(file[mdat - 3])) << 16 |
                             std::size_t(std::uint8_t(file[mdat - 2])) << 8 | std::uint8_t(file[mdat - 1]);
    // The fill below runs to this end, so it must lie within the file.
    ASSERT_LE(mdat - 4 + size, file.size());
    // Every picture's bytes, length prefixes included, overwritten: the index still reads.
    std::fill(file.begin() + std::ptrdiff_t(mdat + 4), file.begin() + std::ptrdiff_t(mdat - 4 + size),
              '\xaa');
    ASSERT_TRUE(FileSystem::writeFileAtomically(path, file));
    auto asset = AVURLAsset::URLAssetWithURL(path);
    // The track is still listed because the index was not touched, so the failure has to come from
    // decoding during the export.
    ASSERT_EQ(asset->tracksWithMediaType(AVMediaTypeVideo).size(), 1u);

    auto session = AVAssetExportSession::exportSessionWithAsset(asset, AVAssetExportPresetHighestQuality);
    std::string out = clipPath("damaged-pictures-out.mov");
    session->setOutputURL(out);
    session->setOutputFileType(AVFileTypeQuickTimeMovie);
    LogCapture log(true);
    EXPECT_EQ(runExport(session), AVAssetExportSessionStatus::Failed);
    ASSERT_TRUE(session->error());
    EXPECT_EQ(session->error()->localizedDescription, "no picture of \"" + path + "\" can be decoded");
    EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace
