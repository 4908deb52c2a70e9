#pragma once
// What a screen sets for the settings screen it opens: background, replaced head records, blur and the
// two head switches.

#include <cstdint>
#include <memory>

class UIInfo;

class SettingParam {
public:
    std::shared_ptr<UIInfo> background;
    std::shared_ptr<UIInfo> titleImageUI;
    std::shared_ptr<UIInfo> cancelButtonUI;
    // Above 0: the background image is blurred with this bias.
    std::int64_t gaussianBlurBias = 0;
    bool disableBackButton = false;
    bool disableTitleImage = false;
};
