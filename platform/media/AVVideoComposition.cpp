/*
 * Keeps the transform, opacity and crop values that a track's picture takes over time, and finds
 * those in force at a moment. The setters go through one helper that keeps each property's list
 * sorted by time; the getters go through another that relies on this order and stops at the first
 * later entry. The composition finds the instruction covering a time, whose layers can then be
 * asked for their values.
 */
#include "platform/media/AVVideoComposition.h"

#include <algorithm>

std::shared_ptr<AVMutableVideoCompositionLayerInstruction>
AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstruction() {
    return std::make_shared<AVMutableVideoCompositionLayerInstruction>();
}

std::shared_ptr<AVMutableVideoCompositionLayerInstruction>
AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(
    const std::shared_ptr<AVAssetTrack>& track) {
    auto layer = videoCompositionLayerInstruction();
    // A null track is accepted and leaves the ID at kCMPersistentTrackID_Invalid until setTrackID
    // gives one.
    if (track) layer->trackID_ = track->trackID();
    return layer;
}

template <typename T>
void AVMutableVideoCompositionLayerInstruction::set(std::vector<Setting<T>>& list, CMTime time, T value) {
    // Kept in time order; a second value at the same time replaces the first.
    auto at = std::find_if(list.begin(), list.end(),
                           [&](const Setting<T>& s) { return CMTimeCompare(s.time, time) >= 0; });
    // With entries at 0 s and 2 s, a value for 1 s stops at the 2 s entry and goes in before it;
    // one for 3 s finds none and is appended.
    if (at != list.end() && CMTimeCompare(at->time, time) == 0)
        at->value = value;
    else
        list.insert(at, Setting<T>{time, value});
}

template <typename T>
const T* AVMutableVideoCompositionLayerInstruction::valueAt(const std::vector<Setting<T>>& list,
                                                            CMTime time) {
    // With entries at 1 s and 3 s, 2 s gives the first and 0 s gives null, for which the getters
    // supply their defaults. The pointer leads into the list, so they copy the value at once.
    const T* found = nullptr;
    for (const auto& setting : list) {
        if (CMTimeCompare(setting.time, time) > 0) break;
        found = &setting.value;
    }
    return found;
}

void AVMutableVideoCompositionLayerInstruction::setTransform(CGAffineTransform transform, CMTime atTime) {
    set(transforms_, atTime, transform);
}

void AVMutableVideoCompositionLayerInstruction::setOpacity(float opacity, CMTime atTime) {
    set(opacities_, atTime, std::clamp(opacity, 0.0f, 1.0f));
}

void AVMutableVideoCompositionLayerInstruction::setCropRectangle(CGRect cropRectangle, CMTime atTime) {
    set(crops_, atTime, cropRectangle);
}

CGAffineTransform AVMutableVideoCompositionLayerInstruction::transformAtTime(CMTime time) const {
    const CGAffineTransform* value = valueAt(transforms_, time);
    return value ? *value : CGAffineTransformIdentity;
}

float AVMutableVideoCompositionLayerInstruction::opacityAtTime(CMTime time) const {
    const float* value = valueAt(opacities_, time);
    return value ? *value : 1.0f;
}

std::optional<CGRect> AVMutableVideoCompositionLayerInstruction::cropRectangleAtTime(CMTime time) const {
    const CGRect* value = valueAt(crops_, time);
    return value ? std::optional<CGRect>(*value) : std::nullopt;
}

std::shared_ptr<AVMutableVideoCompositionInstruction>
AVMutableVideoCompositionInstruction::videoCompositionInstruction() {
    return std::make_shared<AVMutableVideoCompositionInstruction>();
}

std::shared_ptr<AVMutableVideoComposition> AVMutableVideoComposition::videoComposition() {
    return std::make_shared<AVMutableVideoComposition>();
}

std::shared_ptr<AVMutableVideoCompositionInstruction>
AVMutableVideoComposition::instructionAtTime(CMTime time) const {
    // Where ranges overlap, the instruction earlier in the list wins.
    for (const auto& instruction : instructions_)
        if (CMTimeRangeContainsTime(instruction->timeRange(), time)) return instruction;
    return nullptr;
}
