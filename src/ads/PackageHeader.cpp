/*
 * Converts the packet header between its fields and its 45 bytes by shifting single bytes, so the
 * result does not depend on the machine's byte order or on struct padding. Offsets in writeTo and
 * readFrom have to stay in step.
 */
#include "ads/PackageHeader.h"

#include <cstring>

namespace {

// Highest byte first: 145 becomes 00 00 00 91.
void putBig32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

void putBig16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v);
}

std::uint32_t big32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

} // namespace

void PackageHeader::writeTo(std::uint8_t* out) const {
    // Clears the gaps between fields, since the output buffer may still hold an earlier packet.
    std::memset(out, 0, kLength);
    putBig32(out, totalLength);
    out[4] = 2;
    out[5] = 10;
    out[8] = 1; // bytes 6..9 are 00 00 01 00
    putBig32(out + 10, std::uint32_t(sequence));
    putBig16(out + 14, type);
    putBig16(out + 24, std::uint16_t(kHeadLength));
    putBig32(out + 26, random);
    out[40] = 4;
    // The body length alone is little-endian.
    out[41] = std::uint8_t(bodyLength);
    out[42] = std::uint8_t(bodyLength >> 8);
    out[43] = std::uint8_t(bodyLength >> 16);
    // With the three lines above, a body length of 300 (0x12C) is written as 2C 01 00 00.
    out[44] = std::uint8_t(bodyLength >> 24);
}

PackageHeader PackageHeader::readFrom(const std::uint8_t* in) {
    PackageHeader header;
    header.totalLength = big32(in);
    header.sequence = std::int32_t(big32(in + 10));
    header.type = std::uint16_t(in[14] << 8 | in[15]);
    header.random = big32(in + 26);
    header.bodyLength = std::uint32_t(in[41]) | std::uint32_t(in[42]) << 8 | std::uint32_t(in[43]) << 16 |
                        std::uint32_t(in[44]) << 24;
    return header;
}

std::uint32_t PackageHeader::totalLengthOfHead(const std::uint8_t* head, std::size_t size) {
    // The 0 for a short head is refused by isAcceptedTotalLength, so callers need no separate
    // check.
    return size < 4 ? 0 : big32(head);
}
