/*
 * Compiles the merge program, then resolves its names, in that order because locations exist only
 * in a linked program; create() never returns null.
 */
#include "drawing/ShaderObject/ColorBlendShader.h"

std::shared_ptr<ColorBlendShader> ColorBlendShader::create() {
    auto shader = std::make_shared<ColorBlendShader>();
    shader->init();
    return shader;
}

void ColorBlendShader::init() {
    buildProgram("QuadEffects.vsh", "ColorBlend.fsh");
    lookUpQuadLocations();
    colorTexture_ = uniformLocation("colorTexture");
    blendMode_ = uniformLocation("blendMode");
    blendAlpha_ = uniformLocation("blendAlpha");
}
