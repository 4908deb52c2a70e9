#pragma once
// The program of the colour-splash canvas's splash-layer stamps: AlphaPaint.vsh with ColorSplashPaint.fsh.
// Attributes `position`; uniforms `mvpMatrix`, `brushTexture`, `pointSize`, `brushColor`.

#include <memory>

#include "drawing/GLBaseShader.h"

class ColorSplashPaintShader : public GLBaseShader {
public:
    // Builds the program in the current context and looks up its locations (all -1 when the build failed).
    static std::shared_ptr<ColorSplashPaintShader> create();
    void init();

    int position() const { return position_; }
    void setPosition(int location) { position_ = location; }
    int mvpMatrix() const { return mvpMatrix_; }
    void setMvpMatrix(int location) { mvpMatrix_ = location; }
    int brushTexture() const { return brushTexture_; }
    void setBrushTexture(int location) { brushTexture_ = location; }
    int pointSize() const { return pointSize_; }
    void setPointSize(int location) { pointSize_ = location; }
    int brushColor() const { return brushColor_; }
    void setBrushColor(int location) { brushColor_ = location; }

private:
    int position_ = -1;
    int mvpMatrix_ = -1;
    int brushTexture_ = -1;
    int pointSize_ = -1;
    int brushColor_ = -1;
};
