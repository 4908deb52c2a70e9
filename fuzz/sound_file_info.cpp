// Sound bytes from outside, as AudioClip reads their headers first: bundle sounds and sound data handed to
// players (WAV, MP3, FLAC, AIFF, CAF...), through libsndfile; an Ogg stream must not reach it.
#include "platform/media/AudioDecoder.h"
#include "platform/media/SoundFileInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Data bytes(data, data + size);
    std::string error;
    bool known = false;
    auto info = SoundFileInfo::read(bytes, &error, &known);
    if (!info) {
        // A refusal always says why.
        if (error.empty()) __builtin_trap();
        return 0;
    }
    // What is read lies within the ranges the players and converters are built for.
    if (!known || !(info->duration > 0) || info->duration > AudioDecoder::kMaxDuration ||
        info->sampleRate < AudioDecoder::kMinSampleRate || info->sampleRate > AudioDecoder::kMaxSampleRate ||
        info->channels <= 0 || info->channels > AudioDecoder::kMaxChannels || info->formatName.empty())
        __builtin_trap();
    return 0;
}
