#pragma once
// Sound files through FFmpeg: what a file holds (length, rate, channels) and its samples as 16-bit PCM.
// Reads from memory only, and only plain audio containers, so a file never makes it open anything else.

#include "platform/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class AudioDecoder {
public:
    struct Info {
        double duration = 0; // seconds
        int sampleRate = 0;
        int channels = 0;
        std::string formatName; // FFmpeg's name of the container ("wav", "mp3", "caf", ...)
    };

    struct PCM {
        std::vector<std::int16_t> samples; // interleaved
        int sampleRate = 0;
        int channels = 0;
        std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
        double duration() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0; }
    };

    // Longer sounds are refused: decoded whole, they would take hundreds of megabytes.
    static constexpr double kMaxDuration = 15 * 60;
    // Formats outside these are refused before anything is set up for them: a header claiming a
    // gigahertz rate or thousands of channels makes a resampler take gigabytes, and a rate of a few
    // hertz makes one second of input minutes of output. Real sound files lie well within.
    static constexpr int kMinSampleRate = 1000;
    static constexpr int kMaxSampleRate = 384000;
    static constexpr int kMaxChannels = 8;
    static constexpr int kMaxBitsPerSample = 64;

    // Why a format is refused ("sample rate 5 Hz out of range", ...); empty when it lies within the ranges.
    // Every reader of sound headers gives these words.
    static std::string formatProblem(int sampleRate, int channels);
    // The reason given for a sound longer than kMaxDuration.
    static std::string tooLongReason();

    // Reads the header (decoding the whole sound only when the header does not tell its length).
    // Nullopt, with the reason, when the bytes are no sound FFmpeg reads or their format is out of range, or
    // FFmpeg cannot be loaded.
    static std::optional<Info> probe(const Data& bytes, std::string* error = nullptr);
    // The whole sound, converted to the rate and channel count asked for (both within the ranges above).
    static std::optional<PCM> decode(const Data& bytes, int sampleRate, int channels,
                                     std::string* error = nullptr);
};
