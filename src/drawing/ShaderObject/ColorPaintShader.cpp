#include "drawing/ShaderObject/ColorPaintShader.h"

#include "drawing/GLStampBlending.h"

std::shared_ptr<ColorPaintShader> ColorPaintShader::create() {
    auto shader = std::make_shared<ColorPaintShader>();
    shader->init();
    return shader;
}

void ColorPaintShader::init() {
    buildProgram("ColorPaint.vsh", "ColorPaint.fsh");
    position_ = attributeLocation("position");
    mvpMatrix_ = uniformLocation("mvpMatrix");
    brushTexture_ = uniformLocation("brushTexture");
    pointSize_ = uniformLocation("pointSize");
    pointColor_ = uniformLocation("pointColor");
    eraseMode_ = uniformLocation("eraseMode");
}

std::string ColorPaintShader::fragmentPrefix() const {
    return GLStampBlending::fragmentPrefix();
}
