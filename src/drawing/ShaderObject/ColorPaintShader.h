#pragma once
// The program of the hair-colour canvas's stamps: ColorPaint.vsh with ColorPaint.fsh (locations and the
// stamp run in StampPaintShader).

#include <memory>

#include "drawing/ShaderObject/StampPaintShader.h"

class ColorPaintShader : public StampPaintShader {
public:
    // Builds the program in the current context and looks up its locations (all -1 when the build failed).
    static std::shared_ptr<ColorPaintShader> create();
    void init();
};
