/*
 * Builds compositions from pieces of video and sound, and exports them as QuickTime movies or M4A
 * files. The cutting methods fill the composition's tracks, the transform method turns, scales and
 * hides each clip through a layer instruction, and the saving methods set up a session and pass it
 * to one shared export step. Tracks must be filled before the transform and save steps, since both
 * read the composition's current duration. Results and refusals come back through one callback on
 * the main queue, where callBackNote() can be read during the call.
 */
#include "editing/VideoEditor/VideoEditor.h"

#include "editing/VideoEditor/ReplacedOutput.h"
#include "foundation/FolderUtility.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/media/AVAssetExportSession.h"
#include "platform/media/AVMutableComposition.h"
#include "platform/media/AVVideoComposition.h"
#include "platform/ui/UIAlertView.h"

#include <cmath>
#include <utility>

namespace {

// A null asset and an asset without that kind of track look the same to the caller: nullptr.
// Tracks after the first are ignored, so of two sound tracks one is used.
std::shared_ptr<AVAssetTrack> firstTrackOf(const std::shared_ptr<AVAsset>& asset,
                                           const std::string& mediaType) {
    if (!asset) return nullptr;
    auto tracks = asset->tracksWithMediaType(mediaType);
    return tracks.empty() ? nullptr : tracks.front();
}

// What callBackNote() gives; set only while a callback runs on the main queue.
std::string& callBackNoteNow() {
    static std::string note;
    return note;
}

// Runs the callback once on the main queue; an empty URL when the export did not complete.
void callBackOnMain(const VideoEditor::CallBack& callBack, std::string url, std::string note = {}) {
    // The block owns copies of the callback and both strings, so nothing of the caller's has to
    // outlive the call. A refusal made on the main queue reaches the callback only after the
    // refusing method has returned.
    dispatchAsyncToMain([callBack, url = std::move(url), note = std::move(note)] {
        if (!callBack) return;
        // A callback that turns the run loop may run another inside it: each sees its own note.
        std::string outer = std::exchange(callBackNoteNow(), note);
        callBack(url);
        callBackNoteNow() = std::move(outer);
    });
}

// A refusal before any export: logged, and the callback still runs once, without a URL.
void refuse(const VideoEditor::CallBack& callBack, const std::string& why) {
    TLOG_ERROR("VideoEditor: {}", why);
    callBackOnMain(callBack, "", why);
}

// The session writes beside the output and the result is moved over it once whole: a file already at the
// output is never removed first, so an export that fails or is killed leaves it as it was.
void exportAndCallBack(const std::shared_ptr<AVAssetExportSession>& session, const std::string& path,
                       const VideoEditor::CallBack& callBack) {
    // exportSound and saveVideoWithAVMutableComposition skip their settings for a null session and
    // still come here, so a session that could not be made is refused in this one place.
    if (!session || path.empty()) {
        refuse(callBack, "no export for \"" + path + "\"");
        return;
    }
    ReplacedOutput output(path);
    session->setOutputURL(output.temporaryPath());
    // The handler holds the session until it has run; the session drops the handler after that.
    session->exportAsynchronouslyWithCompletionHandler([session, output, callBack] {
        // commit() runs only for a completed session, and its failure counts as a failed export.
        // Either way the temporary is then discarded and the callback gets an empty URL. On
        // success the note is the session's warning; otherwise it is the session's error text, or
        // empty when the session has no error, as can happen when only the move failed.
        bool written = session->status() == AVAssetExportSessionStatus::Completed && output.commit();
        std::string note = session->warning();
        if (!written) {
            output.discard();
            TLOG_ERROR("VideoEditor: nothing written to \"{}\"", output.path());
            auto error = session->error();
            note = error ? error->localizedDescription : std::string();
        }
        callBackOnMain(callBack, written ? output.path() : "", std::move(note));
    });
}

void exportSound(const std::shared_ptr<AVAsset>& composition, const std::string& path,
                 const VideoEditor::CallBack& callBack) {
    auto session = AVAssetExportSession::exportSessionWithAsset(composition, AVAssetExportPresetAppleM4A);
    if (session) {
        session->setOutputFileType(AVFileTypeAppleM4A);
        session->setShouldOptimizeForNetworkUse(true);
    }
    exportAndCallBack(session, path, callBack);
}

std::string logNumber(double value) {
    return fmt::format("{:f}", value);
}

} // namespace

const std::string& VideoEditor::callBackNote() {
    return callBackNoteNow();
}

// changeScale multiplies the length, so 2 plays at half speed and 0.5 at double speed; 0 means no
// change. The timescale stays and the value is cut towards zero: 1001/600 at 0.5 becomes 500/600.
CMTime VideoEditor::scaledDuration(CMTime duration, float changeScale) {
    if (changeScale == 0) return duration;
    // The product is a float, exact only up to 24 bits, so values above 16,777,216 may be rounded.
    float value = float(duration.value) * changeScale;
    // Converting a float beyond the 64-bit range to an integer is undefined, so the limit sits
    // just under 2^63 and anything past it, or not finite, gives an invalid time.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18f) return kCMTimeInvalid;
    return CMTimeMake(CMTimeValue(value), duration.timescale);
}

// A view of 360x640 gives 360x360 for type 0, 360x202.5 for type 1 and 360x640 for type 2. These
// sizes must match the scales chosen in transformVideoOrientationWithAVMutableComposition, or the
// picture would be cut off or leave a gap.
std::optional<CGSize> VideoEditor::renderSizeForVideoLayerType(CGSize viewSize, long videoLayerType) {
    CGFloat w = viewSize.width, h = viewSize.height;
    switch (videoLayerType) {
    case 0:
        return CGSizeMake(w, w);
    case 1:
        return CGSizeMake(w, 9 * w / 16);
    case 2:
        // The height is H: the transform scales the picture to H, and a height of W would cut it off.
        return CGSizeMake(9 * h / 16, h);
    default:
        return std::nullopt;
    }
}

void VideoEditor::cutTrackWithAvasset(const std::shared_ptr<AVAsset>& asset,
                                      const std::shared_ptr<AVMutableComposition>& /*composition*/,
                                      const std::shared_ptr<AVMutableCompositionTrack>& track,
                                      const std::string& mediaType, CMTimeRange timeRange, CMTime insertTime,
                                      float changeScale) {
    if (!track) return;
    auto source = firstTrackOf(asset, mediaType);
    if (source) track->insertTimeRange(timeRange, source, insertTime);
    // The range scaled is the piece just inserted, still at its original length, so this has to
    // follow the insertion. A window of 2 s to 6 s put at 10 s with a factor of 0.5 first fills 10
    // to 14 and then 10 to 12.
    if (changeScale != 0)
        track->scaleTimeRange(CMTimeRangeMake(insertTime, timeRange.duration),
                              scaledDuration(timeRange.duration, changeScale));
}

// Keeps the whole video and changes the speed of the window only, by inserting three pieces:
// before, window, after. For 10 s with a window of 4 to 6 and a factor of 2, the first piece fills
// 0 to 4, the window 4 to 8, and the last 4 s run from 8 to 12.
void VideoEditor::sloVideoWithAvasset(const std::shared_ptr<AVAsset>& asset,
                                      const std::shared_ptr<AVMutableComposition>& composition,
                                      const std::shared_ptr<AVMutableCompositionTrack>& track,
                                      const std::string& mediaType, CMTime startTime, CMTime endTime,
                                      CMTime insertTime, float changeScale) {
    if (!track || !asset) return;
    auto source = firstTrackOf(asset, mediaType);
    CMTime t = insertTime;
    if (source) track->insertTimeRange(CMTimeRangeMake(kCMTimeZero, startTime), source, t);
    t = CMTimeAdd(t, startTime);
    cutTrackWithAvasset(asset, composition, track, mediaType, CMTimeRangeFromTimeToTime(startTime, endTime),
                        t, changeScale);
    // The end is read back from the track, not computed, so the last piece starts where the scaled
    // window really ended, rounding included. This takes the track to begin at zero, as it does
    // for sloAndSaveSingleAvasset.
    t = track->timeRange().duration;
    if (source) track->insertTimeRange(CMTimeRangeFromTimeToTime(endTime, asset->duration()), source, t);
}

// A missing sound track in the asset, or a null target track, skips the insertion but not the
// export: the composition goes out as the caller filled it. The file name is fixed, so a later
// call replaces the earlier result.
void VideoEditor::saveVideoAudioWithAvasset(const std::shared_ptr<AVAsset>& asset,
                                            const std::shared_ptr<AVMutableComposition>& composition,
                                            const std::shared_ptr<AVMutableCompositionTrack>& track,
                                            CMTimeRange insertTimeRange, CMTime insertTime,
                                            CallBack callBack) {
    auto source = firstTrackOf(asset, AVMediaTypeAudio);
    if (source && track) track->insertTimeRange(insertTimeRange, source, insertTime);
    exportSound(composition, FileSystem::joinPath(FolderUtility::dirTmp(), kSoundWindowFileName), callBack);
}

void VideoEditor::saveVideoAudioWithAvasset(const std::shared_ptr<AVAsset>& asset, CallBack callBack) {
    auto composition = AVMutableComposition::composition();
    auto track = composition->addMutableTrackWithMediaType(AVMediaTypeAudio, kCMPersistentTrackID_Invalid);
    auto source = firstTrackOf(asset, AVMediaTypeAudio);
    // Unlike the overload with a composition, this one has nothing else to export without a
    // source, so it shows an alert and refuses.
    if (!source) {
        UIAlertView::create("error", "this video no audio", nullptr, std::string("OK"))->show();
        refuse(callBack, "the video has no sound to extract");
        return;
    }
    track->insertTimeRange(CMTimeRangeMake(kCMTimeZero, asset->duration()), source, kCMTimeZero);
    // The data folder may not have been made yet on a fresh install.
    std::string folder = FolderUtility::applicationTavikDataDirectory();
    FolderUtility::initFolder(folder);
    exportSound(composition, FileSystem::joinPath(folder, kWholeSoundFileName), callBack);
}

// Returns 0 for upright, 1 for a half turn, and 2 and 3 for the two quarter turns. The comparison
// is exact and ignores the translation; a mirrored, scaled or otherwise turned track falls through
// to 0.
long VideoEditor::decideAvassetOrientationWithAVAssetTrack(const std::shared_ptr<AVAssetTrack>& track) {
    if (!track) return 0;
    CGAffineTransform t = track->preferredTransform();
    if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1) return 0;
    if (t.a == -1 && t.b == 0 && t.c == 0 && t.d == -1) return 1;
    if (t.a == 0 && t.b == -1 && t.c == 1 && t.d == 0) return 2;
    if (t.a == 0 && t.b == 1 && t.c == -1 && t.d == 0) return 3;
    return 0;
}

// True means that the track is stored a quarter turn off, not that it is taller than wide: a
// 1080x1920 track with an identity transform gives false.
bool VideoEditor::decideAvassetIsPortraitWithAVAssetTrack(const std::shared_ptr<AVAssetTrack>& track) {
    long code = decideAvassetOrientationWithAVAssetTrack(track);
    return code == 2 || code == 3;
}

// Fits one clip to the render size by scaling it to fill and centring what is cut off. The natural
// size is the stored one, before any turn, so for a quarter-turned clip (orientation true) nh is
// the width seen on screen and nw the height.
void VideoEditor::transformVideoOrientationWithAVMutableComposition(
    const std::shared_ptr<AVMutableComposition>& composition,
    const std::shared_ptr<AVAssetTrack>& avassetTrack,
    const std::shared_ptr<AVMutableVideoCompositionLayerInstruction>& layerInstruction, bool orientation,
    CGSize viewSize, CMTime insertTime, long videoLayerType) {
    if (!layerInstruction) return;
    if (avassetTrack && videoLayerType >= 0 && videoLayerType <= 2) {
        CGFloat w = viewSize.width, h = viewSize.height;
        CGSize natural = avassetTrack->naturalSize();
        CGFloat nw = natural.width, nh = natural.height;
        CGFloat scale = 1;
        std::optional<CGAffineTransform> translation;
        switch (videoLayerType) {
        case 0:
            // Cuts a centred square. For 1920x1080 in a view 360 wide, the scale is 360 / 1080 =
            // 1/3 and the shift -(1920 - 1080) / 2 = -420, along y for a turned clip and along x
            // otherwise.
            scale = w / nh;
            translation = orientation ? CGAffineTransformMakeTranslation(0, -(nw - nh) / 2)
                                      : CGAffineTransformMakeTranslation(-(nw - nh) / 2, 0);
            break;
        case 1:
            // A turned 1920x1080 clip is 1080 wide on screen, and 16:9 of that is 607.5 rows, so
            // it moves up by (1920 - 607.5) / 2 = 656.25. An upright one at 360 / 1920 is 202.5
            // high, which fits a 16:9 source without a shift.
            if (orientation) {
                scale = w / nh;
                translation = CGAffineTransformMakeTranslation(0, -(nw - 9 * nh / 16) / 2);
            } else {
                scale = w / nw;
            }
            break;
        default:
            // The mirror case of type 1. At a view height of 640, a turned 1920x1080 clip scales
            // by 1/3 to 360x640 and needs no shift. An upright one scales by 640 / 1080 and moves
            // left by 656.25, so that the middle 607.5 columns fill the 360 points.
            if (orientation) {
                scale = h / nw;
            } else {
                scale = h / nh;
                translation = CGAffineTransformMakeTranslation(-(nw - 9 * nh / 16) / 2, 0);
            }
            break;
        }
        CGAffineTransform transform = avassetTrack->preferredTransform();
        // Concatenation applies the left operand first: turn, then shift, then scale. The shifts
        // above are in source pixels and would be wrong by the scale factor if applied after it.
        if (translation) transform = CGAffineTransformConcat(transform, *translation);
        transform = CGAffineTransformConcat(transform, CGAffineTransformMakeScale(scale, scale));
        layerInstruction->setTransform(transform, insertTime);
    }
    // Hides the layer from the composition's present end onwards. Call this right after inserting
    // the clip and before the next one: the present end is then the clip's own end, and the next
    // clip is not covered by this layer. It also runs for an unknown layer type, which gets no
    // transform.
    layerInstruction->setOpacity(0.0f, composition ? composition->duration() : kCMTimeZero);
}

void VideoEditor::saveVideoWithAVMutableComposition(
    const std::shared_ptr<AVMutableComposition>& composition,
    const std::shared_ptr<AVMutableVideoCompositionInstruction>& instruction, CGSize viewSize,
    const LayerInstructions& trackArr, const std::string& outputUrl, long videoLayerType, CallBack callBack) {
    if (!composition || !instruction) {
        refuse(callBack, "nothing to export");
        return;
    }
    std::string path = AVFilePathFromURL(outputUrl);
    // The single instruction has to span the whole movie, so the tracks must be complete by now.
    instruction->setTimeRange(CMTimeRangeMake(kCMTimeZero, composition->duration()));
    instruction->setLayerInstructions(trackArr);
    auto videoComposition = AVMutableVideoComposition::videoComposition();
    videoComposition->setInstructions({instruction});
    videoComposition->setFrameDuration(CMTimeMake(1, 30));
    // An unknown layer type leaves the render size of the video composition untouched.
    if (auto size = renderSizeForVideoLayerType(viewSize, videoLayerType))
        videoComposition->setRenderSize(*size);
    auto session =
        AVAssetExportSession::exportSessionWithAsset(composition, AVAssetExportPresetHighestQuality);
    if (session) {
        session->setOutputFileType(AVFileTypeQuickTimeMovie);
        session->setShouldOptimizeForNetworkUse(true);
        session->setVideoComposition(videoComposition);
    }
    exportAndCallBack(session, path, callBack);
}

namespace {

// Operations 5 and 6: one window of one asset in a new composition, then exported.
void saveSingleWindow(
    const std::shared_ptr<AVAsset>& asset, CGSize viewSize, const std::string& path, long videoLayerType,
    const VideoEditor::CallBack& callBack,
    const std::function<void(const std::shared_ptr<AVMutableComposition>&,
                             const std::shared_ptr<AVMutableCompositionTrack>&, const std::string&)>& place) {
    auto sourceVideo = firstTrackOf(asset, AVMediaTypeVideo);
    if (!sourceVideo) {
        refuse(callBack, "the source has no picture track");
        return;
    }
    auto composition = AVMutableComposition::composition();
    auto videoTrack =
        composition->addMutableTrackWithMediaType(AVMediaTypeVideo, kCMPersistentTrackID_Invalid);
    auto audioTrack =
        composition->addMutableTrackWithMediaType(AVMediaTypeAudio, kCMPersistentTrackID_Invalid);
    // place runs for the picture before the transform below, because that reads the composition's
    // duration to know where the clip ends.
    place(composition, videoTrack, AVMediaTypeVideo);
    place(composition, audioTrack, AVMediaTypeAudio);
    auto layer =
        AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(videoTrack);
    // The size and turn come from the source track, while the layer refers to the composition's
    // track, which is the one being exported.
    VideoEditor::transformVideoOrientationWithAVMutableComposition(
        composition, sourceVideo, layer, VideoEditor::decideAvassetIsPortraitWithAVAssetTrack(sourceVideo),
        viewSize, kCMTimeZero, videoLayerType);
    VideoEditor::saveVideoWithAVMutableComposition(
        composition, AVMutableVideoCompositionInstruction::videoCompositionInstruction(), viewSize, {layer},
        path, videoLayerType, callBack);
}

} // namespace

// Only the window reaches the output: 4 s to 6 s at a factor of 2 makes a movie of 4 s. The lambda
// may capture by reference because saveSingleWindow calls it before returning and does not keep
// it.
void VideoEditor::cutAndSaveSingleAvasset(const std::shared_ptr<AVAsset>& asset, CMTime startTime,
                                          CMTime endTime, float changeScale, CGSize viewSize,
                                          const std::string& savepath, long videoLayerType,
                                          CallBack callBackUrl) {
    saveSingleWindow(asset, viewSize, savepath, videoLayerType, callBackUrl,
                     [&](const auto& composition, const auto& track, const std::string& mediaType) {
                         cutTrackWithAvasset(asset, composition, track, mediaType,
                                             CMTimeRangeFromTimeToTime(startTime, endTime), kCMTimeZero,
                                             changeScale);
                     });
}

// Takes the same arguments as cutAndSaveSingleAvasset but keeps what lies before and after the
// window at normal speed.
void VideoEditor::sloAndSaveSingleAvasset(const std::shared_ptr<AVAsset>& asset, CMTime startTime,
                                          CMTime endTime, float changeScale, CGSize viewSize,
                                          const std::string& savePath, long videoLayerType,
                                          CallBack callBackUrl) {
    saveSingleWindow(asset, viewSize, savePath, videoLayerType, callBackUrl,
                     [&](const auto& composition, const auto& track, const std::string& mediaType) {
                         sloVideoWithAvasset(asset, composition, track, mediaType, startTime, endTime,
                                             kCMTimeZero, changeScale);
                     });
}

std::optional<VideoEditor::Composed>
VideoEditor::composeMutableVideoWithAvassetArray(const std::vector<std::shared_ptr<AVAsset>>& avassetArray,
                                                 const std::vector<VideoEditorTime>& videoTimeArr,
                                                 CGSize viewSize, float changeScale, long videoLayerType) {
    // Window i belongs to video i. Extra videos without a window are allowed and left out.
    if (avassetArray.size() < videoTimeArr.size()) {
        TLOG_ERROR("VideoEditor: {} windows for {} videos", videoTimeArr.size(), avassetArray.size());
        return std::nullopt;
    }
    // The picture tracks are checked before anything is built, so one bad video refuses the whole
    // job and no half-filled composition is returned.
    for (std::size_t i = 0; i < videoTimeArr.size(); ++i) {
        if (!firstTrackOf(avassetArray[i], AVMediaTypeVideo)) {
            TLOG_ERROR("VideoEditor: video {} has no picture track", i);
            return std::nullopt;
        }
    }
    Composed composed;
    auto composition = composed.composition = AVMutableComposition::composition();
    auto videoTrack =
        composition->addMutableTrackWithMediaType(AVMediaTypeVideo, kCMPersistentTrackID_Invalid);
    auto audioTrack =
        composition->addMutableTrackWithMediaType(AVMediaTypeAudio, kCMPersistentTrackID_Invalid);
    CMTime t = kCMTimeZero;
    for (std::size_t i = 0; i < videoTimeArr.size(); ++i) {
        const auto& asset = avassetArray[i];
        CMTimeRange window =
            CMTimeRangeFromTimeToTime(videoTimeArr[i].startTime(), videoTimeArr[i].endTime());
        cutTrackWithAvasset(asset, composition, videoTrack, AVMediaTypeVideo, window, t, changeScale);
        cutTrackWithAvasset(asset, composition, audioTrack, AVMediaTypeAudio, window, t, changeScale);
        auto layer =
            AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(
                videoTrack);
        auto sourceVideo = firstTrackOf(asset, AVMediaTypeVideo);
        transformVideoOrientationWithAVMutableComposition(
            composition, sourceVideo, layer, decideAvassetIsPortraitWithAVAssetTrack(sourceVideo), viewSize,
            t, videoLayerType);
        // One layer is added per round, so position i is the end of the list and the layers stay
        // in clip order.
        composed.layers.insert(composed.layers.begin() + std::ptrdiff_t(i), layer);
        // Must advance by the length cutTrackWithAvasset really left on the track, hence the same
        // scaledDuration. Windows of 4 s and 6 s at 0.5 start at 0 and 2 s and end at 5 s; adding
        // the unscaled 4 s would leave a gap.
        t = CMTimeAdd(t, changeScale == 0 ? window.duration : scaledDuration(window.duration, changeScale));
    }
    return composed;
}

void VideoEditor::cutAndSaveMutableVideoWithAvassetArray(
    const std::vector<std::shared_ptr<AVAsset>>& avassetArray,
    const std::vector<VideoEditorTime>& videoTimeArr, const std::string& savePath, CGSize viewSize,
    float changeScale, long videoLayerType, CallBack callBackUrl) {
    auto composed = composeMutableVideoWithAvassetArray(avassetArray, videoTimeArr, viewSize, changeScale,
                                                        videoLayerType);
    if (!composed) {
        // The reason has been logged by the composing method; the callback gets neither a URL nor
        // a note.
        callBackOnMain(callBackUrl, "");
        return;
    }
    saveVideoWithAVMutableComposition(composed->composition,
                                      AVMutableVideoCompositionInstruction::videoCompositionInstruction(),
                                      viewSize, composed->layers, savePath, videoLayerType, callBackUrl);
}

// Only builds the composition; exporting it is left to the caller. The three tracks are added in
// any case, so without a video, without music, or with isNeedOriginAudio false, some of them stay
// empty.
std::shared_ptr<AVMutableComposition>
VideoEditor::addBackgroundMusicWithVideoAsset(const std::shared_ptr<AVAsset>& videoAsset,
                                              const std::shared_ptr<AVAsset>& musicAsset,
                                              bool isNeedOriginAudio) {
    auto composition = AVMutableComposition::composition();
    auto videoTrack =
        composition->addMutableTrackWithMediaType(AVMediaTypeVideo, kCMPersistentTrackID_Invalid);
    auto ownSound = composition->addMutableTrackWithMediaType(AVMediaTypeAudio, kCMPersistentTrackID_Invalid);
    auto music = composition->addMutableTrackWithMediaType(AVMediaTypeAudio, kCMPersistentTrackID_Invalid);
    if (!videoAsset) return composition;
    CMTimeRange range = CMTimeRangeMake(kCMTimeZero, videoAsset->duration());
    if (auto source = firstTrackOf(videoAsset, AVMediaTypeVideo))
        videoTrack->insertTimeRange(range, source, kCMTimeZero);
    if (isNeedOriginAudio)
        if (auto source = firstTrackOf(videoAsset, AVMediaTypeAudio))
            ownSound->insertTimeRange(range, source, kCMTimeZero);
    // The range is the video's, counted from the start of the music, so longer music is cut at the
    // end of the picture.
    if (auto source = firstTrackOf(musicAsset, AVMediaTypeAudio))
        music->insertTimeRange(range, source, kCMTimeZero);
    return composition;
}

// Adds the video on a track of its own, starting at zero, and returns the layer that shows it
// inside videoFrame. On nullptr the composition is unchanged, as the check comes before the track
// is added.
std::shared_ptr<AVMutableVideoCompositionLayerInstruction>
VideoEditor::addVideoToViewWithAVMutableComposition(const std::shared_ptr<AVMutableComposition>& composition,
                                                    const std::shared_ptr<AVAsset>& videoAsset,
                                                    CGRect videoFrame, CGRect viewFrame,
                                                    CGPoint scrollViewOffset) {
    auto source = firstTrackOf(videoAsset, AVMediaTypeVideo);
    if (!composition || !source) {
        TLOG_ERROR("VideoEditor: no composition, or the video has no picture track");
        return nullptr;
    }
    auto track = composition->addMutableTrackWithMediaType(AVMediaTypeVideo, kCMPersistentTrackID_Invalid);
    track->insertTimeRange(CMTimeRangeMake(kCMTimeZero, videoAsset->duration()), source, kCMTimeZero);

    bool portrait = decideAvassetIsPortraitWithAVAssetTrack(source);
    CGSize natural = source->naturalSize();
    CGAffineTransform preferred = source->preferredTransform();
    // The size as seen after the turn: a quarter-turned 1920x1080 track counts as 1080 wide and
    // 1920 high.
    CGFloat sw = portrait ? natural.height : natural.width;
    CGFloat sh = portrait ? natural.width : natural.height;
    CGFloat vx = videoFrame.origin.x, vy = videoFrame.origin.y;
    CGFloat vw = videoFrame.size.width, vh = videoFrame.size.height;
    CGFloat ox = scrollViewOffset.x, oy = scrollViewOffset.y;
    // Pixels of the upright video per point of the view.
    CGFloat k = sw > sh ? sh / viewFrame.size.height : sw / viewFrame.size.width;
    CGFloat s;
    // Chooses the scale that fills the frame, taking the upright picture as 16:9, or 9:16 when
    // turned. A frame narrower than that ratio is matched by height and a wider one by width; the
    // overflow is cropped below. For 1920x1080, k = 6 and a frame of 160x180, 9 × 160 is at most
    // 16 × 180, so s = 180 × 6 / 1080 = 1.
    if (!portrait)
        s = 9 * vw <= 16 * vh ? vh * k / sh : vw * k / sw;
    else
        s = 16 * vw <= 9 * vh ? vh * k / sh : vw * k / sw;

    auto layer =
        AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(track);
    CGAffineTransform transform = CGAffineTransformConcat(preferred, CGAffineTransformMakeScale(s, s));
    // The scroll offset moves the picture left and up, and the crop starts further in by the same
    // amount, so the visible part begins at the frame's origin. With k = 6, s = 1, vx = 160 and ox
    // = 40, the picture moves to 720 and the crop starts at 240, together 960 = 160 × 6.
    transform =
        CGAffineTransformConcat(transform, CGAffineTransformMakeTranslation((vx - ox) * k, (vy - oy) * k));
    layer->setTransform(transform, kCMTimeZero);

    // Times k turns points into output pixels, and divided by s these become pixels of the upright
    // source: the frame's size as a and b, the scroll offset as x and y.
    CGFloat a = vw * k / s, b = vh * k / s, x = ox * k / s, y = oy * k / s;
    CGRect crop;
    // The crop applies to the stored picture before its transform, so the upright rectangle has to
    // be turned back, and for quarter turns its width and height swap.
    switch (decideAvassetOrientationWithAVAssetTrack(source)) {
    case 1:
        // A half turn measures from the opposite corner: with sw = 1920, a = 960 and x = 240, the
        // crop starts at 720.
        crop = CGRectMake(sw - a - x, sh - b - y, a, b);
        break;
    case 2:
        crop = CGRectMake(y, x + sh - b, b, a);
        break;
    case 3:
        // The upright y runs along the stored x, and the upright x runs backwards along the stored
        // y. With sw = 1080, a = 600, b = 900, x = 100 and y = 50, the crop is (50, 380, 900,
        // 600).
        crop = CGRectMake(y, sw - a - x, b, a);
        break;
    default:
        crop = CGRectMake(x, y, a, b);
        break;
    }
    layer->setCropRectangle(crop, kCMTimeZero);
    TLOG_ERROR("videoCropSize 的值为:({}, {}, {}, {})", logNumber(crop.origin.x), logNumber(crop.origin.y),
               logNumber(crop.size.width), logNumber(crop.size.height));
    TLOG_WARN("screty : {}", logNumber(b - a));
    TLOG_ERROR("fatio : {}, {}, {}", logNumber(k), logNumber(s), logNumber(k / s));
    return layer;
}
