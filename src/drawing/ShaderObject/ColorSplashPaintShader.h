#pragma once
// The program of the colour-splash canvas's splash-layer stamps: AlphaPaint.vsh with ColorSplashPaint.fsh.
// Attributes `position`; uniforms `mvpMatrix`, `brushTexture`, `pointSize`, `brushColor`.

#include <memory>

#include "drawing/ShaderObject/GLStampShader.h"

class ColorSplashPaintShader : public GLStampShader {
public:
    // Builds the program in the current context and looks up its locations (all -1 when the build failed).
    static std::shared_ptr<ColorSplashPaintShader> create();
    void init();

    int brushColor() const { return brushColor_; }
    void setBrushColor(int location) { brushColor_ = location; }

private:
    int brushColor_ = -1;
};
