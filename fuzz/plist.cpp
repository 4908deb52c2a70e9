// Property lists from outside (settings, layout lists, archives in user defaults): XML or binary.
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = PropertyList::fromData(Data(data, data + size));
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
