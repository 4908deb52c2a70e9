#pragma once
// A linked GLSL ES program: compiled once, errors logged with the compiler's own text.
// Needs a current OpenGL ES context; delete it while that context is still current.

#include <memory>
#include <string>
#include <vector>

class GLProgram {
public:
    // `attributes` are bound to locations 0, 1, 2... in order before linking. nullptr when a shader does
    // not compile or the program does not link.
    static std::shared_ptr<GLProgram> create(const std::string& vertexSource,
                                             const std::string& fragmentSource,
                                             const std::vector<std::string>& attributes);

    explicit GLProgram(unsigned int name) : name_(name) {}
    ~GLProgram();
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    unsigned int name() const { return name_; }
    // -1 for a uniform the program does not have (or the compiler removed as unused).
    int uniformLocation(const std::string& uniform) const;
    void use() const;

private:
    unsigned int name_;
};
