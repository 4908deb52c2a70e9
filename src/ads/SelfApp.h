#pragma once
// A promoted app handed to the game-over scenes: its App Store identifier and its cached icon.

#include <cstdint>
#include <memory>

class UIImage;

struct SelfApp {
    std::int64_t appID = 0;
    std::shared_ptr<UIImage> iconImage;
};
