#pragma once
// The program of the hair-colour merge: QuadEffects.vsh with ColorBlend.fsh. Attributes `position`,
// `textureCoordinate`; uniforms `mvpMatrix`, `sourceTexture`, `colorTexture`, `blendMode`, `blendAlpha`.

#include <memory>

#include "drawing/ShaderObject/QuadShader.h"

class ColorBlendShader : public QuadShader {
public:
    // Builds the program in the current context and looks up its locations (all -1 when the build failed).
    static std::shared_ptr<ColorBlendShader> create();
    void init();

    int colorTexture() const { return colorTexture_; }
    void setColorTexture(int location) { colorTexture_ = location; }
    int blendMode() const { return blendMode_; }
    void setBlendMode(int location) { blendMode_ = location; }
    int blendAlpha() const { return blendAlpha_; }
    void setBlendAlpha(int location) { blendAlpha_ = location; }

private:
    int colorTexture_ = -1;
    int blendMode_ = -1;
    int blendAlpha_ = -1;
};
