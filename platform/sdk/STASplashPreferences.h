#pragma once
// How StartApp's splash looks while it waits for its ad.

#include <string>

struct STASplashPreferences {
    bool isLandscape = false;
    int splashMode = 0;
    std::string splashUserDefinedImageName;
    int splashLoadingIndicatorType = 0;
};
