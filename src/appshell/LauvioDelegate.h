#pragma once
// What Lauvio tells about its store lookups and the rating prompt. Every operation has a default body, so
// any delegate answers all of them; the application delegate stands in when none is set.

#include <optional>

#include "platform/core/HTTPError.h"

class LauvioDelegate {
public:
    virtual ~LauvioDelegate() = default;
    // A lookup or the opening of this app's ratings page failed (no error when the platform gave none).
    virtual void LauvioCouldNotConnectToAppStore(const std::optional<HTTPError>& error) { (void)error; }
    // Counting has been checked after a new version or a first launch.
    virtual void LauvioDidDetectAppUpdate() {}
    // A prompt is due and the lookup succeeded; false keeps the alert away.
    virtual bool LauvioShouldPromptForRating() { return true; }
    virtual void LauvioDidPromptForRating() {}
    virtual void LauvioUserDidAttemptToRateApp() {}
    virtual void LauvioUserDidDeclineToRateApp() {}
    // After the rate button; false keeps the ratings page closed.
    virtual bool LauvioShouldOpenAppStore() { return true; }
    virtual void LauvioDidOpenAppStore() {}
};
