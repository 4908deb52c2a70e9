/*
 * Chooses a fragment file by effect type and links it with the shared quad vertex file, so one
 * class serves the whole table.
 */
#include "drawing/ShaderObject/QuadEffectsShader.h"

#include <array>

#include "platform/core/Log.h"

namespace {

struct QuadEffect {
    const char* fragmentFile;
    bool hasAmount;
};

constexpr std::array<QuadEffect, 7> kQuadEffects = {{
    {"QuadEffects.fsh", false},
    {"BrightnessEffects.fsh", true},
    {"GrayscaleEffects.fsh", false},
    {"RippleEffects.fsh", true},
    {"SaturationEffects.fsh", true},
    {"SepiaEffects.fsh", false},
    {"VignetteEffects.fsh", true},
}};

} // namespace

std::shared_ptr<QuadEffectsShader> QuadEffectsShader::create() {
    return createWithType(GLEffectsTypeNone);
}

std::shared_ptr<QuadEffectsShader> QuadEffectsShader::createWithType(int type) {
    auto shader = std::make_shared<QuadEffectsShader>();
    shader->initWithType(type);
    return shader;
}

void QuadEffectsShader::initWithType(int type) {
    type_ = type;
    const bool known = type >= 0 && type < int(kQuadEffects.size());
    if (known) {
        buildProgram("QuadEffects.vsh", kQuadEffects[std::size_t(type)].fragmentFile);
    } else {
        TLOG_ERROR("Can't be here...");
    }
    lookUpQuadLocations();
    // `known` is tested first so that a type such as -1 or 7 never indexes the table.
    amount_ = known && kQuadEffects[std::size_t(type)].hasAmount ? uniformLocation("amount") : -1;
}
