#pragma once
// The program of the colour-splash canvas's full merge: QuadEffects.vsh with ColorSplashBlend.fsh. Attributes
// `position`, `textureCoordinate`; uniforms `mvpMatrix`, `sourceTexture`, `fxTexture`, `splashTexture` and
// `fxImageTexture`.

#include <memory>

#include "drawing/GLBaseShader.h"

class ColorSplashBlendShader : public GLBaseShader {
public:
    // Builds the program in the current context and looks up its locations (all -1 when the build failed).
    static std::shared_ptr<ColorSplashBlendShader> create();
    void init();

    int position() const { return position_; }
    void setPosition(int location) { position_ = location; }
    int textureCoordinate() const { return textureCoordinate_; }
    void setTextureCoordinate(int location) { textureCoordinate_ = location; }
    int mvpMatrix() const { return mvpMatrix_; }
    void setMvpMatrix(int location) { mvpMatrix_ = location; }
    int sourceTexture() const { return sourceTexture_; }
    void setSourceTexture(int location) { sourceTexture_ = location; }
    // The picture the effect layer was made from, whose alpha the layer does not keep.
    int fxImageTexture() const { return fxImageTexture_; }
    void setFxImageTexture(int location) { fxImageTexture_ = location; }
    int fxTexture() const { return fxTexture_; }
    void setFxTexture(int location) { fxTexture_ = location; }
    int splashTexture() const { return splashTexture_; }
    void setSplashTexture(int location) { splashTexture_ = location; }

private:
    int position_ = -1;
    int textureCoordinate_ = -1;
    int mvpMatrix_ = -1;
    int sourceTexture_ = -1;
    int fxImageTexture_ = -1;
    int fxTexture_ = -1;
    int splashTexture_ = -1;
};
