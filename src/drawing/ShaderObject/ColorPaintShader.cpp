/*
 * Builds the stamp program first, which fills the base's shared locations, then looks up the two
 * names this class adds.
 */
#include "drawing/ShaderObject/ColorPaintShader.h"

std::shared_ptr<ColorPaintShader> ColorPaintShader::create() {
    auto shader = std::make_shared<ColorPaintShader>();
    shader->init();
    return shader;
}

void ColorPaintShader::init() {
    buildStampProgram("ColorPaint.vsh", "ColorPaint.fsh");
    pointColor_ = uniformLocation("pointColor");
    eraseMode_ = uniformLocation("eraseMode");
}
