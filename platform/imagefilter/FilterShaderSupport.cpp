#include "platform/imagefilter/FilterShaderSupport.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include <fmt/format.h>

#include "platform/imagefilter/FilterOperations.h"

namespace FilterShaderSupport {

FilterPass colourPass(const std::string& key, const std::string& body) {
    FilterPass pass = shaderPass(key, body + R"(
void main() {
    gl_FragColor = premul(clamp(apply(straight(v_uv)), 0.0, 1.0));
}
)");
    // A body reading more than its own pixel (other texels, its place in the picture) is drawn on its own.
    static const std::regex passWide(
        R"(\b(u_input0|u_input1|u_source|u_previous|u_texel|u_size|u_outputSize|v_uv|gl_FragCoord|texture2D|sampler2D)\b)");
    if (!std::regex_search(body, passWide)) pass.colourBody = body;
    return pass;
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

std::vector<FilterPass> separableBlurPasses(const std::string& key, const std::string& radiusParameter,
                                            std::vector<float> (*weights)(int radius)) {
    // The taps are written out for the radius and read nearest: on a CPU rasteriser a loop with a variable
    // end, or linear samples standing for two taps each, cost twice as much as 2r + 1 exact reads.
    // Shader literals in the C locale whatever the process's locale.
    auto number = [](float v) { return fmt::format("{:.9f}", v); };
    auto build = [key, radiusParameter, weights, number](bool vertical) {
        return [=](const ShaderFilter& filter) {
            int radius = std::clamp(int(std::lround(filter.floatValue(radiusParameter))), 0, 32);
            std::vector<float> full = weights(radius); // 2r+1 weights
            std::string step = vertical ? "vec2(0.0, u_texel.y)" : "vec2(u_texel.x, 0.0)";
            std::string body = "void main() {\n    vec4 sum = texture2D(u_input0, v_uv) * " +
                               number(full[size_t(radius)]) + ";\n";
            for (int i = 1; i <= radius; ++i)
                body += "    sum += (texture2D(u_input0, v_uv + " + step + " * " + number(float(i)) +
                        ") + texture2D(u_input0, v_uv - " + step + " * " + number(float(i)) + ")) * " +
                        number(full[size_t(radius + i)]) + ";\n";
            body += "    gl_FragColor = sum;\n}\n";
            return std::pair<std::string, std::string>(key + (vertical ? "V" : "H") + std::to_string(radius),
                                                       body);
        };
    };
    FilterPass horizontal = shaderPass(key + "H", "");
    FilterPass vertical = shaderPass(key + "V", "");
    horizontal.build = build(false);
    horizontal.nearest = vertical.nearest = true;
    vertical.build = build(true);
    return {horizontal, vertical};
}

std::vector<float> boxWeights(int radius) {
    return std::vector<float>(size_t(2 * radius + 1), 1.0f / float(2 * radius + 1));
}

void setDefaults(ShaderFilter& filter,
                 const std::vector<std::pair<std::string, std::vector<float>>>& values) {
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
