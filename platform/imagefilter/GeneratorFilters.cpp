// Operations that make a picture of their own: noise, and the Voronoi map with its consumer.

#include <cmath>

#include "platform/imagefilter/FilterOperations.h"
#include "platform/imagefilter/FilterShaderSupport.h"

using namespace FilterShaderSupport;

namespace FilterOperations {

std::shared_ptr<ShaderFilter> perlinNoise() {
    // Gradient noise on a lattice `scale` cells across, from an arithmetic hash (the same on every driver),
    // faded with the quintic curve and mapped from colorStart to colorFinish.
    auto f =
        std::make_shared<ShaderFilter>("perlinNoise", std::vector<FilterPass>{shaderPass("perlinNoise", R"(
uniform float u_scale;
uniform vec4 u_colorStart;
uniform vec4 u_colorFinish;
vec2 gradient(vec2 cell) {
    float h = fract(sin(mod(dot(cell, vec2(127.1, 311.7)), 6283.1853)) * 43758.5453);
    float a = h * 6.2831853;
    return vec2(cos(a), sin(a));
}
float noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = p - i;
    vec2 u = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    float a = dot(gradient(i), f);
    float b = dot(gradient(i + vec2(1.0, 0.0)), f - vec2(1.0, 0.0));
    float c = dot(gradient(i + vec2(0.0, 1.0)), f - vec2(0.0, 1.0));
    float d = dot(gradient(i + vec2(1.0, 1.0)), f - vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}
void main() {
    float n = clamp(noise(v_uv * u_scale) * 0.7071 + 0.5, 0.0, 1.0);
    gl_FragColor = premul(mix(u_colorStart, u_colorFinish, n));
}
)")});
    setDefaults(*f, {{"scale", {8}}, {"colorStart", {0, 0, 0, 1}}, {"colorFinish", {1, 1, 1, 1}}});
    return f;
}

namespace {

// Seed positions are stored exactly in 16 bits per axis: n = round(v * 65534) + 1, 0 meaning no seed.
const char* kVoronoiCoding = R"(
vec2 encodeAxis(float v) {
    float n = floor(clamp(v, 0.0, 1.0) * 65534.0 + 0.5) + 1.0;
    float hi = floor(n / 256.0);
    return vec2(hi, n - hi * 256.0) / 255.0;
}
vec4 encodeSeed(vec2 p) { return vec4(encodeAxis(p.x), encodeAxis(p.y)); }
float decodeAxis(vec2 c) { return floor(c.x * 255.0 + 0.5) * 256.0 + floor(c.y * 255.0 + 0.5); }
bool hasSeed(vec4 c) { return decodeAxis(c.rg) > 0.0; }
vec2 decodeSeed(vec4 c) { return (vec2(decodeAxis(c.rg), decodeAxis(c.ba)) - 1.0) / 65534.0; }
)";

} // namespace

std::shared_ptr<ShaderFilter> jfaVoronoi(int width, int height) {
    // Seeds: every pixel of the input that is not black, placed at its centre. Then jump flooding: each pass
    // looks at 9 pixels `step` apart and keeps the nearest seed among them, halving the step down to 1.
    std::vector<FilterPass> passes{shaderPass("voronoiSeeds", std::string(kVoronoiCoding) + R"(
void main() {
    // Only the output pixel that holds a seed pixel's centre carries it.
    vec2 centre = (floor(v_uv * u_size) + 0.5) / u_size;
    vec2 offset = abs(centre - v_uv) * u_outputSize;
    vec4 c = texture2D(u_input0, v_uv);
    bool here = offset.x <= 0.5 && offset.y <= 0.5;
    gl_FragColor = here && max(c.r, max(c.g, c.b)) > 0.0 ? encodeSeed(centre) : vec4(0.0);
}
)",
                                              true)};
    passes[0].size = [width, height](const ShaderFilter&, int, int) {
        return std::pair<int, int>(width, height);
    };
    int step = 1;
    while (step * 2 < std::max(width, height))
        step *= 2;
    for (; step >= 1; step /= 2) {
        FilterPass pass = shaderPass("voronoiJump", std::string(kVoronoiCoding) + R"(
uniform float u_step;
void main() {
    vec2 aspect = vec2(1.0, u_size.y / u_size.x);
    vec4 best = vec4(0.0);
    float bestDistance = 1e9;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            vec4 c = texture2D(u_input0, v_uv + vec2(float(x), float(y)) * u_step * u_texel);
            if (!hasSeed(c)) continue;
            float d = distance(decodeSeed(c) * aspect, v_uv * aspect);
            if (d < bestDistance) { bestDistance = d; best = c; }
        }
    gl_FragColor = best;
}
)",
                                     true);
        float s = float(step);
        pass.uniforms = [s](const ShaderFilter&, const PassUniforms& u) { u.set("u_step", s); };
        passes.push_back(pass);
    }
    return std::make_shared<ShaderFilter>("jfaVoronoi", passes);
}

std::shared_ptr<ShaderFilter> voronoiConsumer() {
    auto f = std::make_shared<ShaderFilter>(
        "voronoiConsumer",
        std::vector<FilterPass>{shaderPass("voronoiConsumer", std::string(kVoronoiCoding) + R"(
void main() {
    vec4 seed = texture2D(u_input1, v_uv);
    gl_FragColor = hasSeed(seed) ? texture2D(u_input0, decodeSeed(seed)) : vec4(0.0);
}
)",
                                           true)},
        2);
    return f;
}

} // namespace FilterOperations
