#include "platform/media/AVAssetExportSession.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/media/AVVideoCompositionCoreAnimationTool.h"
#include "platform/media/MovieFile.h"
#include "platform/media/MovieFrameDecoder.h"
#include "platform/media/MovieSoundDecoder.h"
#include "platform/media/MovieWriter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

namespace {

constexpr int kExportDefaultFrameRate = 30;

// What a source window needs to be read: the file's stream.
using ExportStreamKey = std::pair<std::string, int>;

// The segment of an edit list playing at `time`, nullptr in a gap or past the end.
const AVAssetTrack::Segment* exportSegmentAt(const std::vector<AVAssetTrack::Segment>& segments,
                                             CMTime time) {
    for (const auto& segment : segments)
        if (CMTimeRangeContainsTime(segment.targetRange, time)) return &segment;
    return nullptr;
}

// The source time, in seconds, that a segment plays at `time`.
double exportSourceSeconds(const AVAssetTrack::Segment& segment, CMTime time) {
    double into = CMTimeGetSeconds(CMTimeSubtract(time, segment.targetRange.start));
    double ratio =
        CMTimeGetSeconds(segment.sourceRange.duration) / CMTimeGetSeconds(segment.targetRange.duration);
    return CMTimeGetSeconds(segment.sourceRange.start) + into * ratio;
}

bool hasMaterial(const AVAssetTrack& track) {
    for (const auto& segment : track.segments())
        if (segment.source) return true;
    return false;
}

// A picture side in whole pixels, even for the encoder's half-size colour planes.
int evenPixels(double points) {
    return std::max(2, 2 * int(std::lround(points / 2)));
}

std::int64_t soundFrames(double seconds) {
    return std::int64_t(std::llround(seconds * AVAssetExportSession::kSoundSampleRate));
}

// Stretches or squeezes interleaved stereo samples to `frames` frames by linear interpolation: a slowed
// window sounds lower, as a tape played slower does.
std::vector<float> resampleToLength(const std::vector<float>& in, std::size_t frames) {
    std::size_t inFrames = in.size() / 2;
    if (inFrames == frames || inFrames == 0) {
        std::vector<float> same = in;
        same.resize(frames * 2, 0.0f);
        return same;
    }
    std::vector<float> out(frames * 2);
    double step = frames > 1 ? double(inFrames - 1) / double(frames - 1) : 0;
    for (std::size_t i = 0; i < frames; ++i) {
        double at = double(i) * step;
        auto left = std::size_t(at);
        std::size_t right = std::min(left + 1, inFrames - 1);
        auto weight = float(at - double(left));
        for (std::size_t c = 0; c < 2; ++c)
            out[i * 2 + c] = in[left * 2 + c] * (1 - weight) + in[right * 2 + c] * weight;
    }
    return out;
}

} // namespace

std::shared_ptr<AVAssetExportSession>
AVAssetExportSession::exportSessionWithAsset(std::shared_ptr<AVAsset> asset, const std::string& presetName) {
    auto presets = allExportPresets();
    if (std::find(presets.begin(), presets.end(), presetName) == presets.end()) {
        TLOG_ERROR("AVAssetExportSession: no preset \"{}\"", presetName);
        return nullptr;
    }
    auto session = std::make_shared<AVAssetExportSession>();
    session->asset_ = std::move(asset);
    session->preset_ = presetName;
    return session;
}

std::vector<std::string> AVAssetExportSession::allExportPresets() {
    return {AVAssetExportPresetHighestQuality, AVAssetExportPresetAppleM4A};
}

std::vector<std::string> AVAssetExportSession::supportedFileTypes() const {
    if (preset_ == AVAssetExportPresetAppleM4A) return {AVFileTypeAppleM4A};
    return {AVFileTypeQuickTimeMovie, AVFileTypeMPEG4};
}

std::optional<AVError> AVAssetExportSession::error() const {
    std::lock_guard lock(errorMutex_);
    return error_;
}

void AVAssetExportSession::fail(int code, std::string description) {
    std::lock_guard lock(errorMutex_);
    error_ = AVError{code, std::move(description)};
}

void AVAssetExportSession::exportAsynchronouslyWithCompletionHandler(std::function<void()> handler) {
    auto expected = AVAssetExportSessionStatus::Unknown;
    if (!status_.compare_exchange_strong(expected, AVAssetExportSessionStatus::Waiting)) {
        TLOG_ERROR("AVAssetExportSession: an export was already started");
        return;
    }
    handler_ = std::move(handler);
    // The session keeps itself alive until its handler has run.
    DispatchQueue::global().async([self = shared_from_this()] { self->run(); });
}

void AVAssetExportSession::run() {
    status_ = AVAssetExportSessionStatus::Exporting;
    std::string path = AVFilePathFromURL(outputURL_);
    bool ok = write(path);
    if (cancelled_) {
        status_ = AVAssetExportSessionStatus::Cancelled;
        fail(AVErrorOperationCancelled, "the export was cancelled");
    } else {
        status_ = ok ? AVAssetExportSessionStatus::Completed : AVAssetExportSessionStatus::Failed;
    }
    if (ok) progress_ = 1;
    if (!ok && !cancelled_)
        TLOG_ERROR("AVAssetExportSession: export to \"{}\" failed: {}", path, error()->localizedDescription);
    auto handler = std::move(handler_);
    handler_ = nullptr;
    if (handler) handler();
}

bool AVAssetExportSession::write(const std::string& path) {
    auto types = supportedFileTypes();
    if (std::find(types.begin(), types.end(), fileType_) == types.end()) {
        fail(AVErrorExportFailed, "the preset cannot write the file type \"" + fileType_ + "\"");
        return false;
    }
    if (path.empty()) {
        fail(AVErrorExportFailed, "no output URL");
        return false;
    }
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        fail(AVErrorFileAlreadyExists, "a file already exists at \"" + path + "\"");
        return false;
    }
    if (!asset_) {
        fail(AVErrorExportFailed, "no asset");
        return false;
    }
    double seconds = CMTimeGetSeconds(asset_->duration());
    if (!(seconds > 0)) {
        fail(AVErrorNoDataCaptured, "the asset is empty");
        return false;
    }

    // Which tracks are drawn and heard.
    bool pictures = preset_ == AVAssetExportPresetHighestQuality;
    std::vector<std::shared_ptr<AVAssetTrack>> videoTracks, soundTracks;
    for (auto& track : asset_->tracksWithMediaType(AVMediaTypeVideo))
        if (hasMaterial(*track)) videoTracks.push_back(track);
    for (auto& track : asset_->tracksWithMediaType(AVMediaTypeAudio))
        if (hasMaterial(*track)) soundTracks.push_back(track);
    if (videoTracks.empty()) pictures = false;
    if (!pictures && soundTracks.empty()) {
        fail(AVErrorNoDataCaptured, "nothing to export: no picture or sound track holds material");
        return false;
    }
    if (!soundTracks.empty() && seconds > kMaxSoundSeconds) {
        fail(AVErrorExportFailed, "longer than " + std::to_string(int(kMaxSoundSeconds / 60)) + " minutes");
        return false;
    }

    MovieWriter::Settings settings;
    settings.container =
        fileType_ == AVFileTypeAppleM4A ? "ipod" : (fileType_ == AVFileTypeMPEG4 ? "mp4" : "mov");
    settings.fastStart = fastStart_;
    settings.sound = !soundTracks.empty();
    settings.sampleRate = kSoundSampleRate;

    // The layers drawn: the video composition's, or the first picture track as it is.
    std::shared_ptr<AVMutableVideoComposition> composition = videoComposition_;
    double frameSeconds = 1.0 / kExportDefaultFrameRate;
    CGSize renderSize;
    if (pictures) {
        if (composition) {
            renderSize = composition->renderSize();
            if (CMTIME_IS_NUMERIC(composition->frameDuration()) &&
                CMTimeGetSeconds(composition->frameDuration()) > 0)
                frameSeconds = CMTimeGetSeconds(composition->frameDuration());
        } else {
            renderSize = videoTracks.front()->naturalSize();
            settings.transform = videoTracks.front()->preferredTransform();
            auto layer =
                AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(
                    videoTracks.front());
            auto instruction = AVMutableVideoCompositionInstruction::videoCompositionInstruction();
            instruction->setTimeRange(CMTimeRangeMake(kCMTimeZero, asset_->duration()));
            instruction->setLayerInstructions({layer});
            composition = AVMutableVideoComposition::videoComposition();
            composition->setInstructions({instruction});
        }
        if (!(renderSize.width >= 1 && renderSize.height >= 1 &&
              renderSize.width <= MovieFile::kMaxPictureSide &&
              renderSize.height <= MovieFile::kMaxPictureSide) ||
            frameSeconds < 1.0 / 240 || frameSeconds > 10) {
            fail(AVErrorInvalidVideoComposition,
                 "the video composition has no usable render size or frame duration");
            return false;
        }
        settings.width = evenPixels(renderSize.width);
        settings.height = evenPixels(renderSize.height);
        settings.frameRate = std::max(1, int(std::lround(1 / frameSeconds)));
    }

    // The sound, mixed whole.
    std::vector<float> mix;
    if (settings.sound) {
        mix.assign(std::size_t(soundFrames(seconds)) * 2, 0.0f);
        std::map<ExportStreamKey, std::unique_ptr<MovieSoundDecoder>> decoders;
        for (const auto& track : soundTracks) {
            for (const auto& segment : track->segments()) {
                if (!segment.source || cancelled_) continue;
                ExportStreamKey key{segment.source->filePath(), segment.source->streamIndex()};
                auto& decoder = decoders[key];
                std::string reason;
                if (!decoder) decoder = MovieSoundDecoder::open(key.first, key.second, &reason);
                if (!decoder) {
                    fail(AVErrorExportFailed, "cannot read the sound of \"" + key.first + "\": " + reason);
                    return false;
                }
                std::int64_t at = soundFrames(CMTimeGetSeconds(segment.targetRange.start));
                std::int64_t length =
                    soundFrames(CMTimeGetSeconds(CMTimeRangeGetEnd(segment.targetRange))) - at;
                std::int64_t sourceLength = soundFrames(CMTimeGetSeconds(segment.sourceRange.duration));
                if (length <= 0 || sourceLength <= 0 || at >= std::int64_t(mix.size() / 2)) continue;
                auto window = resampleToLength(decoder->read(CMTimeGetSeconds(segment.sourceRange.start),
                                                             std::size_t(sourceLength), kSoundSampleRate),
                                               std::size_t(length));
                std::size_t count = std::min(window.size(), mix.size() - std::size_t(at) * 2);
                for (std::size_t i = 0; i < count; ++i)
                    mix[std::size_t(at) * 2 + i] += window[i];
            }
        }
        for (float& sample : mix)
            sample = std::clamp(sample, -1.0f, 1.0f);
    }
    if (cancelled_) return false;

    MovieWriter writer;
    std::string reason;
    if (!writer.open(path, settings, &reason)) {
        fail(AVErrorExportFailed, reason);
        return false;
    }
    if (settings.sound && !writer.addSound(mix)) {
        fail(AVErrorExportFailed, "the sound could not be encoded");
        return false;
    }
    mix = {};

    if (pictures) {
        cairo_surface_t* canvas =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, settings.width, settings.height);
        cairo_t* cr = cairo_create(canvas);
        // With a layer tree the composed picture goes into its video layer and the tree is written.
        auto tool = composition ? composition->animationTool() : nullptr;
        if (tool) tool->resetRendering();
        std::map<ExportStreamKey, std::unique_ptr<MovieFrameDecoder>> decoders;
        std::map<CMPersistentTrackID, std::vector<AVAssetTrack::Segment>> editLists;
        for (auto& track : asset_->tracks())
            editLists[track->trackID()] = track->segments();
        auto frames = std::int64_t(std::ceil(seconds / frameSeconds - 1e-6));
        bool ok = true;
        for (std::int64_t n = 0; ok && n < frames && !cancelled_; ++n) {
            // Times at a timescale that holds every frame exactly at 30 (and 24, 25, 60) per second.
            CMTime time = CMTimeMakeWithSeconds(double(n) * frameSeconds, 600 * 1000);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            auto instruction = composition->instructionAtTime(time);
            const auto& layers =
                instruction ? instruction->layerInstructions()
                            : std::vector<std::shared_ptr<AVMutableVideoCompositionLayerInstruction>>{};
            // Back to front: the first layer instruction ends on top.
            for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
                const auto& layer = *it;
                if (!layer) continue;
                float opacity = layer->opacityAtTime(time);
                auto list = editLists.find(layer->trackID());
                if (opacity <= 0 || list == editLists.end()) continue;
                const AVAssetTrack::Segment* segment = exportSegmentAt(list->second, time);
                if (!segment || !segment->source) continue;
                ExportStreamKey key{segment->source->filePath(), segment->source->streamIndex()};
                auto& decoder = decoders[key];
                if (!decoder) decoder = MovieFrameDecoder::open(key.first, key.second, &reason);
                if (!decoder) {
                    fail(AVErrorExportFailed, "cannot read the pictures of \"" + key.first + "\": " + reason);
                    ok = false;
                    break;
                }
                const MovieFrameDecoder::Picture* picture =
                    decoder->pictureAtTime(exportSourceSeconds(*segment, time));
                if (!picture) continue;
                cairo_surface_t* source = cairo_image_surface_create_for_data(
                    const_cast<std::uint8_t*>(picture->pixels.data()), CAIRO_FORMAT_ARGB32, picture->width,
                    picture->height, picture->stride);
                CGAffineTransform t = layer->transformAtTime(time);
                cairo_matrix_t matrix;
                cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
                cairo_save(cr);
                // Render points are pixels scaled to the even pixel size.
                cairo_scale(cr, settings.width / renderSize.width, settings.height / renderSize.height);
                cairo_transform(cr, &matrix);
                if (auto crop = layer->cropRectangleAtTime(time)) {
                    cairo_rectangle(cr, crop->origin.x, crop->origin.y, crop->size.width, crop->size.height);
                    cairo_clip(cr);
                }
                cairo_set_source_surface(cr, source, 0, 0);
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
                cairo_paint_with_alpha(cr, opacity);
                cairo_restore(cr);
                cairo_surface_destroy(source);
            }
            if (!ok) break;
            cairo_surface_flush(canvas);
            const std::uint8_t* output = cairo_image_surface_get_data(canvas);
            int outputStride = cairo_image_surface_get_stride(canvas);
            if (tool)
                output = tool->render(output, outputStride, renderSize, settings.width, settings.height,
                                      &outputStride);
            if (!output || !writer.addPicture(output, outputStride)) {
                fail(AVErrorExportFailed, "the pictures could not be encoded");
                ok = false;
            }
            progress_ = float(n + 1) / float(frames);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(canvas);
        if (!ok || cancelled_) return false;
    }
    if (!writer.finish(&reason)) {
        fail(AVErrorExportFailed, reason);
        return false;
    }
    return true;
}
