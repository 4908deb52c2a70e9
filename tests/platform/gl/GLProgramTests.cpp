#include "GLTestSupport.h"
#include "platform/gl/GLProgram.h"

namespace {

using GLProgramTest = GLTest;

const char* const kVertex =
    "attribute vec2 a_position; void main() { gl_Position = vec4(a_position, 0.0, 1.0); }";
const char* const kFragment =
    "precision mediump float; uniform vec4 u_color; void main() { gl_FragColor = u_color; }";

TEST_F(GLProgramTest, BuildsAndFindsUniforms) {
    auto program = GLProgram::create(kVertex, kFragment, {"a_position"});
    ASSERT_NE(program, nullptr);
    EXPECT_NE(program->name(), 0u);
    EXPECT_GE(program->uniformLocation("u_color"), 0);
    EXPECT_EQ(program->uniformLocation("u_missing"), -1);
}

TEST_F(GLProgramTest, CompileAndLinkErrorsGiveNull) {
    EXPECT_EQ(GLProgram::create("void main() { syntax error }", kFragment, {}), nullptr);
    EXPECT_EQ(GLProgram::create(kVertex, "void main() { gl_FragColor = undeclared; }", {}), nullptr);
    // A varying the vertex shader never writes does not link.
    EXPECT_EQ(GLProgram::create(kVertex,
                                "precision mediump float; varying vec4 v_missing; "
                                "void main() { gl_FragColor = v_missing; }",
                                {"a_position"}),
              nullptr);
}

} // namespace
