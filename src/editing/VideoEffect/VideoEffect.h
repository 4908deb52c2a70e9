#pragma once
// Whole-video looks, class-level and stateless: a filter (pixellation) rendered through the image filter
// graph into a new movie, a picture laid over every frame (optionally translucent) and burnt in by an
// export, and where a video's picture shows inside a view, so a host can place an overlay editor exactly
// over it.
//
// The filter effect writes "effectMovie.MOV" in the data folder (replacing it) at the video's natural size,
// with its sound, and calls back once on the main queue with the file's path, or with an empty string when
// nothing was written (the reason is logged).
//
// The overlay exports write "overlayVideo.mov" in the temporary folder (replacing it) and call their
// completion once on the export's worker thread (not the main queue) with the file's path, or with an empty
// string when nothing was written (the reason is logged). Hosts hop to the main queue themselves.

#include "platform/graphics/Geometry.h"
#include "platform/media/AVAsset.h"

#include <functional>
#include <memory>
#include <string>

class AVMutableVideoComposition;
class UIImage;
class UIView;

class VideoEffect {
public:
    using CallBack = std::function<void(const std::string& url)>;

    static constexpr const char* kOverlayFileName = "overlayVideo.mov"; // in the temporary folder
    static constexpr const char* kEffectFileName = "effectMovie.MOV";   // in the data folder

    // The asset through the filter of `effectType` (0 and 1: pixellate, 2: polar pixellate, at their default
    // settings; any other type leaves the pictures as they are). A preview view is added over `addToView`'s
    // bounds and stays there. Returns at once; the movie is filtered on the main queue's turns.
    static void videoAddFilterEffect(long effectType, const std::shared_ptr<AVAsset>& videoAsset,
                                     const std::shared_ptr<UIView>& addToView, CallBack callBack);

    // The asset with the image stretched over each frame at the upright size, opaque.
    static void applyOverlayEffectToVideoAsset(const std::shared_ptr<AVAsset>& asset,
                                               const std::shared_ptr<UIImage>& overlayImage,
                                               CallBack saveCompletionBlock);
    // Sets the composition's layer tree: the video, then the image stretched over (0, 0, size).
    static void addOverlayToComposition(const std::shared_ptr<AVMutableVideoComposition>& composition,
                                        CGSize size, const std::shared_ptr<UIImage>& overlayImage);
    // As above with the image's opacity (0…1, kept in single precision).
    static void applyOverlayEffectToVideoAsset(const std::shared_ptr<AVAsset>& asset,
                                               const std::shared_ptr<UIImage>& overlayImage, double alpha,
                                               CallBack saveCompletionBlock);
    static void addOverlayToComposition(const std::shared_ptr<AVMutableVideoComposition>& composition,
                                        CGSize size, const std::shared_ptr<UIImage>& overlayImage,
                                        double alpha);

    // Where the picture shows inside a view of `videoViewFrame`: the upright picture fitted by its own
    // shape (taller than wide: the full height, centred across; otherwise the full width, centred down).
    static CGRect overlayImageViewFrameWithVideoViewFrame(CGRect videoViewFrame,
                                                          const std::shared_ptr<AVAsset>& video);

    // The first video track's natural size, turned for a portrait track; zero without a video track.
    static CGSize uprightSize(const std::shared_ptr<AVAsset>& video);
};
