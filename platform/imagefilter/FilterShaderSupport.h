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
// Sets the defaults in order (name, value).
void setDefaults(ShaderFilter& filter, const std::vector<std::pair<std::string, std::vector<float>>>& values);

} // namespace FilterShaderSupport
