/*
 * Resolves the names quad programs share; subclasses call it after buildProgram and before their
 * own lookups.
 */
#include "drawing/ShaderObject/QuadShader.h"

void QuadShader::lookUpQuadLocations() {
    position_ = attributeLocation("position");
    textureCoordinate_ = attributeLocation("textureCoordinate");
    mvpMatrix_ = uniformLocation("mvpMatrix");
    sourceTexture_ = uniformLocation("sourceTexture");
}
