#include "platform/gl/GLProgram.h"

#include <GLES3/gl3.h>

#include "platform/core/Crypto.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/gl/GLErrors.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sched.h>

namespace {

// A stored binary is the driver's format number and then its bytes. Larger files are not ours.
constexpr std::size_t kMaxBinaryFileSize = std::size_t(16) << 20;

std::mutex gBinaryFolderMutex;
std::optional<std::string> gBinaryFolder; // unset: the machine's caches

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

std::string binaryFolder() {
    std::lock_guard lock(gBinaryFolderMutex);
    if (!gBinaryFolder) gBinaryFolder = GLProgram::defaultBinaryFolder();
    return *gBinaryFolder;
}

// Clears what a query the context does not know left behind, so it is not blamed on a later call.
void dropErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

bool binariesSupported() {
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    dropErrors();
    return formats > 0;
}

std::string glString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// The processors this process may run on: a software driver's binaries are built for that many
// rasteriser threads, and it refuses one made for another count.
std::string usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return "?";
    return std::to_string(CPU_COUNT(&set));
}

// One file per driver and program: the driver's names and versions are in the key, so an updated driver
// never reads another's binary (it would refuse it anyway), and runs with other processor counts do not
// replace each other's.
std::string binaryPath(const std::string& folder, const std::string& vertexSource,
                       const std::string& fragmentSource, const std::vector<std::string>& attributes) {
    std::string key;
    for (const std::string& part :
         {glString(GL_VENDOR), glString(GL_RENDERER), glString(GL_VERSION),
          glString(GL_SHADING_LANGUAGE_VERSION), usableProcessors(), vertexSource, fragmentSource})
        key.append(part).push_back('\0');
    for (const std::string& attribute : attributes)
        key.append(attribute).push_back('\0');
    const Data digest =
        Crypto::sha256(Crypto::Bytes(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
    if (digest.size() < 16) return {};
    return FileSystem::joinPath(folder, Crypto::hexString(Crypto::Bytes(digest.data(), 16)) + ".bin");
}

// A linked program from a stored binary, or 0 when there is none or the driver refuses it (another
// driver's, or damaged): the caller then compiles and stores a fresh one.
GLuint loadBinary(const std::string& path) {
    std::string reason;
    auto bytes = FileSystem::readFile(path, kMaxBinaryFileSize, &reason);
    if (!bytes) {
        if (FileSystem::fileExists(path)) TLOG_WARN("Ignoring the stored GL program {}: {}", path, reason);
        return 0;
    }
    if (bytes->size() <= sizeof(std::uint32_t)) {
        TLOG_WARN("Ignoring the stored GL program {}: {} bytes", path, bytes->size());
        return 0;
    }
    std::uint32_t format = 0;
    std::memcpy(&format, bytes->data(), sizeof format);
    GLuint program = glCreateProgram();
    glProgramBinary(program, GLenum(format), bytes->data() + sizeof format,
                    GLsizei(bytes->size() - sizeof format));
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    dropErrors();
    if (!ok) {
        TLOG_INFO("The driver refused the stored GL program {}; compiling it again", path);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

void storeBinary(GLuint program, const std::string& path) {
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || std::size_t(length) > kMaxBinaryFileSize - sizeof(std::uint32_t)) {
        dropErrors();
        return;
    }
    Data bytes(sizeof(std::uint32_t) + std::size_t(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, bytes.data() + sizeof(std::uint32_t));
    if (glGetError() != GL_NO_ERROR || written <= 0) {
        dropErrors();
        return;
    }
    const auto format32 = std::uint32_t(format);
    std::memcpy(bytes.data(), &format32, sizeof format32);
    bytes.resize(sizeof(std::uint32_t) + std::size_t(written));
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (!FileSystem::createDirectories(folder)) return; // a cache: the next launch compiles again
    FileSystem::AtomicFile file;
    if (file.open(path) && file.write(bytes.data(), bytes.size())) file.commit(false);
}

GLuint compileAndLink(const std::string& vertexSource, const std::string& fragmentSource,
                      const std::vector<std::string>& attributes) {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    if (vertex == 0) return 0;
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return 0;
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
        return 0;
    }
    return program;
}

} // namespace

std::string GLProgram::defaultBinaryFolder() {
    return FileSystem::joinPath(Sandbox::machineCachesDirectory(), "gl-programs");
}

void GLProgram::setBinaryFolder(const std::string& folder) {
    std::lock_guard lock(gBinaryFolderMutex);
    gBinaryFolder = folder;
}

std::shared_ptr<GLProgram> GLProgram::create(const std::string& vertexSource,
                                             const std::string& fragmentSource,
                                             const std::vector<std::string>& attributes) {
    if (!GLErrors::hasCurrentContext()) {
        TLOG_ERROR("Cannot build a GL program: no current OpenGL context");
        return nullptr;
    }
    // Compiling GLSL makes the driver build its compiler's built-in library (about 8 MB, kept for the
    // process) and takes milliseconds a program: a program this driver linked before is loaded instead.
    const std::string folder = binaryFolder();
    const bool cached = !folder.empty() && binariesSupported();
    const std::string path = cached ? binaryPath(folder, forCurrentContext(vertexSource),
                                                 forCurrentContext(fragmentSource), attributes)
                                    : std::string();
    if (!path.empty()) {
        if (GLuint program = loadBinary(path)) {
            GLErrors::check("GLProgram::create");
            auto result = std::make_shared<GLProgram>(program);
            result->fromBinary_ = true;
            return result;
        }
    }
    GLuint program = compileAndLink(vertexSource, fragmentSource, attributes);
    if (program == 0) return nullptr;
    if (!path.empty()) storeBinary(program, path);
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
