// The background-music looper's reading of a WAV file's header and where its sample frames lie.
#include "editing/SoundEditor/WavLoopSource.h"
#include "platform/core/Log.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto source = WavLoopSource::fromBytes(Data(data, data + size));
    if (!source) return 0;
    // The samples lie within the file, in whole frames.
    if (source->frameBytes() <= 0 || source->sampleOffset + source->sampleLength > size ||
        source->sampleLength % std::size_t(source->frameBytes()) != 0 || source->bytesPerSecond() == 0)
        __builtin_trap();
    return 0;
}
