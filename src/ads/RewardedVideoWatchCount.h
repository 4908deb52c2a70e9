#pragma once
// The per-network count of rewarded videos watched on this device, kept in the user defaults under the
// network's own key. Each video network helper reads and bumps its count through these.

#include <cstdint>
#include <memory>

class VideoADDelegate;

namespace RewardedVideoWatchCount {

std::int64_t value(const char* key);
// Adds one watched video, saves it at once and tells the delegate (if any) that the video completed.
void increase(const char* key, const std::shared_ptr<VideoADDelegate>& delegate);

} // namespace RewardedVideoWatchCount
