#include "platform/gl/GLProgram.h"

#include <GLES2/gl2.h>

#include "platform/core/Log.h"
#include "platform/gl/GLErrors.h"

namespace {

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return "(no log)";
    std::string log(size_t(length), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

// A desktop OpenGL context (a window where the driver offers no ES) reads unversioned shaders as GLSL 1.10,
// which has no precision qualifiers; declared as GLSL ES 1.00 they compile there too (ARB_ES2_compatibility).
std::string forCurrentContext(const std::string& source) {
    if (source.find("#version") != std::string::npos) return source;
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version || std::string(reinterpret_cast<const char*>(version)).rfind("OpenGL ES", 0) == 0)
        return source;
    return "#version 100\n" + source;
}

GLuint compile(GLenum type, const std::string& originalSource) {
    GLuint shader = glCreateShader(type);
    if (shader == 0) {
        TLOG_ERROR("glCreateShader failed");
        return 0;
    }
    const std::string source = forCurrentContext(originalSource);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        TLOG_ERROR("Compile {} shader error: {}", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
                   infoLog(shader, false));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

std::shared_ptr<GLProgram> GLProgram::create(const std::string& vertexSource,
                                             const std::string& fragmentSource,
                                             const std::vector<std::string>& attributes) {
    if (!GLErrors::hasCurrentContext()) {
        TLOG_ERROR("Cannot build a GL program: no current OpenGL context");
        return nullptr;
    }
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    if (vertex == 0) return nullptr;
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    for (size_t i = 0; i < attributes.size(); ++i)
        glBindAttribLocation(program, GLuint(i), attributes[i].c_str());
    glLinkProgram(program);
    // The program keeps the compiled code; the shader objects are not needed any more.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        TLOG_ERROR("Link program error: {}", infoLog(program, true));
        glDeleteProgram(program);
        return nullptr;
    }
    GLErrors::check("GLProgram::create");
    return std::make_shared<GLProgram>(program);
}

GLProgram::~GLProgram() {
    if (name_ != 0) glDeleteProgram(name_);
}

int GLProgram::uniformLocation(const std::string& uniform) const {
    return glGetUniformLocation(name_, uniform.c_str());
}

void GLProgram::use() const {
    glUseProgram(name_);
}
