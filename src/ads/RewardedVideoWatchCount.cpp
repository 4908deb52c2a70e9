/*
 * Keeps each watch counter as one integer in the user defaults, read afresh on every call.
 */
#include "ads/RewardedVideoWatchCount.h"

#include "ads/VideoADDelegate.h"
#include "foundation/SaturatingCount.h"
#include "platform/core/UserDefaults.h"

namespace RewardedVideoWatchCount {

std::int64_t value(const char* key) {
    return UserDefaults::standardUserDefaults().integerForKey(key);
}

void increase(const char* key, const std::shared_ptr<VideoADDelegate>& delegate) {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setInteger(key, SaturatingCount::increment(value(key)));
    defaults.synchronize();
    // The new count is already stored here, so a delegate that reads it back sees this video
    // included.
    if (delegate) delegate->didCompleteVideoAD();
}

} // namespace RewardedVideoWatchCount
