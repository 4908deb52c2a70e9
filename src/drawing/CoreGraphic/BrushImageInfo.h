#pragma once
// One stamp stroke of TavikColorSplashView: the stamp image and one rectangle per stamp, in order.

#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"

class UIImage;

struct BrushImageInfo {
    std::shared_ptr<UIImage> brushImage;
    std::vector<CGRect> rectArray; // view coordinates
};
