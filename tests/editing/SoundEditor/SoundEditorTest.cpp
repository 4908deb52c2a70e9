/*
 * Checks how voice effects become switch strings and how background music is repeated to a wanted
 * length. The loop tests lay out WAV bytes in memory, write them to a temporary folder, call the
 * static SoundEditor functions and compare the file at loopOut() byte for byte. No result is taken
 * from a loop call, so success or failure is read from that file and from the captured log. The
 * fixture gives each test a fresh folder and points Sandbox into it before the body runs.
 */
#include "editing/SoundEditor/SoundEditor.h"
#include "editing/SoundEditor/SoundStretch/SoundStretchWrapper.h"
#include "editing/SoundEditor/SoundStretch/WavInFile.h"
#include "editing/SoundEditor/WavBytes.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Sandbox.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace WavBytes;
using SoundFixtures::TempFolder;

namespace {

// Matched as exact text by the failing loop cases, so a change of wording in the looper must be
// made here too.
const std::string kLoopError = "error merging wav sources for now just error out of sound mixing.";

// Sample bytes whose every 4-byte frame differs from its neighbours, so a shifted loop shows.
Data countingFrames(std::size_t bytes) {
    Data out(bytes);
    // Frame 0 is 0, 1, 2, 3 and frame 1 is 7, 8, 9, 10. The pattern repeats after 256 frames, or
    // 1024 bytes; a loop of 1,000,000 bytes ends 576 bytes into it, so the seam between two passes
    // is visible.
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = std::uint8_t((i / 4 * 7 + i % 4) & 0xff);
    return out;
}

Data repeated(const Data& loop, int times) {
    Data out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), loop.begin(), loop.end());
    return out;
}

// `from` must not exceed the size, or the iterator range is invalid.
Data tail(const Data& bytes, std::size_t from) {
    return Data(bytes.begin() + std::ptrdiff_t(from), bytes.end());
}

class SoundEditorTest : public ::testing::Test {
protected:
    void SetUp() override { Sandbox::setDataDirectory(folder.path() + "/home"); }

    // One path for every loop call of a test, so a later call has to replace the whole earlier
    // file, even when the new one is shorter.
    std::string loopOut() const { return folder.path() + "/loop.wav"; }

    TempFolder folder;
    LogCapture log{true};
};

} // namespace

TEST(SoundEditorSwitches, PresetsAndFreeStrings) {
    // Types 1 to 7 have a preset. The values just outside, 0 and 8, and a negative one give
    // nullopt, which is different from an empty string.
    const std::pair<int, std::optional<std::string>> presets[] = {
        {1, "-pitch=-2 -speech"},  {2, "-pitch=+7 -speech"}, {3, "-rate=+50 -speech"},
        {4, "-pitch=+11 -speech"}, {5, "-pitch=-6 -speech"}, {6, "-tempo=+70 -speech"},
        {7, "-tempo=-50 -speech"}, {0, std::nullopt},        {8, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& [type, switches] : presets) {
        SCOPED_TRACE(type);
        EXPECT_EQ(SoundEditor::presetSwitches(type), switches);
    }
    // The preset is split at its blank into two arguments behind the program name and the two
    // paths; nullopt adds none and leaves those 3.
    EXPECT_EQ(SoundStretchWrapper::argumentVector("in", "out", SoundEditor::presetSwitches(3)),
              (std::vector<std::string>{"soundstretch", "in", "out", "-rate=+50", "-speech"}));
    EXPECT_EQ(SoundStretchWrapper::argumentVector("in", "out", SoundEditor::presetSwitches(0)).size(), 3u);

    // Pitch is the first argument but comes second in the string. A positive value carries a plus
    // sign, zero carries no sign.
    EXPECT_EQ(SoundEditor::freeSwitches(0, 0), "-tempo=0.000000 -pitch=0.000000 -speech");
    EXPECT_EQ(SoundEditor::freeSwitches(-4.5f, 30), "-tempo=+30.000000 -pitch=-4.500000 -speech");
    EXPECT_EQ(SoundEditor::freeSwitches(3, -20), "-tempo=-20.000000 -pitch=+3.000000 -speech");
}

TEST_F(SoundEditorTest, VoiceChangeAnswersTheOutputOnlyWhenTheRunSucceeds) {
    std::string voice = folder.write("voice.wav", SoundFixtures::sineWav(0.5, 22050, 1));
    std::string expected = Sandbox::tmpDirectory() + "/SoundEffect.wav";

    // The literal's type picks the overload: the int 2 is a preset number, while -4.5f and 3.0f
    // below are pitch changes in semitones.
    auto changed = SoundEditor::voiceChangeWithOriginVoice(voice, 2);
    EXPECT_EQ(changed, expected);
    EXPECT_TRUE(log.hasMessage("fileUrl = " + voice));
    WavInFile out(expected);
    EXPECT_EQ(out.sampleRate(), 22050);
    EXPECT_EQ(out.numChannels(), 1);
    EXPECT_EQ(SoundEditor::voiceChangeWithOriginVoice(voice, -4.5f, 30.0f), expected);
    EXPECT_EQ(SoundEditor::voiceChangeWithOriginVoice(voice, 3.0f), expected);

    // The file of the earlier call is still there, but a failed run answers no URL.
    EXPECT_EQ(SoundEditor::voiceChangeWithOriginVoice(folder.path() + "/missing.wav", 2), std::nullopt);
    EXPECT_EQ(SoundEditor::voiceChangeWithOriginVoice(folder.write("bad.wav", std::string("RIFF")), 1.0f),
              std::nullopt);
    EXPECT_TRUE(FileSystem::fileExists(expected));
}

TEST_F(SoundEditorTest, LoopToAReferenceAppendsWholeLoops) {
    Data loop = countingFrames(1'000'000);
    std::string music = folder.write("music.wav", loopLayout(loop));
    std::string reference = folder.write("reference.wav", loopLayout(Data(2'500'000, 0)));
    // 46 bytes of header: 12 for RIFF and WAVE, 24 for the "fmt " block, 8 for the "data" label
    // and length, and 2 zero bytes.
    ASSERT_EQ(FileSystem::readFile(music)->size(), 1'000'046u);

    SoundEditor::getRunloopBackgroundMusicWithOriginMusic(reference, music, loopOut());
    auto out = FileSystem::readFile(loopOut()).value();
    ASSERT_EQ(out.size(), 3'000'046u);
    // The RIFF length leaves out its own label and length field, 3,000,046 - 8. The data length at
    // offset 40 counts samples alone, without the two zero bytes.
    EXPECT_EQ(readLE(out, 4), 3'000'038u);
    EXPECT_EQ(readLE(out, 40), 3'000'000u);
    // 2,500,000 bytes need 2.5 loops of 1,000,000, which is rounded up to 3 whole ones.
    Data expectedHeader = loopLayout(Data(3'000'000, 0));
    expectedHeader.resize(46);
    EXPECT_EQ(Data(out.begin(), out.begin() + 46), expectedHeader);
    EXPECT_EQ(tail(out, 46), repeated(loop, 3));
    // Success is silent here, unlike the variant that takes seconds, which logs an OK line.
    EXPECT_TRUE(log.messages().empty());

    // Music at least as long as the reference: its samples unchanged behind the new header.
    SoundEditor::getRunloopBackgroundMusicWithOriginMusic(music, reference, loopOut());
    // The roles are swapped: 1,000,000 bytes are wanted and the music has 2,500,000, so one uncut
    // pass is written. Equal lengths below also give one pass, not two.
    EXPECT_EQ(FileSystem::readFile(loopOut())->size(), 2'500'046u);
    SoundEditor::getRunloopBackgroundMusicWithOriginMusic(music, music, loopOut());
    EXPECT_EQ(tail(FileSystem::readFile(loopOut()).value(), 46), loop);
}

TEST_F(SoundEditorTest, LoopToSecondsCountsWholeSecondsOfTheMusic) {
    struct Case {
        double musicSeconds;
        std::int64_t seconds;
        int passes;
    };
    // The passes are rounded up: 25 s over 10 s gives 3, 30 s is exactly 3, 31 s needs a fourth,
    // and 5 s still gets one full pass.
    const Case cases[] = {{10, 25, 3}, {10.9, 25, 3}, {10, 30, 3}, {10, 31, 4}, {10, 5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.musicSeconds << " s to " << c.seconds << " s");
        log.clear();
        // 17640 bytes are a tenth of a second at 44100 frames of 4 bytes, so 10.9 s becomes 109 *
        // 17640 bytes and ends on a whole frame.
        Data loop = countingFrames(std::size_t(c.musicSeconds * 10) * 17640);
        std::string music = folder.write("music.wav", loopLayout(loop));
        SoundEditor::getRunloopBackgroundMusicWithOriginMusicTimeLength(c.seconds, music, loopOut());
        auto out = FileSystem::readFile(loopOut()).value();
        EXPECT_EQ(out.size(), 46 + loop.size() * std::size_t(c.passes));
        EXPECT_EQ(tail(out, 46), repeated(loop, c.passes));
        EXPECT_TRUE(log.hasMessage("Create Merge Background Music To " + loopOut() + " OK"));
    }
}

TEST_F(SoundEditorTest, ShortFilesAndNoSecondsOnlyLog) {
    Data header = loopLayout(Data(4, 1));
    // Cuts the samples off but leaves the data length at 4, so the header promises more than the
    // file holds.
    header.resize(46);
    std::string tiny = folder.write("tiny.wav", header);
    std::string music = folder.write("music.wav", loopLayout(countingFrames(176400 * 2)));
    // The LIST block makes this file 92 bytes long, so its size alone does not reveal that the
    // data block is empty.
    std::string empty =
        folder.write("empty.wav", riff({fmtBlock({}), block("data", {}), block("LIST", Data(40, 'x'))}));
    std::string notWav = folder.write("text.wav", std::string(100, 'x'));
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    // The last case asks for 50,000 passes of 352,800 bytes, about 17.6 GB, which the 32-bit
    // length fields cannot express.
    const Case cases[] = {
        {"46-byte reference",
         [&] { SoundEditor::getRunloopBackgroundMusicWithOriginMusic(tiny, music, loopOut()); }},
        {"46-byte music",
         [&] { SoundEditor::getRunloopBackgroundMusicWithOriginMusic(music, tiny, loopOut()); }},
        {"music without samples",
         [&] { SoundEditor::getRunloopBackgroundMusicWithOriginMusic(music, empty, loopOut()); }},
        {"not a WAV file",
         [&] { SoundEditor::getRunloopBackgroundMusicWithOriginMusic(notWav, music, loopOut()); }},
        {"0 seconds",
         [&] { SoundEditor::getRunloopBackgroundMusicWithOriginMusicTimeLength(0, music, loopOut()); }},
        {"music under a second",
         [&] { SoundEditor::getRunloopBackgroundMusicWithOriginMusicTimeLength(5, tiny, loopOut()); }},
        {"seconds without samples",
         [&] { SoundEditor::getRunloopBackgroundMusicWithOriginMusicTimeLength(5, empty, loopOut()); }},
        {"beyond 4 GB",
         [&] { SoundEditor::getRunloopBackgroundMusicWithOriginMusicTimeLength(100'000, music, loopOut()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the message of the previous case would satisfy the check.
        log.clear();
        c.call();
        EXPECT_TRUE(log.hasMessage(kLoopError));
        // No call in this test succeeds, so a file here could only come from a failing case.
        EXPECT_FALSE(FileSystem::fileExists(loopOut()));
    }
}

TEST_F(SoundEditorTest, OtherHeaderSizesLoopOnFrameBoundaries) {
    std::vector<std::int16_t> frames;
    for (int i = 0; i < 44100 * 2; ++i)
        frames.push_back(std::int16_t(i * 3));
    Data samples = int16Bytes(frames);
    // 8 bytes more than two passes, which forces a third.
    std::string reference = folder.write("reference.wav", loopLayout(Data(samples.size() * 2 + 8, 0)));
    struct Case {
        const char* name;
        // Skipping a fixed 46 bytes would lose one 16-bit sample of the 44-byte header's file and
        // swap left and right; with 56 it would take header bytes for sound.
        Data file;
    };
    // 44 bytes of header; and 56, as the time-stretch run writes them (with a "fact" block).
    const Case cases[] = {
        {"44-byte header", SoundFixtures::wavFromSamples(frames, 44100, 2)},
        {"56-byte header", riff({fmtBlock({}), block("fact", {0, 0, 0, 0}), block("data", samples)})},
        {"trailing LIST block", riff({fmtBlock({}), block("data", samples), block("LIST", Data(30, 'x'))})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoundEditor::getRunloopBackgroundMusicWithOriginMusic(reference, folder.write("music.wav", c.file),
                                                              loopOut());
        auto out = FileSystem::readFile(loopOut()).value();
        // The output has the 46-byte header whatever the input had, and the LIST bytes must not
        // turn up between passes.
        EXPECT_EQ(tail(out, 46), repeated(samples, 3));
        EXPECT_EQ(readLE(out, 40), samples.size() * 3);
    }
}

TEST_F(SoundEditorTest, MusicOfAnotherFormatKeepsItInTheHeader) {
    // 16,000 bytes are one second at this format's 16,000 bytes per second, hence 3 passes.
    // Measured at the default stereo rate of 176,400 they would be under a second and be refused.
    Format mono{1, 1, 8000, 16};
    std::string music = folder.write("music.wav", riff({fmtBlock(mono), block("data", Data(16000, 1))}));
    SoundEditor::getRunloopBackgroundMusicWithOriginMusicTimeLength(3, music, loopOut());
    auto out = FileSystem::readFile(loopOut()).value();
    EXPECT_EQ(out.size(), 46u + 48000);
    // From offset 22 on: channels, frame rate, bytes per second (8000 * 2), bytes per frame, bits
    // per sample, and at 44 the two zero bytes.
    EXPECT_EQ(readLE(out, 22, 2), 1u);
    EXPECT_EQ(readLE(out, 24), 8000u);
    EXPECT_EQ(readLE(out, 28), 16000u);
    EXPECT_EQ(readLE(out, 32, 2), 2u);
    EXPECT_EQ(readLE(out, 34, 2), 16u);
    EXPECT_EQ(readLE(out, 44, 2), 0u);
}
