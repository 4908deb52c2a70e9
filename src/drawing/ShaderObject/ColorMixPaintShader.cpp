/*
 * A failed build still yields a non-null object from create(), so callers have to check a location
 * rather than the pointer.
 */
#include "drawing/ShaderObject/ColorMixPaintShader.h"

std::shared_ptr<ColorMixPaintShader> ColorMixPaintShader::create() {
    auto shader = std::make_shared<ColorMixPaintShader>();
    shader->init();
    return shader;
}

void ColorMixPaintShader::init() {
    buildStampProgram("ColorPaint.vsh", "ColorMixPaint.fsh");
    pointColor_ = uniformLocation("pointColor");
    eraseMode_ = uniformLocation("eraseMode");
}
