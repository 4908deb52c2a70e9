// Movie bytes from outside: a file the user hands the video editor. Opened as an asset, its tracks read, and
// the first pictures and a moment of sound decoded (small pictures only, so a run stays quick); then the same
// through the asset reader, as the reversal and the WAV conversion read it: first frames and first sound
// buffers.
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/media/AVAsset.h"
#include "platform/media/AVAssetReader.h"
#include "platform/media/FFmpegLibrary.h"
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
    // Worked out once per process: each input replaces the file of the one before, and the process
    // id keeps parallel fuzzers apart.
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("fuzz-movie-" + std::to_string(::getpid()) + ".mov"))
            .string();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    FFmpegLibrary::get(); // loaded first, so that the level below holds
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzMoviePath();
    // The asset and the decoders open a movie by its path, so the bytes must be on disk first. If
    // they cannot be written there is nothing to test, and the run ends without a verdict.
    if (!FileSystem::writeFileAtomically(path, Data(data, data + size))) return 0;
    auto asset = AVURLAsset::URLAssetWithURL(path);
    if (!asset->isReadable()) {
        // An asset that calls itself unreadable must not offer tracks, since a caller could go on
        // to open them.
        if (!asset->tracks().empty()) __builtin_trap();
        return 0;
    }
    if (CMTimeCompare(asset->duration(), kCMTimeZero) < 0) __builtin_trap();
    for (const auto& track : asset->tracks()) {
        // From here to the end of the loop body, size is the picture size and hides the parameter
        // that counts the input bytes.
        CGSize size = track->naturalSize();
        if (size.width > MovieFile::kMaxPictureSide || size.height > MovieFile::kMaxPictureSide)
            __builtin_trap();
        if (track->mediaType() == AVMediaTypeVideo) {
            // The library's own pixel limit is tested before the fuzzer's smaller one, so a track
            // too large to decode here is still checked against it.
            if (size.width * size.height > double(MovieFile::kMaxPicturePixels)) __builtin_trap();
            // Skips only this track's decoding. The limit is 262144 pixels: 512 x 512 is still
            // decoded, while 640 x 480 = 307200 is passed over.
            if (size.width * size.height > kFuzzMaxPixels) continue;
            auto decoder = MovieFrameDecoder::open(path, track->streamIndex());
            // A decoder that did not open skips the loop. Otherwise pictures are asked for at 0,
            // 1/30 and 2/30 of a second, and a missing one is accepted.
            for (int frame = 0; decoder && frame < 3; ++frame) {
                const auto* picture = decoder->pictureAtTime(frame / 30.0);
                if (picture &&
                    (picture->stride < picture->width * 4 ||
                     picture->pixels.size() < std::size_t(picture->stride) * std::size_t(picture->height)))
                    __builtin_trap();
            }
            // Scaled at decode: never larger than asked.
            auto scaled = MovieFrameDecoder::open(path, track->streamIndex());
            // The box is set before the first picture is asked for, on a decoder of its own that
            // has not yet decoded at full size.
            if (scaled) scaled->fitPicturesWithin(CGSizeMake(33, 17));
            const auto* small = scaled ? scaled->pictureAtTime(0.2) : nullptr;
            if (small && (small->width > 33 || small->height > 17 || small->stride < small->width * 4))
                __builtin_trap();
        } else if (auto decoder = MovieSoundDecoder::open(path, track->streamIndex())) {
            // 4410 frames at 44100 a second are a tenth of a second. An answer must hold exactly
            // 8820 samples, two for each frame, though no answer at all is allowed.
            auto samples = decoder->read(0, 4410, 44100);
            if (samples && samples->size() != 4410 * 2) __builtin_trap();
        }
    }

    auto videoTracks = asset->tracksWithMediaType(AVMediaTypeVideo);
    if (!videoTracks.empty()) {
        CGSize size = videoTracks.back()->naturalSize();
        auto reader = AVAssetReader::assetReaderWithAsset(asset);
        auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(
            videoTracks.back(),
            {{kCVPixelBufferPixelFormatTypeKey, kCVPixelFormatType_420YpCbCr8BiPlanarFullRange}});
        // The pixel limit is tested again because the skip in the loop above does not reach this
        // part. The output is added before reading starts, as the reader requires.
        if (reader && size.width * size.height <= kFuzzMaxPixels && reader->canAddOutput(output)) {
            reader->addOutput(output);
            reader->startReading();
            for (int frame = 0; frame < 3; ++frame) {
                auto buffer = output->copyNextSampleBuffer();
                // A movie may have fewer than three frames, so running out is a normal end.
                if (!buffer) break;
                const auto& image = buffer->imageBuffer();
                // A lower bound only: the brightness plane of this format takes one byte per
                // pixel, so 64 x 48 needs at least 3072 bytes, and the colour plane comes on top.
                if (!image || image->dataSize() < std::size_t(image->width()) * std::size_t(image->height()))
                    __builtin_trap();
            }
            // Stops the reader after the first few frames, so a long movie is not read to its end.
            reader->cancelReading();
        }
    }
    auto soundTracks = asset->tracksWithMediaType(AVMediaTypeAudio);
    if (!soundTracks.empty()) {
        auto reader = AVAssetReader::assetReaderWithAsset(asset);
        // The sound tracks go into one mixed output together, unlike the loop above, which decodes
        // them one by one.
        auto output = AVAssetReaderAudioMixOutput::audioMixOutputWithAudioTracks(soundTracks);
        if (reader && reader->canAddOutput(output)) {
            reader->addOutput(output);
            reader->startReading();
            for (int packet = 0; packet < 2; ++packet) {
                auto buffer = output->copyNextSampleBuffer();
                if (!buffer) break;
                // Samples of the channels are interleaved, so their number must divide by the
                // channel count; a remainder would mean a frame cut short.
                if (buffer->channels() != AVAssetReaderAudioMixOutput::kChannels ||
                    buffer->soundSamples().size() % std::size_t(buffer->channels()) != 0)
                    __builtin_trap();
            }
            reader->cancelReading();
        }
    }
    return 0;
}
