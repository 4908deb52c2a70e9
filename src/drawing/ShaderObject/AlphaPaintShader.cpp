#include "drawing/ShaderObject/AlphaPaintShader.h"

std::shared_ptr<AlphaPaintShader> AlphaPaintShader::create() {
    auto shader = std::make_shared<AlphaPaintShader>();
    shader->init();
    return shader;
}

void AlphaPaintShader::init() {
    buildProgram("AlphaPaint.vsh", "AlphaPaint.fsh");
    position_ = attributeLocation("position");
    mvpMatrix_ = uniformLocation("mvpMatrix");
    brushTexture_ = uniformLocation("brushTexture");
    pointSize_ = uniformLocation("pointSize");
    eraseMode_ = uniformLocation("eraseMode");
}
