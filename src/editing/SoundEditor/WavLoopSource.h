#pragma once
// One input of the background-music looper: a whole WAV file in memory and where its sample frames lie.
// The headers are read with the WAV reader's block walk, so 44-, 56- and other header sizes give the
// samples; the looper's own 46-byte layout (two zero bytes between the data length and the samples) is
// recognised by its length.

#include "platform/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct WavLoopSource {
    Data bytes;
    std::int16_t formatTag = 1;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::size_t sampleOffset = 0;
    std::size_t sampleLength = 0; // whole frames only, within the file

    int frameBytes() const { return channels * (bitsPerSample / 8); }
    std::uint64_t bytesPerSecond() const { return std::uint64_t(sampleRate) * std::uint64_t(frameBytes()); }

    // Nullopt (nothing logged: the looper says what failed) for a file of 46 bytes or less, or one whose
    // headers do not read or whose format has no whole frames (channels, rate or width of none).
    static std::optional<WavLoopSource> fromBytes(Data bytes);
    // The largest file read: the loop is held whole, and a few minutes of CD-quality sound fit.
    static constexpr std::size_t kMaxFileSize = std::size_t(64) << 20;
    // The same for a file; nullopt also for one above kMaxFileSize.
    static std::optional<WavLoopSource> fromFile(const std::string& path);
};
