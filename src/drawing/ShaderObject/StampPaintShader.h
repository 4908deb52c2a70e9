#pragma once
// The base of the stamp programs (ColorPaint.vsh with a colour stamp fragment program): their locations,
// and one stamp run drawn as point sprites, or as quads when the stamp is wider than the driver's largest
// point. Attributes `position`, `stampCoordinate`; uniforms `mvpMatrix`, `brushTexture`, `pointSize`,
// `pointColor`, `eraseMode`, `quadStamps`.

#include <cstddef>

#include "drawing/GLBaseShader.h"

class StampPaintShader : public GLBaseShader {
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
    int pointColor() const { return pointColor_; }
    void setPointColor(int location) { pointColor_ = location; }
    int eraseMode() const { return eraseMode_; }
    void setEraseMode(int location) { eraseMode_ = location; }
    // Stamps above the driver's largest point go as quads: each corner's place in the stamp, and the switch.
    int stampCoordinate() const { return stampCoordinate_; }
    int quadStamps() const { return quadStamps_; }

    // Draws a stamp at each (x, y) float pair of `points` (`size` bytes, backing pixels) with the program in
    // use and its uniforms set: `pixelSize` is the stamp's side in backing pixels after the matrix's
    // `scale`. The vertices go through `vertexbuffer`, made at the first call; blending follows the stamp
    // ruling of the canvases (GLStampBlending).
    void drawStamps(unsigned int& vertexbuffer, const float* points, std::size_t size, float pixelSize,
                    float scale, bool erase) const;

protected:
    // Builds the pair and looks up the locations (all -1 when the build failed).
    void buildStampProgram(const std::string& vshName, const std::string& fshName);

private:
    int position_ = -1;
    int mvpMatrix_ = -1;
    int brushTexture_ = -1;
    int pointSize_ = -1;
    int pointColor_ = -1;
    int eraseMode_ = -1;
    int stampCoordinate_ = -1;
    int quadStamps_ = -1;
};
