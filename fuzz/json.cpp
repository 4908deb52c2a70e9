// JSON from outside: the remote ad configuration, App Store replies, cross-promotion bodies.
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    return 0;
}

// A value that was read must be written as non-empty text that the same reader accepts. The second
// value is not compared with the first, so a change in content alone does not trap.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = PropertyList::fromJSON(std::string(reinterpret_cast<const char*>(data), size));
    if (value) {
        std::string text = PropertyList::toJSON(*value);
        if (text.empty() || !PropertyList::fromJSON(text)) __builtin_trap();
    }
    return 0;
}
