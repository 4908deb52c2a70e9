// Switch strings of the time-stretch run: split, parsed and clamped, or refused with a message.
#include "editing/SoundEditor/SoundStretch/SoundStretchWrapper.h"
#include "editing/SoundEditor/SoundStretch/StretchSwitches.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

// Parses the input as the switch string of a run with fixed file names. Deltas that come back must
// lie in their ranges, and the negated tests trap NaN too, since it fails every comparison. Only a
// runtime_error counts as a refusal; any other exception leaves the function and ends the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string param(reinterpret_cast<const char*>(data), size);
    try {
        auto switches =
            StretchSwitches::parse(SoundStretchWrapper::argumentVector("in.wav", "out.wav", param));
        if (!(switches.tempoDelta >= -95 && switches.tempoDelta <= 5000) ||
            !(switches.rateDelta >= -95 && switches.rateDelta <= 5000) ||
            !(switches.pitchDelta >= -60 && switches.pitchDelta <= 60))
            __builtin_trap();
    } catch (const std::runtime_error& error) {
        if (std::string(error.what()).empty()) __builtin_trap();
    }
    return 0;
}
