#include "drawing/ShaderObject/MultiAlphaEffectsShader.h"

std::shared_ptr<MultiAlphaEffectsShader> MultiAlphaEffectsShader::create() {
    auto shader = std::make_shared<MultiAlphaEffectsShader>();
    shader->init();
    return shader;
}

void MultiAlphaEffectsShader::init() {
    buildProgram("QuadEffects.vsh", "MultiAlphaEffects.fsh");
    position_ = attributeLocation("position");
    textureCoordinate_ = attributeLocation("textureCoordinate");
    mvpMatrix_ = uniformLocation("mvpMatrix");
    sourceTexture_ = uniformLocation("sourceTexture");
    fxImageTexture_ = uniformLocation("fxImageTexture");
}
