// User text through the string helpers (emoji test, digits, app identifiers, case-insensitive replacement):
// any bytes, valid UTF-8 or not, must give an answer without crashing or reading out of bounds.
#include "foundation/NSString+Tavik.h"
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
    std::string text(reinterpret_cast<const char*>(data), size);
    (void)NSStringTavik::stringContainsEmoji(text);
    (void)NSStringTavik::getIntegerValue(text);
    (void)NSStringTavik::validAppIDString(text);
    (void)NSStringTavik::deleteNewLine(text);

    // The first byte splits the input into a target and the text it is removed from.
    if (size > 1) {
        std::size_t cut = 1 + data[0] % (size - 1);
        std::string target = text.substr(1, cut - 1);
        std::string rest = text.substr(cut);
        std::string edited = rest;
        NSStringTavik::replaceString(edited, target, "");
        if (edited.size() > rest.size()) __builtin_trap();
    }
    return 0;
}
