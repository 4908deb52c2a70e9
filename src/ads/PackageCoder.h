#pragma once
// Frames cross-promotion messages: a 45-byte header (PackageHeader) and a JSON body in ASCII.
// Class-level only. Every packet is built in, and every received body copied into, one 1 MiB buffer
// allocated at first use; the buffer and the sequence counter have no lock, so the coder is used
// from the main thread only.

#include "ads/ADNotifyClick.h"
#include "ads/ADRequestList.h"
#include "ads/ADResponseList.h"
#include "platform/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>

class PackageCoder {
public:
    PackageCoder() = delete;

    // The packet type of the app-list request and its reply.
    static constexpr std::uint32_t kAppListType = 0;

    // The length of the head a receiver reads before the rest of a packet.
    static std::int64_t packageHeadLength();

    // A new packet of 45 + n bytes, n being the length of the record's JSON text; only the low 16 bits
    // of the type are written. Each packet takes the next sequence number (1000 first in the process)
    // and a fresh random number. Empty, with an error logged and no sequence number taken, when the
    // text is not pure ASCII or does not fit the buffer.
    static std::optional<Data> encodePackage(const ADRequestList& request, std::uint32_t type);
    static std::optional<Data> encodePackage(const ADNotifyClick& report, std::uint32_t type);

    // The reply carried by a received packet, header included. The expected type is the caller's: the
    // packet's own type field is not read, nor any other header field. Empty, with an error logged, for
    // a type other than 0, a packet shorter than the header or too long for the buffer, or a body that
    // does not parse.
    static std::optional<ADResponseList> decodePackage(const std::uint8_t* package, std::size_t size,
                                                       std::uint32_t type);
    static std::optional<ADResponseList> decodePackage(const Data& package, std::uint32_t type) {
        return decodePackage(package.data(), package.size(), type);
    }

    // Starts the sequence again at 1000, as in a new process.
    static void resetForTesting();

private:
    static std::optional<Data> encodeBody(const std::string& json, std::uint32_t type);
};
