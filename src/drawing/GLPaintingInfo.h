#pragma once
// One stroke of a brush canvas: the canvas's brush settings when it began and the stamp centres it
// painted, (x, y) float pairs in backing pixels at the stroke's brushScale. Replay scales the path by the
// canvas's brushScale over the stroke's.

#include <vector>

#include "platform/graphics/UIColor.h"

class GLPaintingInfo {
public:
    int brushShape = 0;
    UIColor brushColor = UIColor::blackColor();
    double brushWidth = 0; // stamp diameter in backing pixels
    double brushScale = 1.0;
    int colorSplashType = 0; // the colour-splash canvas's; 0 otherwise
    bool eraseMode = false;
    int brushProgramIndex = 0; // kept as the system's record has it; nothing reads it
    std::vector<float> brushPath;

    // Points in the path (pairs of floats).
    std::size_t pointCount() const { return brushPath.size() / 2; }
};
