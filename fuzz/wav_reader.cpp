// WAV files from outside, as the time-stretch run reads them: headers, every width, rewinding.
#include "editing/SoundEditor/SoundStretch/WavInFile.h"
#include "platform/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    return 0;
}

namespace {

void readEverySample(WavInFile& in, std::size_t size) {
    std::vector<float> block(6720);
    std::size_t delivered = 0;
    while (!in.eof()) {
        int n = in.read(block.data(), int(block.size()));
        if (n == 0) break;
        for (int i = 0; i < n; ++i)
            if (!(block[std::size_t(i)] >= -1.0f && block[std::size_t(i)] <= 1.0f)) __builtin_trap();
        delivered += std::size_t(n);
    }
    // A sample takes at least a byte of the file.
    if (delivered > size) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    std::FILE* stream = ::fmemopen(bytes.data(), bytes.size() + (bytes.empty() ? 1 : 0), "rb");
    if (!stream) return 0;
    try {
        WavInFile in(stream, true);
        readEverySample(in, size);
        in.rewind();
        readEverySample(in, size);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
