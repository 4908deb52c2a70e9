#pragma once
// The header of a RIFF WAVE file, laid out by the one writer every WAV this system makes goes through (the
// asset writer, the sound editor's looper, the time-stretch writer and the build's sound generator). The
// numbers are written as given, little-endian; `pcm` fills in the ones that follow from the format.
//
//     auto header = WavFileHeader::pcm(2, 44100, 16, dataBytes);
//     file.write(header.bytes().data(), header.size());
//
// Blocks in file order: "RIFF" and its length, "WAVE", "fmt " (16 bytes, or 18 ending in a zero extension
// size), an optional "fact" block with the frame count, "data" and its length, then `trailingZeros` bytes
// of zero before the samples. Header-only, so the sound generator needs no media library.

#include <cstdint>
#include <optional>
#include <vector>

struct WavFileHeader {
    static constexpr std::uint16_t kFormatPCM = 1;

    std::uint32_t riffLength = 0; // the file's length less 8
    std::uint16_t formatTag = kFormatPCM;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;     // frames a second
    std::uint32_t bytesPerSecond = 0; // sampleRate × blockAlign for PCM
    std::uint16_t blockAlign = 0;     // bytes of one frame, all channels
    std::uint16_t bitsPerSample = 0;
    bool formatExtension = false;            // an 18-byte "fmt " block, the extension size 0
    std::optional<std::uint32_t> factFrames; // a "fact" block holding this frame count
    std::uint32_t dataLength = 0;            // bytes of samples
    std::uint32_t trailingZeros = 0;         // zero bytes after the data block's length

    // Integer PCM with `dataLength` bytes of samples; riffLength counts the header and the samples.
    static WavFileHeader pcm(std::uint16_t channels, std::uint32_t sampleRate, std::uint16_t bitsPerSample,
                             std::uint32_t dataLength, bool formatExtension = false) {
        WavFileHeader header;
        header.channels = channels;
        header.sampleRate = sampleRate;
        header.bitsPerSample = bitsPerSample;
        header.blockAlign = std::uint16_t(channels * (bitsPerSample / 8));
        header.bytesPerSecond = sampleRate * header.blockAlign;
        header.formatExtension = formatExtension;
        header.dataLength = dataLength;
        header.riffLength = std::uint32_t(header.size() - 8) + dataLength;
        return header;
    }

    // Bytes before the samples: 44 for the plain layout, 2 more with the extension, 12 more with "fact".
    std::size_t size() const {
        return 44 + (formatExtension ? 2 : 0) + (factFrames ? 12 : 0) + trailingZeros;
    }

    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out;
        out.reserve(size());
        auto label = [&out](const char* text) { out.insert(out.end(), text, text + 4); };
        auto number = [&out](std::uint32_t value, int width) {
            for (int i = 0; i < width; ++i)
                out.push_back(std::uint8_t(value >> (8 * i)));
        };
        label("RIFF");
        number(riffLength, 4);
        label("WAVE");
        label("fmt ");
        number(formatExtension ? 18 : 16, 4);
        number(formatTag, 2);
        number(channels, 2);
        number(sampleRate, 4);
        number(bytesPerSecond, 4);
        number(blockAlign, 2);
        number(bitsPerSample, 2);
        if (formatExtension) number(0, 2);
        if (factFrames) {
            label("fact");
            number(4, 4);
            number(*factFrames, 4);
        }
        label("data");
        number(dataLength, 4);
        out.resize(out.size() + trailingZeros, 0);
        return out;
    }
};
