#include "editing/SoundEditor/SoundEditor.h"

#include "editing/SoundEditor/SoundStretch/SoundStretchWrapper.h"
#include "editing/SoundEditor/WavLoopSource.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/media/WavFileHeader.h"

#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace {

constexpr const char* kLoopErrorLine = "error merging wav sources for now just error out of sound mixing.";

std::optional<std::string> runVoiceChange(const std::string& originVoice,
                                          const std::optional<std::string>& switches) {
    std::string output = FileSystem::joinPath(Sandbox::tmpDirectory(), SoundEditor::kVoiceChangeFileName);
    if (!SoundStretchWrapper().processOriginalAudio(originVoice, output, switches)) {
        TLOG_ERROR("SoundEditor: the voice change of {} failed (see the standard error stream)", originVoice);
        return std::nullopt;
    }
    return output;
}

// The looper's 46-byte header for samples of `sampleLength` bytes, in the music's own format (44,100 Hz,
// 2 channels, 16 bits for the video editor's conversions): a 16-byte "fmt " block and two zero bytes after
// the data block's length.
std::vector<std::uint8_t> loopHeader(const WavLoopSource& music, std::uint32_t sampleLength) {
    WavFileHeader header;
    header.riffLength = sampleLength + SoundEditor::kLoopHeaderSize - 8;
    header.formatTag = static_cast<std::uint16_t>(music.formatTag);
    header.channels = static_cast<std::uint16_t>(music.channels);
    header.sampleRate = static_cast<std::uint32_t>(music.sampleRate);
    header.bytesPerSecond = static_cast<std::uint32_t>(music.bytesPerSecond());
    header.blockAlign = static_cast<std::uint16_t>(music.frameBytes());
    header.bitsPerSample = static_cast<std::uint16_t>(music.bitsPerSample);
    header.dataLength = sampleLength;
    header.trailingZeros = 2;
    return header.bytes();
}

// Writes the header and `copies` passes of the music's samples; false when the file cannot be written or
// would pass the header's 32-bit lengths (a request that long is refused with the error line).
bool writeLoopedMusic(const WavLoopSource& music, std::uint64_t copies, const std::string& path) {
    std::uint64_t sampleLength = copies * music.sampleLength;
    if (sampleLength > std::numeric_limits<std::uint32_t>::max() - SoundEditor::kLoopHeaderSize) {
        Log::systemLog(kLoopErrorLine);
        return false;
    }
    auto header = loopHeader(music, static_cast<std::uint32_t>(sampleLength));
    FileSystem::AtomicFile file;
    if (!file.open(path) || !file.write(header.data(), header.size())) return false;
    const std::uint8_t* samples = music.bytes.data() + music.sampleOffset;
    for (std::uint64_t i = 0; i < copies; ++i) {
        if (!file.write(samples, music.sampleLength)) return false;
    }
    // Not durable: the app makes a lost loop again, and waiting for the disk would double the time.
    return file.commit(false);
}

// Passes of the loop until `wanted` sample bytes are reached; the last pass is not cut.
std::uint64_t loopCopies(std::uint64_t loopLength, std::uint64_t wanted) {
    return std::max<std::uint64_t>(1, (wanted + loopLength - 1) / loopLength);
}

} // namespace

std::optional<std::string> SoundEditor::presetSwitches(int changeType) {
    switch (changeType) {
    case 1:
        return "-pitch=-2 -speech";
    case 2:
        return "-pitch=+7 -speech";
    case 3:
        return "-rate=+50 -speech";
    case 4:
        return "-pitch=+11 -speech";
    case 5:
        return "-pitch=-6 -speech";
    case 6:
        return "-tempo=+70 -speech";
    case 7:
        return "-tempo=-50 -speech";
    default:
        return std::nullopt;
    }
}

std::string SoundEditor::freeSwitches(float pitchValue, float speedValue) {
    const char* tempoPrefix = speedValue > 0 ? "-tempo=+" : "-tempo=";
    const char* pitchPrefix = pitchValue > 0 ? "-pitch=+" : "-pitch=";
    return fmt::format("{}{:f} {}{:f} -speech", tempoPrefix, double(speedValue), pitchPrefix,
                       double(pitchValue));
}

std::optional<std::string> SoundEditor::voiceChangeWithOriginVoice(const std::string& originVoice,
                                                                   int changeType) {
    Log::systemLog("fileUrl = " + originVoice);
    return runVoiceChange(originVoice, presetSwitches(changeType));
}

std::optional<std::string> SoundEditor::voiceChangeWithOriginVoice(const std::string& originVoice,
                                                                   float pitchValue) {
    return voiceChangeWithOriginVoice(originVoice, pitchValue, 0.0f);
}

std::optional<std::string> SoundEditor::voiceChangeWithOriginVoice(const std::string& originVoice,
                                                                   float pitchValue, float speedValue) {
    return runVoiceChange(originVoice, freeSwitches(pitchValue, speedValue));
}

void SoundEditor::getRunloopBackgroundMusicWithOriginMusic(const std::string& originMusic,
                                                           const std::string& backgroundMusic,
                                                           const std::string& loopBackgroundMusic) {
    auto origin = WavLoopSource::fromFile(originMusic);
    auto music = WavLoopSource::fromFile(backgroundMusic);
    if (!origin || !music) {
        Log::systemLog(kLoopErrorLine);
        return;
    }
    // Durations compared exactly: music bytes / music rate against origin bytes / origin rate.
    using Wide = unsigned __int128;
    Wide originSpan = Wide(origin->sampleLength) * music->bytesPerSecond();
    std::uint64_t copies = 1;
    if (Wide(music->sampleLength) * origin->bytesPerSecond() < originSpan) {
        // Music without samples would be appended for ever.
        if (music->sampleLength == 0) {
            Log::systemLog(kLoopErrorLine);
            return;
        }
        Wide wanted = (originSpan + origin->bytesPerSecond() - 1) / origin->bytesPerSecond();
        Wide passes = (wanted + music->sampleLength - 1) / music->sampleLength;
        copies = passes > std::numeric_limits<std::uint32_t>::max()
                     ? std::numeric_limits<std::uint32_t>::max()
                     : static_cast<std::uint64_t>(passes);
    }
    writeLoopedMusic(*music, copies, loopBackgroundMusic);
}

void SoundEditor::getRunloopBackgroundMusicWithOriginMusicTimeLength(std::int64_t seconds,
                                                                     const std::string& backgroundMusic,
                                                                     const std::string& loopBackgroundMusic) {
    auto music = WavLoopSource::fromFile(backgroundMusic);
    std::int64_t duration =
        music ? static_cast<std::int64_t>(music->sampleLength / music->bytesPerSecond()) : 0;
    if (seconds < 1 || duration < 1) {
        Log::systemLog(kLoopErrorLine);
        return;
    }
    std::uint64_t copies = 1;
    if (duration < seconds) {
        double target = std::floor(double(seconds) / double(duration) * double(music->sampleLength));
        // Beyond what a header can hold anyway; writeLoopedMusic refuses it.
        target = std::min(target, double(std::numeric_limits<std::uint32_t>::max()) * 2);
        copies = loopCopies(music->sampleLength, static_cast<std::uint64_t>(target));
    }
    bool written = writeLoopedMusic(*music, copies, loopBackgroundMusic);
    Log::systemLog(
        fmt::format("Create Merge Background Music To {} {}", loopBackgroundMusic, written ? "OK" : "Fail"));
}
