/*
 * Runs the sound stretch command in process and checks what it prints and what it writes.
 * runStretch turns a switch string into an argument vector, hands the run a temporary file as its
 * error stream and returns the success flag with the text found there. The processing helpers
 * build the expected transcript, while samplesOf and toneFrequency measure the output file. Switch
 * parsing is also tested by itself, without audio. Tests that share an output path across cases
 * remove the file first where its existence is checked.
 */
#include "editing/SoundEditor/SoundStretch/SoundStretchWrapper.h"
#include "editing/SoundEditor/SoundStretch/StretchSwitches.h"
#include "editing/SoundEditor/SoundStretch/WavInFile.h"
#include "editing/SoundEditor/WavBytes.h"

#include "platform/core/FileSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

using namespace WavBytes;
using SoundFixtures::TempFolder;

namespace {

// Taken from the code under test, so the transcripts check when the usage text appears and not how
// it is worded.
const std::string kUsage = StretchSwitches::usage();

// The report of one run as the standard error stream shows it.
struct Outcome {
    bool ok = false;
    std::string errorText;
};

// A nullopt `param` means no switches at all. The real standard input and output are passed on, so
// only the error text is captured.
Outcome runStretch(const std::string& input, const std::string& output,
                   const std::optional<std::string>& param) {
    std::FILE* error = std::tmpfile();
    Outcome outcome;
    outcome.ok = SoundStretchWrapper::run(SoundStretchWrapper::argumentVector(input, output, param),
                                          {stdin, stdout, error});
    // A stream open for update must be repositioned between writing and reading; this also goes
    // back to the start of the report.
    std::rewind(error);
    char chunk[4096];
    std::size_t n;
    // Appending by count keeps the last, shorter chunk exact; a count of 0 ends the loop.
    while ((n = std::fread(chunk, 1, sizeof chunk, error)) > 0)
        outcome.errorText.append(chunk, n);
    // The run must leave its error stream open, since it is read and closed here. Closing also
    // deletes the temporary file.
    std::fclose(error);
    return outcome;
}

// The values are passed as printed, sign included, such as "+0". The text stops at "Working..."
// without a line break, because a finished run continues with "Done!" and a failed one with its
// error.
std::string processingHead(const char* tempo, const char* pitch, const char* rate) {
    return std::string("Uses 32bit floating point sample type in processing.\n\n"
                       "Processing the file with the following changes:\n") +
           "  tempo change = " + tempo + " %\n  pitch change = " + pitch +
           " semitones\n  rate change  = " + rate + " %\n\nWorking...";
}

std::string processingText(const char* tempo, const char* pitch, const char* rate) {
    return processingHead(tempo, pitch, rate) + "Done!\n";
}

const std::string kSpeechText = "Tune processing parameters for speech processing.\n";

// Returns the samples of all channels interleaved. `channels` may be null when the caller does not
// need the count.
std::vector<float> samplesOf(const std::string& path, int* channels = nullptr) {
    WavInFile in(path);
    if (channels) *channels = in.numChannels();
    // Two bytes per sample: this holds for 16-bit files. The buffer is then cut to the number of
    // samples the read delivered.
    std::vector<float> all(in.dataSizeInBytes() / 2);
    all.resize(std::size_t(in.read(all.data(), int(all.size()))));
    return all;
}

// The tone's frequency from the rising zero crossings of the first channel, away from both ends.
double toneFrequency(const std::vector<float>& samples, int channels, int rate) {
    std::size_t frames = samples.size() / std::size_t(channels);
    // Keeps the middle three fifths, frames 17640 to 70560 of 88200, because the stretcher's start
    // and end may distort the tone.
    std::size_t from = frames / 5, to = frames * 4 / 5;
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        float a = samples[(i - 1) * std::size_t(channels)], b = samples[i * std::size_t(channels)];
        // Strict on one side and not on the other, so a sample of exactly 0 counts as one crossing
        // and not two.
        if (a < 0 && b >= 0) {
            // Interpolates between the two frames: a = -1 and b = 3 give 0.25, a quarter of a
            // frame after i - 1. The divisor is never 0, as a is below 0 and b is not.
            double at = double(i - 1) + double(a / (a - b));
            // Positions are never negative, so -1 can mark that no crossing has been found yet.
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    // n crossings enclose n - 1 periods: 3 crossings at frames 100, 200 and 300 give 2 * 44100 /
    // 200 = 441 Hz. Fewer than two have no distance between them and give 0.
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0;
}

// 2.000 s of 440 Hz, stereo 16-bit at 44.1 kHz.
std::string writeTone(const TempFolder& folder) {
    return folder.write("tone.wav", SoundFixtures::sineWav(2.0, 44100, 2));
}

} // namespace

TEST(StretchSwitches, ParseAndClamp) {
    struct Case {
        const char* param;
        float tempo, pitch, rate;
        bool speech;
    };
    // Out-of-range values are clamped, tempo to at most 5000, pitch to at least -60, rate to at
    // least -95. "-Tempo", "-t" and "-txyz" all set the tempo. Text behind a number is ignored,
    // and a value with no readable number, nan or inf gives 0, yet 1e400 goes to the upper limit.
    // A repeated switch takes its last value.
    const Case cases[] = {
        {"-pitch=+7 -speech", 0, 7, 0, true},
        {"-tempo=8000", 5000, 0, 0, false},
        {"-pitch=-70", 0, -60, 0, false},
        {"-rate=-99", 0, 0, -95, false},
        {"-Tempo=10", 10, 0, 0, false},
        {"-t=10", 10, 0, 0, false},
        {"-txyz=10", 10, 0, 0, false},
        {"-tempo=+-20.000000", 0, 0, 0, false},
        {"-tempo=1.5e1", 15, 0, 0, false},
        {"-tempo=12abc", 12, 0, 0, false},
        {"-tempo=nan -pitch=inf", 0, 0, 0, false},
        {"-tempo=1e400", 5000, 0, 0, false},
        {"-tempo=20 -tempo=-30", -30, 0, 0, false},
        {"-pitch=-4.500000 -tempo=+30.000000 -speech", 30, -4.5f, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param);
        auto s = StretchSwitches::parse(SoundStretchWrapper::argumentVector("in.wav", "out.wav", c.param));
        EXPECT_EQ(s.tempoDelta, c.tempo);
        EXPECT_EQ(s.pitchDelta, c.pitch);
        EXPECT_EQ(s.rateDelta, c.rate);
        EXPECT_EQ(s.speech, c.speech);
        EXPECT_EQ(s.outFileName, "out.wav");
    }
    // Without a value "-bpm" only asks for detection; the goal of 0 means that no target tempo was
    // given.
    auto bpm = StretchSwitches::parse({"soundstretch", "in.wav", "out.wav", "-bpm", "-quick", "-naa"});
    EXPECT_TRUE(bpm.detectBPM);
    EXPECT_EQ(bpm.goalBPM, 0);
    EXPECT_EQ(bpm.quick, 1);
    EXPECT_EQ(bpm.noAntiAlias, 1);
    // Blanks before a number are skipped (a switch string never holds one, but an argument vector may).
    EXPECT_EQ(StretchSwitches::parse({"soundstretch", "in.wav", "out.wav", "-tempo= \t-7"}).tempoDelta, -7);
}

TEST(StretchSwitches, ArgumentVectorSplitsAtEverySingleBlank) {
    EXPECT_EQ(SoundStretchWrapper::argumentVector("a", "b", std::nullopt),
              (std::vector<std::string>{"soundstretch", "a", "b"}));
    // Two blanks enclose an empty argument, which is kept. The parser then rejects it, as the "two
    // blanks" case of the error transcripts shows.
    EXPECT_EQ(SoundStretchWrapper::argumentVector("a", "b", "-x  -y"),
              (std::vector<std::string>{"soundstretch", "a", "b", "-x", "", "-y"}));
}

TEST(SoundStretchWrapper, ErrorTranscripts) {
    TempFolder folder;
    std::string tone = folder.write("short.wav", SoundFixtures::sineWav(0.1, 8000, 1));
    std::string out = folder.path() + "/out.wav";
    struct Case {
        const char* name;
        std::optional<std::string> param;
        std::string text;
    };
    // "-tempo" is refused for its missing value, while "-speech" needs none. Asking for the
    // licence also ends the run as not successful, with the licence text in place of an error.
    const Case cases[] = {
        {"unknown switch", "-x", "ERROR : Illegal parameter \"-x\".\n\n" + kUsage + "\n"},
        {"tempo without a value", "-tempo", "ERROR : Illegal parameter \"-tempo\".\n\n" + kUsage + "\n"},
        {"two blanks", "-speech  -quick", "ERROR : Illegal parameter \"\".\n\n" + kUsage + "\n"},
        {"no minus", "speech", "ERROR : Illegal parameter \"speech\".\n\n" + kUsage + "\n"},
        {"licence", "-license", StretchSwitches::licenseText() + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = runStretch(tone, out, c.param);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.errorText, c.text);
        // Bad switches end the run before the output file is created.
        EXPECT_FALSE(FileSystem::fileExists(out));
    }
    // The expected licence text comes from the same function, so this is the check that it has the
    // right content.
    EXPECT_NE(StretchSwitches::licenseText().find("LGPL"), std::string::npos);

    std::string hello = "This application processes WAV audio files by modifying the sound tempo,\n"
                        "pitch and playback rate properties independently from each other.\n\n";
    std::FILE* error = std::tmpfile();
    // Two arguments are too few, as an output name is needed as well. The position of the error
    // stream equals the bytes written, so only the length is compared: greeting, usage and one
    // line break.
    EXPECT_FALSE(SoundStretchWrapper::run({"soundstretch", "in.wav"}, {stdin, stdout, error}));
    EXPECT_EQ(std::ftell(error), long(hello.size() + kUsage.size() + 1));
    std::fclose(error);

    auto missing = runStretch(folder.path() + "/none.wav", out, std::nullopt);
    EXPECT_EQ(missing.errorText,
              "Error : Unable to open file \"" + folder.path() + "/none.wav\" for reading.\n");
}

TEST(SoundStretchWrapper, RunTranscripts) {
    TempFolder folder;
    std::string tone = folder.write("short.wav", SoundFixtures::sineWav(0.1, 8000, 1));
    std::string out = folder.path() + "/out.wav";
    struct Case {
        const char* name;
        std::optional<std::string> param;
        std::string text;
    };
    // The report shows the values after clamping, so 8000 appears as +5000 and -70 as -60. The
    // speech line comes before the processing text.
    const Case cases[] = {
        {"no switch string", std::nullopt, processingText("+0", "+0", "+0")},
        {"pitch and speech", "-pitch=+7 -speech", kSpeechText + processingText("+0", "+7", "+0")},
        {"clamped", "-tempo=8000 -pitch=-70 -rate=-50", processingText("+5000", "-60", "-50")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the existence check below speak for this run and not for the case before.
        std::filesystem::remove(out);
        auto outcome = runStretch(tone, out, c.param);
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.errorText, c.text);
        EXPECT_TRUE(FileSystem::fileExists(out));
    }
    // An output path that begins with "-" is the first switch: nothing is written.
    std::filesystem::remove(out);
    auto outcome = runStretch(tone, "-speech", std::nullopt);
    EXPECT_TRUE(outcome.ok);
    // The warning takes the place of the list of changes and of "Working...", but the run still
    // counts as successful.
    EXPECT_EQ(outcome.errorText,
              kSpeechText + "Warning: output file name missing, won't output anything.\n\nDone!\n");
    EXPECT_FALSE(FileSystem::fileExists("-speech"));
}

TEST(SoundStretchWrapper, BadInputsFailAsCorruptAndCloseTheOutput) {
    TempFolder folder;
    std::string out = folder.path() + "/out.wav";
    Data samples = int16Bytes(std::vector<std::int16_t>(600, 1000));
    struct Case {
        const char* name;
        Data file;
        std::string text;
        bool outputWritten;
    };
    // Zero channels or a zero rate are refused while the header is read, before an output exists.
    // The 4-bit width passes that stage and fails only once samples are read, so the report
    // already has its processing head and the output file is there.
    const Case cases[] = {
        {"no channels", riff({fmtBlock({1, 0, 8000, 16}), block("data", samples)}),
         "Input file is corrupt or not a WAV file\n", false},
        {"no rate", riff({fmtBlock({1, 1, 0, 16}), block("data", samples)}),
         "Input file is corrupt or not a WAV file\n", false},
        {"4-bit width", riff({fmtBlock({1, 1, 8000, 4}), block("data", samples)}),
         processingHead("+0", "+0", "+0") + "\nOnly 8/16/24/32 bit sample WAV files supported. Can't open "
                                            "WAV file with 4 bit sample format. \n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(out);
        auto outcome = runStretch(folder.write("bad.wav", c.file), out, std::nullopt);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.errorText, c.text);
        // The output of a run that failed half-way is closed with a complete header.
        EXPECT_EQ(FileSystem::fileExists(out), c.outputWritten);
        if (c.outputWritten) {
            // Exactly the header and no samples, since the run failed before it wrote any sound.
            EXPECT_EQ(FileSystem::readFile(out)->size(), WavHeader::kSize);
        }
    }
}

TEST(SoundStretchWrapper, ChannelCountsThatDoNotDivideTheBlockKeepWholeFrames) {
    TempFolder folder;
    // 9 channels: 6720 is no multiple of 9. Channel k holds the constant k / 16 in every frame.
    std::vector<std::int16_t> frames;
    // 27,000 values fill several blocks. 6720 = 746 * 9 + 6, so a full block would end after 6 of
    // a frame's 9 channels and the next one would start in the middle of that frame.
    for (int f = 0; f < 3000; ++f)
        for (int k = 0; k < 9; ++k)
            frames.push_back(std::int16_t(k * 2048));
    Data file = riff({fmtBlock({1, 9, 8000, 16}), block("data", int16Bytes(frames))});
    std::string out = folder.path() + "/out.wav";
    // With "-bpm" the detection runs over the odd channel count too, before the processing does.
    auto outcome = runStretch(folder.write("nine.wav", file), out, "-bpm");
    EXPECT_NE(outcome.errorText.find("Detecting BPM rate...Done!\n"), std::string::npos);
    int channels = 0;
    auto samples = samplesOf(out, &channels);
    // Stops the test on a wrong count, as the division by 9 below would then say nothing.
    ASSERT_EQ(channels, 9);
    EXPECT_EQ(samples.size() % 9, 0u);
}

TEST(SoundStretchWrapper, ToneChecks) {
    TempFolder folder;
    std::string tone = writeTone(folder);
    std::string out = folder.path() + "/out.wav";
    struct Case {
        const char* param;
        std::size_t minFrames, maxFrames;
        double frequency;
    };
    // The tone has 88,200 frames. Tempo +50 % leaves 88,200 / 1.5 = 58,800 at the same pitch, a
    // pitch change keeps the length, and a rate change alters both. Seven semitones give about
    // 659.3 Hz, within the tolerance of the 660 Hz from the rate case, so the frame counts are
    // what tells these two apart.
    const Case cases[] = {
        {"-tempo=+50", 58800, 58800, 440},
        {"-pitch=+7", 88200, 88200, 440 * std::pow(2.0, 7.0 / 12)},
        {"-rate=+50", 58800, 58800, 660},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param);
        // A failed run must stop the test here, or the measurements would use the output of the
        // case before.
        ASSERT_TRUE(runStretch(tone, out, c.param).ok);
        int channels = 0;
        auto samples = samplesOf(out, &channels);
        std::size_t frames = samples.size() / 2;
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames);
        EXPECT_NEAR(toneFrequency(samples, channels, 44100), c.frequency, c.frequency * 0.01);
    }
}

TEST(SoundStretchWrapper, BeatDetectionSetsTheGoalTempo) {
    TempFolder folder;
    // A click track at 100 BPM: a 20 ms burst of 1 kHz every 0.6 s, 20 s long.
    const int rate = 44100;
    std::vector<std::int16_t> samples;
    for (int i = 0; i < rate * 20; ++i) {
        // 100 beats a minute are 60 / 100 = 0.6 s apart; the remainder is the time since the last
        // beat began.
        double inBeat = std::fmod(double(i) / rate, 0.6);
        double value = inBeat < 0.02 ? 0.8 * std::sin(2 * std::numbers::pi * 1000 * double(i) / rate) : 0.0;
        samples.push_back(std::int16_t(value * 32767));
        // The same value again for the second channel.
        samples.push_back(std::int16_t(value * 32767));
    }
    std::string clicks = folder.write("clicks.wav", SoundFixtures::wavFromSamples(samples, rate, 2));
    auto outcome = runStretch(clicks, folder.path() + "/out.wav", "-bpm=120");
    ASSERT_TRUE(outcome.ok) << outcome.errorText;
    // Start at 0 so that a number sscanf cannot read fails the range checks below.
    float detected = 0, tempo = 0;
    auto at = outcome.errorText.find("Detected BPM rate ");
    // Must hold before the offset is used, as npos would point outside the text.
    ASSERT_NE(at, std::string::npos) << outcome.errorText;
    std::sscanf(outcome.errorText.c_str() + at, "Detected BPM rate %f", &detected);
    EXPECT_NEAR(detected, 100, 1.5);
    EXPECT_NE(outcome.errorText.find("The file will be converted to 120.0 BPM\n\n"), std::string::npos);
    at = outcome.errorText.find("tempo change = ");
    std::sscanf(outcome.errorText.c_str() + at, "tempo change = %f", &tempo);
    // From 100 to 120 BPM is +20 %. A detected 98.5 would give about 21.8 and 101.5 about 18.2, so
    // the tolerance covers the error allowed for the detection.
    EXPECT_NEAR(tempo, 20, 2);
}

TEST(SoundStretchWrapper, StandardStreamsStayOpen) {
    TempFolder folder;
    std::FILE* input = std::fopen(folder.write("in.wav", SoundFixtures::sineWav(0.1, 8000, 1)).c_str(), "rb");
    std::FILE* output = std::tmpfile();
    std::FILE* error = std::tmpfile();
    // Called without runStretch because the test needs its own input and output streams. The names
    // "stdin" and "stdout" select the streams passed in instead of files.
    EXPECT_TRUE(SoundStretchWrapper::run({"soundstretch", "stdin", "stdout"}, {input, output, error}));
    // Both streams still work after the run.
    EXPECT_EQ(std::fseek(input, 0, SEEK_SET), 0);
    // The run leaves the position behind the written data, and the header has to be read from the
    // start.
    std::rewind(output);
    WavInFile written(output, true);
    EXPECT_EQ(written.sampleRate(), 8000);
    EXPECT_GT(written.dataSizeInBytes(), 0u);
    std::fclose(input);
    std::fclose(error);
}

// Rates the library refuses end the run with its message; beyond any recording's, the header is refused
// first.
TEST(SoundStretchWrapper, ExtremeRatesEndTheRunWithAMessage) {
    TempFolder folder;
    Data samples = int16Bytes(std::vector<std::int16_t>(4000, 1000));
    // 768000 is the highest rate the header check lets through and 768001 the first it refuses. At
    // 2,000,000,000 the bytes per second in the "fmt " block wrap around in 32 bits, which is well
    // defined for unsigned values.
    for (int rate : {1, 100, 768000, 768001, 2000000000}) {
        SCOPED_TRACE(rate);
        std::string in = folder.write("rate.wav", riff({fmtBlock({1, 2, rate, 16}), block("data", samples)}));
        // Asks for both detection and stretching, so a refused rate has to be caught whichever of
        // them meets it first.
        auto outcome = runStretch(in, folder.path() + "/out.wav", "-bpm -tempo=50");
        EXPECT_FALSE(outcome.ok);
        if (rate > 768000) {
            EXPECT_EQ(outcome.errorText, "Input file is corrupt or not a WAV file\n");
        } else {
            // The library's own words, one line.
            EXPECT_TRUE(outcome.errorText.ends_with("\n")) << outcome.errorText;
            // The refusal comes before the processing loop has started.
            EXPECT_EQ(outcome.errorText.find("Working..."), std::string::npos);
        }
    }
}
