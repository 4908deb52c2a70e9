#pragma once
// Sound files made by the tests themselves: a sine tone as 16-bit PCM WAV, written to a fresh folder.

#include "platform/core/FileSystem.h"
#include "platform/core/Value.h"
#include "support/TempDir.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace SoundFixtures {

// The samples of a sine tone at 0.5 amplitude, interleaved, the same in every channel.
inline std::vector<std::int16_t> sineSamples(double seconds, int rate, int channels, double frequency = 440) {
    auto frames = std::size_t(std::llround(seconds * rate));
    std::vector<std::int16_t> samples;
    samples.reserve(frames * std::size_t(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        auto value = std::int16_t(std::lround(16383 * std::sin(2 * M_PI * frequency * double(i) / rate)));
        for (int c = 0; c < channels; ++c)
            samples.push_back(value);
    }
    return samples;
}

inline void putLE(Data& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

inline void putTag(Data& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// A canonical 44-byte-header PCM WAV file.
inline Data wavFromSamples(const std::vector<std::int16_t>& samples, int rate, int channels) {
    const auto dataSize = std::uint32_t(samples.size() * 2);
    Data out;
    putTag(out, "RIFF");
    putLE(out, 36 + dataSize, 4);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putLE(out, 16, 4);
    putLE(out, 1, 2); // PCM
    putLE(out, std::uint32_t(channels), 2);
    putLE(out, std::uint32_t(rate), 4);
    putLE(out, std::uint32_t(rate * channels * 2), 4);
    putLE(out, std::uint32_t(channels * 2), 2);
    putLE(out, 16, 2);
    putTag(out, "data");
    putLE(out, dataSize, 4);
    for (std::int16_t s : samples)
        putLE(out, std::uint16_t(s), 2);
    return out;
}

inline Data sineWav(double seconds, int rate = 44100, int channels = 1) {
    return wavFromSamples(sineSamples(seconds, rate, channels), rate, channels);
}

// A tone whose header claims `channels` channels, the rest as it was: a sound that has a track but that
// cannot be decoded (65,535 channels: FFmpeg lists the stream and refuses to open its decoder).
inline Data wavClaimingChannels(std::uint16_t channels, double seconds = 0.5) {
    constexpr std::size_t kChannelsAt = 22;
    Data wav = sineWav(seconds, 44100, 2);
    wav[kChannelsAt] = std::uint8_t(channels & 0xff);
    wav[kChannelsAt + 1] = std::uint8_t(channels >> 8);
    return wav;
}

// A folder removed when the test ends.
class TempFolder : public TempDir {
public:
    TempFolder() : TempDir("tavik-media") {}

    // Writes the bytes under that name and answers the file's path.
    std::string write(const std::string& name, const Data& bytes) const {
        std::string file = FileSystem::joinPath(path(), name);
        FileSystem::writeFileAtomically(file, bytes);
        return file;
    }
    std::string write(const std::string& name, const std::string& text) const {
        return write(name, Data(text.begin(), text.end()));
    }
};

} // namespace SoundFixtures
