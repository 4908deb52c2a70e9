#pragma once
// The program of the colour painting canvas's stamps: ColorPaint.vsh with ColorMixPaint.fsh (locations and
// the stamp run in StampPaintShader).

#include <memory>

#include "drawing/ShaderObject/StampPaintShader.h"

class ColorMixPaintShader : public StampPaintShader {
public:
    // Builds the program in the current context and looks up its locations (all -1 when the build failed).
    static std::shared_ptr<ColorMixPaintShader> create();
    void init();
};
