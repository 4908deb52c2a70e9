#pragma once
// The program of the colour-splash canvas's effect-layer merge: QuadEffects.vsh with MultiAlphaEffects.fsh.
// Attributes `position`, `textureCoordinate`; uniforms `mvpMatrix`, `sourceTexture`, `fxImageTexture`.

#include <memory>

#include "drawing/ShaderObject/QuadShader.h"

class MultiAlphaEffectsShader : public QuadShader {
public:
    // Builds the program in the current context and looks up its locations (all -1 when the build failed).
    static std::shared_ptr<MultiAlphaEffectsShader> create();
    void init();

    // The picture the effect layer was made from, whose alpha the layer does not keep.
    int fxImageTexture() const { return fxImageTexture_; }
    void setFxImageTexture(int location) { fxImageTexture_ = location; }

private:
    int fxImageTexture_ = -1;
};
