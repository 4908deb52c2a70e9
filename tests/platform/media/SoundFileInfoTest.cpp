#include <gtest/gtest.h>

#include "SoundFixtures.h"
#include "platform/core/FileSystem.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/SoundFileInfo.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A growing file in memory for libsndfile to write into.
struct SoundFileOutput {
    Data bytes;
    sf_count_t pos = 0;
};

sf_count_t soundFileOutputLength(void* opaque) {
    return sf_count_t(static_cast<SoundFileOutput*>(opaque)->bytes.size());
}

sf_count_t soundFileOutputSeek(sf_count_t offset, int whence, void* opaque) {
    auto* out = static_cast<SoundFileOutput*>(opaque);
    sf_count_t base = whence == SEEK_CUR ? out->pos : whence == SEEK_END ? sf_count_t(out->bytes.size()) : 0;
    out->pos = std::max<sf_count_t>(base + offset, 0);
    return out->pos;
}

sf_count_t soundFileOutputRead(void* buffer, sf_count_t count, void* opaque) {
    auto* out = static_cast<SoundFileOutput*>(opaque);
    sf_count_t n = std::clamp<sf_count_t>(sf_count_t(out->bytes.size()) - out->pos, 0, count);
    std::memcpy(buffer, out->bytes.data() + out->pos, std::size_t(n));
    out->pos += n;
    return n;
}

sf_count_t soundFileOutputWrite(const void* buffer, sf_count_t count, void* opaque) {
    auto* out = static_cast<SoundFileOutput*>(opaque);
    if (std::size_t(out->pos + count) > out->bytes.size()) out->bytes.resize(std::size_t(out->pos + count));
    std::memcpy(out->bytes.data() + out->pos, buffer, std::size_t(count));
    out->pos += count;
    return count;
}

sf_count_t soundFileOutputTell(void* opaque) {
    return static_cast<SoundFileOutput*>(opaque)->pos;
}

// A sine tone in one of libsndfile's formats (an MP3 made by LAME, with its Xing header), empty on failure.
Data encodedSine(int format, double seconds, int rate, int channels) {
    SoundFileOutput out;
    SF_VIRTUAL_IO io{soundFileOutputLength, soundFileOutputSeek, soundFileOutputRead, soundFileOutputWrite,
                     soundFileOutputTell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &out);
    if (!file) return {};
    auto samples = SoundFixtures::sineSamples(seconds, rate, channels);
    auto frames = sf_count_t(samples.size()) / channels;
    bool ok = sf_writef_short(file, samples.data(), frames) == frames;
    ok = sf_close(file) == 0 && ok;
    return ok ? out.bytes : Data{};
}

Data mp3Sine(double seconds, int rate, int channels) {
    return encodedSine(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, seconds, rate, channels);
}

// A WAV whose header field at `offset` (of the canonical 44-byte header) is patched.
Data wavPatched(std::size_t offset, std::uint32_t value, int bytes) {
    Data wav = SoundFixtures::sineWav(0.5, 8000, 1);
    for (int i = 0; i < bytes; ++i)
        wav[offset + std::size_t(i)] = std::uint8_t(value >> (8 * i));
    return wav;
}

// How far an MP3's length may stand from FFmpeg's header length, which counts the encoder's delay and
// padding (LAME's 1105 samples and less than a frame) that the Xing header tells libsndfile to leave out:
// two MPEG-1 frames.
constexpr double kMP3DelayAndPaddingSamples = 2 * 1152;

TEST(SoundFileInfoTest, ReadsHeadersOfThePlainContainers) {
    constexpr std::size_t kWavRate = 24, kWavChannels = 22, kWavDataSize = 40;
    Data mp3WithoutXing = mp3Sine(0.5, 22050, 1);
    const std::string xing = "Xing";
    if (auto at = std::search(mp3WithoutXing.begin(), mp3WithoutXing.end(), xing.begin(), xing.end());
        at != mp3WithoutXing.end())
        std::fill_n(at, xing.size(), 'X');
    // A FLAC stream's header may leave its length open (0 samples): the samples are then counted.
    Data flacWithoutLength = encodedSine(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.3, 8000, 1);
    constexpr std::size_t kFlacTotalSamples = 8 + 13; // in STREAMINFO, after "fLaC" and the block header
    if (flacWithoutLength.size() > kFlacTotalSamples + 5) {
        flacWithoutLength[kFlacTotalSamples] &= 0xF0;
        std::fill_n(flacWithoutLength.begin() + kFlacTotalSamples + 1, 4, 0);
    }
    Data cut = SoundFixtures::sineWav(0.5);
    cut.resize(30);
    Data wrongMagic = SoundFixtures::sineWav(0.5);
    wrongMagic[0] = 'X';
    enum Outcome { Read, Refused, LeftToFFmpeg };
    struct Case {
        std::string what;
        Data bytes;
        Outcome outcome;
        double seconds = 0;
        int rate = 0;
        int channels = 0;
        const char* format = "";
        const char* error = "";
    };
    const Case cases[] = {
        {"WAV mono", SoundFixtures::sineWav(0.5, 44100, 1), Read, 0.5, 44100, 1, "wav"},
        {"WAV stereo", SoundFixtures::sineWav(0.2, 22050, 2), Read, 0.2, 22050, 2, "wav"},
        {"WAV at the ranges' ends", SoundFixtures::sineWav(0.1, AudioDecoder::kMaxSampleRate, 8), Read, 0.1,
         AudioDecoder::kMaxSampleRate, 8, "wav"},
        {"WAV of the bundle's format", SoundFixtures::sineWav(1.3, 11025, 1), Read, 1.3, 11025, 1, "wav"},
        {"MP3 mono", mp3Sine(0.5, 22050, 1), Read, 0.5, 22050, 1, "mp3"},
        {"MP3 stereo", mp3Sine(0.3, 44100, 2), Read, 0.3, 44100, 2, "mp3"},
        {"FLAC", encodedSine(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.4, 48000, 2), Read, 0.4, 48000, 2, "flac"},
        {"FLAC without a length", flacWithoutLength, Read, 0.3, 8000, 1, "flac"},
        {"AIFF", encodedSine(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0.25, 8000, 1), Read, 0.25, 8000, 1, "aiff"},
        {"CAF", encodedSine(SF_FORMAT_CAF | SF_FORMAT_PCM_16, 0.25, 8000, 2), Read, 0.25, 8000, 2, "caf"},
        {"W64", encodedSine(SF_FORMAT_W64 | SF_FORMAT_PCM_16, 0.25, 8000, 1), Read, 0.25, 8000, 1, "w64"},
        // Samples the header claims but the bytes do not hold are not counted.
        {"truncated", wavPatched(kWavDataSize, 0x7FFFFF00u, 4), Read, 0.5, 8000, 1, "wav"},
        {"empty", {}, Refused, 0, 0, 0, "", "empty data"},
        {"rate below the range", wavPatched(kWavRate, AudioDecoder::kMinSampleRate - 1, 4), Refused, 0, 0, 0,
         "", "sample rate 999 Hz out of range"},
        {"rate above the range", wavPatched(kWavRate, AudioDecoder::kMaxSampleRate + 1, 4), Refused, 0, 0, 0,
         "", "sample rate 384001 Hz out of range"},
        {"9 channels", encodedSine(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.1, 8000, 9), Refused, 0, 0, 0, "",
         "9 channels out of range"},
        {"longer than the limit", SoundFixtures::sineWav(AudioDecoder::kMaxDuration + 1, 1000, 1), Refused, 0,
         0, 0, "", "longer than 15 minutes"},
        // What libsndfile does not read, or only guesses the length of, is FFmpeg's to judge, as before.
        {"wrong magic", wrongMagic, LeftToFFmpeg},
        {"cut header", cut, LeftToFFmpeg},
        {"65,535 channels", wavPatched(kWavChannels, 65535, 2), LeftToFFmpeg},
        {"Sun AU", encodedSine(SF_FORMAT_AU | SF_FORMAT_PCM_16, 0.1, 8000, 1), LeftToFFmpeg},
        {"Amiga 8SVX", encodedSine(SF_FORMAT_SVX | SF_FORMAT_PCM_16, 0.1, 8000, 1), LeftToFFmpeg},
        {"Ogg Vorbis", encodedSine(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.4, 44100, 1), LeftToFFmpeg},
        {"MP3 without a Xing header", mp3WithoutXing, LeftToFFmpeg},
        {"WAV claiming no samples", wavPatched(kWavDataSize, 0, 4), LeftToFFmpeg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.what == "empty" || !c.bytes.empty());
        std::string error;
        bool known = c.outcome != Read; // each outcome sets it
        auto info = SoundFileInfo::read(c.bytes, &error, &known);
        EXPECT_EQ(info.has_value(), c.outcome == Read) << error;
        EXPECT_EQ(known, c.outcome != LeftToFFmpeg);
        if (c.outcome != Read) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_FALSE(error.empty());
            continue;
        }
        ASSERT_TRUE(info);
        EXPECT_NEAR(info->duration, c.seconds, 1.0 / c.rate);
        EXPECT_EQ(info->sampleRate, c.rate);
        EXPECT_EQ(info->channels, c.channels);
        EXPECT_EQ(info->formatName, c.format);
    }
}

// The silent sink times a sound by its header: the same length as FFmpeg read before, for a WAV to the
// sample; for an MP3 the decoded length, which FFmpeg's header length passes by the encoder's delay.
TEST(SoundFileInfoTest, ClipsInTheSilentSinkKeepTheirLengths) {
    AudioEngine::sharedInstance().resetForTesting();
    AudioEngine::sharedInstance().useSilentSink();
    struct Case {
        const char* name;
        Data bytes;
        double tolerance; // seconds
    };
    const Case cases[] = {
        {"tone.wav", SoundFixtures::sineWav(0.6, 22050, 2), 1e-9},
        {"音效.wav", SoundFixtures::sineWav(0.35, 11025, 1), 1e-9},
        {"tone.mp3", mp3Sine(0.5, 22050, 1), kMP3DelayAndPaddingSamples / 22050},
        {"stereo.mp3", mp3Sine(0.8, 44100, 2), kMP3DelayAndPaddingSamples / 44100},
    };
    SoundFixtures::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = AudioDecoder::probe(c.bytes);
        auto decoded = AudioDecoder::decode(c.bytes, before ? before->sampleRate : 8000, 1);
        ASSERT_TRUE(before && decoded);
        LogCapture log(true);
        auto clip = AudioClip::clipWithContentsOfFile(folder.write(c.name, c.bytes));
        ASSERT_TRUE(clip);
        EXPECT_EQ(log.count(), 0);
        EXPECT_NEAR(clip->duration(), before->duration, c.tolerance);
        EXPECT_NEAR(clip->duration(), decoded->duration(), 1e-3);
        EXPECT_EQ(clip->numberOfChannels(), before->channels);
        EXPECT_EQ(clip->chunk(), nullptr);
    }
    AudioEngine::sharedInstance().resetForTesting();
}

// The game set's sounds are all read without FFmpeg, with the lengths FFmpeg reads in them.
TEST(SoundFileInfoTest, ReadsEverySoundOfTheBundle) {
    int sounds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TAVIK_BUNDLE_DIR)) {
        std::string extension = entry.path().extension().string();
        if (extension != ".wav" && extension != ".mp3" && extension != ".m4a") continue;
        SCOPED_TRACE(entry.path().filename().string());
        auto bytes = FileSystem::readFile(entry.path().string());
        ASSERT_TRUE(bytes);
        std::string error;
        auto info = SoundFileInfo::read(*bytes, &error);
        ASSERT_TRUE(info) << error;
        auto before = AudioDecoder::probe(*bytes);
        ASSERT_TRUE(before);
        EXPECT_NEAR(info->duration, before->duration, 1e-9);
        EXPECT_EQ(info->sampleRate, before->sampleRate);
        EXPECT_EQ(info->channels, before->channels);
        ++sounds;
    }
    EXPECT_GT(sounds, 40);
}

} // namespace
