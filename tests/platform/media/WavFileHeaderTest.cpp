#include <gtest/gtest.h>

#include "platform/media/WavFileHeader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The header bytes as hex, two digits a byte, spaced as the expected bytes are (at each block's label and
// number), so a failure shows where the layouts part.
std::string hex(const std::vector<std::uint8_t>& bytes, const std::string& spacedLike) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        if (out.size() < spacedLike.size() && spacedLike[out.size()] == ' ') out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

WavFileHeader looperLayout() {
    // The looper's: a 16-byte "fmt " and two zero bytes before the samples; a-law, as a music file may be.
    WavFileHeader header;
    header.riffLength = 100 + 46 - 8;
    header.formatTag = 6;
    header.channels = 1;
    header.sampleRate = 8000;
    header.bytesPerSecond = 8000;
    header.blockAlign = 1;
    header.bitsPerSample = 8;
    header.dataLength = 100;
    header.trailingZeros = 2;
    return header;
}

WavFileHeader stretchLayout() {
    // The time-stretch writer's: a "fact" block with the frame count.
    WavFileHeader header = WavFileHeader::pcm(2, 22050, 24, 600);
    header.riffLength = 600 + 48;
    header.factFrames = 100;
    return header;
}

TEST(WavFileHeaderTest, LaysOutEveryWritersHeaderByteForByte) {
    struct Case {
        const char* name;
        WavFileHeader header;
        std::size_t size;
        std::string bytes;
    };
    const Case cases[] = {
        {"sound generator: mono 16-bit, plain", WavFileHeader::pcm(1, 11025, 16, 4), 44,
         "52494646 28000000 57415645 666d7420 10000000 0100 0100 112b0000 22560000 0200 1000 64617461 "
         "04000000"},
        {"asset writer: stereo 16-bit, extension size", WavFileHeader::pcm(2, 44100, 16, 8, true), 46,
         "52494646 2e000000 57415645 666d7420 12000000 0100 0200 44ac0000 10b10200 0400 1000 0000 64617461 "
         "08000000"},
        {"looper: a-law with two zero bytes", looperLayout(), 46,
         "52494646 8a000000 57415645 666d7420 10000000 0600 0100 401f0000 401f0000 0100 0800 64617461 "
         "64000000 0000"},
        {"time stretch: 24-bit with a fact block", stretchLayout(), 56,
         "52494646 88020000 57415645 666d7420 10000000 0100 0200 22560000 cc040200 0600 1800 66616374 "
         "04000000 64000000 64617461 58020000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.header.size(), c.size);
        auto bytes = c.header.bytes();
        EXPECT_EQ(bytes.size(), c.size);
        EXPECT_EQ(hex(bytes, c.bytes), c.bytes);
    }
}

TEST(WavFileHeaderTest, PcmCountsTheHeaderInTheRiffLength) {
    // The RIFF length is the whole file less its first eight bytes, whichever layout is picked.
    for (bool extension : {false, true}) {
        auto header = WavFileHeader::pcm(2, 48000, 16, 1000, extension);
        EXPECT_EQ(header.riffLength + 8, header.size() + 1000);
        EXPECT_EQ(header.bytesPerSecond, 48000u * 4);
    }
}

} // namespace
