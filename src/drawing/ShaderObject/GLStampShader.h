#pragma once
// The base of the brush-stamp programs (ColorPaint.vsh or AlphaPaint.vsh with a stamp fragment file): the
// locations every stamp program has, the stamp ruling's fragment prefix (framebuffer fetch or blending),
// and the one way stamps are drawn: point sprites, or quads giving the same squares when a stamp is wider
// than the driver's largest point.

#include <cstddef>
#include <memory>

#include "drawing/GLBaseShader.h"

class GLStampShader : public GLBaseShader {
public:
    std::string fragmentPrefix() const override;

    int position() const { return position_; }
    void setPosition(int location) { position_ = location; }
    int mvpMatrix() const { return mvpMatrix_; }
    void setMvpMatrix(int location) { mvpMatrix_ = location; }
    int brushTexture() const { return brushTexture_; }
    void setBrushTexture(int location) { brushTexture_ = location; }
    int pointSize() const { return pointSize_; }
    void setPointSize(int location) { pointSize_ = location; }
    // Stamps above the driver's largest point go as quads: each corner's place in the stamp, and the switch.
    int stampCoordinate() const { return stampCoordinate_; }
    int quadStamps() const { return quadStamps_; }

    // Draws `size` bytes of (x, y) stamp centres from the vertex buffer bound by the caller (the bytes are
    // uploaded into it), each stamp `pixelSize` backing pixels wide once the matrix's `scale` is applied.
    // The program is in use and its uniforms set; blending is the caller's.
    void drawStamps(const float* points, std::size_t size, float pixelSize, float scale) const;

protected:
    // Builds the pair and looks up the shared locations.
    void buildStampProgram(const char* vshName, const char* fshName);

private:
    int position_ = -1;
    int mvpMatrix_ = -1;
    int brushTexture_ = -1;
    int pointSize_ = -1;
    int stampCoordinate_ = -1;
    int quadStamps_ = -1;
};
