#include "editing/SoundEditor/SoundStretch/WavFileBase.h"

#include <cstring>

namespace {

void putWavLabel(std::uint8_t* at, const char* label) {
    std::memcpy(at, label, 4);
}

void putWavLittleEndian(std::uint8_t* at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

std::array<std::uint8_t, WavHeader::kSize> WavHeader::bytes() const {
    std::array<std::uint8_t, kSize> out{};
    std::uint8_t* p = out.data();
    putWavLabel(p + 0, "RIFF");
    putWavLittleEndian(p + 4, packageLength, 4);
    putWavLabel(p + 8, "WAVE");
    putWavLabel(p + 12, "fmt ");
    putWavLittleEndian(p + 16, formatLength, 4);
    putWavLittleEndian(p + 20, static_cast<std::uint16_t>(formatTag), 2);
    putWavLittleEndian(p + 22, static_cast<std::uint16_t>(channels), 2);
    putWavLittleEndian(p + 24, static_cast<std::uint32_t>(sampleRate), 4);
    putWavLittleEndian(p + 28, static_cast<std::uint32_t>(bytesPerSecond), 4);
    putWavLittleEndian(p + 32, static_cast<std::uint16_t>(bytesPerSample), 2);
    putWavLittleEndian(p + 34, static_cast<std::uint16_t>(bitsPerSample), 2);
    putWavLabel(p + 36, "fact");
    putWavLittleEndian(p + 40, factLength, 4);
    putWavLittleEndian(p + 44, sampleFrames, 4);
    putWavLabel(p + 48, "data");
    putWavLittleEndian(p + 52, dataLength, 4);
    return out;
}

WavFileBase::~WavFileBase() = default;

std::uint8_t* WavFileBase::getConvBuffer(int sizeBytes) {
    if (convBuffSize_ < sizeBytes) {
        convBuff_.reset();
        convBuffSize_ = (sizeBytes + 15) & -8;
        convBuff_ = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(convBuffSize_));
    }
    return convBuff_.get();
}
