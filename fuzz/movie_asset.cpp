// Movie bytes from outside: a file the user hands the video editor. Opened as an asset, its tracks read, and
// the first pictures and a moment of sound decoded (small pictures only, so a run stays quick).
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/media/AVAsset.h"
#include "platform/media/MovieFile.h"
#include "platform/media/MovieFrameDecoder.h"
#include "platform/media/MovieSoundDecoder.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Larger pictures decode correctly but slowly; the fuzzer looks for faults, not for long runs.
constexpr double kFuzzMaxPixels = 512 * 512;

std::string fuzzMoviePath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("fuzz-movie-" + std::to_string(::getpid()) + ".mov"))
            .string();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    MovieFile::quietLibraryLog();
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzMoviePath();
    if (!FileSystem::writeFileAtomically(path, Data(data, data + size))) return 0;
    auto asset = AVURLAsset::URLAssetWithURL(path);
    if (!asset->isReadable()) {
        if (!asset->tracks().empty()) __builtin_trap();
        return 0;
    }
    if (CMTimeCompare(asset->duration(), kCMTimeZero) < 0) __builtin_trap();
    for (const auto& track : asset->tracks()) {
        CGSize size = track->naturalSize();
        if (size.width > MovieFile::kMaxPictureSide || size.height > MovieFile::kMaxPictureSide)
            __builtin_trap();
        if (track->mediaType() == AVMediaTypeVideo) {
            if (size.width * size.height > kFuzzMaxPixels) continue;
            auto decoder = MovieFrameDecoder::open(path, track->streamIndex());
            for (int frame = 0; decoder && frame < 3; ++frame) {
                const auto* picture = decoder->pictureAtTime(frame / 30.0);
                if (picture &&
                    (picture->stride < picture->width * 4 ||
                     picture->pixels.size() < std::size_t(picture->stride) * std::size_t(picture->height)))
                    __builtin_trap();
            }
        } else if (auto decoder = MovieSoundDecoder::open(path, track->streamIndex())) {
            if (decoder->read(0, 4410, 44100).size() != 4410 * 2) __builtin_trap();
        }
    }
    return 0;
}
