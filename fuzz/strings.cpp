// Strings tables of the bundle: old-style text in UTF-8 or UTF-16, or property lists.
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
    (void)PropertyList::fromStrings(Data(data, data + size));
    return 0;
}
