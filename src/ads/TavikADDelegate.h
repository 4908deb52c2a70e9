#pragma once
// The optional callbacks of a banner holder or a rewarded-video requester. Each answers whether it is
// implemented: the defaults answer false, and the root controller then goes on as for a holder that
// does not respond to the call.

class TavikADDelegate {
public:
    virtual ~TavikADDelegate() = default;
    // 0: the banner has become visible on the holder's view; 1: it has been removed from it.
    virtual bool ADStatusChange(long status) {
        (void)status;
        return false;
    }
    // An AdMob rewarded video has earned its reward.
    virtual bool rewardedVideoHasFinished(bool finished) {
        (void)finished;
        return false;
    }
};
