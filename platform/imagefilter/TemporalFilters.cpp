// Operations over a stream of frames: each keeps a frame of its own for the next one. A still picture sent
// again is a stream that does not change, so the buffer and the low pass give it back and the high pass and
// the motion detector give black.

#include "platform/imagefilter/FilterOperations.h"
#include "platform/imagefilter/FilterShaderSupport.h"

using namespace FilterShaderSupport;

namespace FilterOperations {

namespace {

// The running average: the past weighs filterStrength; the first frame stands alone.
FilterPass lowPassPass(const std::string& strength) {
    FilterPass pass = shaderPass("lowPass", R"(
uniform float u_strength;
uniform float u_hasPrevious;
void main() {
    vec4 c = texture2D(u_source, v_uv);
    gl_FragColor = u_hasPrevious > 0.5 ? mix(c, texture2D(u_previous, v_uv), u_strength) : c;
}
)");
    pass.uniforms = [strength](const ShaderFilter& f, const PassUniforms& u) {
        u.set("u_strength", f.floatValue(strength));
        u.set("u_hasPrevious", f.hasPreviousFrame() ? 1.0f : 0.0f);
    };
    return pass;
}

} // namespace

std::shared_ptr<ShaderFilter> buffer() {
    FilterPass pass = shaderPass("buffer", "void main() { gl_FragColor = texture2D(u_previous, v_uv); }\n");
    auto f = std::make_shared<ShaderFilter>("buffer", std::vector<FilterPass>{pass});
    f->setKeptPass(-2);
    return f;
}

std::shared_ptr<ShaderFilter> lowPass() {
    auto f =
        std::make_shared<ShaderFilter>("lowPass", std::vector<FilterPass>{lowPassPass("filterStrength")});
    f->setKeptPass(0);
    f->setFloat("filterStrength", 0.5f);
    return f;
}

std::shared_ptr<ShaderFilter> highPass() {
    auto f = std::make_shared<ShaderFilter>(
        "highPass", std::vector<FilterPass>{lowPassPass("filterStrength"), shaderPass("highPass", R"(
void main() {
    vec4 c = texture2D(u_source, v_uv);
    gl_FragColor = vec4(abs(c.rgb - texture2D(u_input0, v_uv).rgb), 1.0);
}
)")});
    f->setKeptPass(0);
    f->setFloat("filterStrength", 0.5f);
    return f;
}

std::shared_ptr<ShaderFilter> motionDetector() {
    auto f = std::make_shared<ShaderFilter>(
        "motionDetector",
        std::vector<FilterPass>{lowPassPass("lowPassFilterStrength"), shaderPass("motionDetector", R"(
void main() {
    float change = distance(unpremul(texture2D(u_source, v_uv)).rgb, unpremul(texture2D(u_input0, v_uv)).rgb);
    gl_FragColor = vec4(vec3(step(0.1, change)), 1.0);
}
)")});
    f->setKeptPass(0);
    f->setFloat("lowPassFilterStrength", 0.5f);
    return f;
}

} // namespace FilterOperations
