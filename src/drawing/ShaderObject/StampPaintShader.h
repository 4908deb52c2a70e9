#pragma once
// The base of the colour stamp programs (ColorPaint.vsh with a colour stamp fragment program): the stamp
// program's locations and stamp run (GLStampShader) with the colour and erase switch, and one call that
// draws a run through its own vertex buffer under the canvases' stamp ruling.

#include <cstddef>

#include "drawing/ShaderObject/GLStampShader.h"

class StampPaintShader : public GLStampShader {
public:
    int pointColor() const { return pointColor_; }
    void setPointColor(int location) { pointColor_ = location; }
    int eraseMode() const { return eraseMode_; }
    void setEraseMode(int location) { eraseMode_ = location; }

    using GLStampShader::drawStamps;
    // Draws a stamp at each (x, y) float pair of `points` (`size` bytes, backing pixels) with the program in
    // use and its uniforms set: `pixelSize` is the stamp's side in backing pixels after the matrix's
    // `scale`. The vertices go through `vertexbuffer`, made at the first call; blending follows the stamp
    // ruling of the canvases (GLStampBlending).
    void drawStamps(unsigned int& vertexbuffer, const float* points, std::size_t size, float pixelSize,
                    float scale, bool erase) const;

protected:
    // Builds the pair and looks up the locations (all -1 when the build failed).
    void buildColorStampProgram(const char* vshName, const char* fshName);

private:
    int pointColor_ = -1;
    int eraseMode_ = -1;
};
