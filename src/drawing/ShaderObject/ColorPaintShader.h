#pragma once
// The program of the hair-colour canvas's stamps: ColorPaint.vsh with ColorPaint.fsh. Attributes `position`;
// uniforms `mvpMatrix`, `brushTexture`, `pointSize`, `pointColor`, `eraseMode`.

#include <memory>

#include "drawing/ShaderObject/GLStampShader.h"

class ColorPaintShader : public GLStampShader {
public:
    // Builds the program in the current context and looks up its locations (all -1 when the build failed).
    static std::shared_ptr<ColorPaintShader> create();
    void init();

    int pointColor() const { return pointColor_; }
    void setPointColor(int location) { pointColor_ = location; }
    int eraseMode() const { return eraseMode_; }
    void setEraseMode(int location) { eraseMode_ = location; }

private:
    int pointColor_ = -1;
    int eraseMode_ = -1;
};
