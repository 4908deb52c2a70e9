// Scripts of unattended runs (--script): any bytes either read as lines in time order, touches within their
// finger range and texts in UTF-8, or are refused naming a line; the player takes whatever was read.
#include "platform/core/Log.h"
#include "platform/core/UTF8.h"
#include "platform/host/HostScript.h"
#include "platform/host/HostScriptPlayer.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto script = HostScript::parse(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (!script) {
        if (error.rfind("line ", 0) != 0) __builtin_trap();
        return 0;
    }
    for (std::size_t i = 0; i < script->size(); ++i) {
        const HostScriptLine& line = (*script)[i];
        if (!(line.time >= 0) || (i > 0 && line.time < (*script)[i - 1].time)) __builtin_trap();
        if (line.finger < 0 || line.finger > 9) __builtin_trap();
        if (line.kind == HostScriptLine::Kind::Text && (line.text.empty() || !UTF8::isValid(line.text)))
            __builtin_trap();
    }
    HostScriptPlayer player(*script, HostWindowEvents());
    player.play(1e300);
    return 0;
}
