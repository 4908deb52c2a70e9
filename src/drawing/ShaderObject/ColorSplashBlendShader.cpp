/*
 * Sets up a quad program with three samplers besides the base's `sourceTexture`; samplers start at
 * texture unit 0, so different textures need units assigned before drawing.
 */
#include "drawing/ShaderObject/ColorSplashBlendShader.h"

std::shared_ptr<ColorSplashBlendShader> ColorSplashBlendShader::create() {
    auto shader = std::make_shared<ColorSplashBlendShader>();
    shader->init();
    return shader;
}

void ColorSplashBlendShader::init() {
    buildProgram("QuadEffects.vsh", "ColorSplashBlend.fsh");
    lookUpQuadLocations();
    fxImageTexture_ = uniformLocation("fxImageTexture");
    fxTexture_ = uniformLocation("fxTexture");
    splashTexture_ = uniformLocation("splashTexture");
}
