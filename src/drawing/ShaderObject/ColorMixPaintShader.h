#pragma once
// The program of the colour painting canvas's stamps: ColorPaint.vsh with ColorMixPaint.fsh. Attributes
// `position`; uniforms `mvpMatrix`, `brushTexture`, `pointSize`, `pointColor`, `eraseMode`.

#include <memory>

#include "drawing/GLBaseShader.h"

class ColorMixPaintShader : public GLBaseShader {
public:
    // Builds the program in the current context and looks up its locations (all -1 when the build failed).
    static std::shared_ptr<ColorMixPaintShader> create();
    void init();

    std::string fragmentPrefix() const override;

    int position() const { return position_; }
    void setPosition(int location) { position_ = location; }
    int mvpMatrix() const { return mvpMatrix_; }
    void setMvpMatrix(int location) { mvpMatrix_ = location; }
    int brushTexture() const { return brushTexture_; }
    void setBrushTexture(int location) { brushTexture_ = location; }
    int pointSize() const { return pointSize_; }
    void setPointSize(int location) { pointSize_ = location; }
    int pointColor() const { return pointColor_; }
    void setPointColor(int location) { pointColor_ = location; }
    int eraseMode() const { return eraseMode_; }
    void setEraseMode(int location) { eraseMode_ = location; }
    // Stamps above the driver's largest point go as quads: each corner's place in the stamp, and the switch.
    int stampCoordinate() const { return stampCoordinate_; }
    int quadStamps() const { return quadStamps_; }

private:
    int position_ = -1;
    int mvpMatrix_ = -1;
    int brushTexture_ = -1;
    int pointSize_ = -1;
    int pointColor_ = -1;
    int eraseMode_ = -1;
    int stampCoordinate_ = -1;
    int quadStamps_ = -1;
};
