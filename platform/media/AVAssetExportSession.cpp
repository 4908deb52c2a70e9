#include "platform/media/AVAssetExportSession.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessExit.h"
#include "platform/media/AVVideoCompositionCoreAnimationTool.h"
#include "platform/media/MovieFile.h"
#include "platform/media/MovieFrameDecoder.h"
#include "platform/media/MoviePictureDamage.h"
#include "platform/media/MovieSoundDecoder.h"
#include "platform/media/MovieWriter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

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

// Frees a Cairo surface or context when its owner goes.
struct CairoSurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoContextRelease {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;
using CairoContext = std::unique_ptr<cairo_t, CairoContextRelease>;

// The frame being drawn: an ARGB32 canvas of the output's pixel size, which the layers are painted into in
// render points.
class ExportCanvas {
public:
    ExportCanvas(int width, int height, CGSize renderSize)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          cr_(cairo_create(surface_.get())), scaleX_(width / renderSize.width),
          scaleY_(height / renderSize.height) {}

    // Opaque black, the ground under every layer.
    void clear() {
        cairo_t* cr = cr_.get();
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }

    // A source picture through its layer's transform and crop at `time`, at the given opacity.
    void paint(const MovieFrameDecoder::Picture& picture,
               const AVMutableVideoCompositionLayerInstruction& layer, CMTime time, float opacity) {
        CairoSurface source(cairo_image_surface_create_for_data(
            const_cast<std::uint8_t*>(picture.pixels.data()), CAIRO_FORMAT_ARGB32, picture.width,
            picture.height, picture.stride));
        cairo_t* cr = cr_.get();
        CGAffineTransform t = layer.transformAtTime(time);
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
        cairo_save(cr);
        // Render points are pixels scaled to the even pixel size.
        cairo_scale(cr, scaleX_, scaleY_);
        cairo_transform(cr, &matrix);
        if (auto crop = layer.cropRectangleAtTime(time)) {
            cairo_rectangle(cr, crop->origin.x, crop->origin.y, crop->size.width, crop->size.height);
            cairo_clip(cr);
        }
        cairo_set_source_surface(cr, source.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_paint_with_alpha(cr, opacity);
        cairo_restore(cr);
    }

    // The drawn picture, premultiplied ARGB32 rows.
    const std::uint8_t* pixels() {
        cairo_surface_flush(surface_.get());
        return cairo_image_surface_get_data(surface_.get());
    }
    int stride() const { return cairo_image_surface_get_stride(surface_.get()); }

private:
    CairoSurface surface_;
    CairoContext cr_;
    double scaleX_, scaleY_;
};

// Where the layers' pictures come from: each track's edit list, and one decoder a source stream, opened when
// first needed.
struct ExportPictureSources {
    explicit ExportPictureSources(const AVAsset& asset) {
        for (auto& track : asset.tracks())
            editLists[track->trackID()] = track->segments();
    }
    std::map<CMPersistentTrackID, std::vector<AVAssetTrack::Segment>> editLists;
    std::map<ExportStreamKey, std::unique_ptr<MovieFrameDecoder>> decoders;

    // What every source's decoder met.
    MoviePictureDamage damage() const {
        MoviePictureDamage all;
        for (const auto& entry : decoders)
            if (entry.second) all.add(entry.second->damage());
        return all;
    }
};

// Paints the layers of the instruction at `time` back to front (the first layer instruction ends on top).
// False, with the reason, when a source's pictures cannot be read.
bool drawLayers(const AVMutableVideoComposition& composition, CMTime time, ExportPictureSources& sources,
                ExportCanvas& canvas, std::string& reason) {
    auto instruction = composition.instructionAtTime(time);
    if (!instruction) return true;
    const auto& layers = instruction->layerInstructions();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const auto& layer = *it;
        if (!layer) continue;
        float opacity = layer->opacityAtTime(time);
        auto list = sources.editLists.find(layer->trackID());
        if (opacity <= 0 || list == sources.editLists.end()) continue;
        const AVAssetTrack::Segment* segment = exportSegmentAt(list->second, time);
        if (!segment || !segment->source) continue;
        ExportStreamKey key{segment->source->filePath(), segment->source->streamIndex()};
        auto& decoder = sources.decoders[key];
        if (!decoder) decoder = MovieFrameDecoder::open(key.first, key.second, &reason);
        if (!decoder) {
            reason = "cannot read the pictures of \"" + key.first + "\": " + reason;
            return false;
        }
        // Nothing decodes (the picture before or after a time stands in for it otherwise): black in its place
        // would be written as if it were the movie.
        const auto* picture = decoder->pictureAtTime(exportSourceSeconds(*segment, time));
        if (!picture) {
            reason = "no picture of \"" + key.first + "\" can be decoded";
            return false;
        }
        canvas.paint(*picture, *layer, time, opacity);
    }
    return true;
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

std::string AVAssetExportSession::warning() const {
    std::lock_guard lock(errorMutex_);
    return warning_;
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

bool AVAssetExportSession::stopped() const {
    return cancelled_ || ProcessExit::isEnding();
}

void AVAssetExportSession::run() {
    status_ = AVAssetExportSessionStatus::Exporting;
    std::string path = AVFilePathFromURL(outputURL_);
    // A file written whole stays written, whatever came after its last step.
    bool ok = write(path);
    if (ok) {
        status_ = AVAssetExportSessionStatus::Completed;
        progress_ = 1;
    } else if (stopped()) {
        status_ = AVAssetExportSessionStatus::Cancelled;
        fail(AVErrorOperationCancelled, "the export was cancelled");
    } else {
        status_ = AVAssetExportSessionStatus::Failed;
        TLOG_ERROR("AVAssetExportSession: export to \"{}\" failed: {}", path, error()->localizedDescription);
    }
    auto handler = std::move(handler_);
    handler_ = nullptr;
    if (handler) handler();
}

// What an export writes, settled before anything is written.
struct AVAssetExportSession::Plan {
    double seconds = 0;
    bool pictures = false;
    std::vector<std::shared_ptr<AVAssetTrack>> videoTracks, soundTracks;
    MovieWriter::Settings settings;
    // The layers drawn: the video composition's, or the first picture track as it is.
    std::shared_ptr<AVMutableVideoComposition> composition;
    double frameSeconds = 1.0 / kExportDefaultFrameRate;
    CGSize renderSize;
};

bool AVAssetExportSession::write(const std::string& path) {
    Plan plan;
    if (!checkRequest(path, plan) || !chooseTracks(plan)) return false;
    plan.settings.container =
        fileType_ == AVFileTypeAppleM4A ? "ipod" : (fileType_ == AVFileTypeMPEG4 ? "mp4" : "mov");
    plan.settings.fastStart = fastStart_;
    plan.settings.sound = !plan.soundTracks.empty();
    plan.settings.sampleRate = kSoundSampleRate;
    if (plan.pictures && !frameThePictures(plan)) return false;

    std::vector<float> mix;
    if (plan.settings.sound && !mixSound(plan, mix)) return false;
    if (stopped()) return false;

    MovieWriter writer;
    std::string reason;
    if (!writer.open(path, plan.settings, &reason)) {
        fail(AVErrorExportFailed, reason);
        return false;
    }
    if (plan.settings.sound && !writer.addSound(mix)) {
        fail(AVErrorExportFailed, "the sound could not be encoded");
        return false;
    }
    mix = {};
    if (plan.pictures && !writePictures(plan, writer)) return false;
    if (!writer.finish(&reason)) {
        fail(AVErrorExportFailed, reason);
        return false;
    }
    return true;
}

bool AVAssetExportSession::checkRequest(const std::string& path, Plan& plan) {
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
    plan.seconds = CMTimeGetSeconds(asset_->duration());
    if (!(plan.seconds > 0)) {
        fail(AVErrorNoDataCaptured, "the asset is empty");
        return false;
    }
    return true;
}

bool AVAssetExportSession::chooseTracks(Plan& plan) {
    plan.pictures = preset_ == AVAssetExportPresetHighestQuality;
    for (auto& track : asset_->tracksWithMediaType(AVMediaTypeVideo))
        if (hasMaterial(*track)) plan.videoTracks.push_back(track);
    for (auto& track : asset_->tracksWithMediaType(AVMediaTypeAudio))
        if (hasMaterial(*track)) plan.soundTracks.push_back(track);
    if (plan.videoTracks.empty()) plan.pictures = false;
    if (!plan.pictures && plan.soundTracks.empty()) {
        fail(AVErrorNoDataCaptured, "nothing to export: no picture or sound track holds material");
        return false;
    }
    if (!plan.soundTracks.empty() && plan.seconds > kMaxSoundSeconds) {
        fail(AVErrorExportFailed, "longer than " + std::to_string(int(kMaxSoundSeconds / 60)) + " minutes");
        return false;
    }
    return true;
}

bool AVAssetExportSession::frameThePictures(Plan& plan) {
    plan.composition = videoComposition_;
    if (auto composition = plan.composition) {
        plan.renderSize = composition->renderSize();
        if (CMTIME_IS_NUMERIC(composition->frameDuration()) &&
            CMTimeGetSeconds(composition->frameDuration()) > 0)
            plan.frameSeconds = CMTimeGetSeconds(composition->frameDuration());
    } else {
        // Without a composition, one that shows the first picture track whole, with its transform.
        const auto& first = plan.videoTracks.front();
        plan.renderSize = first->naturalSize();
        plan.settings.transform = first->preferredTransform();
        auto layer =
            AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(first);
        auto instruction = AVMutableVideoCompositionInstruction::videoCompositionInstruction();
        instruction->setTimeRange(CMTimeRangeMake(kCMTimeZero, asset_->duration()));
        instruction->setLayerInstructions({layer});
        plan.composition = AVMutableVideoComposition::videoComposition();
        plan.composition->setInstructions({instruction});
    }
    const CGSize size = plan.renderSize;
    if (!(size.width >= 1 && size.height >= 1 && size.width <= MovieFile::kMaxPictureSide &&
          size.height <= MovieFile::kMaxPictureSide) ||
        plan.frameSeconds < 1.0 / 240 || plan.frameSeconds > 10) {
        fail(AVErrorInvalidVideoComposition,
             "the video composition has no usable render size or frame duration");
        return false;
    }
    plan.settings.width = evenPixels(size.width);
    plan.settings.height = evenPixels(size.height);
    plan.settings.frameRate = std::max(1, int(std::lround(1 / plan.frameSeconds)));
    return true;
}

bool AVAssetExportSession::mixSound(const Plan& plan, std::vector<float>& mix) {
    // Mixed whole: each segment's window resampled to the length it plays over, added in.
    mix.assign(std::size_t(soundFrames(plan.seconds)) * 2, 0.0f);
    std::map<ExportStreamKey, std::unique_ptr<MovieSoundDecoder>> decoders;
    for (const auto& track : plan.soundTracks) {
        for (const auto& segment : track->segments()) {
            if (!segment.source || stopped()) continue;
            ExportStreamKey key{segment.source->filePath(), segment.source->streamIndex()};
            auto& decoder = decoders[key];
            std::string reason;
            if (!decoder) decoder = MovieSoundDecoder::open(key.first, key.second, &reason);
            if (!decoder) {
                fail(AVErrorExportFailed, "cannot read the sound of \"" + key.first + "\": " + reason);
                return false;
            }
            std::int64_t at = soundFrames(CMTimeGetSeconds(segment.targetRange.start));
            std::int64_t length = soundFrames(CMTimeGetSeconds(CMTimeRangeGetEnd(segment.targetRange))) - at;
            std::int64_t sourceLength = soundFrames(CMTimeGetSeconds(segment.sourceRange.duration));
            if (length <= 0 || sourceLength <= 0 || at >= std::int64_t(mix.size() / 2)) continue;
            auto source = decoder->read(CMTimeGetSeconds(segment.sourceRange.start),
                                        std::size_t(sourceLength), kSoundSampleRate);
            // Silence in its place would be written as if it were the sound.
            if (!source) {
                fail(AVErrorExportFailed,
                     "cannot decode the sound of \"" + key.first + "\": " + decoder->failure());
                return false;
            }
            auto window = resampleToLength(*source, std::size_t(length));
            std::size_t count = std::min(window.size(), mix.size() - std::size_t(at) * 2);
            for (std::size_t i = 0; i < count; ++i)
                mix[std::size_t(at) * 2 + i] += window[i];
        }
    }
    for (float& sample : mix)
        sample = std::clamp(sample, -1.0f, 1.0f);
    return true;
}

bool AVAssetExportSession::writePictures(const Plan& plan, MovieWriter& writer) {
    const int width = plan.settings.width, height = plan.settings.height;
    ExportCanvas canvas(width, height, plan.renderSize);
    // With a layer tree the composed picture goes into its video layer and the tree is written.
    auto tool = plan.composition->animationTool();
    if (tool) tool->resetRendering();
    ExportPictureSources sources(*asset_);
    auto frames = std::int64_t(std::ceil(plan.seconds / plan.frameSeconds - 1e-6));
    for (std::int64_t n = 0; n < frames && !stopped(); ++n) {
        // Times at a timescale that holds every frame exactly at 30 (and 24, 25, 60) per second.
        CMTime time = CMTimeMakeWithSeconds(double(n) * plan.frameSeconds, 600 * 1000);
        canvas.clear();
        std::string reason;
        if (!drawLayers(*plan.composition, time, sources, canvas, reason)) {
            fail(AVErrorExportFailed, reason);
            return false;
        }
        const std::uint8_t* output = canvas.pixels();
        int outputStride = canvas.stride();
        if (tool) output = tool->render(output, outputStride, plan.renderSize, width, height, &outputStride);
        if (!output || !writer.addPicture(output, outputStride)) {
            fail(AVErrorExportFailed, "the pictures could not be encoded");
            return false;
        }
        progress_ = float(n + 1) / float(frames);
    }
    if (stopped()) return false;
    // Concealed pictures would pass for the movie: a few are said with the result, more fail the export.
    MoviePictureDamage damage = sources.damage();
    if (!damage.acceptable()) {
        fail(AVErrorDecodeFailed, "the source's pictures are damaged: " + damage.summary());
        return false;
    }
    if (damage.damaged() > 0) {
        TLOG_WARN("AVAssetExportSession: export to \"{}\": {}, concealed", AVFilePathFromURL(outputURL_),
                  damage.summary());
        std::lock_guard lock(errorMutex_);
        warning_ = damage.summary();
    }
    return true;
}
