#pragma once
// The base of the programs that draw one textured quad with QuadEffects.vsh: its attributes `position`,
// `textureCoordinate` and uniforms `mvpMatrix`, `sourceTexture`. Subclasses pick the fragment file and look
// up their own names after these.

#include "drawing/GLBaseShader.h"

class QuadShader : public GLBaseShader {
public:
    int position() const { return position_; }
    void setPosition(int location) { position_ = location; }
    int textureCoordinate() const { return textureCoordinate_; }
    void setTextureCoordinate(int location) { textureCoordinate_ = location; }
    int mvpMatrix() const { return mvpMatrix_; }
    void setMvpMatrix(int location) { mvpMatrix_ = location; }
    int sourceTexture() const { return sourceTexture_; }
    void setSourceTexture(int location) { sourceTexture_ = location; }

protected:
    // Looks up the vertex shader's names and `sourceTexture`; all -1 when the build failed.
    void lookUpQuadLocations();

private:
    int position_ = -1;
    int textureCoordinate_ = -1;
    int mvpMatrix_ = -1;
    int sourceTexture_ = -1;
};
