/*
 * Builds a stamp program from its shader pair, then looks up eraseMode, which needs the built
 * program.
 */
#include "drawing/ShaderObject/AlphaPaintShader.h"

std::shared_ptr<AlphaPaintShader> AlphaPaintShader::create() {
    auto shader = std::make_shared<AlphaPaintShader>();
    shader->init();
    return shader;
}

void AlphaPaintShader::init() {
    buildStampProgram("AlphaPaint.vsh", "AlphaPaint.fsh");
    eraseMode_ = uniformLocation("eraseMode");
}
