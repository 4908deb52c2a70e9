#pragma once
// The 45-byte header that frames every cross-promotion packet, in both directions. Numbers are
// big-endian except the body length at offset 41, which is little-endian.

#include <cstddef>
#include <cstdint>

struct PackageHeader {
    static constexpr std::size_t kLength = 45;
    // What a receiver reads first; its first four bytes carry the total length.
    static constexpr std::size_t kHeadLength = 38;
    // The coder's one packet buffer; a packet never reaches this size.
    static constexpr std::size_t kBufferSize = 1048576;
    static constexpr std::size_t kMaxBodyLength = kBufferSize - kLength;

    std::uint32_t totalLength = kLength; // header included
    std::int32_t sequence = 0;
    std::uint16_t type = 0;
    std::uint32_t random = 0;
    std::uint32_t bodyLength = 0;

    // Writes the whole header, fixed bytes included, into out[0..44].
    void writeTo(std::uint8_t* out) const;
    // Reads the variable fields back from 45 bytes; the fixed bytes are not checked, as on receipt.
    static PackageHeader readFrom(const std::uint8_t* in);

    // The total length announced by a head of at least 4 bytes (0 for a shorter one).
    static std::uint32_t totalLengthOfHead(const std::uint8_t* head, std::size_t size);
    // Whether a receiver goes on to read the body of a packet announcing this total length: more than
    // the head, and below the buffer size so that the whole body fits the coder's buffer.
    static bool isAcceptedTotalLength(std::uint64_t totalLength) {
        return totalLength > kHeadLength && totalLength < kBufferSize;
    }
};
