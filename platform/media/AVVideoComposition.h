#pragma once
// How an export draws the pictures of a composition: instructions over time ranges, each with layer
// instructions for tracks (front to back), each layer placing its track's picture with a transform, an
// opacity and a crop rectangle that change at set times; and the frame duration and render size of the
// result. A value set at a time holds from then until the next value set for that property.

#include "platform/graphics/Geometry.h"
#include "platform/media/AVAsset.h"
#include "platform/media/CMTime.h"

#include <memory>
#include <optional>
#include <vector>

class AVVideoCompositionCoreAnimationTool;

class AVMutableVideoCompositionLayerInstruction {
public:
    static std::shared_ptr<AVMutableVideoCompositionLayerInstruction> videoCompositionLayerInstruction();
    // For the track of an asset (its ID).
    static std::shared_ptr<AVMutableVideoCompositionLayerInstruction>
    videoCompositionLayerInstructionWithAssetTrack(const std::shared_ptr<AVAssetTrack>& track);

    CMPersistentTrackID trackID() const { return trackID_; }
    void setTrackID(CMPersistentTrackID trackID) { trackID_ = trackID; }

    // Source pixels → render-size points (the platform's row-vector transform).
    void setTransform(CGAffineTransform transform, CMTime atTime);
    void setOpacity(float opacity, CMTime atTime);
    // In the source picture's pixels, before the transform.
    void setCropRectangle(CGRect cropRectangle, CMTime atTime);

    // The values in force at a time: identity, 1 and no crop before any is set.
    CGAffineTransform transformAtTime(CMTime time) const;
    float opacityAtTime(CMTime time) const;
    std::optional<CGRect> cropRectangleAtTime(CMTime time) const;

private:
    template <typename T> struct Setting {
        CMTime time;
        T value;
    };
    template <typename T> static void set(std::vector<Setting<T>>& list, CMTime time, T value);
    template <typename T> static const T* valueAt(const std::vector<Setting<T>>& list, CMTime time);

    CMPersistentTrackID trackID_ = kCMPersistentTrackID_Invalid;
    std::vector<Setting<CGAffineTransform>> transforms_;
    std::vector<Setting<float>> opacities_;
    std::vector<Setting<CGRect>> crops_;
};

class AVMutableVideoCompositionInstruction {
public:
    static std::shared_ptr<AVMutableVideoCompositionInstruction> videoCompositionInstruction();

    CMTimeRange timeRange() const { return timeRange_; }
    void setTimeRange(CMTimeRange range) { timeRange_ = range; }
    // Front to back: the first is drawn on top.
    const std::vector<std::shared_ptr<AVMutableVideoCompositionLayerInstruction>>& layerInstructions() const {
        return layers_;
    }
    void
    setLayerInstructions(std::vector<std::shared_ptr<AVMutableVideoCompositionLayerInstruction>> layers) {
        layers_ = std::move(layers);
    }

private:
    CMTimeRange timeRange_ = kCMTimeRangeZero;
    std::vector<std::shared_ptr<AVMutableVideoCompositionLayerInstruction>> layers_;
};

class AVMutableVideoComposition {
public:
    static std::shared_ptr<AVMutableVideoComposition> videoComposition();

    const std::vector<std::shared_ptr<AVMutableVideoCompositionInstruction>>& instructions() const {
        return instructions_;
    }
    void setInstructions(std::vector<std::shared_ptr<AVMutableVideoCompositionInstruction>> instructions) {
        instructions_ = std::move(instructions);
    }
    CMTime frameDuration() const { return frameDuration_; }
    void setFrameDuration(CMTime duration) { frameDuration_ = duration; }
    // Points, one pixel each; zero until set.
    CGSize renderSize() const { return renderSize_; }
    void setRenderSize(CGSize size) { renderSize_ = size; }

    // Lays a layer tree over each picture; nullptr (the default) for none.
    const std::shared_ptr<AVVideoCompositionCoreAnimationTool>& animationTool() const {
        return animationTool_;
    }
    void setAnimationTool(std::shared_ptr<AVVideoCompositionCoreAnimationTool> tool) {
        animationTool_ = std::move(tool);
    }

    // The instruction whose range holds the time, nullptr when none does.
    std::shared_ptr<AVMutableVideoCompositionInstruction> instructionAtTime(CMTime time) const;

private:
    std::vector<std::shared_ptr<AVMutableVideoCompositionInstruction>> instructions_;
    CMTime frameDuration_ = kCMTimeInvalid;
    CGSize renderSize_;
    std::shared_ptr<AVVideoCompositionCoreAnimationTool> animationTool_;
};
