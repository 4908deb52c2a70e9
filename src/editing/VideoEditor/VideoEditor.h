#pragma once
// The kit's video operations, all class-level and stateless: cut a window out of a video, play a window
// slower or faster, join windows of several videos, fit the result into a frame shape and export it as a
// QuickTime movie at 30 frames a second; extract a video's sound as MPEG-4 audio; build a composition with
// background music; place a video in a scrolled view with a crop.
//
// Operations build their compositions on the caller's thread (the main thread) and return at once; exports
// run on a worker and every callback runs once, later, on the main queue. A callback receives the written
// file's path, or an empty string when nothing was written (the reason is logged); callBackNote() says more.
//
// Every file is written beside its path and moved over it once whole: a file already there is never removed
// first, so a failed or killed export leaves it as it was, and the temporary a killed one leaves is removed
// by the next write to the same path.
//
// Frame shapes ("VideoLayerType") for a view size W × H: 0 square W × W, 1 wide W × 9W/16, 2 tall 9H/16 × H;
// any other value sets no transform and no render size (and so cannot be exported).
// Scale factors ("ChangeScale"): 0 keeps a window's length, any other s makes it last s times as long.

#include "editing/VideoEditor/VideoEditorTime.h"
#include "platform/graphics/Geometry.h"
#include "platform/media/AVAsset.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AVMutableComposition;
class AVMutableCompositionTrack;
class AVMutableVideoCompositionInstruction;
class AVMutableVideoCompositionLayerInstruction;

class VideoEditor {
public:
    using CallBack = std::function<void(const std::string& url)>;
    using LayerInstructions = std::vector<std::shared_ptr<AVMutableVideoCompositionLayerInstruction>>;

    // Inside a callback of an export or a refusal: why nothing was written (the export's error or the
    // refusal, as logged), or what the written file was made despite (damaged source pictures, concealed);
    // empty when there is nothing more to say, and outside such a callback. Main queue only.
    static const std::string& callBackNote();

    static constexpr const char* kWholeSoundFileName = "MixVideo.m4a"; // in the app data folder
    static constexpr const char* kSoundWindowFileName =
        "MixVideo.wav"; // in the temporary folder; MPEG-4 audio

    // Inserts `timeRange` of the asset's first track of `mediaType` into `track` at `insertTime`; with a
    // scale s ≠ 0 the placed window then lasts its duration's value × s (single precision, truncated). A
    // missing source track inserts nothing. `composition` is not used.
    static void cutTrackWithAvasset(const std::shared_ptr<AVAsset>& asset,
                                    const std::shared_ptr<AVMutableComposition>& composition,
                                    const std::shared_ptr<AVMutableCompositionTrack>& track,
                                    const std::string& mediaType, CMTimeRange timeRange, CMTime insertTime,
                                    float changeScale);
    // The whole asset into `track` from `insertTime`, with only [startTime, endTime) scaled.
    static void sloVideoWithAvasset(const std::shared_ptr<AVAsset>& asset,
                                    const std::shared_ptr<AVMutableComposition>& composition,
                                    const std::shared_ptr<AVMutableCompositionTrack>& track,
                                    const std::string& mediaType, CMTime startTime, CMTime endTime,
                                    CMTime insertTime, float changeScale);
    // Inserts a window of the asset's sound into `track` and exports all of `composition` as MPEG-4 audio to
    // "MixVideo.wav" in the temporary folder (replacing the file there).
    static void saveVideoAudioWithAvasset(const std::shared_ptr<AVAsset>& asset,
                                          const std::shared_ptr<AVMutableComposition>& composition,
                                          const std::shared_ptr<AVMutableCompositionTrack>& track,
                                          CMTimeRange insertTimeRange, CMTime insertTime, CallBack callBack);
    // The whole sound of a video as MPEG-4 audio in "MixVideo.m4a" of the app data folder (replacing it).
    // A video without sound shows the alert "this video no audio" and calls back without a URL.
    static void saveVideoAudioWithAvasset(const std::shared_ptr<AVAsset>& asset, CallBack callBack);

    // Orientation code of a track's preferred transform: 0 upright, 1 upside down, 2 and 3 a quarter turn
    // (either way); only a, b, c, d are compared, exactly. A missing track is 0.
    static long decideAvassetOrientationWithAVAssetTrack(const std::shared_ptr<AVAssetTrack>& track);
    static bool decideAvassetIsPortraitWithAVAssetTrack(const std::shared_ptr<AVAssetTrack>& track);

    // Sets the layer's transform at `insertTime` (the track's own, then a translation, then a scale that fits
    // the frame shape) and its opacity to 0 at the composition's current duration.
    static void transformVideoOrientationWithAVMutableComposition(
        const std::shared_ptr<AVMutableComposition>& composition,
        const std::shared_ptr<AVAssetTrack>& avassetTrack,
        const std::shared_ptr<AVMutableVideoCompositionLayerInstruction>& layerInstruction, bool orientation,
        CGSize viewSize, CMTime insertTime, long videoLayerType);
    // Exports the composition through the instruction and layers at the shape's render size, 30 frames a
    // second. A file already at `outputUrl` is replaced once the new movie is whole.
    static void saveVideoWithAVMutableComposition(
        const std::shared_ptr<AVMutableComposition>& composition,
        const std::shared_ptr<AVMutableVideoCompositionInstruction>& instruction, CGSize viewSize,
        const LayerInstructions& trackArr, const std::string& outputUrl, long videoLayerType,
        CallBack callBack);

    static void cutAndSaveSingleAvasset(const std::shared_ptr<AVAsset>& asset, CMTime startTime,
                                        CMTime endTime, float changeScale, CGSize viewSize,
                                        const std::string& savepath, long videoLayerType,
                                        CallBack callBackUrl);
    static void sloAndSaveSingleAvasset(const std::shared_ptr<AVAsset>& asset, CMTime startTime,
                                        CMTime endTime, float changeScale, CGSize viewSize,
                                        const std::string& savePath, long videoLayerType,
                                        CallBack callBackUrl);
    // Window i of `videoTimeArr` is cut from asset i; the windows play one after another.
    static void
    cutAndSaveMutableVideoWithAvassetArray(const std::vector<std::shared_ptr<AVAsset>>& avassetArray,
                                           const std::vector<VideoEditorTime>& videoTimeArr,
                                           const std::string& savePath, CGSize viewSize, float changeScale,
                                           long videoLayerType, CallBack callBackUrl);

    // A composition of the video's pictures, its own sound when `isNeedOriginAudio`, and the music cut to the
    // video's length (one video and two sound tracks, in that order). Nothing is exported.
    static std::shared_ptr<AVMutableComposition>
    addBackgroundMusicWithVideoAsset(const std::shared_ptr<AVAsset>& videoAsset,
                                     const std::shared_ptr<AVAsset>& musicAsset, bool isNeedOriginAudio);
    // Adds the video as a new track of the composition and a layer instruction that shows the part of it seen
    // through a view of `viewFrame`'s size scrolled by `scrollViewOffset` (points). Nullptr, logged, for an
    // asset without a picture track.
    static std::shared_ptr<AVMutableVideoCompositionLayerInstruction>
    addVideoToViewWithAVMutableComposition(const std::shared_ptr<AVMutableComposition>& composition,
                                           const std::shared_ptr<AVAsset>& videoAsset, CGRect videoFrame,
                                           CGRect viewFrame, CGPoint scrollViewOffset);

    // The last video track's frames written backwards to a new H.264 MPEG-4 file at `outputURL` (a path or a
    // "file://" URL): each frame keeps its own time while the pictures run from the
    // last to the first; the track's natural size (truncated) and estimated data rate; no sound. A file
    // already at the output is replaced once the new one is whole. Blocks the caller until then, holding
    // every decoded frame meanwhile (ReversalFrames). The asset of the new file, or nullptr (logged) for a
    // source without a video track or frames, one whose frames the data folder's tmp has no room for, or an
    // output that cannot be written. Once the process is ending (ProcessExit::isEnding) it stops at the next
    // frame and returns nullptr, leaving no temporary and the output as it was.
    static std::shared_ptr<AVAsset> assetByReversingAsset(const std::shared_ptr<AVAsset>& asset,
                                                          const std::string& outputURL);
    static constexpr const char* kWavFileName = "mixAudio.wav"; // in the app data folder
    // The sound of a sound file as 44,100 Hz 16-bit stereo linear PCM in "mixAudio.wav" of the app data
    // folder (replacing it). Returns at once; the copy runs on the serial queue "mediaInputQueue" and the
    // callback runs once on a worker thread (not the main queue) with the file's plain path, or with an
    // empty string after a logged failure. An input holding pictures is refused; so is one whose sound cannot
    // be decoded, or holds none, and the last conversion's file then stays as it was.
    static void convertAudioFileTypeToWavWithFile(const std::string& url, CallBack callBack);

    // The arithmetic the operations share, open to tests.
    // The join's composition and its layer instructions (one per window), as exported by
    // cutAndSaveMutableVideoWithAvassetArray; nullopt, with the reason logged, when it is refused.
    struct Composed {
        std::shared_ptr<AVMutableComposition> composition;
        LayerInstructions layers;
    };
    static std::optional<Composed>
    composeMutableVideoWithAvassetArray(const std::vector<std::shared_ptr<AVAsset>>& avassetArray,
                                        const std::vector<VideoEditorTime>& videoTimeArr, CGSize viewSize,
                                        float changeScale, long videoLayerType);
    // The render size of a frame shape, nullopt for a value that is no shape.
    static std::optional<CGSize> renderSizeForVideoLayerType(CGSize viewSize, long videoLayerType);
    // A window's duration after scaling: value × s in single precision, truncated; unchanged for s = 0.
    static CMTime scaledDuration(CMTime duration, float changeScale);
};
