#include "drawing/ShaderObject/ColorMixPaintShader.h"

#include "drawing/GLStampBlending.h"

std::shared_ptr<ColorMixPaintShader> ColorMixPaintShader::create() {
    auto shader = std::make_shared<ColorMixPaintShader>();
    shader->init();
    return shader;
}

void ColorMixPaintShader::init() {
    buildProgram("ColorPaint.vsh", "ColorMixPaint.fsh");
    position_ = attributeLocation("position");
    mvpMatrix_ = uniformLocation("mvpMatrix");
    brushTexture_ = uniformLocation("brushTexture");
    pointSize_ = uniformLocation("pointSize");
    pointColor_ = uniformLocation("pointColor");
    eraseMode_ = uniformLocation("eraseMode");
    stampCoordinate_ = attributeLocation("stampCoordinate");
    quadStamps_ = uniformLocation("quadStamps");
}

std::string ColorMixPaintShader::fragmentPrefix() const {
    return GLStampBlending::fragmentPrefix();
}
