/*
 * Keeps one RGBA texture behind a framebuffer and stamps brush marks into it. New storage from
 * resize has undefined pixels, so reset has to follow before the layer is drawn on or shown. A run
 * of stamps needs setupStamps first, which binds the target, program and brush and remembers the
 * sizes; renderLine binds no framebuffer or program itself and relies on what that call left
 * behind.
 */
#include "drawing/GLColorLayer.h"

#include <GLES2/gl2.h>

#include "drawing/GLTexture.h"
#include "drawing/GLUtility.h"
#include "drawing/ShaderObject/StampPaintShader.h"
#include "platform/gl/GLKMath.h"
#include "platform/graphics/UIColor.h"

void GLColorLayer::resize(int width, int height) {
    width_ = width;
    height_ = height;
    if (texture_) {
        // Detached first, or the framebuffer keeps the old size's storage while the new one is made.
        GLUtility::detachColorAttachment(framebuffer_);
        glDeleteTextures(1, &texture_);
    }
    // The upload and parameter calls below act on the active unit, so unit 0 is chosen and its
    // binding is cleared afterwards.
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Backing sizes are rarely powers of two, and OpenGL ES 2 samples such textures only with
    // clamped edges and no mipmap filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!framebuffer_) glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    glViewport(0, 0, width, height);
}

void GLColorLayer::reset() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glUseProgram(0);
    // glClear obeys the colour mask, so a mask left closed by earlier drawing would keep old
    // pixels.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

bool GLColorLayer::setupStamps(const StampPaintShader* shader, const GLTexture* brush, double scale,
                               const UIColor& color, double size, bool erase) {
    // Forgetting the old program first makes renderLine a no-op whenever this set-up fails.
    shader_ = nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
    // A program that failed to build, or a missing brush, draws nothing.
    if (!shader || !brush || !shader->useProgram()) return false;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Points are scaled before projection: with width 400 and scale 2, x = 100 lands on pixel 200,
    // the middle.
    const GLKMatrix4 projection = GLKMatrix4Scale(
        GLKMatrix4MakeOrtho(0, float(width_), 0, float(height_), -1, 1), float(scale), float(scale), 1);
    glUniformMatrix4fv(shader->mvpMatrix(), 1, GL_FALSE, projection.m);
    glUniform4fv(shader->pointColor(), 1, GLUtility::getColorBuffer(color));
    pixelSize_ = float(scale * size);
    glUniform1f(shader->pointSize(), pixelSize_);
    glUniform1f(shader->eraseMode(), erase ? 1.0f : 0.0f);
    brush->bindToTextureUnit(GL_TEXTURE0);
    glUniform1i(shader->brushTexture(), 0);
    scale_ = float(scale);
    erase_ = erase;
    shader_ = shader;
    return true;
}

void GLColorLayer::renderLine(const float* points, std::size_t size) {
    if (shader_) shader_->drawStamps(vertexbuffer_, points, size, pixelSize_, scale_, erase_);
}

void GLColorLayer::deleteNames() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
    if (vertexbuffer_) glDeleteBuffers(1, &vertexbuffer_);
    // Zeroed names make a second call harmless and let the next resize generate a new framebuffer.
    framebuffer_ = texture_ = vertexbuffer_ = 0;
    shader_ = nullptr;
}
