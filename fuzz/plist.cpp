// Property lists from outside (settings, layout lists, archives in user defaults): XML or binary.
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = PropertyList::fromData(Data(data, data + size));
    // No text the XML reader accepts is text its writer must refuse: no character XML does not allow gets
    // through, written or referenced.
    const std::size_t bom = size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    const bool xml = size - bom < 8 || std::memcmp(data + bom, "bplist00", 8) != 0;
    if (value && xml && !PropertyList::textXMLCannotHold(*value).empty()) std::abort();
    if (value) {
        // Whatever was read goes through the writers and the reader again (not compared: NaN, NUL bytes
        // in strings and sub-microsecond dates do not survive a round trip exactly).
        Data binary = PropertyList::toBinary(*value);
        if (!binary.empty()) (void)PropertyList::fromData(binary);
        (void)PropertyList::toXML(*value);
        (void)PropertyList::toJSON(*value);
    }
    return 0;
}
