// Operations of two pictures: the background on input 0, the foreground on input 1.

#include <map>

#include "platform/imagefilter/FilterOperations.h"
#include "platform/imagefilter/FilterShaderSupport.h"

using namespace FilterShaderSupport;

namespace FilterOperations {

namespace {

// The 2 is the number of pictures the filter takes. One key names both the filter and its pass;
// FilterContext::program finds programs by key alone, so two different fragments must not share
// one.
std::shared_ptr<ShaderFilter> twoInputFilter(const std::string& key, const std::string& fragment) {
    return std::make_shared<ShaderFilter>(key, std::vector<FilterPass>{shaderPass(key, fragment)}, 2);
}

// The separable and non-separable blend modes of the W3C compositing rules: B(cb, cs) on straight colour,
// then source-over with both alphas, so that the opaque parts show B and the rest composite as usual.
const char* kBlendPrelude = R"(
float lumOf(vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
vec3 clipColour(vec3 c) {
    float l = lumOf(c);
    float n = min(c.r, min(c.g, c.b));
    float x = max(c.r, max(c.g, c.b));
    if (n < 0.0) c = l + (c - l) * l / max(l - n, 1e-5);
    if (x > 1.0) c = l + (c - l) * (1.0 - l) / max(x - l, 1e-5);
    return c;
}
vec3 setLum(vec3 c, float l) { return clipColour(c + (l - lumOf(c))); }
float satOf(vec3 c) { return max(c.r, max(c.g, c.b)) - min(c.r, min(c.g, c.b)); }
vec3 setSat(vec3 c, float s) {
    float lo = min(c.r, min(c.g, c.b));
    float hi = max(c.r, max(c.g, c.b));
    return hi > lo ? (c - lo) * s / (hi - lo) : vec3(0.0);
}
)";

// Maps a mode name to the body of the GLSL function mode(b, s), with b the background and s the
// foreground, both as straight colour. A body may leave 0..1, since blend clamps its result.
const std::map<std::string, std::string>& blendModes() {
    // Bodies choose per channel with step and mix, as a branch could not decide for three channels
    // at once. Overlay with s = 0.5 turns b = 0.25 into 2 * 0.25 * 0.5 = 0.25 and b = 0.75 into 1
    // - 2 * 0.25 * 0.5 = 0.75. In colorBurn a white b wins over a black s, and in colorDodge a
    // black b wins over a white s.
    static const std::map<std::string, std::string> modes{
        {"normal", "return s;"},
        {"add", "return min(b + s, 1.0);"},
        {"divide", "return clamp(b / max(s, vec3(1e-3)), 0.0, 1.0);"},
        {"multiply", "return b * s;"},
        {"overlay", "return mix(2.0 * b * s, 1.0 - 2.0 * (1.0 - b) * (1.0 - s), step(0.5, b));"},
        {"lighten", "return max(b, s);"},
        {"darken", "return min(b, s);"},
        {"screen", "return b + s - b * s;"},
        {"colorBurn", "return mix(vec3(0.0), 1.0 - min(vec3(1.0), (1.0 - b) / max(s, vec3(1e-5))), "
                      "step(1e-5, s)) * (1.0 - step(1.0, b)) + step(1.0, b);"},
        {"colorDodge", "return mix(min(vec3(1.0), b / max(1.0 - s, vec3(1e-5))), vec3(1.0), step(1.0, s)) * "
                       "step(1e-5, b);"},
        {"linearBurn", "return max(b + s - 1.0, 0.0);"},
        {"difference", "return abs(b - s);"},
        {"subtract", "return max(b - s, 0.0);"},
        {"exclusion", "return b + s - 2.0 * b * s;"},
        {"hardLight", "return mix(2.0 * b * s, 1.0 - 2.0 * (1.0 - b) * (1.0 - s), step(0.5, s));"},
        {"softLight", R"(vec3 d = mix(((16.0 * b - 12.0) * b + 4.0) * b, sqrt(b), step(0.25, b));
        return mix(b - (1.0 - 2.0 * s) * b * (1.0 - b), b + (2.0 * s - 1.0) * (d - b), step(0.5, s));)"},
        {"color", "return setLum(s, lumOf(b));"},
        {"hue", "return setLum(setSat(s, satOf(b)), lumOf(b));"},
        {"saturation", "return setLum(setSat(b, satOf(s)), lumOf(b));"},
        {"luminosity", "return setLum(b, lumOf(s));"},
    };
    return modes;
}

} // namespace

// The alphas already weight the sum in rgb, so it comes out premultiplied and needs no premul
// call. Multiplying 0.5 by 0.5 on an opaque background with a half-opaque foreground gives 0.5 *
// 0.25 + 0.5 * 0.5 = 0.375. A clear background leaves the plain foreground.
std::shared_ptr<ShaderFilter> blend(const std::string& mode) {
    auto found = blendModes().find(mode);
    // An unknown mode gives a null filter, which the caller has to check for.
    if (found == blendModes().end()) return nullptr;
    // The mode's name goes into the key, because each mode builds a different program from the
    // same frame.
    return twoInputFilter(mode + "Blend", std::string(kBlendPrelude) + "vec3 mode(vec3 b, vec3 s) {\n    " +
                                              found->second + R"(
}
void main() {
    vec4 back = unpremul(texture2D(u_input0, v_uv));
    vec4 fore = unpremul(texture2D(u_input1, v_uv));
    vec3 mixed = (1.0 - back.a) * fore.rgb + back.a * clamp(mode(back.rgb, fore.rgb), 0.0, 1.0);
    float a = fore.a + back.a * (1.0 - fore.a);
    vec3 rgb = fore.a * mixed + (1.0 - fore.a) * back.a * back.rgb;
    gl_FragColor = vec4(rgb, a);
}
)");
}

// The result keeps the background's alpha, so nothing of the foreground shows where the background
// is clear. The foreground's share is its alpha times mix: 0.5 * 0.5 gives a quarter.
std::shared_ptr<ShaderFilter> alphaBlend() {
    auto f = twoInputFilter("alphaBlend", R"(
uniform float u_mix;
void main() {
    vec4 back = unpremul(texture2D(u_input0, v_uv));
    vec4 fore = unpremul(texture2D(u_input1, v_uv));
    gl_FragColor = premul(vec4(mix(back.rgb, fore.rgb, fore.a * u_mix), back.a));
}
)");
    f->setFloat("mix", 0.5f);
    return f;
}

// Both samples stay premultiplied: a linear mix of premultiplied colours is correct as it stands,
// alpha included. A mix of 0 gives the background, 1 the foreground.
std::shared_ptr<ShaderFilter> dissolveBlend() {
    auto f = twoInputFilter("dissolveBlend", R"(
uniform float u_mix;
void main() { gl_FragColor = mix(texture2D(u_input0, v_uv), texture2D(u_input1, v_uv), u_mix); }
)");
    f->setFloat("mix", 0.5f);
    return f;
}

std::shared_ptr<ShaderFilter> poissonBlend() {
    // Jacobi steps of the Poisson equation: the result keeps the foreground's gradients (its Laplacian)
    // where the foreground is opaque and meets the background at the edges; mix weighs it against the
    // background.
    std::vector<FilterPass> passes;
    // A step sets a pixel to a quarter of its four neighbours' sum plus the foreground's
    // Laplacian: neighbours of 0.4 and a Laplacian of 0.2 give (1.6 + 0.2) / 4 = 0.45. Pixels with
    // a clear foreground keep their value and act as the fixed border. Information moves one pixel
    // per step, so ten steps carry the border's colour ten pixels inwards. The steps share one key
    // because their source is the same.
    for (int i = 0; i < 10; ++i)
        passes.push_back(shaderPass("poissonStep", R"(
void main() {
    vec4 current = texture2D(u_input0, v_uv);
    vec4 fore = texture2D(u_input1, v_uv);
    vec2 dx = vec2(u_texel.x, 0.0), dy = vec2(0.0, u_texel.y);
    vec4 neighbours = texture2D(u_input0, v_uv + dx) + texture2D(u_input0, v_uv - dx) +
                      texture2D(u_input0, v_uv + dy) + texture2D(u_input0, v_uv - dy);
    vec4 laplacian = 4.0 * fore - (texture2D(u_input1, v_uv + dx) + texture2D(u_input1, v_uv - dx) +
                                   texture2D(u_input1, v_uv + dy) + texture2D(u_input1, v_uv - dy));
    gl_FragColor = fore.a > 0.0 ? clamp((neighbours + laplacian) * 0.25, 0.0, 1.0) : current;
}
)",
                                    true));
    // By now u_input0 holds the relaxed picture, so the untouched background has to come from
    // u_source.
    passes.push_back(shaderPass("poissonMix", R"(
uniform float u_mix;
void main() { gl_FragColor = mix(texture2D(u_source, v_uv), texture2D(u_input0, v_uv), u_mix); }
)"));
    auto f = std::make_shared<ShaderFilter>("poissonBlend", passes, 2);
    f->setFloat("mix", 0.5f);
    return f;
}

// The mask's weight is its luminance times its alpha: a mid grey of 0.5 at alpha 0.5 keeps a
// quarter of the picture. backgroundColor is given as straight colour and is premultiplied first,
// to match the picture it is mixed with.
std::shared_ptr<ShaderFilter> mask() {
    // The background shows where the foreground (the mask) is light; backgroundColor where it is dark.
    auto f = twoInputFilter("mask", R"(
uniform vec4 u_backgroundColor;
void main() {
    vec4 picture = texture2D(u_input0, v_uv);
    vec4 m = unpremul(texture2D(u_input1, v_uv));
    float keep = luma(m.rgb) * m.a;
    gl_FragColor = mix(premul(u_backgroundColor), picture, keep);
}
)");
    // With this default the dark parts of the mask become transparent.
    f->setVector("backgroundColor", {0, 0, 0, 0});
    return f;
}

// Here input 0 is the picture with the key colour and input 1 is what shows through it. The key
// test needs straight colour, whereas the mix works on the premultiplied samples.
std::shared_ptr<ShaderFilter> chromaKeyBlend() {
    auto f = twoInputFilter("chromaKeyBlend", std::string(kChromaKeyKeep) + R"(
void main() {
    vec4 c = unpremul(texture2D(u_input0, v_uv));
    float keep = chromaKeyKeep(c.rgb);
    gl_FragColor = mix(texture2D(u_input1, v_uv), texture2D(u_input0, v_uv), keep);
}
)");
    setDefaults(*f, {{"thresholdSensitivity", {0.4f}}, {"smoothing", {0.1f}}, {"colorToReplace", {0, 1, 0}}});
    return f;
}

} // namespace FilterOperations
