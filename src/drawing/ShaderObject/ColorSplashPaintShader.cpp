/*
 * Builds a stamp program that takes a `brushColor` but looks up no `eraseMode`, so callers get no
 * erase switch here.
 */
#include "drawing/ShaderObject/ColorSplashPaintShader.h"

std::shared_ptr<ColorSplashPaintShader> ColorSplashPaintShader::create() {
    auto shader = std::make_shared<ColorSplashPaintShader>();
    shader->init();
    return shader;
}

void ColorSplashPaintShader::init() {
    buildStampProgram("AlphaPaint.vsh", "ColorSplashPaint.fsh");
    brushColor_ = uniformLocation("brushColor");
}
