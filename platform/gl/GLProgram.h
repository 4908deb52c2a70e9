#pragma once
// A linked GLSL ES program: compiled once, errors logged with the compiler's own text. Where the driver
// hands out program binaries, a linked program is stored in the machine's caches and later loaded from
// there instead of compiled. Needs a current OpenGL ES context; delete it while that context is still
// current.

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

    // Where linked programs are stored ("gl-programs" in the machine's caches unless set); empty stores
    // none. For tests and tools that must not share the machine's.
    static void setBinaryFolder(const std::string& folder);
    static std::string defaultBinaryFolder();

    unsigned int name() const { return name_; }
    // True when the program came from a stored binary rather than the compiler.
    bool fromBinary() const { return fromBinary_; }
    // -1 for a uniform the program does not have (or the compiler removed as unused).
    int uniformLocation(const std::string& uniform) const;
    void use() const;

private:
    unsigned int name_;
    bool fromBinary_ = false;
};
