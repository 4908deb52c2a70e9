#pragma once
// What the WAV reader and writer share: the 56-byte header record they read and write, and a conversion
// buffer that grows to the largest block converted and is reused after that.
//
// The reader and writer raise every failure as a std::runtime_error carrying the message text; they are the
// file layer of the time-stretch run, which catches those errors at its boundary (SoundStretchWrapper).

#include <array>
#include <cstdint>
#include <memory>

// The header record, in file order; all numbers little-endian in the file.
struct WavHeader {
    static constexpr std::size_t kSize = 56;

    std::uint32_t packageLength = 0; // the file length less 8
    std::uint32_t formatLength = 0;
    std::int16_t formatTag = 0;
    std::int16_t channels = 0;
    std::int32_t sampleRate = 0;
    std::int32_t bytesPerSecond = 0;
    std::int16_t bytesPerSample = 0; // bytes of one sample frame (all channels)
    std::int16_t bitsPerSample = 0;
    std::uint32_t factLength = 0;
    std::uint32_t sampleFrames = 0;
    std::uint32_t dataLength = 0;

    // The record as the writer lays it out: "RIFF", "WAVE", "fmt ", "fact" and "data" blocks, the "fmt " of
    // 16 bytes and the "fact" of 4 whatever formatLength and factLength say (they are what a reader found).
    std::array<std::uint8_t, kSize> bytes() const;
};

class WavFileBase {
public:
    WavFileBase() = default;
    virtual ~WavFileBase();
    WavFileBase(const WavFileBase&) = delete;
    WavFileBase& operator=(const WavFileBase&) = delete;

    // The conversion buffer's size in bytes (0 before the first block).
    int convBufferSize() const { return convBuffSize_; }

protected:
    // A buffer of at least `sizeBytes` bytes. A smaller one is replaced by one of sizeBytes + 15 rounded down
    // to a multiple of 8, so there is always a little room beyond what was asked.
    std::uint8_t* getConvBuffer(int sizeBytes);

private:
    std::unique_ptr<std::uint8_t[]> convBuff_;
    int convBuffSize_ = 0;
};
