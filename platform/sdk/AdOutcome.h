#pragma once
// What one ad load of a simulated network does: fill after a delay, fail to load, or load and then fail
// to show; and, once shown, how the user treats it.

#include <string>

struct AdOutcome {
    enum class Result { Fill, Fail, FailShow };
    static constexpr double kDefaultDelay = 0.5;

    Result result = Result::Fill;
    // Seconds on the run loop's clock from the load call to its callback.
    double delay = kDefaultDelay;
    // The error of Fail and FailShow; an empty message takes the network's usual text for the code.
    int errorCode = 0;
    std::string errorMessage;
    // Rewarded videos: the reward comes before the close; false means closed early, without reward.
    bool watched = true;
    // A tap on the shown ad (away from its close button) is a click-through before the close.
    bool clickThrough = false;
    // Full-screen ads close by themselves after this many seconds; 0 waits for a tap.
    double autoCloseAfter = 0;
    std::string rewardType = "coins";
    double rewardAmount = 1;

    static AdOutcome fill(double delay = kDefaultDelay);
    static AdOutcome fail(int code, std::string message = {}, double delay = kDefaultDelay);
    static AdOutcome failShow(int code, std::string message = {}, double delay = kDefaultDelay);
    // A rewarded video that fills but is closed before its reward.
    static AdOutcome closedEarly(double delay = kDefaultDelay);

    bool fills() const { return result != Result::Fail; }
};
