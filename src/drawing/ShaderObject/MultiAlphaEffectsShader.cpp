/*
 * Leaves the four shared locations to the quad base and adds one sampler, looked up after the
 * build it depends on.
 */
#include "drawing/ShaderObject/MultiAlphaEffectsShader.h"

std::shared_ptr<MultiAlphaEffectsShader> MultiAlphaEffectsShader::create() {
    auto shader = std::make_shared<MultiAlphaEffectsShader>();
    shader->init();
    return shader;
}

void MultiAlphaEffectsShader::init() {
    buildProgram("QuadEffects.vsh", "MultiAlphaEffects.fsh");
    lookUpQuadLocations();
    fxImageTexture_ = uniformLocation("fxImageTexture");
}
