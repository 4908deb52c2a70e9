/*
 * Produces new movie files from an asset along two separate routes, and works out where a picture
 * lies on screen. The filter route wires a graph from movie through an optional filter to a
 * writer, starts it, and finishes in the writer's completion block. The overlay route copies the
 * first picture and sound tracks into a composition, hangs a layer tree on it and hands it to an
 * export session. Its render size and the on-screen frame both come from uprightSize, so a picture
 * placed over the preview lands at the same spot in the export.
 */
#include "editing/VideoEffect/VideoEffect.h"

#include "editing/VideoEditor/ReplacedOutput.h"
#include "editing/VideoEditor/VideoEditor.h"
#include "foundation/FolderUtility.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/imagefilter/FilterMovie.h"
#include "platform/imagefilter/FilterOperations.h"
#include "platform/media/AVAssetExportSession.h"
#include "platform/media/AVMutableComposition.h"
#include "platform/media/AVVideoComposition.h"
#include "platform/media/AVVideoCompositionCoreAnimationTool.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIView.h"

#include <optional>

namespace {

// Gives the front track only, so further tracks of the same type are ignored. A null asset and an
// asset without such a track both give nullptr, and callers need one check for the two cases.
std::shared_ptr<AVAssetTrack> effectFirstTrack(const std::shared_ptr<AVAsset>& asset,
                                               const std::string& type) {
    if (!asset) return nullptr;
    auto tracks = asset->tracksWithMediaType(type);
    return tracks.empty() ? nullptr : tracks.front();
}

// The layer tree is laid out in the coordinates of the rendered frame, so size has to equal the
// composition's render size or the image covers only part of the picture. Without an opacity the
// layer keeps its default, fully opaque.
void addOverlayLayers(const std::shared_ptr<AVMutableVideoComposition>& composition, CGSize size,
                      const std::shared_ptr<UIImage>& overlayImage, std::optional<float> opacity) {
    if (!composition) return;
    // Layers of views in no window: the export's tool keeps them while it draws them.
    CGRect frame{0, 0, size.width, size.height};
    auto overlayView = std::make_shared<UIView>();
    CALayer& overlayLayer = overlayView->layer();
    overlayLayer.setContents(overlayImage);
    overlayLayer.setFrame(frame);
    overlayLayer.setMasksToBounds(true);
    if (opacity) overlayLayer.setOpacity(*opacity);
    auto parentView = std::make_shared<UIView>();
    auto videoView = std::make_shared<UIView>();
    parentView->layer().setFrame(frame);
    videoView->layer().setFrame(frame);
    // Order matters: a later subview is drawn above an earlier one, so the video goes in first and
    // the image ends up on top. The tool puts the rendered frames into the video layer and reads
    // the result from the parent.
    parentView->addSubview(videoView);
    parentView->addSubview(overlayView);
    composition->setAnimationTool(
        AVVideoCompositionCoreAnimationTool::videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayer(
            videoView->layer(), parentView->layer()));
}

void exportOverlay(const std::shared_ptr<AVAsset>& asset, const std::shared_ptr<UIImage>& overlayImage,
                   std::optional<float> opacity, VideoEffect::CallBack completion) {
    // Early failures are answered through this, on the caller's thread and before exportOverlay
    // returns. Capturing by reference is enough because the lambda is not kept beyond this call.
    auto callBackWithout = [&completion](const std::string& why) {
        TLOG_ERROR("VideoEffect: {}", why);
        if (completion) completion("");
    };
    auto videoTrack = effectFirstTrack(asset, AVMediaTypeVideo);
    // A null asset ends here as well, which is why the lines below can use the asset without
    // checking it again.
    if (!videoTrack) return callBackWithout("the video has no pictures to lay the overlay on");
    auto composition = AVMutableComposition::composition();
    auto compositionVideo =
        composition->addMutableTrackWithMediaType(AVMediaTypeVideo, kCMPersistentTrackID_Invalid);
    auto compositionSound =
        composition->addMutableTrackWithMediaType(AVMediaTypeAudio, kCMPersistentTrackID_Invalid);
    CMTimeRange range = CMTimeRangeMake(kCMTimeZero, asset->duration());
    compositionVideo->insertTimeRange(range, videoTrack, kCMTimeZero);
    // Sound is optional, unlike the pictures: an asset without it is still exported.
    if (auto soundTrack = effectFirstTrack(asset, AVMediaTypeAudio))
        compositionSound->insertTimeRange(range, soundTrack, kCMTimeZero);

    auto instruction = AVMutableVideoCompositionInstruction::videoCompositionInstruction();
    instruction->setTimeRange(range);
    auto layerInstruction =
        AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(
            compositionVideo);
    // The composition's track does not take over the source's rotation by itself. The transform
    // turns the stored frames upright, and the upright render size below must go with it, or a
    // portrait video would be cut off.
    layerInstruction->setTransform(videoTrack->preferredTransform(), kCMTimeZero);
    // Hides the picture from the end of the asset onwards; before that it is fully visible.
    layerInstruction->setOpacity(0.0f, asset->duration());
    instruction->setLayerInstructions({layerInstruction});
    auto videoComposition = AVMutableVideoComposition::videoComposition();
    videoComposition->setInstructions({instruction});
    CGSize renderSize = VideoEffect::uprightSize(asset);
    videoComposition->setRenderSize(renderSize);
    // One frame lasts 1/30 second, so the result runs at 30 frames a second whatever the rate of
    // the source.
    videoComposition->setFrameDuration(CMTimeMake(1, 30));
    addOverlayLayers(videoComposition, renderSize, overlayImage, opacity);

    // The name is fixed, so the next successful export takes the place of this one; a host that
    // wants to keep the movie has to move or copy it first.
    std::string path = FileSystem::joinPath(FolderUtility::dirTmp(), VideoEffect::kOverlayFileName);
    auto session =
        AVAssetExportSession::exportSessionWithAsset(composition, AVAssetExportPresetHighestQuality);
    if (!session) return callBackWithout("no export for \"" + path + "\"");
    // The last overlay stays until the new one is whole and moved over it.
    ReplacedOutput output(path);
    session->setOutputURL(output.temporaryPath());
    session->setOutputFileType(AVFileTypeQuickTimeMovie);
    session->setShouldOptimizeForNetworkUse(true);
    session->setVideoComposition(videoComposition);
    // The handler holds the session (and through it the composition) until it has run.
    session->exportAsynchronouslyWithCompletionHandler([session, output, completion] {
        // The short circuit matters: commit is tried only after a completed export, so a failed or
        // cancelled one cannot replace the previous movie. A failed commit counts as nothing
        // written.
        bool written = session->status() == AVAssetExportSessionStatus::Completed && output.commit();
        if (!written) {
            output.discard();
            TLOG_ERROR("VideoEffect: nothing written to \"{}\"", output.path());
        }
        if (completion) completion(written ? output.path() : "");
    });
}

// The filter of an effect type; nullptr for the types that leave the pictures as they are.
std::shared_ptr<ImageFilter> effectFilter(long effectType) {
    switch (effectType) {
    case 0:
    case 1:
        return FilterOperations::pixellate();
    case 2:
        return FilterOperations::polarPixellate();
    // With nullptr the caller connects the movie straight to the writer.
    default:
        return nullptr;
    }
}

} // namespace

void VideoEffect::videoAddFilterEffect(long effectType, const std::shared_ptr<AVAsset>& videoAsset,
                                       const std::shared_ptr<UIView>& addToView, CallBack callBack) {
    auto movie = FilterMovie::create(videoAsset);
    if (!movie) {
        // Even this immediate failure is answered through the main queue, so the callback does not
        // run inside the call itself.
        if (callBack) DispatchQueue::main().async([callBack] { callBack(""); });
        return;
    }
    movie->setRunBenchmark(true);
    movie->setPlayAtActualSpeed(true);
    auto filter = effectFilter(effectType);
    if (filter) movie->addTarget(filter);

    if (addToView) {
        auto preview = std::make_shared<FilterView>();
        CGRect bounds = addToView->bounds();
        preview->setFrame({0, 0, bounds.size.width, bounds.size.height});
        addToView->addSubview(preview);
    }

    std::string folder = FolderUtility::applicationTavikDataDirectory();
    FolderUtility::initFolder(folder);
    // The writer replaces the last effect's movie only with a whole new one.
    std::string path = FileSystem::joinPath(folder, kEffectFileName);
    FileSystem::removeStaleTemporariesOf(path);

    auto track = effectFirstTrack(videoAsset, AVMediaTypeVideo);
    // This is the stored size, not the upright one: a portrait recording kept as 1920 by 1080
    // gives a writer of 1920 by 1080.
    CGSize natural = track ? track->naturalSize() : CGSize{};
    auto writer = FilterMovieWriter::create(path, int(natural.width), int(natural.height));
    // The writer hangs on the last node of the chain, the filter if there is one and otherwise the
    // movie. The completion block must detach it from that same node.
    if (filter)
        filter->addTarget(writer);
    else
        movie->addTarget(writer);
    writer->setShouldPassthroughAudio(true);
    movie->setAudioEncodingTarget(writer);
    movie->enableSynchronizedEncodingUsingMovieWriter(writer);

    // The writer keeps the completion block, so a strong reference to it in there would be a cycle
    // and neither would be released.
    std::weak_ptr<ImageFilter> weakFilter = filter;
    std::weak_ptr<FilterMovieWriter> weakWriter = writer;
    std::weak_ptr<FilterMovie> weakMovie = movie;
    writer->setCompletionBlock([weakFilter, weakWriter, weakMovie, path, callBack] {
        auto writer = weakWriter.lock();
        if (!writer) return;
        // An effect without a filter leaves weakFilter empty, so the lock fails and the movie is
        // taken as the node to detach from.
        if (auto filter = weakFilter.lock())
            filter->removeTarget(writer);
        else if (auto movie = weakMovie.lock())
            movie->removeTarget(writer);
        // The writer is detached first, so that no further frames reach it while it closes the
        // file. Its status is read afterwards, since the outcome is not settled before.
        writer->finishRecording();
        // Only a whole movie is handed on; the writer logged why it is not.
        bool written = writer->status() == FilterMovieWriterStatus::Completed;
        // Only plain values and the callback are captured, so the result can be delivered even if
        // the writer and the graph are gone by then.
        DispatchQueue::main().async([written, path, callBack] {
            if (written)
                Log::systemLog("url = " + path);
            else
                TLOG_ERROR("VideoEffect: nothing written to \"{}\"", path);
            if (callBack) callBack(written ? path : "");
        });
    });
    // Recording starts before processing, so the writer is ready when the first frame arrives.
    writer->startRecording();
    movie->startProcessing();
}

void VideoEffect::applyOverlayEffectToVideoAsset(const std::shared_ptr<AVAsset>& asset,
                                                 const std::shared_ptr<UIImage>& overlayImage,
                                                 CallBack saveCompletionBlock) {
    exportOverlay(asset, overlayImage, std::nullopt, std::move(saveCompletionBlock));
}

void VideoEffect::addOverlayToComposition(const std::shared_ptr<AVMutableVideoComposition>& composition,
                                          CGSize size, const std::shared_ptr<UIImage>& overlayImage) {
    addOverlayLayers(composition, size, overlayImage, std::nullopt);
}

void VideoEffect::applyOverlayEffectToVideoAsset(const std::shared_ptr<AVAsset>& asset,
                                                 const std::shared_ptr<UIImage>& overlayImage, double alpha,
                                                 CallBack saveCompletionBlock) {
    exportOverlay(asset, overlayImage, float(alpha), std::move(saveCompletionBlock));
}

void VideoEffect::addOverlayToComposition(const std::shared_ptr<AVMutableVideoComposition>& composition,
                                          CGSize size, const std::shared_ptr<UIImage>& overlayImage,
                                          double alpha) {
    addOverlayLayers(composition, size, overlayImage, float(alpha));
}

CGSize VideoEffect::uprightSize(const std::shared_ptr<AVAsset>& video) {
    auto track = effectFirstTrack(video, AVMediaTypeVideo);
    if (!track) return {};
    CGSize natural = track->naturalSize();
    // A portrait track stored as 1920 by 1080 comes out as 1080 by 1920.
    if (VideoEditor::decideAvassetIsPortraitWithAVAssetTrack(track)) return {natural.height, natural.width};
    return natural;
}

CGRect VideoEffect::overlayImageViewFrameWithVideoViewFrame(CGRect videoViewFrame,
                                                            const std::shared_ptr<AVAsset>& video) {
    CGSize upright = uprightSize(video);
    CGFloat x = videoViewFrame.origin.x, y = videoViewFrame.origin.y;
    CGFloat w = videoViewFrame.size.width, h = videoViewFrame.size.height;
    // Without a video track the size is zero, and the divisions below would have a zero divisor;
    // the whole view is returned instead.
    if (upright.width <= 0 || upright.height <= 0) return videoViewFrame;
    // The picture's own shape picks the branch, not the view's. A 1080 by 1920 picture in a 300 by
    // 400 view at (10, 20) is 400 * 1080 / 1920 = 225 wide and starts at x = 10 + (300 - 225) / 2
    // = 47.5.
    if (upright.width < upright.height) {
        CGFloat fitted = h * upright.width / upright.height;
        return {x + (w - fitted) / 2, y, fitted, h};
    }
    // Square pictures come here too. A 1920 by 1080 picture in that same view is 300 * 1080 / 1920
    // = 168.75 high and starts at y = 20 + (400 - 168.75) / 2 = 135.625.
    CGFloat fitted = w * upright.height / upright.width;
    return {x, y + (h - fitted) / 2, w, fitted};
}
