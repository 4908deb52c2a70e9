// Cross-promotion replies: the receiver's head check, then the decoder and the reply parser over the
// same bytes. Whatever the header claims, decoding must stay inside the packet.
#include "ads/ADResponseList.h"
#include "ads/PackageCoder.h"
#include "ads/PackageHeader.h"
#include "platform/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint32_t total = PackageHeader::totalLengthOfHead(data, size);
    if (PackageHeader::isAcceptedTotalLength(total) &&
        (total <= PackageHeader::kHeadLength || total >= PackageHeader::kBufferSize))
        __builtin_trap();
    if (size >= PackageHeader::kLength) (void)PackageHeader::readFrom(data);

    // The whole input as a received packet, and as a packet cut to the announced total.
    auto reply = PackageCoder::decodePackage(data, size, 0);
    if (reply && size < PackageHeader::kLength) __builtin_trap();
    if (total < size) (void)PackageCoder::decodePackage(data, total, 0);
    if (PackageCoder::decodePackage(data, size, 1)) __builtin_trap();

    // The body parser alone.
    std::string error;
    auto parsed =
        ADResponseList::fromJSONString(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!parsed && error.empty()) __builtin_trap();
    return 0;
}
