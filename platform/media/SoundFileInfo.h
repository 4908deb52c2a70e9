#pragma once
// What a sound file's header says (length, rate, channels), read from memory by libsndfile: WAV (W64, RF64),
// AIFF, CAF, FLAC and MP3. Every process has libsndfile loaded already (SDL_mixer links it), so a sound in
// one of these formats is measured without loading FFmpeg; AudioDecoder::probe reads the rest (M4A/AAC, Ogg,
// CAF of AAC or ALAC, ...). The same ranges as AudioDecoder's hold here.
//
//     bool known = false;
//     auto info = SoundFileInfo::read(bytes, &error, &known);
//     if (!info && !known) info = AudioDecoder::probe(bytes, &error);

#include "platform/core/Value.h"
#include "platform/media/AudioDecoder.h"

#include <optional>
#include <string>

class SoundFileInfo {
public:
    // The header of a sound libsndfile reads, its length counted by decoding only when the header does not
    // tell it. Nullopt, with the reason, when the bytes are no file of the formats above or lie out of
    // AudioDecoder's ranges; `known` (when given) is then true when libsndfile read the header, so that its
    // refusal stands, and false when the format is none it reads and another reader may try.
    // `formatName` is FFmpeg's name for the container ("wav", "w64", "aiff", "caf", "flac" or "mp3").
    [[nodiscard]] static std::optional<AudioDecoder::Info>
    read(const Data& bytes, std::string* error = nullptr, bool* known = nullptr);
};
