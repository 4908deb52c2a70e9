/*
 * Compiles a vertex and a fragment file into one GL program and owns it until the next build or
 * its own destruction. buildProgram needs a current context and remembers it weakly on success,
 * because the destructor may run while another context is current. Binding and the location
 * lookups test program_ for 0 first, so after a failed build they give false or -1 without a GL
 * call.
 */
#include "drawing/GLBaseShader.h"

#include <GLES2/gl2.h>

#include "drawing/GLShaderCompiler.h"
#include "drawing/GLUtility.h"
#include "platform/core/Log.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/GLContext.h"

GLBaseShader::~GLBaseShader() {
    if (program_ == 0) return;
    // The program is deleted in its own share group, not in whatever context is current now.
    auto context = context_.lock();
    if (!context) return;
    const GLContextBinding previous = GLContextBinding::current();
    if (context->glContext().makeCurrent()) glDeleteProgram(program_);
    if (!previous.empty()) previous.makeCurrent();
}

bool GLBaseShader::buildProgram(const std::string& vshName, const std::string& fshName) {
    vshName_ = vshName;
    fshName_ = fshName;
    const auto vertex = GLUtility::readFile(vshName);
    const auto fragment = vertex ? GLUtility::readFile(fshName) : std::nullopt;
    const unsigned int built =
        vertex && fragment ? GLShaderCompiler::buildProgram(*vertex, fragmentPrefix() + *fragment) : 0;
    // The old program goes even when the new build failed: a failed rebuild leaves program_ at 0,
    // not at the earlier program.
    if (program_ != 0) glDeleteProgram(program_);
    program_ = built;
    if (built != 0) {
        context_ = EAGLContext::currentContext();
        return true;
    }
    TLOG_ERROR("Build Program[{}:{}] fail...", vshName, fshName);
    return false;
}

bool GLBaseShader::useProgram() const {
    if (program_ == 0) {
        TLOG_ERROR("Please build program before using...");
        return false;
    }
    glUseProgram(program_);
    return true;
}

int GLBaseShader::attributeLocation(const char* name) const {
    return program_ != 0 ? glGetAttribLocation(program_, name) : -1;
}

int GLBaseShader::uniformLocation(const char* name) const {
    return program_ != 0 ? glGetUniformLocation(program_, name) : -1;
}
