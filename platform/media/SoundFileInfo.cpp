#include "platform/media/SoundFileInfo.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct SoundFileInput {
    const std::uint8_t* data = nullptr;
    sf_count_t size = 0;
    sf_count_t pos = 0;
};

sf_count_t soundFileLength(void* opaque) {
    return static_cast<SoundFileInput*>(opaque)->size;
}

// Positions outside the bytes are clamped to them: a read there then finds the end.
sf_count_t soundFileSeek(sf_count_t offset, int whence, void* opaque) {
    auto* in = static_cast<SoundFileInput*>(opaque);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    sf_count_t base = whence == SEEK_CUR ? in->pos : whence == SEEK_END ? in->size : 0;
    if (offset > in->size || offset < -in->size) return -1;
    in->pos = std::clamp<sf_count_t>(base + offset, 0, in->size);
    return in->pos;
}

sf_count_t soundFileRead(void* buffer, sf_count_t count, void* opaque) {
    auto* in = static_cast<SoundFileInput*>(opaque);
    sf_count_t n = std::clamp<sf_count_t>(in->size - in->pos, 0, std::max<sf_count_t>(count, 0));
    std::memcpy(buffer, in->data + in->pos, std::size_t(n));
    in->pos += n;
    return n;
}

sf_count_t soundFileTell(void* opaque) {
    return static_cast<SoundFileInput*>(opaque)->pos;
}

// Whether the bytes start as one of the containers read here does. Only these reach libsndfile, which would
// otherwise try a score of old formats on any bytes. Ogg is left to FFmpeg: libsndfile 1.2 leaks the Vorbis
// set-up of a stream whose headers it fails to read.
bool soundFileMagicKnown(const Data& bytes) {
    if (bytes.size() < 4) return false;
    auto startsWith = [&](const char* magic) { return std::memcmp(bytes.data(), magic, 4) == 0; };
    bool mp3 = std::memcmp(bytes.data(), "ID3", 3) == 0 || (bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0);
    return mp3 || startsWith("RIFF") || startsWith("RIFX") || startsWith("RF64") || startsWith("riff") ||
           startsWith("FORM") || startsWith("caff") || startsWith("fLaC");
}

// FFmpeg's name for each container taken here: the plain audio containers AudioDecoder reads too. libsndfile
// reads many more (AU, VOC, PAF, MAT, ...), which stay refused as they were.
const char* soundFileFormatName(int format) {
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
        return "wav";
    case SF_FORMAT_W64:
        return "w64";
    case SF_FORMAT_AIFF:
        return "aiff";
    case SF_FORMAT_CAF:
        return "caf";
    case SF_FORMAT_FLAC:
        return "flac";
    case SF_FORMAT_MPEG:
        return "mp3";
    default:
        return nullptr;
    }
}

// Whether an MP3 states its length in a Xing, Info or VBRI header in its first frame, as LAME and FFmpeg
// write them. Without one libsndfile guesses the length from the first frame's bit rate, a fifth of the
// truth on a VBR file, and stops decoding there.
bool mp3StatesLength(const Data& bytes) {
    std::size_t start = 0;
    if (bytes.size() >= 10 && std::memcmp(bytes.data(), "ID3", 3) == 0) {
        // An ID3v2 tag first: its size is 4 × 7 bits, plus 10 for the footer when its flag says so.
        std::size_t size = 0;
        for (std::size_t i = 6; i < 10; ++i)
            size = size << 7 | (bytes[i] & 0x7F);
        start = 10 + size + ((bytes[5] & 0x10) ? 10 : 0);
    }
    if (start + 4 > bytes.size() || bytes[start] != 0xFF || (bytes[start + 1] & 0xE0) != 0xE0) return false;
    // The Xing header follows the side information, whose size depends on the MPEG version and on mono.
    bool mpeg1 = ((bytes[start + 1] >> 3) & 3) == 3;
    bool mono = (bytes[start + 3] >> 6) == 3;
    std::size_t xing = start + 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    auto tagAt = [&](std::size_t at, const char* tag) {
        return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, tag, 4) == 0;
    };
    return tagAt(xing, "Xing") || tagAt(xing, "Info") || tagAt(start + 4 + 32, "VBRI");
}

// Counts the frames of a sound whose header does not tell them, up to one past `limit`, through a small
// buffer. False when decoding fails before the end.
bool countSoundFileFrames(SNDFILE* file, int channels, sf_count_t limit, sf_count_t& frames) {
    constexpr sf_count_t kFramesPerRead = 4096;
    std::vector<short> buffer(std::size_t(kFramesPerRead) * std::size_t(channels));
    frames = 0;
    while (frames <= limit) {
        sf_count_t n = sf_readf_short(file, buffer.data(), kFramesPerRead);
        if (n <= 0) break;
        frames += n;
    }
    return sf_error(file) == SF_ERR_NO_ERROR;
}

} // namespace

std::optional<AudioDecoder::Info> SoundFileInfo::read(const Data& bytes, std::string* error, bool* known) {
    auto fail = [&](bool read, std::string reason) -> std::optional<AudioDecoder::Info> {
        if (error) *error = std::move(reason);
        if (known) *known = read;
        return std::nullopt;
    };
    if (bytes.empty()) return fail(true, "empty data");
    if (!soundFileMagicKnown(bytes)) return fail(false, "not a container libsndfile reads here");
    SoundFileInput input{bytes.data(), sf_count_t(bytes.size()), 0};
    SF_VIRTUAL_IO io{soundFileLength, soundFileSeek, soundFileRead, nullptr, soundFileTell};
    SF_INFO sf{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &sf, &input);
    if (!file)
        return fail(false, std::string("not a sound file libsndfile reads (") + sf_strerror(nullptr) + ")");
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(file, sf_close);

    const char* formatName = soundFileFormatName(sf.format);
    if (!formatName) return fail(false, "not a plain audio container");
    // AudioDecoder's checks, before anything is decoded.
    if (std::string problem = AudioDecoder::formatProblem(sf.samplerate, sf.channels); !problem.empty())
        return fail(true, std::move(problem));

    // Frames past the limit are refused unread; a header claiming more than any file holds is one of them.
    const auto limit = sf_count_t(AudioDecoder::kMaxDuration * sf.samplerate);
    sf_count_t frames = sf.frames;
    // An MP3 libsndfile can only guess the length of is FFmpeg's to measure, as before.
    if ((sf.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG && !mp3StatesLength(bytes))
        return fail(false, "an MP3 without a length in its header");
    if (frames == SF_COUNT_MAX || frames < 0) {
        // The header does not say (a FLAC stream without a length): count the decoded samples. What does
        // not decode here FFmpeg may still read.
        if (!countSoundFileFrames(file, sf.channels, limit, frames))
            return fail(false, std::string("decoding failed (") + sf_strerror(file) + ")");
    }
    // So is a sound with no samples here, a WAV written as a stream above all: its header claims none, and
    // FFmpeg reads its samples up to the end of the file.
    if (frames == 0) return fail(false, "no samples");
    if (frames > limit) return fail(true, AudioDecoder::tooLongReason());

    AudioDecoder::Info info;
    info.duration = double(frames) / sf.samplerate;
    info.sampleRate = sf.samplerate;
    info.channels = sf.channels;
    info.formatName = formatName;
    if (known) *known = true;
    return info;
}
