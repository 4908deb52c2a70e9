#include "drawing/ShaderObject/ColorPaintShader.h"

std::shared_ptr<ColorPaintShader> ColorPaintShader::create() {
    auto shader = std::make_shared<ColorPaintShader>();
    shader->init();
    return shader;
}

void ColorPaintShader::init() {
    buildColorStampProgram("ColorPaint.vsh", "ColorPaint.fsh");
}
