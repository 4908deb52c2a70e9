/*
 * Lays a WavHeader out as its file bytes through the platform's WavFileHeader, and keeps the
 * conversion buffer that is reused from block to block.
 */
#include "editing/SoundEditor/SoundStretch/WavFileBase.h"

#include "platform/media/WavFileHeader.h"

#include <algorithm>

std::array<std::uint8_t, WavHeader::kSize> WavHeader::bytes() const {
    WavFileHeader header;
    header.riffLength = packageLength;
    header.formatTag = static_cast<std::uint16_t>(formatTag);
    header.channels = static_cast<std::uint16_t>(channels);
    header.sampleRate = static_cast<std::uint32_t>(sampleRate);
    header.bytesPerSecond = static_cast<std::uint32_t>(bytesPerSecond);
    header.blockAlign = static_cast<std::uint16_t>(bytesPerSample);
    header.bitsPerSample = static_cast<std::uint16_t>(bitsPerSample);
    header.factFrames = sampleFrames;
    header.dataLength = dataLength;
    std::array<std::uint8_t, kSize> out{};
    auto laid = header.bytes();
    std::copy_n(laid.begin(), kSize, out.begin());
    return out;
}

WavFileBase::~WavFileBase() = default;

std::uint8_t* WavFileBase::getConvBuffer(int sizeBytes) {
    // Asking for 1000 bytes allocates (1000 + 15) & -8 = 1008. Growth drops the old contents and
    // invalidates pointers returned earlier.
    if (convBuffSize_ < sizeBytes) {
        convBuff_.reset();
        convBuffSize_ = (sizeBytes + 15) & -8;
        convBuff_ = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(convBuffSize_));
    }
    return convBuff_.get();
}
