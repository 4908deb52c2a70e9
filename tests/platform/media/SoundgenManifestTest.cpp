// The bundle sound generator, run as the build runs it: manifests in, sound files out, read back by the
// audio decoder the app plays them with.
#include <gtest/gtest.h>

#include "platform/core/FileSystem.h"
#include "platform/media/AudioDecoder.h"
#include "support/ManifestToolTest.h"
#include "support/TestPaths.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The base class writes the manifests and runs the tool named here; a test checks the exit status
// that run returns and the error text in errors_.
class SoundgenTest : public ManifestToolTest {
protected:
    SoundgenTest() : ManifestToolTest("soundgen") {}
};

// The loudest sample's share of full scale.
double peak(const AudioDecoder::PCM& pcm) {
    // Samples are widened to int before abs, so -32768 becomes 32768 instead of overflowing 16
    // bits. Such a sample gives a share of about 1.00003, and no samples at all give 0.
    int most = 0;
    for (auto s : pcm.samples)
        most = std::max(most, std::abs(int(s)));
    return most / 32767.0;
}

TEST_F(SoundgenTest, MakesWavDataUnderEveryNameThatPlaysForItsParts) {
    const std::string manifest = writeManifest("m.json", R"({"sounds": [
        {"file": "click.wav", "parts": [{"wave": "square", "frequency": 1400, "duration": 0.03, "volume": 0.4}]},
        {"file": "fail.mp3", "parts": [{"wave": "sine", "frequency": 392, "duration": 0.14},
                                       {"wave": "silence", "duration": 0.06},
                                       {"wave": "saw", "frequency": [294, 220], "duration": 0.3, "volume": 1}]},
        {"file": "hit.wav", "parts": [{"wave": "noise", "duration": 0.08, "volume": 0.8}]}
    ]})");
    const std::string out = path("out");
    ASSERT_EQ(run(out, manifest), 0) << errors_;

    struct Case {
        const char* file;
        // The sum of the parts' durations, silence included: fail.mp3 lasts 0.14 + 0.06 + 0.3 =
        // 0.5.
        double seconds;
        double loudest; // the largest volume of its parts
    } cases[] = {{"click.wav", 0.03, 0.4}, {"fail.mp3", 0.5, 1.0}, {"hit.wav", 0.08, 0.8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto bytes = FileSystem::readFile(out + "/" + c.file);
        ASSERT_TRUE(bytes);
        const auto info = AudioDecoder::probe(*bytes);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->formatName, "wav"); // even under ".mp3": the decoder reads the content
        EXPECT_EQ(info->sampleRate, 11025);
        EXPECT_EQ(info->channels, 1);
        // A duration need not be a whole number of samples: 0.03 s at 11,025 Hz is 330.75, so the
        // result may be off by up to one sample.
        EXPECT_NEAR(info->duration, c.seconds, 1.0 / 11025);
        // Decoded at the file's own rate and channel count, so no resampling or mixing alters the
        // peaks measured below.
        const auto pcm = AudioDecoder::decode(*bytes, 11025, 1);
        ASSERT_TRUE(pcm);
        EXPECT_GT(peak(*pcm), c.loudest * 0.5); // audible, not silence
        // The tolerance is about three 16-bit steps, enough for rounding. For click.wav the peak
        // must lie above 0.2 and at most 0.4001.
        EXPECT_LE(peak(*pcm), c.loudest + 1e-4);
        // Fades in and out, so the sound neither starts nor stops with a click.
        EXPECT_LT(std::abs(pcm->samples.front()), 200);
        // The end is held to a looser bound than the start, about 3,276 against 200.
        EXPECT_LT(std::abs(pcm->samples.back()), 0.1 * 32767);
    }
}

TEST_F(SoundgenTest, SameManifestSameBytesAndDroppedSoundsAreRemoved) {
    const std::string both = writeManifest("both.json", R"({"sounds": [
        {"file": "a.wav", "parts": [{"wave": "noise", "duration": 0.05}]},
        {"file": "b.wav", "parts": [{"wave": "triangle", "frequency": [200, 900], "duration": 0.05}]}
    ]})");
    const std::string out = path("out"), record = path("record.txt");
    ASSERT_EQ(run(out, both, "--record '" + record + "'"), 0) << errors_;
    const auto first = FileSystem::readFile(out + "/a.wav");
    // The second run writes to another folder, so equal bytes cannot come from a file left by the
    // first. Noise is the telling wave here, as a generator seeded differently on each run would
    // change it.
    ASSERT_EQ(run(path("again"), both), 0) << errors_;
    EXPECT_EQ(FileSystem::readFile(path("again") + "/a.wav"), first);

    const std::string one = writeManifest("one.json", R"({"sounds": [
        {"file": "a.wav", "parts": [{"wave": "noise", "duration": 0.05}]}
    ]})");
    // Uses the same output folder and record file as the first run, which is how the tool can tell
    // that b.wav was its own output and is no longer listed.
    ASSERT_EQ(run(out, one, "--record '" + record + "'"), 0) << errors_;
    EXPECT_TRUE(fs::exists(out + "/a.wav"));
    EXPECT_FALSE(fs::exists(out + "/b.wav"));
}

TEST_F(SoundgenTest, MistakesStopTheBuildNamingTheSoundAndWriteNothing) {
    struct Case {
        // Pasted between the brackets of the "sounds" array, so one case can hold several entries,
        // as the duplicate name needs.
        const char* sounds;
        const char* message;
    } cases[] = {
        {R"({"file": "a.wav", "parts": [{"wave": "whistle", "duration": 0.1}]})", "unknown wave \"whistle\""},
        {R"({"file": "a.wav", "parts": [{"wave": "sine", "duration": 0.1}]})", "needs \"frequency\""},
        {R"({"file": "a.wav", "parts": [{"wave": "noise", "frequency": 200, "duration": 0.1}]})",
         "take no \"frequency\""},
        {R"({"file": "a.wav", "parts": [{"wave": "sine", "frequency": 200, "duration": 9}]})", "outside"},
        {R"({"file": "a.wav", "parts": [{"wave": "sine", "frequency": 200, "duration": 0.1, "volume": 2}]})",
         "\"volume\" is 2"},
        {R"({"file": "a.wav", "parts": [{"wave": "noise", "duration": 0.1, "pitch": 1}]})",
         "unknown key \"pitch\""},
        {R"({"file": "a.wav", "parts": []})", "non-empty \"parts\""},
        {R"({"file": "../a.wav", "parts": [{"wave": "noise", "duration": 0.1}]})", "not a plain file name"},
        {R"({"file": "a.wav", "parts": [{"wave": "noise", "duration": 0.1}]},
            {"file": "a.wav", "parts": [{"wave": "noise", "duration": 0.2}]})",
         "a.wav is also made by"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sounds);
        // The manifest keeps the name bad.json in every case because the error text is expected to
        // begin with it.
        const std::string manifest =
            writeManifest("bad.json", std::string(R"({"sounds": [)") + c.sounds + "]}");
        const std::string out = path("bad-out");
        EXPECT_EQ(run(out, manifest), 1);
        EXPECT_NE(errors_.find("bad.json, sound "), std::string::npos) << errors_;
        EXPECT_NE(errors_.find(c.message), std::string::npos) << errors_;
        // Even the output folder must not appear, so mistakes have to be found before anything is
        // created. The cases share this path, so a folder left by one would fail the later ones
        // too.
        EXPECT_FALSE(fs::exists(out));
    }
}

} // namespace
