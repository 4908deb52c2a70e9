/*
 * Turns request records into framed packets and received packets back into a reply list. Encoding
 * checks the JSON text, fills a header, and lays header and body side by side in the shared
 * buffer. Decoding skips the header, copies the body to the start of that same buffer and parses
 * it, so neither direction can count on the buffer's contents after the other has run.
 */
#include "ads/PackageCoder.h"

#include "ads/PackageHeader.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kFirstSequence = 1000;

std::vector<std::uint8_t>& packageBuffer() {
    static std::vector<std::uint8_t> buffer(PackageHeader::kBufferSize);
    return buffer;
}

// Returns a reference so that encodeBody can advance the counter and resetForTesting can set it
// back.
std::int32_t& sequenceCounter() {
    static std::int32_t sequence = kFirstSequence;
    return sequence;
}

// The cast matters where char is signed: byte 0xC3 would otherwise be negative and pass the test.
// Empty text passes too, which is why encodeBody tests for it separately.
bool isASCII(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

std::int64_t PackageCoder::packageHeadLength() {
    return std::int64_t(PackageHeader::kHeadLength);
}

std::optional<Data> PackageCoder::encodePackage(const ADRequestList& request, std::uint32_t type) {
    return encodeBody(request.toJSONString(), type);
}

std::optional<Data> PackageCoder::encodePackage(const ADNotifyClick& report, std::uint32_t type) {
    return encodeBody(report.toJSONString(), type);
}

std::optional<Data> PackageCoder::encodeBody(const std::string& json, std::uint32_t type) {
    // A body the service cannot read is refused outright rather than sent as a bare header.
    if (json.empty() || !isASCII(json)) {
        TLOG_ERROR("Encode package fail: body is not ASCII JSON: {}", json);
        return std::nullopt;
    }
    // The limit is 1048576 - 45 = 1048531 bytes, so header and body fit the buffer together.
    if (json.size() > PackageHeader::kMaxBodyLength) {
        TLOG_ERROR("Encode package fail: body length={} exceeds {}", json.size(),
                   PackageHeader::kMaxBodyLength);
        return std::nullopt;
    }

    std::int32_t& counter = sequenceCounter();
    PackageHeader header;
    header.sequence = counter;
    // After 2147483647 the next number is -2147483648. Refused bodies have already returned, so
    // they leave no gap in the sequence.
    counter = std::int32_t(std::uint32_t(counter) + 1); // wraps instead of overflowing
    header.type = std::uint16_t(type);
    header.random = Random::next32();
    header.bodyLength = std::uint32_t(json.size());
    // A body of 100 bytes gives a total of 145.
    header.totalLength = std::uint32_t(PackageHeader::kLength + json.size());

    std::uint8_t* buffer = packageBuffer().data();
    header.writeTo(buffer);
    std::memcpy(buffer + PackageHeader::kLength, json.data(), json.size());
    return Data(buffer, buffer + header.totalLength);
}

std::optional<ADResponseList> PackageCoder::decodePackage(const std::uint8_t* package, std::size_t size,
                                                          std::uint32_t type) {
    // The receiver lets through totals of 39 to 44, shorter than the header skipped here.
    if (size < PackageHeader::kLength || size >= PackageHeader::kBufferSize || !package) {
        TLOG_ERROR("Invalid response package length: {}", size);
        return std::nullopt;
    }
    // Derived from the size passed in, not from the header's own field: 145 received bytes leave a
    // body of 100.
    std::size_t bodyLength = size - PackageHeader::kLength;
    std::uint8_t* buffer = packageBuffer().data();
    std::memcpy(buffer, package + PackageHeader::kLength, bodyLength);

    if (type != kAppListType) {
        TLOG_ERROR("Invalid response package type: {}", type);
        return std::nullopt;
    }

    // The length is given explicitly because the buffer has no terminator and may hold bytes of an
    // earlier packet after this body.
    std::string body(reinterpret_cast<const char*>(buffer), bodyLength);
    std::string error;
    auto reply = ADResponseList::fromJSONString(body, error);
    if (!reply) {
        TLOG_ERROR("Parse response list fail: data={} error={}", body, error);
        return std::nullopt;
    }
    return reply;
}

void PackageCoder::resetForTesting() {
    sequenceCounter() = kFirstSequence;
}
