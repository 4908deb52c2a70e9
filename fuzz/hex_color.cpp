// Colour strings from layout dictionaries and remote configuration through the hex colour reader: any
// bytes, valid UTF-8 or not, must give an opaque colour with components 0...1.
#include "foundation/UIColor+Tavik.h"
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
    const UIColor c =
        UIColorTavik::colorWithHexString(std::string(reinterpret_cast<const char*>(data), size));
    for (double v : {c.red(), c.green(), c.blue()})
        if (!(v >= 0 && v <= 1)) __builtin_trap();
    if (c.alpha() != 1) __builtin_trap();
    return 0;
}
