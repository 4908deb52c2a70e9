/*
 * Defines what the ad client tells the app and asks of it, together with the location type and the
 * error codes. A cache is answered by didCache or didFailToLoad. A show asks shouldDisplay and
 * reports didDisplay, then a click if there was one, and at the end didDismiss followed by
 * didClose. Each callback names its location, except those about the session, prefetching, the
 * store sheet and click confirmation.
 */
#pragma once
// The callbacks of Chartboost's client, with its locations and error codes. Every callback has an
// empty default; the permission callbacks answer true unless overridden.

#include <string>

using CBLocation = std::string;
// Any string can be a location. It is part of the slot's key, so the spelling must match exactly,
// case included.
inline const CBLocation CBLocationHomeScreen = "Home Screen";

// Why an ad could not be loaded (the codes the network reports).
enum CBLoadError : unsigned long long {
    // The client casts an outcome's code straight to this type, so the numbers must stay as they
    // are. The fixed underlying type lets a code without a name, such as 12, pass through
    // unchanged.
    CBLoadErrorInternal = 0,
    CBLoadErrorInternetUnavailable = 1,
    CBLoadErrorTooManyConnections = 2,
    CBLoadErrorWrongOrientation = 3,
    CBLoadErrorFirstSessionInterstitialsDisabled = 4,
    CBLoadErrorNetworkFailure = 5,
    CBLoadErrorNoAdFound = 6,
    // The answer to a cache made before a start has succeeded.
    CBLoadErrorSessionNotStarted = 7,
    CBLoadErrorImpressionAlreadyVisible = 8,
    CBLoadErrorNoLocationFound = 9,
    CBLoadErrorUserCancellation = 10,
    CBLoadErrorNoLocationParameter = 11,
    CBLoadErrorAssetDownloadFailure = 16,
    CBLoadErrorPrefetchingIncomplete = 21,
};

// Why a click could not be recorded.
enum CBClickError : unsigned long long {
    // Numbered apart from CBLoadError: internal is 4 here and 0 there.
    CBClickErrorUriInvalid = 0,
    CBClickErrorUriUnrecognized = 1,
    CBClickErrorAgeGateFailure = 2,
    CBClickErrorNoHostController = 3,
    CBClickErrorInternal = 4,
};

class ChartboostDelegate {
public:
    virtual ~ChartboostDelegate() = default;

    // The start has ended: true when the session is up.
    virtual void didInitialize(bool status) { (void)status; }

    // Asked only when a load would really begin; false stops it with no further callback. The
    // comma expression marks the parameter as used and yields true.
    virtual bool shouldRequestInterstitial(const CBLocation& location) { return (void)location, true; }
    virtual bool shouldDisplayInterstitial(const CBLocation& location) { return (void)location, true; }
    virtual void didDisplayInterstitial(const CBLocation& location) { (void)location; }
    virtual void didCacheInterstitial(const CBLocation& location) { (void)location; }
    virtual void didFailToLoadInterstitial(const CBLocation& location, CBLoadError error) {
        (void)location, (void)error;
    }
    virtual void didDismissInterstitial(const CBLocation& location) { (void)location; }
    virtual void didCloseInterstitial(const CBLocation& location) { (void)location; }
    virtual void didClickInterstitial(const CBLocation& location) { (void)location; }

    virtual bool shouldDisplayMoreApps(const CBLocation& location) { return (void)location, true; }
    virtual void didDisplayMoreApps(const CBLocation& location) { (void)location; }
    virtual void didCacheMoreApps(const CBLocation& location) { (void)location; }
    virtual void didFailToLoadMoreApps(const CBLocation& location, CBLoadError error) {
        (void)location, (void)error;
    }
    virtual void didDismissMoreApps(const CBLocation& location) { (void)location; }
    virtual void didCloseMoreApps(const CBLocation& location) { (void)location; }
    virtual void didClickMoreApps(const CBLocation& location) { (void)location; }

    virtual bool shouldDisplayRewardedVideo(const CBLocation& location) { return (void)location, true; }
    virtual void didDisplayRewardedVideo(const CBLocation& location) { (void)location; }
    virtual void didCacheRewardedVideo(const CBLocation& location) { (void)location; }
    virtual void didFailToLoadRewardedVideo(const CBLocation& location, CBLoadError error) {
        (void)location, (void)error;
    }
    virtual void didDismissRewardedVideo(const CBLocation& location) { (void)location; }
    virtual void didCloseRewardedVideo(const CBLocation& location) { (void)location; }
    virtual void didClickRewardedVideo(const CBLocation& location) { (void)location; }
    // Arrives before didDismissRewardedVideo, and only if the video was watched; the amount is cut
    // to a whole number.
    virtual void didCompleteRewardedVideo(const CBLocation& location, int reward) {
        (void)location, (void)reward;
    }

    virtual void didCacheInPlay(const CBLocation& location) { (void)location; }
    virtual void didFailToLoadInPlay(const CBLocation& location, CBLoadError error) {
        (void)location, (void)error;
    }

    virtual void didFailToRecordClick(const CBLocation& location, CBClickError error) {
        (void)location, (void)error;
    }
    // Follows didInitialize(true); a failed start does not send it.
    virtual void didPrefetchVideos() {}
    virtual void willDisplayVideo(const CBLocation& location) { (void)location; }
    // Comes after the didClose of an ad that was clicked through.
    virtual void didCompleteAppStoreSheetFlow() {}
    virtual void didPauseClickForConfirmation() {}
};
