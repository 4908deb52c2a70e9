#include "drawing/ShaderObject/ColorBlendShader.h"

std::shared_ptr<ColorBlendShader> ColorBlendShader::create() {
    auto shader = std::make_shared<ColorBlendShader>();
    shader->init();
    return shader;
}

void ColorBlendShader::init() {
    buildProgram("QuadEffects.vsh", "ColorBlend.fsh");
    position_ = attributeLocation("position");
    textureCoordinate_ = attributeLocation("textureCoordinate");
    mvpMatrix_ = uniformLocation("mvpMatrix");
    sourceTexture_ = uniformLocation("sourceTexture");
    colorTexture_ = uniformLocation("colorTexture");
    blendMode_ = uniformLocation("blendMode");
    blendAlpha_ = uniformLocation("blendAlpha");
}
