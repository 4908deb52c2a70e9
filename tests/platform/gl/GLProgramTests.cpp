/*
 * Builds small shader programs, draws with them into a 4x4 target and reads the colour back, and
 * checks what happens to program binaries kept on disk between builds. The plain cases need no
 * more than the shared headless context; the stored ones point GLProgram at a folder inside a
 * temporary directory and judge it by the files that appear there and by fromBinary(). That folder
 * is a static setting of GLProgram, not part of one program, so the fixture puts the default back
 * after each test. Cases that count on stored files skip themselves when the driver leaves none.
 */
#include "GLTestSupport.h"
#include "platform/core/FileSystem.h"
#include "platform/gl/GLProgram.h"
#include "support/TempDir.h"

#include <GLES2/gl2.h>
#include <filesystem>
#include <unistd.h>

namespace {

using GLProgramTest = GLTest;

// Passes the position straight through as clip coordinates, so corners at -1 and 1 reach the edges
// of the viewport.
const char* const kVertex =
    "attribute vec2 a_position; void main() { gl_Position = vec4(a_position, 0.0, 1.0); }";
// One flat colour from a uniform, so a single pixel tells which colour was set. The precision line
// is needed: GLSL ES gives fragment shaders no default precision for floats.
const char* const kFragment =
    "precision mediump float; uniform vec4 u_color; void main() { gl_FragColor = u_color; }";

TEST_F(GLProgramTest, BuildsAndFindsUniforms) {
    auto program = GLProgram::create(kVertex, kFragment, {"a_position"});
    ASSERT_NE(program, nullptr);
    EXPECT_NE(program->name(), 0u);
    // 0 is a valid location, so the check is for 0 or more; -1 is GL's answer for a name that is
    // no active uniform.
    EXPECT_GE(program->uniformLocation("u_color"), 0);
    EXPECT_EQ(program->uniformLocation("u_missing"), -1);
}

TEST_F(GLProgramTest, CompileAndLinkErrorsGiveNull) {
    // One broken stage is enough for null: here the vertex shader does not parse, next the
    // fragment shader uses a name it never declared.
    EXPECT_EQ(GLProgram::create("void main() { syntax error }", kFragment, {}), nullptr);
    EXPECT_EQ(GLProgram::create(kVertex, "void main() { gl_FragColor = undeclared; }", {}), nullptr);
    // A varying the vertex shader never writes does not link.
    EXPECT_EQ(GLProgram::create(kVertex,
                                "precision mediump float; varying vec4 v_missing; "
                                "void main() { gl_FragColor = v_missing; }",
                                {"a_position"}),
              nullptr);
}

// Stored programs go to a folder of the test's own, not the machine's caches.
class GLProgramBinaryTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Runs even where the base SetUp skipped, since a skip returns from that function alone;
        // nothing here may use the context without checking it.
        GLProgram::setBinaryFolder(folder_.string());
    }
    void TearDown() override {
        // The setting outlives the fixture, so without this later tests in the process would go on
        // using a temporary folder.
        GLProgram::setBinaryFolder(GLProgram::defaultBinaryFolder());
        GLTest::TearDown();
    }

    // The folder may not exist yet. With the error code given, opening it then yields an empty
    // list instead of throwing, which the tests read as nothing stored.
    std::vector<std::filesystem::path> storedFiles() const {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder_, ec))
            files.push_back(entry.path());
        return files;
    }

    // The colour a full-target triangle pair drawn with `program` leaves.
    static std::shared_ptr<UIImage> drawWith(const GLProgram& program, const float (&color)[4]) {
        // A null image is passed on as the result; pixelNear turns it into a failed check.
        auto target = GLRenderTarget::create(4, 4, false);
        if (!target) return nullptr;
        target->bind();
        glViewport(0, 0, 4, 4);
        program.use();
        glUniform4fv(program.uniformLocation("u_color"), 1, color);
        // As a strip, corners 0, 1, 2 and 1, 2, 3 make two triangles that cover the whole
        // viewport.
        const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        // With no buffer bound, GL takes the pointer below as client memory; with one bound, it
        // would take it as an offset into that buffer. The array must stay alive until the draw
        // call.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // Counts on a_position being attribute 0, the first name in the list the callers give to
        // create.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
        glEnableVertexAttribArray(0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(0);
        return target->readPixels();
    }

    // Declared before folder_, which is built from it: members are initialised in the order they
    // are declared.
    TempDir temp_{"gl-programs"};
    // Not made yet: the first stored program makes it.
    const std::filesystem::path folder_ = temp_ / "programs";
};

TEST_F(GLProgramBinaryTest, ALinkedProgramIsStoredAndLoadedNextTime) {
    auto compiled = GLProgram::create(kVertex, kFragment, {"a_position"});
    ASSERT_NE(compiled, nullptr);
    if (storedFiles().empty()) GTEST_SKIP() << "This driver hands out no program binaries";
    // The folder started empty, so the first build had nothing to load and must have come from
    // source.
    EXPECT_FALSE(compiled->fromBinary());
    ASSERT_EQ(storedFiles().size(), 1u);

    auto loaded = GLProgram::create(kVertex, kFragment, {"a_position"});
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->fromBinary());
    EXPECT_GE(loaded->uniformLocation("u_color"), 0);
    // Both programs draw, each with its own colour, so the loaded one is shown to work and the
    // compiled one to be unharmed by it.
    EXPECT_TRUE(pixelNear(drawWith(*loaded, {0, 0, 1, 1}), 2, 2, kBlue));
    EXPECT_TRUE(pixelNear(drawWith(*compiled, {0, 1, 0, 1}), 2, 2, kGreen));

    // Other sources are another program, stored beside it.
    auto other = GLProgram::create(kVertex, kFragment, {"a_other"});
    // The shaders are the same and the attribute list alone differs, so that list has to count in
    // telling stored programs apart. Binding a name the shader lacks is no link error in GL.
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->fromBinary());
    EXPECT_EQ(storedFiles().size(), 2u);
}

TEST_F(GLProgramBinaryTest, ADamagedStoredProgramIsCompiledAgainAndReplaced) {
    ASSERT_NE(GLProgram::create(kVertex, kFragment, {"a_position"}), nullptr);
    if (storedFiles().empty()) GTEST_SKIP() << "This driver hands out no program binaries";
    const std::filesystem::path stored = storedFiles().front();
    // Read once, before any damage, so each case below starts from the good bytes and not from the
    // previous case's.
    const Data good = *FileSystem::readFile(stored.string());

    const std::vector<std::pair<const char*, Data>> damages = {
        {"empty", {}},
        {"a format and nothing else", Data(good.begin(), good.begin() + 4)},
        {"cut short", Data(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))},
        {"another format",
         [&] {
             Data bytes = good;
             // XOR with a value other than zero is sure to change the byte, here the first of the
             // four that hold the format.
             bytes[0] ^= 0x5a;
             return bytes;
         }()},
        {"bytes changed inside",
         [&] {
             Data bytes = good;
             // Starts past the format, which stays valid, and inverts bytes 16, 23, 30 and so on,
             // so the damage lies in the binary itself.
             for (std::size_t i = 16; i < bytes.size(); i += 7)
                 bytes[i] ^= 0xff;
             return bytes;
         }()},
    };
    // Each round overwrites the stored file, builds from source because the file is unusable, and
    // builds once more to see that a good binary is back in its place.
    for (const auto& [what, bytes] : damages) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(FileSystem::writeFileAtomically(stored.string(), bytes));
        auto program = GLProgram::create(kVertex, kFragment, {"a_position"});
        ASSERT_NE(program, nullptr);
        EXPECT_FALSE(program->fromBinary());
        EXPECT_TRUE(pixelNear(drawWith(*program, {1, 0, 0, 1}), 1, 1, kRed));
        // The fresh binary replaced the damaged one.
        auto again = GLProgram::create(kVertex, kFragment, {"a_position"});
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->fromBinary());
    }
}

TEST_F(GLProgramBinaryTest, AFolderThatCannotBeMadeOnlyCostsTheStoring) {
    // A regular file where the folder would be.
    ASSERT_TRUE(FileSystem::writeFileAtomically(folder_.string() + "-file", std::string("not a folder")));
    // The parent of this path is a regular file, so no folder can be made under it.
    GLProgram::setBinaryFolder(folder_.string() + "-file/programs");
    auto program = GLProgram::create(kVertex, kFragment, {"a_position"});
    // Removed before the assertions, since a failed ASSERT returns at once and would leave the
    // file behind.
    std::filesystem::remove(folder_.string() + "-file");
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->fromBinary());
    EXPECT_TRUE(pixelNear(drawWith(*program, {0, 0, 1, 1}), 0, 0, kBlue));

    GLProgram::setBinaryFolder("");
    auto unstored = GLProgram::create(kVertex, kFragment, {"a_position"});
    ASSERT_NE(unstored, nullptr);
    EXPECT_FALSE(unstored->fromBinary());
}

// The driver's compiler code, handed back once the first programs drew, is mapped again by the next compile.
TEST_F(GLProgramBinaryTest, AProgramCompiledAfterTheCompilerCodeWasDroppedDraws) {
    auto first = GLProgram::create(kVertex, kFragment, {"a_position"});
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(pixelNear(drawWith(*first, {0, 1, 0, 1}), 2, 2, kGreen));
    GLContext::dropDriverCompilerCode();

    // Another source: compiled, not loaded from the first one's stored binary.
    auto later = GLProgram::create(kVertex, std::string(kFragment) + "\n// later", {"a_position"});
    // The added GLSL comment changes the source text but not what is drawn, so the program is new
    // to the store and still gives the plain colour.
    ASSERT_NE(later, nullptr);
    EXPECT_FALSE(later->fromBinary());
    EXPECT_TRUE(pixelNear(drawWith(*later, {0, 0, 1, 1}), 2, 2, kBlue));
    GLContext::dropDriverCompilerCode();
    // A program linked before both drops still draws: running it does not need the compiler's
    // code.
    EXPECT_TRUE(pixelNear(drawWith(*first, {0, 1, 0, 1}), 2, 2, kGreen));
}

} // namespace
