#include "platform/gl/GLErrors.h"

#include <GLES2/gl2.h>
#include <fmt/format.h>

#include "platform/core/Log.h"

namespace GLErrors {

std::string name(unsigned int code) {
    switch (code) {
    case GL_NO_ERROR:
        return "GL_NO_ERROR";
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    default:
        return fmt::format("0x{:04X}", code);
    }
}

bool check(const char* where) {
    bool clean = true;
    // A lost context can report errors forever; a bounded loop keeps that from hanging the caller.
    for (int i = 0; i < 16; ++i) {
        GLenum error = glGetError();
        if (error == GL_NO_ERROR) break;
        clean = false;
        TLOG_ERROR("OpenGL error {} in {}", name(error), where);
    }
    return clean;
}

bool hasCurrentContext() {
    // Without a current context the dispatch layer answers every query with null.
    return glGetString(GL_VERSION) != nullptr;
}

} // namespace GLErrors
