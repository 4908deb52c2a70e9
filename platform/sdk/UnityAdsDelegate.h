#pragma once
// The callbacks of the Unity Ads client, with its error kinds and the states a shown ad finishes in.

#include <string>

enum class UnityAdsError : long {
    NotInitialized = 0,
    InitializedFailed = 1,
    InvalidArgument = 2,
    VideoPlayerError = 3,
    InitSanityCheckFail = 4,
    AdBlockerDetected = 5,
    FileIoError = 6,
    DeviceIdError = 7,
    ShowError = 8,
    InternalError = 9,
};

enum class UnityAdsFinishState : long {
    Error = 0,
    Skipped = 1,
    Completed = 2,
};

class UnityAdsDelegate {
public:
    virtual ~UnityAdsDelegate() = default;
    // A placement has an ad ready to show.
    virtual void unityAdsReady(const std::string& placementId) = 0;
    virtual void unityAdsDidError(UnityAdsError error, const std::string& message) = 0;
    virtual void unityAdsDidStart(const std::string& placementId) = 0;
    virtual void unityAdsDidFinish(const std::string& placementId, UnityAdsFinishState state) = 0;
};
