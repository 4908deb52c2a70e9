#include "drawing/ShaderObject/ColorSplashBlendShader.h"

std::shared_ptr<ColorSplashBlendShader> ColorSplashBlendShader::create() {
    auto shader = std::make_shared<ColorSplashBlendShader>();
    shader->init();
    return shader;
}

void ColorSplashBlendShader::init() {
    buildProgram("QuadEffects.vsh", "ColorSplashBlend.fsh");
    position_ = attributeLocation("position");
    textureCoordinate_ = attributeLocation("textureCoordinate");
    mvpMatrix_ = uniformLocation("mvpMatrix");
    sourceTexture_ = uniformLocation("sourceTexture");
    fxImageTexture_ = uniformLocation("fxImageTexture");
    fxTexture_ = uniformLocation("fxTexture");
    splashTexture_ = uniformLocation("splashTexture");
}
