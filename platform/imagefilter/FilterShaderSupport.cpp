#include "platform/imagefilter/FilterShaderSupport.h"

#include <algorithm>
#include <cmath>

#include "platform/imagefilter/FilterOperations.h"

namespace FilterShaderSupport {

FilterPass colourPass(const std::string& key, const std::string& body) {
    return shaderPass(key, body + R"(
void main() {
    gl_FragColor = premul(clamp(apply(straight(v_uv)), 0.0, 1.0));
}
)");
}

std::shared_ptr<ShaderFilter> colourFilter(const std::string& key, const std::string& body) {
    return std::make_shared<ShaderFilter>(key, std::vector<FilterPass>{colourPass(key, body)});
}

FilterPass shaderPass(const std::string& key, const std::string& fragment, bool nearest) {
    FilterPass pass;
    pass.key = key;
    pass.fragment = fragment;
    pass.nearest = nearest;
    return pass;
}

// Up to 32 pixels each side: pairs of taps are read as one linear sample between them, so 17 reads.
constexpr int kSeparableTaps = 17;

std::vector<FilterPass> separableBlurPasses(const std::string& key, const std::string& radiusParameter,
                                            std::vector<float> (*weights)(int radius)) {
    const std::string body = R"(
uniform float u_weights[17];
uniform float u_offsets[17];
uniform float u_count;
void main() {
    vec4 sum = texture2D(u_input0, v_uv) * u_weights[0];
    for (int i = 1; i < 17; ++i) {
        if (float(i) >= u_count) break;
        vec2 d = STEP * u_offsets[i];
        sum += (texture2D(u_input0, v_uv + d) + texture2D(u_input0, v_uv - d)) * u_weights[i];
    }
    gl_FragColor = sum;
}
)";
    auto uniforms = [radiusParameter, weights](const ShaderFilter& filter, const PassUniforms& u) {
        int radius = std::clamp(int(std::lround(filter.floatValue(radiusParameter))), 0, 32);
        std::vector<float> full = weights(radius); // 2r+1 weights
        std::vector<float> w(kSeparableTaps, 0), o(kSeparableTaps, 0);
        w[0] = full[size_t(radius)];
        int count = 1;
        for (int i = 1; i <= radius; i += 2) {
            float w1 = full[size_t(radius + i)];
            float w2 = i + 1 <= radius ? full[size_t(radius + i + 1)] : 0.0f;
            w[size_t(count)] = w1 + w2;
            o[size_t(count)] = w1 + w2 > 0 ? (float(i) * w1 + float(i + 1) * w2) / (w1 + w2) : float(i);
            ++count;
        }
        u.setArray("u_weights", w);
        u.setArray("u_offsets", o);
        u.set("u_count", float(count));
    };
    auto replace = [&](const std::string& step) {
        std::string s = body;
        s.replace(s.find("STEP"), 4, step);
        return s;
    };
    FilterPass horizontal = shaderPass(key + "H", replace("vec2(u_texel.x, 0.0)"));
    FilterPass vertical = shaderPass(key + "V", replace("vec2(0.0, u_texel.y)"));
    horizontal.uniforms = vertical.uniforms = uniforms;
    return {horizontal, vertical};
}

std::vector<float> boxWeights(int radius) {
    return std::vector<float>(size_t(2 * radius + 1), 1.0f / float(2 * radius + 1));
}

void setDefaults(ShaderFilter& filter, const std::vector<std::pair<std::string, std::vector<float>>>& values) {
    for (const auto& [name, v] : values)
        filter.setVector(name, v);
}

} // namespace FilterShaderSupport

std::vector<float> FilterOperations::gaussianWeights(int radius) {
    if (radius <= 0) return {1.0f};
    double sigma = radius / 3.0;
    std::vector<double> w(size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        w[size_t(i + radius)] = std::exp(-(i * i) / (2 * sigma * sigma));
        sum += w[size_t(i + radius)];
    }
    std::vector<float> out;
    for (double v : w)
        out.push_back(float(v / sum));
    return out;
}
