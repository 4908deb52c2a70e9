#pragma once
// Compiles and links the canvases' GLSL ES programs in the current context. Failures log the driver's
// message (at most 1024 bytes of it) with the sources and answer 0.

#include <string>

class GLShaderCompiler {
public:
    // A linked program of the two sources, or 0 (the vertex shader is compiled first; a failing one stops
    // the build at once).
    static unsigned int buildProgram(const std::string& vertexSource, const std::string& fragmentSource);
    // A compiled shader of that type (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER), or 0.
    static unsigned int buildShader(const std::string& source, unsigned int type);
};
