#include "drawing/ShaderObject/ColorSplashPaintShader.h"

std::shared_ptr<ColorSplashPaintShader> ColorSplashPaintShader::create() {
    auto shader = std::make_shared<ColorSplashPaintShader>();
    shader->init();
    return shader;
}

void ColorSplashPaintShader::init() {
    buildProgram("AlphaPaint.vsh", "ColorSplashPaint.fsh");
    position_ = attributeLocation("position");
    mvpMatrix_ = uniformLocation("mvpMatrix");
    brushTexture_ = uniformLocation("brushTexture");
    pointSize_ = uniformLocation("pointSize");
    brushColor_ = uniformLocation("brushColor");
}
