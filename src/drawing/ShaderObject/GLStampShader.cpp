#include "drawing/ShaderObject/GLStampShader.h"

#include <GLES2/gl2.h>
#include <vector>

#include "drawing/GLStampBlending.h"

namespace {

// The largest point sprite the driver draws (llvmpipe: 255 pixels); larger stamps go as quads.
float largestPointSize() {
    static const float largest = [] {
        GLfloat range[2] = {1, 1};
        glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
        return range[1];
    }();
    return largest;
}

// A stamp's square as two triangles: (x, y, s, t) per corner, with (s, t) = (0, 0) at the top left as
// gl_PointCoord has it (higher y is higher on the layer).
void appendStampQuad(std::vector<float>& vertices, float x, float y, float half) {
    const float corners[6][4] = {
        {x - half, y + half, 0, 0}, {x + half, y + half, 1, 0}, {x - half, y - half, 0, 1},
        {x + half, y + half, 1, 0}, {x + half, y - half, 1, 1}, {x - half, y - half, 0, 1},
    };
    for (const auto& corner : corners)
        vertices.insert(vertices.end(), corner, corner + 4);
}

} // namespace

std::string GLStampShader::fragmentPrefix() const {
    return GLStampBlending::fragmentPrefix();
}

void GLStampShader::buildStampProgram(const char* vshName, const char* fshName) {
    buildProgram(vshName, fshName);
    position_ = attributeLocation("position");
    mvpMatrix_ = uniformLocation("mvpMatrix");
    brushTexture_ = uniformLocation("brushTexture");
    pointSize_ = uniformLocation("pointSize");
    stampCoordinate_ = attributeLocation("stampCoordinate");
    quadStamps_ = uniformLocation("quadStamps");
}

void GLStampShader::drawStamps(const float* points, std::size_t size, float pixelSize, float scale) const {
    const std::size_t count = size / (2 * sizeof(float));
    if (!points || count == 0 || position_ < 0) return;
    const GLuint position = GLuint(position_);
    if (pixelSize > largestPointSize() && stampCoordinate_ >= 0 && scale > 0) {
        // Too large for the driver's points: the same squares, as quads in the layer's unscaled space.
        const float half = pixelSize / scale / 2;
        std::vector<float> vertices;
        vertices.reserve(count * 24);
        for (std::size_t i = 0; i < count; ++i)
            appendStampQuad(vertices, points[2 * i], points[2 * i + 1], half);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                     GL_DYNAMIC_DRAW);
        const GLuint corner = GLuint(stampCoordinate_);
        glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        glEnableVertexAttribArray(position);
        glVertexAttribPointer(corner, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                              reinterpret_cast<const void*>(2 * sizeof(float)));
        glEnableVertexAttribArray(corner);
        glUniform1f(quadStamps_, 1);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(count * 6));
        glDisableVertexAttribArray(corner);
    } else {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size), points, GL_DYNAMIC_DRAW);
        glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(position);
        glUniform1f(quadStamps_, 0);
        glDrawArrays(GL_POINTS, 0, GLsizei(count));
    }
    glDisableVertexAttribArray(position);
}
