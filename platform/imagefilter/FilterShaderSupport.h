#pragma once
// Builders the operation files share (internal to the library).

#include <memory>
#include <string>
#include <vector>

#include "platform/imagefilter/ShaderFilter.h"

namespace FilterShaderSupport {

// A per-pixel pass: `body` defines `vec4 apply(vec4 c)` on straight colour; the result is clamped and
// premultiplied.
FilterPass colourPass(const std::string& key, const std::string& body);
std::shared_ptr<ShaderFilter> colourFilter(const std::string& key, const std::string& body);
// A plain pass of a whole fragment shader.
FilterPass shaderPass(const std::string& key, const std::string& fragment, bool nearest = false);
// The two passes of a separable blur whose half kernel (centre first) comes from the parameter
// `radiusParameter` through `weights`.
std::vector<FilterPass> separableBlurPasses(const std::string& key, const std::string& radiusParameter,
                                            std::vector<float> (*weights)(int radius));
std::vector<float> boxWeights(int radius);
// How much of a straight colour the chroma key keeps (chromaKeyKeep(rgb), 0 at the key colour): distance in
// the chroma plane (Cb, Cr) from u_colorToReplace, transparent within u_thresholdSensitivity, then a soft
// edge u_smoothing wide.
inline constexpr const char* kChromaKeyKeep = R"(
uniform float u_thresholdSensitivity;
uniform float u_smoothing;
uniform vec3 u_colorToReplace;
vec2 chroma(vec3 c) { return vec2(dot(c, vec3(-0.1687, -0.3313, 0.5)), dot(c, vec3(0.5, -0.4187, -0.0813))); }
float chromaKeyKeep(vec3 rgb) {
    float d = distance(chroma(rgb), chroma(u_colorToReplace));
    return smoothstep(u_thresholdSensitivity, u_thresholdSensitivity + u_smoothing, d);
}
)";

// Sets the defaults in order (name, value).
void setDefaults(ShaderFilter& filter, const std::vector<std::pair<std::string, std::vector<float>>>& values);

} // namespace FilterShaderSupport
