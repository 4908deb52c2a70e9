#pragma once
// The codes of AdMob's request errors.

enum GADErrorCode : int {
    kGADErrorInvalidRequest = 0,
    kGADErrorNoFill = 1,
    kGADErrorNetworkError = 2,
    kGADErrorServerError = 3,
    kGADErrorOSVersionTooLow = 4,
    kGADErrorTimeout = 5,
    kGADErrorInterstitialAlreadyUsed = 6,
};
