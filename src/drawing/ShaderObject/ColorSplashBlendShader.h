#pragma once
// The program of the colour-splash canvas's full merge: QuadEffects.vsh with ColorSplashBlend.fsh. Attributes
// `position`, `textureCoordinate`; uniforms `mvpMatrix`, `sourceTexture`, `fxTexture`, `splashTexture` and
// `fxImageTexture`.

#include <memory>

#include "drawing/ShaderObject/QuadShader.h"

class ColorSplashBlendShader : public QuadShader {
public:
    // Builds the program in the current context and looks up its locations (all -1 when the build failed).
    static std::shared_ptr<ColorSplashBlendShader> create();
    void init();

    // The picture the effect layer was made from, whose alpha the layer does not keep.
    int fxImageTexture() const { return fxImageTexture_; }
    void setFxImageTexture(int location) { fxImageTexture_ = location; }
    int fxTexture() const { return fxTexture_; }
    void setFxTexture(int location) { fxTexture_ = location; }
    int splashTexture() const { return splashTexture_; }
    void setSplashTexture(int location) { splashTexture_ = location; }

private:
    int fxImageTexture_ = -1;
    int fxTexture_ = -1;
    int splashTexture_ = -1;
};
