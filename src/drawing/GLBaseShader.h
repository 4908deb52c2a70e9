#pragma once
// The base of the canvases' program classes: builds one program from a vertex and a fragment shader file of
// the bundle (GLUtility::readFile) in the current context, and deletes it in that context when it goes.
// Subclasses build their fixed pair in init and then look up their attribute and uniform locations (-1 for
// a name the program lacks, or when the build failed).

#include <memory>
#include <string>

class EAGLContext;

class GLBaseShader {
public:
    GLBaseShader() = default;
    virtual ~GLBaseShader();
    GLBaseShader(const GLBaseShader&) = delete;
    GLBaseShader& operator=(const GLBaseShader&) = delete;

    // Reads both files, compiles and links; the names are kept. False, with "Build Program[vsh:fsh]
    // fail...", when no program came of it (a missing file is not compiled at all).
    bool buildProgram(const std::string& vshName, const std::string& fshName);
    // Makes the program current; false, with "Please build program before using...", without one, and then
    // the pass must draw nothing.
    bool useProgram() const;

    unsigned int program() const { return program_; }
    const std::string& vshName() const { return vshName_; }
    const std::string& fshName() const { return fshName_; }

    // Text put before the fragment source of every build (the stamp programs' choice of framebuffer
    // fetch); empty by default.
    virtual std::string fragmentPrefix() const { return {}; }

protected:
    int attributeLocation(const char* name) const;
    int uniformLocation(const char* name) const;

private:
    unsigned int program_ = 0;
    std::string vshName_;
    std::string fshName_;
    std::weak_ptr<EAGLContext> context_; // the one current at the build
};
