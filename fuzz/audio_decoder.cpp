// Sound bytes from outside: bundle sounds and sound data handed to players (WAV, MP3, CAF, M4A...).
#include "platform/core/Log.h"
#include "platform/media/AudioDecoder.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Data bytes(data, data + size);
    auto info = AudioDecoder::probe(bytes);
    if (!info) return 0;
    if (!(info->duration >= 0) || info->duration > AudioDecoder::kMaxDuration || info->sampleRate <= 0 ||
        info->channels <= 0)
        __builtin_trap();
    // Decoding must give whole frames of the format asked for; short sounds only, to keep runs fast.
    if (info->duration <= 5) {
        auto pcm = AudioDecoder::decode(bytes, 8000, 2);
        if (pcm && (pcm->channels != 2 || pcm->sampleRate != 8000 || pcm->samples.size() % 2 != 0))
            __builtin_trap();
    }
    return 0;
}
