#pragma once
// The quad programs: QuadEffects.vsh with the fragment file of an effect type. Type 0 is the plain copy
// every canvas presents with; types 1 to 6 are the one-shot effects. Attributes `position`,
// `textureCoordinate`; uniforms `mvpMatrix`, `sourceTexture` and, for types 1, 3, 4 and 6, `amount`.

#include <memory>

#include "drawing/ShaderObject/QuadShader.h"

// GLEffectsType: the effect of a quad program.
enum GLEffectsType : int {
    GLEffectsTypeNone = 0,
    GLEffectsTypeBrightness = 1,
    GLEffectsTypeGrayscale = 2,
    GLEffectsTypeRipple = 3,
    GLEffectsTypeSaturation = 4,
    GLEffectsTypeSepia = 5,
    GLEffectsTypeVignette = 6,
};

class QuadEffectsShader : public QuadShader {
public:
    // Type 0.
    static std::shared_ptr<QuadEffectsShader> create();
    static std::shared_ptr<QuadEffectsShader> createWithType(int type);
    void init() { initWithType(GLEffectsTypeNone); }
    // A type outside 0...6 logs "Can't be here..." and builds nothing; the locations are still looked up
    // (all -1).
    void initWithType(int type);

    int type() const { return type_; }
    int amount() const { return amount_; }
    void setAmount(int location) { amount_ = location; }

private:
    int type_ = 0;
    int amount_ = -1;
};
