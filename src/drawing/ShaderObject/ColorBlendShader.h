#pragma once
// The program of the hair-colour merge: QuadEffects.vsh with ColorBlend.fsh. Attributes `position`,
// `textureCoordinate`; uniforms `mvpMatrix`, `sourceTexture`, `colorTexture`, `blendMode`, `blendAlpha`.

#include <memory>

#include "drawing/GLBaseShader.h"

class ColorBlendShader : public GLBaseShader {
public:
    // Builds the program in the current context and looks up its locations (all -1 when the build failed).
    static std::shared_ptr<ColorBlendShader> create();
    void init();

    int position() const { return position_; }
    void setPosition(int location) { position_ = location; }
    int textureCoordinate() const { return textureCoordinate_; }
    void setTextureCoordinate(int location) { textureCoordinate_ = location; }
    int mvpMatrix() const { return mvpMatrix_; }
    void setMvpMatrix(int location) { mvpMatrix_ = location; }
    int sourceTexture() const { return sourceTexture_; }
    void setSourceTexture(int location) { sourceTexture_ = location; }
    int colorTexture() const { return colorTexture_; }
    void setColorTexture(int location) { colorTexture_ = location; }
    int blendMode() const { return blendMode_; }
    void setBlendMode(int location) { blendMode_ = location; }
    int blendAlpha() const { return blendAlpha_; }
    void setBlendAlpha(int location) { blendAlpha_ = location; }

private:
    int position_ = -1;
    int textureCoordinate_ = -1;
    int mvpMatrix_ = -1;
    int sourceTexture_ = -1;
    int colorTexture_ = -1;
    int blendMode_ = -1;
    int blendAlpha_ = -1;
};
