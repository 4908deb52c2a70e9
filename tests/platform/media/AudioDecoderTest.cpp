/*
 * Tests how AudioDecoder reads a sound's length and format (probe) and turns it into 16-bit
 * samples at a requested rate and channel count (decode), and how AudioClip builds on that. Good
 * inputs are WAVs made by SoundFixtures and Core Audio files written here through libavformat; bad
 * ones are patched, cut or taken from the fuzz corpus. Tests that make clips switch the shared
 * AudioEngine to its silent sink and reset it before and after, so they need no audio device.
 */
#include <gtest/gtest.h>

#include "SoundFixtures.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioEngine.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdlib>
#include <string>
#include <vector>

using SoundFixtures::TempFolder;

namespace {

// A Core Audio file (what iOS apps ship their sounds in) of 16-bit big-endian PCM, written by FFmpeg's
// muxer: SDL_mixer cannot read it, so it takes the FFmpeg path.
Data cafFromSamples(const std::vector<std::int16_t>& samples, int rate, int channels,
                    const std::string& path) {
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "caf", path.c_str()) < 0) return {};
    AVStream* stream = avformat_new_stream(out, nullptr);
    stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    stream->codecpar->codec_id = AV_CODEC_ID_PCM_S16BE;
    stream->codecpar->sample_rate = rate;
    av_channel_layout_default(&stream->codecpar->ch_layout, channels);
    stream->codecpar->bits_per_coded_sample = 16;
    // A frame holds one 2-byte sample for each channel, so stereo takes 4 bytes.
    stream->codecpar->block_align = 2 * channels;
    // One tick is one frame, which lets the packet's duration below be given in frames.
    stream->time_base = AVRational{1, rate};
    // The stream's parameters must be filled in by now, because the muxer writes the format from
    // them; the header is tried only once the file is open.
    bool ok =
        avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
    Data bytes;
    for (std::int16_t s : samples) {
        // PCM_S16BE wants the high byte first: -2, which is 0xFFFE, goes out as 0xFF, 0xFE.
        bytes.push_back(std::uint8_t(std::uint16_t(s) >> 8));
        bytes.push_back(std::uint8_t(s & 0xff));
    }
    AVPacket* packet = av_packet_alloc();
    if (ok && av_new_packet(packet, int(bytes.size())) >= 0) {
        std::copy(bytes.begin(), bytes.end(), packet->data);
        packet->stream_index = 0;
        packet->pts = packet->dts = 0;
        // Samples are interleaved, so dividing by the channels gives frames: 0.3 s of stereo at
        // 44100 Hz is 26460 samples but 13230 frames.
        packet->duration = std::int64_t(samples.size()) / channels;
        ok = av_write_frame(out, packet) >= 0 && av_write_trailer(out) >= 0;
    }
    av_packet_free(&packet);
    // Closing flushes what is still buffered, so it must come before the file is read back. It
    // also comes before the context is freed, since freeing the context does not close its pb.
    avio_closep(&out->pb);
    avformat_free_context(out);
    if (!ok) return {};
    return FileSystem::readFile(path).value_or(Data{});
}

TEST(AudioDecoderTest, ProbesWavHeaders) {
    struct Case {
        int rate;
        int channels;
        // Each length is a whole number of frames (0.2 s at 22050 Hz is 4410, 0.01 s at 48000 Hz
        // is 480), so the duration can be held to 1e-9.
        double seconds;
    } cases[] = {{44100, 1, 0.5}, {22050, 2, 0.2}, {8000, 1, 1.0}, {48000, 2, 0.01}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz x" << c.channels);
        auto info = AudioDecoder::probe(SoundFixtures::sineWav(c.seconds, c.rate, c.channels));
        ASSERT_TRUE(info);
        EXPECT_NEAR(info->duration, c.seconds, 1e-9);
        EXPECT_EQ(info->sampleRate, c.rate);
        EXPECT_EQ(info->channels, c.channels);
        EXPECT_EQ(info->formatName, "wav");
    }
}

TEST(AudioDecoderTest, DecodesWavSamplesUnchangedAtTheirOwnFormat) {
    auto samples = SoundFixtures::sineSamples(0.1, 44100, 2);
    auto pcm = AudioDecoder::decode(SoundFixtures::wavFromSamples(samples, 44100, 2), 44100, 2);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->sampleRate, 44100);
    EXPECT_EQ(pcm->channels, 2);
    ASSERT_EQ(pcm->samples.size(), samples.size());
    EXPECT_EQ(pcm->samples, samples);
    EXPECT_NEAR(pcm->duration(), 0.1, 1e-9);
}

TEST(AudioDecoderTest, ConvertsRateAndChannels) {
    auto pcm = AudioDecoder::decode(SoundFixtures::sineWav(0.5, 22050, 1), 44100, 2);
    ASSERT_TRUE(pcm);
    // The input has 11025 frames, and doubling the rate makes 22050; the tolerance leaves room for
    // the resampler's behaviour at the ends.
    EXPECT_NEAR(double(pcm->frames()), 22050.0, 64);
    // Mono spreads to both channels alike.
    bool same = true;
    // Left is at i and right at i + 1. Writing the bound as i + 1 < size() keeps it from wrapping
    // round when there are no samples.
    for (std::size_t i = 0; i + 1 < pcm->samples.size(); i += 2)
        same = same && pcm->samples[i] == pcm->samples[i + 1];
    EXPECT_TRUE(same);
    // The tone keeps its loudness (0.5 of full scale) through resampling.
    std::int16_t peak = 0;
    for (auto s : pcm->samples)
        peak = std::max<std::int16_t>(peak, std::int16_t(std::abs(s)));
    // Half of 32767 is about 16383, and 600 allows a deviation of under 4 %.
    EXPECT_NEAR(peak, 16383, 600);
}

TEST(AudioDecoderTest, ReadsCoreAudioFiles) {
    TempFolder folder;
    auto samples = SoundFixtures::sineSamples(0.5, 44100, 1);
    Data caf = cafFromSamples(samples, 44100, 1, folder.path() + "/tone.caf");
    ASSERT_FALSE(caf.empty());

    auto info = AudioDecoder::probe(caf);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->formatName, "caf");
    EXPECT_NEAR(info->duration, 0.5, 1e-6);

    auto pcm = AudioDecoder::decode(caf, 44100, 1);
    ASSERT_TRUE(pcm);
    // The file holds big-endian samples, so equality also shows that the byte order was turned
    // back on reading.
    EXPECT_EQ(pcm->samples, samples);
}

TEST(AudioDecoderTest, RefusesWhatIsNoSound) {
    Data header = SoundFixtures::sineWav(0.5);
    // 30 bytes end inside the format chunk of the canonical 44-byte header, before any samples.
    header.resize(30);
    Data wrongMagic = SoundFixtures::sineWav(0.1);
    wrongMagic[0] = 'X';
    // FFmpeg can read HLS playlists, which name other files to open. Passed in as sound bytes, one
    // must be refused like any other input that is no sound.
    std::string text = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n/etc/passwd\n#EXT-X-ENDLIST\n";
    struct Case {
        const char* what;
        Data bytes;
    } cases[] = {
        {"empty", {}},
        {"cut header", header},
        {"wrong magic", wrongMagic},
        {"playlist", Data(text.begin(), text.end())},
        {"zeros", Data(4096, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(AudioDecoder::probe(c.bytes, &error));
        EXPECT_FALSE(error.empty());
        // Cleared so that the next check sees decode's own message and not the one probe left.
        error.clear();
        EXPECT_FALSE(AudioDecoder::decode(c.bytes, 44100, 2, &error));
        EXPECT_FALSE(error.empty());
    }
    // The sound is valid here; the requested output rate of 0 is what gets refused.
    EXPECT_FALSE(AudioDecoder::decode(SoundFixtures::sineWav(0.1), 0, 2));
}

// A WAV whose format chunk is patched: `offset` is the field's place in the canonical 44-byte header.
Data patchedWav(std::size_t offset, std::uint32_t value, int bytes) {
    Data wav = SoundFixtures::sineWav(0.01, 8000, 1);
    // WAV fields are little-endian, so the low byte goes first: 9 over two bytes is written as 9,
    // 0. The count must match the field's width, or the neighbouring field is overwritten.
    for (int i = 0; i < bytes; ++i)
        wav[offset + std::size_t(i)] = std::uint8_t(value >> (8 * i));
    return wav;
}

// Headers claiming absurd formats, found by fuzzing or made by hand: each is refused from its header,
// before a resampler is set up for it (which took seconds and up to gigabytes), with one error line.
TEST(AudioDecoderTest, RefusesFormatsOutOfRangeFromTheHeader) {
    constexpr std::size_t kChannels = 22, kRate = 24, kBits = 34;
    struct Case {
        std::string what;
        Data bytes;
    };
    // Only the named field changes and the rest of the header still describes 8000 Hz mono, so
    // each refusal comes down to that one value.
    std::vector<Case> cases = {
        {"65,535 channels", patchedWav(kChannels, 65535, 2)},
        {"9 channels", patchedWav(kChannels, 9, 2)},
        {"rate below the range", patchedWav(kRate, AudioDecoder::kMinSampleRate - 1, 4)},
        {"rate above the range", patchedWav(kRate, AudioDecoder::kMaxSampleRate + 1, 4)},
        {"rate above 2^31", patchedWav(kRate, 0x80000000u, 4)},
        {"65,535 bits per sample", patchedWav(kBits, 65535, 2)},
    };
    // The regressions of the fuzz corpus, among them a WAV claiming 1,713,533,696 Hz.
    const std::string corpus = std::string(TAVIK_FIXTURES_DIR) + "/../../fuzz/corpus/audio_decoder";
    for (const char* name : {"wav-rate-1713533696.wav", "wav-rate-973086528.wav", "wav-rate-721435968.wav",
                             "wav-rate-520126528.wav", "wav-rate-100000001-handmade.wav"}) {
        auto bytes = FileSystem::readFile(corpus + "/" + name);
        ASSERT_TRUE(bytes) << name;
        cases.push_back({name, *bytes});
    }
    AudioEngine::sharedInstance().resetForTesting();
    AudioEngine::sharedInstance().useSilentSink();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(AudioDecoder::probe(c.bytes, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(AudioDecoder::decode(c.bytes, 8000, 2));
        // The capture starts after probe and decode, so the count covers only what making the clip
        // logs, and each case gets a new one.
        LogCapture log(true);
        EXPECT_EQ(AudioClip::clipWithData(c.bytes), nullptr);
        EXPECT_EQ(log.count({}, LogFlagError), 1);
    }
    AudioEngine::sharedInstance().resetForTesting();

    // The ranges' ends are real formats.
    for (int rate : {AudioDecoder::kMinSampleRate, AudioDecoder::kMaxSampleRate}) {
        // Each end of the input rate range is paired with the largest output channel count, which
        // shows that these limits are inclusive.
        auto pcm =
            AudioDecoder::decode(SoundFixtures::sineWav(0.01, rate, 1), 8000, AudioDecoder::kMaxChannels);
        ASSERT_TRUE(pcm) << rate;
        EXPECT_EQ(pcm->channels, AudioDecoder::kMaxChannels);
    }
    // One past the limit is refused for the requested output too, though the sound itself is
    // valid.
    EXPECT_FALSE(AudioDecoder::decode(SoundFixtures::sineWav(0.01), 8000, AudioDecoder::kMaxChannels + 1));
    EXPECT_FALSE(AudioDecoder::decode(SoundFixtures::sineWav(0.01), AudioDecoder::kMaxSampleRate + 1, 1));
}

// Samples a header claims but the bytes do not hold are not counted: the length is what is there.
TEST(AudioDecoderTest, LengthOfUncompressedSamplesIsBoundByTheBytesPresent) {
    Data wav = SoundFixtures::sineWav(0.5, 8000, 1);
    // At 16-bit mono and 8000 Hz the claimed size would last about 37 hours, far past the length
    // limit. The bytes present hold 4000 frames, or 0.5 s.
    for (std::size_t offset : {std::size_t(4), std::size_t(40)}) // RIFF and data sizes: about 2 GB
        for (int i = 0; i < 4; ++i)
            wav[offset + std::size_t(i)] = std::uint8_t(0x7FFFFF00u >> (8 * i));
    auto info = AudioDecoder::probe(wav);
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->duration, 0.5, 0.01);
    auto pcm = AudioDecoder::decode(wav, 8000, 1);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->frames(), 4000u);
}

// Tries one second above the limit and one below. At 1000 Hz mono, 15 minutes of 16-bit samples
// take about 1.8 MB.
TEST(AudioDecoderTest, RefusesSoundsLongerThanTheLimit) {
    // A low rate keeps the file small.
    Data wav = SoundFixtures::sineWav(AudioDecoder::kMaxDuration + 1, 1000, 1);
    std::string error;
    EXPECT_FALSE(AudioDecoder::probe(wav, &error));
    EXPECT_NE(error.find("longer than 15 minutes"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(AudioDecoder::decode(wav, 1000, 1, &error));
    EXPECT_NE(error.find("longer than 15 minutes"), std::string::npos) << error;
    EXPECT_TRUE(AudioDecoder::probe(SoundFixtures::sineWav(AudioDecoder::kMaxDuration - 1, 1000, 1)));
}

// The silent sink times sounds by the length FFmpeg reads, whatever the container.
TEST(AudioDecoderTest, ClipsInTheSilentSinkTakeTheirLengthFromTheFile) {
    AudioEngine::sharedInstance().resetForTesting();
    AudioEngine::sharedInstance().useSilentSink();
    TempFolder folder;
    auto wav =
        AudioClip::clipWithContentsOfFile(folder.write("a.wav", SoundFixtures::sineWav(0.6, 22050, 2)));
    ASSERT_TRUE(wav);
    EXPECT_DOUBLE_EQ(wav->duration(), 0.6);
    EXPECT_EQ(wav->name(), "a.wav");
    // With the silent sink there is no mixer chunk to hold, yet prepare() must still succeed.
    EXPECT_EQ(wav->chunk(), nullptr);
    EXPECT_TRUE(wav->prepare());

    // The helper leaves made.caf in the folder and returns its bytes; the clip is read from b.caf,
    // a second copy.
    auto caf = AudioClip::clipWithContentsOfFile(
        folder.write("b.caf", cafFromSamples(SoundFixtures::sineSamples(0.3, 44100, 2), 44100, 2,
                                             folder.path() + "/made.caf")));
    ASSERT_TRUE(caf);
    EXPECT_NEAR(caf->duration(), 0.3, 1e-6);
    EXPECT_EQ(caf->numberOfChannels(), 2);
    AudioEngine::sharedInstance().resetForTesting();
}

// A plain path passes through as it is, while a file URL loses its scheme and host and has its
// escapes decoded. Other URLs give no path.
TEST(AudioDecoderTest, FileURLsBecomePaths) {
    EXPECT_EQ(AudioClip::pathFromURL("/a/b.wav"), "/a/b.wav");
    EXPECT_EQ(AudioClip::pathFromURL("relative.wav"), "relative.wav");
    EXPECT_EQ(AudioClip::pathFromURL("file:///a/b%20c.wav"), "/a/b c.wav");
    EXPECT_EQ(AudioClip::pathFromURL("file://localhost/a.wav"), "/a.wav");
    // A % without two hex digits after it is no escape and stays as it is.
    EXPECT_EQ(AudioClip::pathFromURL("file:///a/100%"), "/a/100%");
    // Decoded, %00 would put a NUL into the path, and C file calls would end the name there, at
    // "/a".
    EXPECT_FALSE(AudioClip::pathFromURL("file:///a%00b.wav"));
    // An empty host or localhost means this machine; another host has no local path.
    EXPECT_FALSE(AudioClip::pathFromURL("file://host/a.wav"));
    EXPECT_FALSE(AudioClip::pathFromURL("https://example.com/a.wav"));
    EXPECT_FALSE(AudioClip::pathFromURL(""));
}

} // namespace
