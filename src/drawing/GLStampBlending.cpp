/*
 * Keeps one cached decision for the process, and both the shader prefix and the GL blend state are
 * derived from it. The two must agree, so a program built before `forcePath` changes the decision
 * has to be built again.
 */
#include "drawing/GLStampBlending.h"

#include <GLES2/gl2.h>
#include <cstring>

#include "platform/core/Log.h"

namespace {

std::optional<GLStampBlending::Path>& stampPath() {
    static std::optional<GLStampBlending::Path> path;
    return path;
}

bool offersFramebufferFetch() {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions) return false;
    const char* name = "GL_EXT_shader_framebuffer_fetch";
    const std::size_t length = std::strlen(name);
    // Only a whole word counts. GL_EXT_shader_framebuffer_fetch_non_coherent also contains the
    // name, but is followed by '_', so the search goes on behind it.
    for (const char* p = extensions; (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool startsWord = p == extensions || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}

} // namespace

GLStampBlending::Path GLStampBlending::path() {
    auto& path = stampPath();
    if (!path) {
        path = offersFramebufferFetch() ? Path::FramebufferFetch : Path::Blending;
        TLOG_INFO("Brush stamps {}", *path == Path::FramebufferFetch
                                         ? "read their layer through GL_EXT_shader_framebuffer_fetch"
                                         : "are blended into their layer (no framebuffer fetch here)");
    }
    return *path;
}

void GLStampBlending::forcePath(std::optional<Path> forced) {
    stampPath() = forced;
}

std::string GLStampBlending::fragmentPrefix() {
    return path() == Path::FramebufferFetch ? "#define STAMP_FRAMEBUFFER_FETCH 1\n" : "";
}

void GLStampBlending::begin(bool erase) {
    if (path() == Path::FramebufferFetch) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    // Both equations expect a premultiplied stamp. At stamp alpha 0.25 the layer keeps 0.75 of
    // itself; painting adds the stamp's colour to that, erasing adds nothing.
    glBlendFunc(erase ? GL_ZERO : GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void GLStampBlending::end() {
    glDisable(GL_BLEND);
}
