#pragma once
// WAV files laid out block by block by the sound editor's tests, and small readers of what the code wrote.

#include "platform/media/SoundFixtures.h"

#include <cstdint>
#include <string>
#include <vector>

namespace WavBytes {

using SoundFixtures::putLE;
using SoundFixtures::putTag;

struct Format {
    int tag = 1;
    int channels = 2;
    int rate = 44100;
    int bits = 16;
};

// A "fmt " block of `length` bytes (16 is the usual; more are zero, fewer cut the fields).
inline Data fmtBlock(const Format& format, std::uint32_t length = 16) {
    Data fields;
    int frame = format.channels * (format.bits / 8);
    putLE(fields, std::uint32_t(format.tag), 2);
    putLE(fields, std::uint32_t(format.channels), 2);
    putLE(fields, std::uint32_t(format.rate), 4);
    putLE(fields, std::uint32_t(format.rate) * std::uint32_t(frame), 4);
    putLE(fields, std::uint32_t(frame), 2);
    putLE(fields, std::uint32_t(format.bits), 2);
    fields.resize(length, 0);
    Data block;
    putTag(block, "fmt ");
    putLE(block, length, 4);
    block.insert(block.end(), fields.begin(), fields.end());
    return block;
}

inline Data block(const char* label, const Data& body, std::uint32_t length) {
    Data out;
    out.insert(out.end(), label, label + 4);
    putLE(out, length, 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Data block(const char* label, const Data& body) {
    return block(label, body, std::uint32_t(body.size()));
}

// "RIFF", a length, "WAVE", then the blocks as given.
inline Data riff(const std::vector<Data>& blocks) {
    Data out;
    putTag(out, "RIFF");
    std::size_t length = 4;
    for (const auto& b : blocks)
        length += b.size();
    putLE(out, std::uint32_t(length), 4);
    putTag(out, "WAVE");
    for (const auto& b : blocks)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

inline Data int16Bytes(const std::vector<std::int16_t>& samples) {
    Data out;
    for (auto s : samples)
        putLE(out, std::uint16_t(s), 2);
    return out;
}

// The looper's own layout: a 16-byte "fmt " block, "data", its length, two zero bytes, the samples.
inline Data loopLayout(const Data& samples, const Format& format = {}) {
    Data out = riff({fmtBlock(format)});
    putTag(out, "data");
    putLE(out, std::uint32_t(samples.size()), 4);
    out.push_back(0);
    out.push_back(0);
    out.insert(out.end(), samples.begin(), samples.end());
    std::uint32_t length = std::uint32_t(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = std::uint8_t(length >> (8 * i));
    return out;
}

inline std::uint32_t readLE(const Data& bytes, std::size_t offset, int size = 4) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes.at(offset + std::size_t(i));
    return value;
}

} // namespace WavBytes
