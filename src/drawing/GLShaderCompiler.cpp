/*
 * Compiles shader sources and links them into a program, giving 0 on failure. buildProgram calls
 * buildShader for each stage and frees what it has made so far whenever a later step fails.
 * Compile and link errors are logged with the driver's message and the sources.
 */
#include "drawing/GLShaderCompiler.h"

#include <GLES2/gl2.h>

#include "platform/core/Log.h"

namespace {

// The longest driver message logged: enough for the first errors, and a fixed buffer as the system's.
constexpr GLsizei kShaderLogBytes = 1024;

} // namespace

// Needs a current context. The caller owns the returned shader and must delete it, as buildProgram
// does.
unsigned int GLShaderCompiler::buildShader(const std::string& source, unsigned int type) {
    const GLuint shader = glCreateShader(type);
    if (shader == 0) return 0;
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return shader;
    // Zero-filled, so the log call gets a valid empty string even if the driver writes no message.
    char message[kShaderLogBytes] = {};
    glGetShaderInfoLog(shader, kShaderLogBytes, nullptr, message);
    TLOG_ERROR("Compile shader error: [error={}] [type={:x}] [shader={}]", message, type, source);
    glDeleteShader(shader);
    return 0;
}

unsigned int GLShaderCompiler::buildProgram(const std::string& vertexSource,
                                            const std::string& fragmentSource) {
    const GLuint vertex = buildShader(vertexSource, GL_VERTEX_SHADER);
    if (vertex == 0) return 0;
    const GLuint fragment = buildShader(fragmentSource, GL_FRAGMENT_SHADER);
    // The vertex shader already exists here and would leak without this delete.
    if (fragment == 0) {
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    if (program == 0) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders live on with the program; deleting them now frees them with it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // From here the caller owns the program.
    if (linked == GL_TRUE) return program;
    char message[kShaderLogBytes] = {};
    glGetProgramInfoLog(program, kShaderLogBytes, nullptr, message);
    TLOG_ERROR("Link program error: [error={}] [vsh={}] [fsh={}]", message, vertexSource, fragmentSource);
    glDeleteProgram(program);
    return 0;
}
