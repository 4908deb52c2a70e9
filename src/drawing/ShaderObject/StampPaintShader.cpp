/*
 * Wraps the base's stamp run in buffer binding and blending setup, so the caller keeps only a
 * buffer name between runs.
 */
#include "drawing/ShaderObject/StampPaintShader.h"

#include <GLES2/gl2.h>

#include "drawing/GLStampBlending.h"

void StampPaintShader::buildColorStampProgram(const char* vshName, const char* fshName) {
    buildStampProgram(vshName, fshName);
    pointColor_ = uniformLocation("pointColor");
    eraseMode_ = uniformLocation("eraseMode");
}

void StampPaintShader::drawStamps(unsigned int& vertexbuffer, const float* points, std::size_t size,
                                  float pixelSize, float scale, bool erase) const {
    // Fewer than 8 bytes hold no whole (x, y) pair; returning here also leaves the buffer and
    // blending untouched.
    if (!points || size < 2 * sizeof(float) || position() < 0) return;
    if (!vertexbuffer) glGenBuffers(1, &vertexbuffer);
    // Must precede the base call, which uploads into the bound buffer and gives its attributes as
    // offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, vertexbuffer);
    GLStampBlending::begin(erase);
    GLStampShader::drawStamps(points, size, pixelSize, scale);
    GLStampBlending::end();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
