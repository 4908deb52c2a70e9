#pragma once
// One colour stroke of TavikColorSplashView: a smoothed path with its colour and width.

#include "platform/graphics/CGPath.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

struct BrushColorInfo {
    UIColor brushColor;    // alpha included
    double brushWidth = 0; // points
    CGPath brushPath;      // view coordinates
    // brushPath's bounding box grown by brushWidth / 2 on every side: what a redraw tests against.
    CGRect brushRect;
};
