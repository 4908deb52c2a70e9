// Operations that read a neighbourhood of each pixel: blurs, edges, morphology, detectors.

#include <algorithm>
#include <cmath>

#include "platform/imagefilter/FilterOperations.h"
#include "platform/imagefilter/FilterShaderSupport.h"

using namespace FilterShaderSupport;

namespace FilterOperations {

namespace {

std::shared_ptr<ShaderFilter> passesFilter(const std::string& key, std::vector<FilterPass> passes) {
    return std::make_shared<ShaderFilter>(key, std::move(passes));
}

// The 3 x 3 luminances around the pixel, as named in the shaders below (tl, t, tr, l, c, r, bl, b, br).
const char* kNeighbourLuma = R"(
float lumaAt(vec2 uv) { return luma(straight(uv).rgb); }
#define NEIGHBOURS \
    vec2 tx = u_texel * u_spacing; \
    float tl = lumaAt(v_uv + vec2(-tx.x, -tx.y)); float t = lumaAt(v_uv + vec2(0.0, -tx.y)); \
    float tr = lumaAt(v_uv + vec2(tx.x, -tx.y)); float l = lumaAt(v_uv + vec2(-tx.x, 0.0)); \
    float c = lumaAt(v_uv); float r = lumaAt(v_uv + vec2(tx.x, 0.0)); \
    float bl = lumaAt(v_uv + vec2(-tx.x, tx.y)); float b = lumaAt(v_uv + vec2(0.0, tx.y)); \
    float br = lumaAt(v_uv + vec2(tx.x, tx.y));
uniform float u_spacing;
)";

// The prefix must come first, because the body uses the NEIGHBOURS macro and lumaAt. The macro
// declares its names as locals, so a body expands it inside the function that reads them.
std::string neighbourShader(const std::string& body) {
    return std::string(kNeighbourLuma) + body;
}

FilterPass neighbourPass(const std::string& key, const std::string& body) {
    FilterPass pass = shaderPass(key, neighbourShader(body), true);
    // No uniform is called u_texelSpacing, so the parameter is passed on here as u_spacing, and
    // asking for it also marks it as used. When unset it must become 1: floatValue alone would
    // give 0, all nine samples would fall on the centre and every gradient would be zero.
    pass.uniforms = [](const ShaderFilter& f, const PassUniforms& u) {
        u.set("u_spacing", f.hasParameter("texelSpacing") ? f.floatValue("texelSpacing") : 1.0f);
    };
    return pass;
}

// Sobel magnitude times edgeStrength, as grey.
const char* kSobelBody = R"(
uniform float u_edgeStrength;
float sobel() {
    NEIGHBOURS
    float h = -tl - 2.0 * t - tr + bl + 2.0 * b + br;
    float v = -bl - 2.0 * l - tl + br + 2.0 * r + tr;
    return length(vec2(h, v)) * u_edgeStrength;
}
)";

// `declarations` go before main (uniforms the result reads).
FilterPass sobelPass(const std::string& key, const std::string& result,
                     const std::string& declarations = "") {
    // `result` is a statement that reads the magnitude m and writes gl_FragColor. Since main is
    // assembled here, anything else it reads has to arrive through `declarations`.
    return neighbourPass(key, std::string(kSobelBody) + declarations + "void main() { float m = sobel(); " +
                                  result + " }\n");
}

// Both directions read their radius from the parameter named here, so a filter built on these
// passes has to give that parameter a default.
std::vector<FilterPass> gaussianPasses(const std::string& key, const std::string& radiusParameter) {
    return separableBlurPasses(key, radiusParameter, &gaussianWeights);
}

} // namespace

// Adds the difference between the pixel and the mean of its four direct neighbours, times the
// sharpness. With sharpness 1, a centre of 0.5 and neighbours of 0.4, k is 0.25 and the result is
// 0.5 * 2 - 1.6 * 0.25 = 0.6. Flat areas do not change. Colour is capped at alpha because the
// pixels are premultiplied.
std::shared_ptr<ShaderFilter> sharpen() {
    auto f = passesFilter("sharpen", {shaderPass("sharpen", R"(
uniform float u_sharpness;
void main() {
    vec4 c = texture2D(u_input0, v_uv);
    vec4 n = texture2D(u_input0, v_uv + vec2(-u_texel.x, 0.0)) + texture2D(u_input0, v_uv + vec2(u_texel.x, 0.0)) +
             texture2D(u_input0, v_uv + vec2(0.0, -u_texel.y)) + texture2D(u_input0, v_uv + vec2(0.0, u_texel.y));
    float k = u_sharpness * 0.25;
    vec4 s = c * (1.0 + 4.0 * k) - n * k;
    gl_FragColor = clamp(vec4(min(s.rgb, vec3(c.a)), c.a), 0.0, 1.0);
}
)",
                                                 true)});
    // At 0 the neighbours have no weight and the picture passes through unchanged.
    f->setFloat("sharpness", 0);
    return f;
}

std::shared_ptr<ShaderFilter> unsharpMask() {
    auto passes = gaussianPasses("unsharpBlur", "blurRadiusInPixels");
    // Pushes each pixel away from its blurred value: at intensity 1, a sharp 0.6 over a blurred
    // 0.5 becomes 0.6 * 2 - 0.5 = 0.7. u_source supplies the unblurred picture, since u_input0
    // holds the blur by this pass. Alpha stays that of the sharp picture, and colour is capped at
    // it.
    passes.push_back(shaderPass("unsharpMask", R"(
uniform float u_intensity;
void main() {
    vec4 sharp = texture2D(u_source, v_uv);
    vec4 blurred = texture2D(u_input0, v_uv);
    vec4 s = sharp * (1.0 + u_intensity) - blurred * u_intensity;
    gl_FragColor = clamp(vec4(min(s.rgb, vec3(sharp.a)), sharp.a), 0.0, 1.0);
}
)"));
    auto f = passesFilter("unsharpMask", passes);
    setDefaults(*f, {{"intensity", {1}}, {"blurRadiusInPixels", {4}}});
    return f;
}

std::shared_ptr<ShaderFilter> adaptiveThreshold() {
    // Grey, then its local mean (a box blur), then black where a pixel is darker than its mean by 0.05.
    auto passes = std::vector<FilterPass>{
        colourPass("adaptiveGrey", "vec4 apply(vec4 c) { return vec4(vec3(luma(c.rgb)), c.a); }\n")};
    auto blur = separableBlurPasses("adaptiveBox", "blurRadiusInPixels", &boxWeights);
    passes.insert(passes.end(), blur.begin(), blur.end());
    // Compares the original luminance with the blurred grey. For a mean of 0.5 the limit is 0.45,
    // so 0.46 turns white and 0.44 black. The mean is unpremultiplied first so that partly
    // transparent pixels compare on the same scale, and the result is multiplied by alpha again.
    passes.push_back(shaderPass("adaptiveThreshold", R"(
void main() {
    vec4 c = straight(v_uv);
    float mean = unpremul(texture2D(u_input0, v_uv)).r;
    float l = luma(unpremul(texture2D(u_source, v_uv)).rgb);
    gl_FragColor = vec4(vec3(step(mean - 0.05, l)), 1.0) * texture2D(u_source, v_uv).a;
}
)"));
    auto f = passesFilter("adaptiveThreshold", passes);
    f->setFloat("blurRadiusInPixels", 4);
    return f;
}

std::shared_ptr<ShaderFilter> sobelEdgeDetection() {
    // The output is opaque whatever the input's alpha, and magnitudes above 1 are clamped to
    // white.
    auto f =
        passesFilter("sobel", {sobelPass("sobel", "gl_FragColor = vec4(vec3(clamp(m, 0.0, 1.0)), 1.0);")});
    f->setFloat("edgeStrength", 1);
    return f;
}

// Like Sobel but with equal weights along each side, so the same edge reads weaker: a vertical
// luminance step of 0.1 gives 0.3 here and 0.4 with Sobel.
std::shared_ptr<ShaderFilter> prewittEdgeDetection() {
    auto f = passesFilter("prewitt", {neighbourPass("prewitt", R"(
uniform float u_edgeStrength;
void main() {
    NEIGHBOURS
    float h = -tl - t - tr + bl + b + br;
    float v = -bl - l - tl + br + r + tr;
    gl_FragColor = vec4(vec3(clamp(length(vec2(h, v)) * u_edgeStrength, 0.0, 1.0)), 1.0);
}
)")});
    f->setFloat("edgeStrength", 1);
    return f;
}

std::shared_ptr<ShaderFilter> cannyEdgeDetection() {
    // Grey, a small Gaussian blur (its taps spaced by the multiplier), gradient with direction, thinning
    // along the gradient, then the two thresholds (weak edges kept beside a strong one).
    std::vector<FilterPass> passes{
        colourPass("cannyGrey", "vec4 apply(vec4 c) { return vec4(vec3(luma(c.rgb)), 1.0); }\n")};
    // The five weights add up to 1 (0.383 + 2 * 0.242 + 2 * 0.0665), so brightness is preserved.
    // STEP is a placeholder for the direction, filled in below.
    auto blur = R"(
uniform float u_blurTexelSpacingMultiplier;
void main() {
    vec2 s = STEP * u_blurTexelSpacingMultiplier;
    gl_FragColor = texture2D(u_input0, v_uv) * 0.383 + (texture2D(u_input0, v_uv + s) + texture2D(u_input0, v_uv - s)) * 0.242 +
                   (texture2D(u_input0, v_uv + 2.0 * s) + texture2D(u_input0, v_uv - 2.0 * s)) * 0.0665;
}
)";
    // One body serves both directions. It must contain STEP exactly once: only the first
    // occurrence is replaced, and with none find returns npos and replace throws.
    std::string h = blur, v = blur;
    h.replace(h.find("STEP"), 4, "vec2(u_texel.x, 0.0)");
    v.replace(v.find("STEP"), 4, "vec2(0.0, u_texel.y)");
    passes.push_back(shaderPass("cannyBlurH", h));
    passes.push_back(shaderPass("cannyBlurV", v));
    // The direction is stored as 0, 0.5 or 1 per axis for -1, 0 or 1, because the colour channels
    // hold 0...1. A gradient pointing right, (1, 0), is stored as (1, 0.5). A zero gradient skips
    // normalize, which would divide by zero, and is stored as (0.5, 0.5).
    passes.push_back(neighbourPass("cannyGradient", R"(
void main() {
    NEIGHBOURS
    float gx = -tl - 2.0 * l - bl + tr + 2.0 * r + br;
    float gy = -tl - 2.0 * t - tr + bl + 2.0 * b + br;
    vec2 dir = length(vec2(gx, gy)) > 0.0 ? normalize(vec2(gx, gy)) : vec2(0.0);
    // Magnitude in red, direction rounded to 45 degrees in green and blue (0...1).
    gl_FragColor = vec4(clamp(length(vec2(gx, gy)), 0.0, 1.0), floor(dir * 1.41421 + 0.5) * 0.5 + 0.5, 1.0);
}
)"));
    // Decodes the direction back into a one-pixel offset and keeps the magnitude only where
    // neither neighbour along it is larger; equal neighbours both survive. Strong goes to red and
    // weak to green, never both, and the hysteresis pass relies on that layout.
    passes.push_back(shaderPass("cannySuppress", R"(
uniform float u_upperThreshold;
uniform float u_lowerThreshold;
void main() {
    vec4 g = texture2D(u_input0, v_uv);
    vec2 d = (g.gb - 0.5) * 2.0 * u_texel;
    float ahead = texture2D(u_input0, v_uv + d).r;
    float behind = texture2D(u_input0, v_uv - d).r;
    float m = g.r * step(ahead, g.r) * step(behind, g.r);
    float strong = step(u_upperThreshold, m);
    float weak = step(u_lowerThreshold, m) * (1.0 - strong);
    gl_FragColor = vec4(strong, weak, 0.0, 1.0);
}
)",
                                true));
    // A strong pixel is kept as it is, a weak one only if its 3 x 3 block holds a strong one. This
    // is a single step: a weak pixel linked to a strong one only through other weak pixels is
    // dropped.
    passes.push_back(shaderPass("cannyHysteresis", R"(
void main() {
    vec4 c = texture2D(u_input0, v_uv);
    float near = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            near = max(near, texture2D(u_input0, v_uv + vec2(float(x), float(y)) * u_texel).r);
    float edge = max(c.r, c.g * near);
    gl_FragColor = vec4(vec3(edge), 1.0);
}
)",
                                true));
    auto f = passesFilter("canny", passes);
    // With these thresholds a thinned magnitude of 0.5 is strong, 0.2 is weak and 0.05 is dropped.
    setDefaults(
        *f, {{"blurTexelSpacingMultiplier", {1}}, {"upperThreshold", {0.4f}}, {"lowerThreshold", {0.1f}}});
    return f;
}

std::shared_ptr<ShaderFilter> thresholdEdgeDetection() {
    // The threshold uniform is declared through the third argument because the Sobel body knows
    // only the edge strength.
    auto f = passesFilter("thresholdEdge",
                          {sobelPass("thresholdEdge", "gl_FragColor = vec4(vec3(step(u_threshold, m)), 1.0);",
                                     "uniform float u_threshold;\n")});
    // The threshold applies after edgeStrength. At these defaults a straight vertical edge needs a
    // luminance step of about 0.0625, since Sobel multiplies it by 4.
    setDefaults(*f, {{"threshold", {0.25f}}, {"edgeStrength", {1}}});
    return f;
}

namespace {

// The factor 0.25 cancels the Sobel weights on each side (1 + 2 + 1), so dx and dy stay within
// -1...1 and their squares within 0...1. The product dx * dy can be negative, so it is packed as
// half plus 0.5; whoever reads blue must undo that.
const char* kDerivativeBody = R"(
void main() {
    NEIGHBOURS
    float dx = (-tl - 2.0 * l - bl + tr + 2.0 * r + br) * 0.25;
    float dy = (-tl - 2.0 * t - tr + bl + 2.0 * b + br) * 0.25;
    gl_FragColor = vec4(dx * dx, dy * dy, dx * dy * 0.5 + 0.5, 1.0);
}
)";

} // namespace

std::shared_ptr<ShaderFilter> xyDerivative() {
    return passesFilter("xyDerivative", {neighbourPass("xyDerivative", kDerivativeBody)});
}

namespace {

// Derivatives, a Gaussian sum of them (the structure tensor), the detector's response, then the local maxima
// above the threshold as white points on black.
// `sensitivity` scales each response so that a clean right-angled corner of a half-contrast edge reaches
// about 1.
std::shared_ptr<ShaderFilter> cornerDetector(const std::string& key, const std::string& response,
                                             float sensitivity) {
    // The blur has to come between the derivatives and the response. From a single pixel's
    // products, a * b equals c * c and the corner measure vanishes; only sums over a neighbourhood
    // tell a corner from an edge.
    std::vector<FilterPass> passes{neighbourPass("cornerDerivative", kDerivativeBody)};
    auto blur = separableBlurPasses("cornerBlur", "blurRadiusInPixels", &gaussianWeights);
    passes.insert(passes.end(), blur.begin(), blur.end());
    // `response` is shader code that sets r from a and b, the blurred squares, and c, the blurred
    // product unpacked to -1...1. Negative responses are clamped to 0. The pass key includes the
    // detector's key because the shader text differs between detectors, while the other passes are
    // shared.
    passes.push_back(shaderPass(key + "Response", R"(
uniform float u_sensitivity;
void main() {
    vec3 s = texture2D(u_input0, v_uv).rgb;
    float a = s.x, b = s.y, c = (s.z - 0.5) * 2.0;
    float r = 0.0;
    )" + response + R"(
    gl_FragColor = vec4(vec3(clamp(r * u_sensitivity, 0.0, 1.0)), 1.0);
}
)"));
    // The centre is left out of the maximum it is compared with. Neighbours with equal responses
    // all pass, and the last step keeps areas of zero response black even when the threshold is 0.
    passes.push_back(shaderPass("cornerMaxima", R"(
uniform float u_threshold;
void main() {
    float c = texture2D(u_input0, v_uv).r;
    float m = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            if (x != 0 || y != 0) m = max(m, texture2D(u_input0, v_uv + vec2(float(x), float(y)) * u_texel).r);
    gl_FragColor = vec4(vec3(step(u_threshold, c) * step(m, c) * step(0.0001, c)), 1.0);
}
)",
                                true));
    auto f = passesFilter(key, passes);
    // The detector's sensitivity becomes an ordinary parameter here, so a caller can still change
    // it; the threshold applies to the response after that scaling.
    setDefaults(*f, {{"threshold", {0.2f}}, {"sensitivity", {sensitivity}}, {"blurRadiusInPixels", {2}}});
    return f;
}

} // namespace

std::shared_ptr<ShaderFilter> harrisCornerDetection() {
    // Determinant minus 0.04 times the squared trace. For a = b = 0.06 and c = 0 it gives 0.0036 -
    // 0.000576 = 0.003024, about 0.91 after the factor 300. A plain edge, with b = c = 0, comes
    // out negative and so black.
    return cornerDetector("harris", "r = a * b - c * c - 0.04 * (a + b) * (a + b);", 300);
}

std::shared_ptr<ShaderFilter> nobleCornerDetection() {
    // Determinant over trace, which needs no tuning constant; the 0.0001 avoids dividing by zero
    // in flat areas. For a = b = 0.06 and c = 0 it gives about 0.03, or 0.9 after the factor 30.
    return cornerDetector("noble", "r = (a * b - c * c) / (a + b + 0.0001);", 30);
}

std::shared_ptr<ShaderFilter> shiTomasiFeatureDetection() {
    // The smaller eigenvalue of the structure tensor, which is large only when the picture changes
    // in both directions. For a = b = 0.06 and c = 0 it is 0.06, or 0.9 after the factor 15; for
    // an edge with b = c = 0 it is 0.
    return cornerDetector("shiTomasi", "r = 0.5 * (a + b - sqrt((a - b) * (a - b) + 4.0 * c * c));", 15);
}

std::shared_ptr<ShaderFilter> sketch() {
    // The Sobel result inverted: flat areas come out white and edges dark, the darker the
    // stronger.
    auto f = passesFilter("sketch",
                          {sobelPass("sketch", "gl_FragColor = vec4(vec3(1.0 - clamp(m, 0.0, 1.0)), 1.0);")});
    f->setFloat("edgeStrength", 1);
    return f;
}

std::shared_ptr<ShaderFilter> thresholdSketch() {
    // The inverse of the threshold edge filter: magnitudes at or above the threshold are black,
    // the rest white.
    auto f = passesFilter(
        "thresholdSketch",
        {sobelPass("thresholdSketch", "gl_FragColor = vec4(vec3(1.0 - step(u_threshold, m)), 1.0);",
                   "uniform float u_threshold;\n")});
    setDefaults(*f, {{"threshold", {0.25f}}, {"edgeStrength", {1}}});
    return f;
}

namespace {

FilterPass toonPass() {
    // Rounds each channel to the nearest level and paints pixels black where the Sobel magnitude
    // reaches the threshold. With 10 levels, 0.47 becomes floor(5.2) / 10 = 0.5. The level count
    // is a divisor, so it must be above 0. The magnitude is not scaled by any edge strength here.
    return neighbourPass("toon", R"(
uniform float u_threshold;
uniform float u_quantizationLevels;
void main() {
    NEIGHBOURS
    float h = -tl - 2.0 * t - tr + bl + 2.0 * b + br;
    float v = -bl - 2.0 * l - tl + br + 2.0 * r + tr;
    vec4 colour = straight(v_uv);
    vec3 q = floor(colour.rgb * u_quantizationLevels + 0.5) / u_quantizationLevels;
    float outline = 1.0 - step(u_threshold, length(vec2(h, v)));
    gl_FragColor = premul(vec4(q * outline, colour.a));
}
)");
}

} // namespace

std::shared_ptr<ShaderFilter> toon() {
    auto f = passesFilter("toon", {toonPass()});
    setDefaults(*f, {{"threshold", {0.2f}}, {"quantizationLevels", {10}}});
    return f;
}

std::shared_ptr<ShaderFilter> smoothToon() {
    // The blur comes before the toon pass so that fine grain is smoothed out before outlines and
    // colour steps are worked out.
    auto passes = gaussianPasses("smoothToonBlur", "blurRadiusInPixels");
    passes.push_back(toonPass());
    auto f = passesFilter("smoothToon", passes);
    setDefaults(*f, {{"blurRadiusInPixels", {2}}, {"threshold", {0.2f}}, {"quantizationLevels", {10}}});
    return f;
}

std::shared_ptr<ShaderFilter> tiltShift() {
    // Sharp between the two focus levels (fractions of the height from the top), blurred beyond, with a
    // ramp `focusFallOffRate` high.
    auto passes = gaussianPasses("tiltShiftBlur", "blurRadiusInPixels");
    // With the defaults the picture is fully blurred down to 0.2 of the height, sharp from 0.4 to
    // 0.6 and fully blurred again from 0.8; at 0.3 the mix is half and half. The fall-off must be
    // above 0, because smoothstep is undefined when its two edges are equal.
    passes.push_back(shaderPass("tiltShift", R"(
uniform float u_topFocusLevel;
uniform float u_bottomFocusLevel;
uniform float u_focusFallOffRate;
void main() {
    vec4 sharp = texture2D(u_source, v_uv);
    vec4 blurred = texture2D(u_input0, v_uv);
    float y = v_uv.y;
    float amount = 1.0 - smoothstep(u_topFocusLevel - u_focusFallOffRate, u_topFocusLevel, y);
    amount += smoothstep(u_bottomFocusLevel, u_bottomFocusLevel + u_focusFallOffRate, y);
    gl_FragColor = mix(sharp, blurred, clamp(amount, 0.0, 1.0));
}
)"));
    auto f = passesFilter("tiltShift", passes);
    setDefaults(*f, {{"topFocusLevel", {0.4f}},
                     {"bottomFocusLevel", {0.6f}},
                     {"focusFallOffRate", {0.2f}},
                     {"blurRadiusInPixels", {7}}});
    return f;
}

namespace {

// A 3 x 3 kernel on straight colour; u_convolutionKernel holds the rows as given (row 0 is the top), so
// that [y][x] is row y, column x.
FilterPass convolutionPass(const std::string& key, const std::string& finish) {
    // `finish` runs on the raw sum before the clamp, so it can still use negative values. Alpha is
    // taken from the centre pixel and is not convolved.
    return shaderPass(key, R"(
uniform mat3 u_convolutionKernel;
void main() {
    vec4 centre = straight(v_uv);
    vec3 sum = vec3(0.0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            sum += straight(v_uv + vec2(float(x - 1), float(y - 1)) * u_texel).rgb * u_convolutionKernel[y][x];
    )" + finish + R"(
    gl_FragColor = premul(vec4(clamp(sum, 0.0, 1.0), centre.a));
}
)",
                      true);
}

} // namespace

std::shared_ptr<ShaderFilter> convolution3x3() {
    auto f = passesFilter("convolution3x3", {convolutionPass("convolution3x3", "")});
    // The identity kernel: until a caller sets another one, the picture passes through.
    f->setVector("convolutionKernel", {0, 0, 0, 0, 1, 0, 0, 0, 0});
    return f;
}

std::shared_ptr<ShaderFilter> emboss() {
    auto f = passesFilter("emboss", {convolutionPass("emboss", "")});
    // The kernel is built in the prepare callback because it depends on the intensity, which is
    // set afterwards. A kernel set by a caller is overwritten when the callback runs. No uniform
    // matches the intensity; reading it here is what marks it as used.
    f->setPrepare([](ShaderFilter& f) {
        float i = f.floatValue("intensity");
        // Opposite entries cancel, so the kernel adds up to 1 at any intensity and flat areas keep
        // their colour. At 0 it is the identity.
        f.setVector("convolutionKernel", {-2 * i, -i, 0, -i, 1, i, 0, i, 2 * i});
    });
    f->setFloat("intensity", 1);
    return f;
}

std::shared_ptr<ShaderFilter> laplacian() {
    auto f = passesFilter("laplacian", {convolutionPass("laplacian", "sum = abs(sum);")});
    // The entries add up to 0, so flat areas turn black. A centre of 0.6 among neighbours of 0.5
    // sums to 3 - 3.6 = -0.6, which the abs turns into 0.6 instead of letting the clamp drop it.
    f->setVector("convolutionKernel", {0.5f, 1, 0.5f, 1, -6, 1, 0.5f, 1, 0.5f});
    return f;
}

// Sums the colours and their squares for each square, then takes the variance as the mean of
// squares minus the squared mean, added over the channels. Pixels on the axes, the centre
// included, count in more than one square. The comparison is strict, so on a tie the first square
// wins.
std::shared_ptr<ShaderFilter> kuwahara() {
    // The mean of whichever of the four overlapping (radius + 1)² squares around the pixel varies least.
    auto f = passesFilter("kuwahara", {shaderPass("kuwahara", R"(
uniform float u_radius;
void main() {
    vec3 m[4];
    vec3 s[4];
    for (int k = 0; k < 4; ++k) { m[k] = vec3(0.0); s[k] = vec3(0.0); }
    for (int j = -12; j <= 12; ++j) {
        if (abs(float(j)) > u_radius) continue;
        for (int i = -12; i <= 12; ++i) {
            if (abs(float(i)) > u_radius) continue;
            vec3 c = straight(v_uv + vec2(float(i), float(j)) * u_texel).rgb;
            vec3 c2 = c * c;
            if (i <= 0 && j <= 0) { m[0] += c; s[0] += c2; }
            if (i >= 0 && j <= 0) { m[1] += c; s[1] += c2; }
            if (i <= 0 && j >= 0) { m[2] += c; s[2] += c2; }
            if (i >= 0 && j >= 0) { m[3] += c; s[3] += c2; }
        }
    }
    float n = (u_radius + 1.0) * (u_radius + 1.0);
    float best = 1e9;
    vec3 result = vec3(0.0);
    for (int k = 0; k < 4; ++k) {
        vec3 mean = m[k] / n;
        vec3 v = abs(s[k] / n - mean * mean);
        float sigma = v.r + v.g + v.b;
        if (sigma < best) { best = sigma; result = mean; }
    }
    gl_FragColor = premul(vec4(result, texture2D(u_input0, v_uv).a));
}
)",
                                                  true)});
    // Radius 3 gives squares of 16 samples. The divisor matches the number of samples only for
    // whole radii from 0 to 12, the limit of the loops.
    f->setFloat("radius", 3);
    return f;
}

std::shared_ptr<ShaderFilter> gaussianBlur() {
    auto f = passesFilter("gaussianBlur", gaussianPasses("gaussian", "blurRadiusInPixels"));
    f->setFloat("blurRadiusInPixels", 2);
    return f;
}

namespace {

// `size` names the width of the edge between sharp and blurred, as each operation documents it.
std::shared_ptr<ShaderFilter> circleBlur(const std::string& key, const std::string& prefix,
                                         const std::string& size, bool blurInside) {
    auto passes = gaussianPasses("circleBlur", "blurRadiusInPixels");
    std::string pick = blurInside ? "1.0 - amount" : "amount";
    // Distances are measured in picture widths, with y scaled by height over width, so the circle
    // stays round. In a 400 x 800 picture, 0.1 down is 0.2 widths, or 80 pixels. The uniform names
    // depend on the arguments, so the body uses the placeholders POINT, RADIUS and SIZE.
    passes.push_back(shaderPass(key, "uniform float u_" + prefix + "Radius;\nuniform vec2 u_" + prefix +
                                         "Point;\nuniform float u_" + size + ";\n" + R"(
void main() {
    vec4 sharp = texture2D(u_source, v_uv);
    vec4 blurred = texture2D(u_input0, v_uv);
    float aspect = u_size.y / u_size.x;
    vec2 d = vec2(v_uv.x, v_uv.y * aspect) - vec2(POINT.x, POINT.y * aspect);
    float amount = smoothstep(RADIUS - SIZE, RADIUS, length(d));
    gl_FragColor = mix(sharp, blurred, )" +
                                         pick + R"();
}
)"));
    // This refers to the shader text inside the last pass, so the placeholders must be filled in
    // before the passes are handed to the filter.
    auto& s = passes.back().fragment;
    auto swap = [&](const std::string& from, const std::string& to) {
        // Repeats until no placeholder is left, so a replacement must not contain the text it
        // replaces. The uniform names pass because the search is case-sensitive.
        for (size_t at; (at = s.find(from)) != std::string::npos;)
            s.replace(at, from.size(), to);
    };
    swap("POINT", "u_" + prefix + "Point");
    swap("RADIUS", "u_" + prefix + "Radius");
    swap("SIZE", "u_" + size);
    auto f = passesFilter(key, passes);
    // The soft edge lies inside the radius: with these values the mix starts at 0.035 from the
    // centre, is half at 0.08 and complete at 0.125. The edge size must be above 0 for smoothstep
    // to be defined.
    setDefaults(*f, {{prefix + "Radius", {0.125f}},
                     {prefix + "Point", {0.5f, 0.5f}},
                     {size, {0.09f}},
                     {"blurRadiusInPixels", {5}}});
    return f;
}

} // namespace

std::shared_ptr<ShaderFilter> gaussianSelectiveBlur() {
    // Sharp inside the circle, blurred outside.
    return circleBlur("selectiveBlur", "excludeCircle", "excludeBlurSize", false);
}

std::shared_ptr<ShaderFilter> gaussianBlurInCircle() {
    // The same mix inverted: blurred inside the circle, sharp outside.
    return circleBlur("blurInCircle", "blurCircle", "blurEdgeSize", true);
}

std::shared_ptr<ShaderFilter> boxBlur() {
    auto f = passesFilter("boxBlur", separableBlurPasses("box", "blurRadiusInPixels", &boxWeights));
    f->setFloat("blurRadiusInPixels", 2);
    return f;
}

// The exchanges must stay in this order, since the network is only guaranteed to leave the median
// in p4. Each channel is sorted on its own, so a result can combine channels from different
// pixels; premultiplied colour still cannot exceed alpha.
std::shared_ptr<ShaderFilter> median() {
    // The median of 9 by the 19 compare-exchanges of the classic optimal network, per channel.
    return passesFilter("median", {shaderPass("median", R"(
#define S2(a, b) tmp = a; a = min(a, b); b = max(tmp, b);
void main() {
    vec4 p0 = texture2D(u_input0, v_uv + vec2(-u_texel.x, -u_texel.y));
    vec4 p1 = texture2D(u_input0, v_uv + vec2(0.0, -u_texel.y));
    vec4 p2 = texture2D(u_input0, v_uv + vec2(u_texel.x, -u_texel.y));
    vec4 p3 = texture2D(u_input0, v_uv + vec2(-u_texel.x, 0.0));
    vec4 p4 = texture2D(u_input0, v_uv);
    vec4 p5 = texture2D(u_input0, v_uv + vec2(u_texel.x, 0.0));
    vec4 p6 = texture2D(u_input0, v_uv + vec2(-u_texel.x, u_texel.y));
    vec4 p7 = texture2D(u_input0, v_uv + vec2(0.0, u_texel.y));
    vec4 p8 = texture2D(u_input0, v_uv + vec2(u_texel.x, u_texel.y));
    vec4 tmp;
    S2(p1, p2) S2(p4, p5) S2(p7, p8) S2(p0, p1) S2(p3, p4) S2(p6, p7) S2(p1, p2) S2(p4, p5) S2(p7, p8)
    S2(p0, p3) S2(p5, p8) S2(p4, p7) S2(p3, p6) S2(p1, p4) S2(p2, p5) S2(p4, p7) S2(p4, p2) S2(p6, p4) S2(p4, p2)
    gl_FragColor = p4;
}
)",
                                              true)});
}

std::shared_ptr<ShaderFilter> bilateralBlur() {
    // A Gaussian whose taps lose weight as their colour departs from the centre's; a larger
    // distanceNormalizationFactor keeps edges sharper.
    auto body = R"(
uniform float u_distanceNormalizationFactor;
uniform float u_blurRadiusInPixels;
void main() {
    vec4 centre = texture2D(u_input0, v_uv);
    vec4 sum = centre;
    float total = 1.0;
    float sigma = max(u_blurRadiusInPixels / 3.0, 0.5);
    for (int i = 1; i <= 8; ++i) {
        if (float(i) > u_blurRadiusInPixels) break;
        float g = exp(-float(i * i) / (2.0 * sigma * sigma));
        for (int k = -1; k <= 1; k += 2) {
            vec4 s = texture2D(u_input0, v_uv + STEP * float(i * k));
            float w = g * max(0.0, 1.0 - distance(centre, s) * u_distanceNormalizationFactor);
            sum += s * w;
            total += w;
        }
    }
    gl_FragColor = sum / total;
}
)";
    // STEP occurs once in the body and is replaced per direction. The vertical pass compares
    // colours already smoothed by the horizontal one.
    std::string h = body, v = body;
    h.replace(h.find("STEP"), 4, "vec2(u_texel.x, 0.0)");
    v.replace(v.find("STEP"), 4, "vec2(0.0, u_texel.y)");
    auto f =
        passesFilter("bilateral", {shaderPass("bilateralH", h, true), shaderPass("bilateralV", v, true)});
    // At a factor of 8, a tap 0.05 away in colour keeps 60% of its Gaussian weight, and one 0.125
    // or more away has none. The centre always weighs 1, so the total is never zero. At most 8
    // taps a side are taken; a larger radius only flattens their weights.
    setDefaults(*f, {{"distanceNormalizationFactor", {8}}, {"blurRadiusInPixels", {4}}});
    return f;
}

std::shared_ptr<ShaderFilter> motionBlur() {
    // Nine taps along a line through the pixel, with weights that add up to 1 (0.18 + 2 * 0.41),
    // so brightness is preserved.
    auto f = passesFilter("motionBlur", {shaderPass("motionBlur", R"(
uniform float u_blurAngle;
uniform float u_blurSize;
void main() {
    vec2 d = vec2(cos(radians(u_blurAngle)), sin(radians(u_blurAngle))) * u_blurSize * u_texel;
    vec4 sum = texture2D(u_input0, v_uv) * 0.18;
    sum += (texture2D(u_input0, v_uv + d) + texture2D(u_input0, v_uv - d)) * 0.15;
    sum += (texture2D(u_input0, v_uv + 2.0 * d) + texture2D(u_input0, v_uv - 2.0 * d)) * 0.12;
    sum += (texture2D(u_input0, v_uv + 3.0 * d) + texture2D(u_input0, v_uv - 3.0 * d)) * 0.09;
    sum += (texture2D(u_input0, v_uv + 4.0 * d) + texture2D(u_input0, v_uv - 4.0 * d)) * 0.05;
    gl_FragColor = sum;
}
)")});
    // The farthest taps lie four steps out, so a size of 2.5 reaches 10 pixels each way; angle 0
    // is horizontal.
    setDefaults(*f, {{"blurAngle", {0}}, {"blurSize", {2.5f}}});
    return f;
}

std::shared_ptr<ShaderFilter> zoomBlur() {
    // The same nine weights as the motion blur, but the step points to the centre and grows with
    // the distance from it. At size 1, a pixel 0.4 of the width away steps by 0.004 and reaches
    // 0.016. At the centre itself the step is 0 and the picture stays sharp.
    auto f = passesFilter("zoomBlur", {shaderPass("zoomBlur", R"(
uniform float u_blurSize;
uniform vec2 u_blurCenter;
void main() {
    vec2 d = (u_blurCenter - v_uv) * u_blurSize * 0.01;
    vec4 sum = texture2D(u_input0, v_uv) * 0.18;
    sum += (texture2D(u_input0, v_uv + d) + texture2D(u_input0, v_uv - d)) * 0.15;
    sum += (texture2D(u_input0, v_uv + 2.0 * d) + texture2D(u_input0, v_uv - 2.0 * d)) * 0.12;
    sum += (texture2D(u_input0, v_uv + 3.0 * d) + texture2D(u_input0, v_uv - 3.0 * d)) * 0.09;
    sum += (texture2D(u_input0, v_uv + 4.0 * d) + texture2D(u_input0, v_uv - 4.0 * d)) * 0.05;
    gl_FragColor = sum;
}
)")});
    setDefaults(*f, {{"blurSize", {1}}, {"blurCenter", {0.5f, 0.5f}}});
    return f;
}

std::shared_ptr<ShaderFilter> frostedGlassBlur() {
    auto passes = gaussianPasses("frostedBlur", "blurRadiusInPixels");
    // Takes away a fifth of the saturation, then squeezes contrast around mid-grey to 0.6: white
    // becomes 0.8 and black 0.2.
    passes.push_back(colourPass("frosted", R"(
vec4 apply(vec4 c) {
    vec3 s = mix(vec3(luma(c.rgb)), c.rgb, 0.8);
    return vec4((s - 0.5) * 0.6 + 0.5, c.a);
}
)"));
    auto f = passesFilter("frostedGlass", passes);
    f->setFloat("blurRadiusInPixels", 12);
    return f;
}

namespace {

FilterPass morphologyPass(const std::string& op, bool vertical, int radius) {
    std::string step = vertical ? "vec2(0.0, u_texel.y)" : "vec2(u_texel.x, 0.0)";
    std::string r = std::to_string(radius);
    // The radius is written into the shader as the loop limit rather than passed as a uniform, so
    // the key carries it too: "max" at radius 3 gives "maxH3" and "maxV3". `op` must be the name
    // of a GLSL function of two arguments, as it is pasted in as the call.
    return shaderPass(op + (vertical ? "V" : "H") + r,
                      R"(
void main() {
    vec4 m = texture2D(u_input0, v_uv);
    for (int i = 1; i <= )" +
                          r + R"(; ++i) {
        m = )" + op + "(m, texture2D(u_input0, v_uv + " +
                          step + R"( * float(i)));
        m = )" + op + "(m, texture2D(u_input0, v_uv - " +
                          step + R"( * float(i)));
    }
    gl_FragColor = m;
}
)",
                      true);
}

std::vector<FilterPass> morphology(const std::string& op, int radius) {
    // A row pass followed by a column pass covers the whole square of side 2 * radius + 1, since
    // the extreme of the row extremes is the extreme of the square. Radius 2 covers 5 x 5 pixels
    // with 4 extra reads per loop direction pair in each pass.
    return {morphologyPass(op, false, radius), morphologyPass(op, true, radius)};
}

} // namespace

std::shared_ptr<ShaderFilter> dilation(int radius) {
    // A radius of 0 or less becomes 1, so the filter always grows bright areas by at least a
    // pixel. The radius is fixed at creation because it is part of the shader.
    radius = std::clamp(radius, 1, 16);
    return passesFilter("dilation", morphology("max", radius));
}

std::shared_ptr<ShaderFilter> erosion(int radius) {
    radius = std::clamp(radius, 1, 16);
    return passesFilter("erosion", morphology("min", radius));
}

std::shared_ptr<ShaderFilter> opening(int radius) {
    radius = std::clamp(radius, 1, 16);
    // Shrinking first removes bright details narrower than 2 * radius + 1 pixels; growing by the
    // same radius then gives back the size of what survived.
    auto passes = morphology("min", radius);
    auto grow = morphology("max", radius);
    passes.insert(passes.end(), grow.begin(), grow.end());
    return passesFilter("opening", passes);
}

std::shared_ptr<ShaderFilter> closing(int radius) {
    radius = std::clamp(radius, 1, 16);
    // The opposite order to opening: growing first fills dark gaps narrower than 2 * radius + 1
    // pixels, and shrinking then restores the outer outlines.
    auto passes = morphology("max", radius);
    auto shrink = morphology("min", radius);
    passes.insert(passes.end(), shrink.begin(), shrink.end());
    return passesFilter("closing", passes);
}

std::shared_ptr<ShaderFilter> localBinaryPattern() {
    // One bit per neighbour brighter than the centre, as grey.
    FilterPass pass = shaderPass("localBinaryPattern", R"(
uniform vec2 u_step;
float lumaAt(vec2 uv) { return luma(straight(uv).rgb); }
void main() {
    float c = lumaAt(v_uv);
    vec2 s = vec2(u_step.x > 0.0 ? u_step.x : u_texel.x, u_step.y > 0.0 ? u_step.y : u_texel.y);
    float code = 0.0;
    code += step(c, lumaAt(v_uv + vec2(-s.x, -s.y))) * 1.0;
    code += step(c, lumaAt(v_uv + vec2(0.0, -s.y))) * 2.0;
    code += step(c, lumaAt(v_uv + vec2(s.x, -s.y))) * 4.0;
    code += step(c, lumaAt(v_uv + vec2(s.x, 0.0))) * 8.0;
    code += step(c, lumaAt(v_uv + vec2(s.x, s.y))) * 16.0;
    code += step(c, lumaAt(v_uv + vec2(0.0, s.y))) * 32.0;
    code += step(c, lumaAt(v_uv + vec2(-s.x, s.y))) * 64.0;
    code += step(c, lumaAt(v_uv + vec2(-s.x, 0.0))) * 128.0;
    gl_FragColor = vec4(vec3(code / 255.0), 1.0);
}
)",
                                 true);
    // The two parameters are packed into one vec2, so neither has a uniform of its own; reading
    // them here marks them as used. The shader falls back for each axis separately, so a width
    // alone can be set.
    pass.uniforms = [](const ShaderFilter& f, const PassUniforms& u) {
        float w = f.floatValue("texelWidth"), h = f.floatValue("texelHeight");
        // Zero means one pixel of the input.
        u.set("u_step", w, h);
    };
    // Bits run clockwise from the top left, 1 to 128. If only the three upper neighbours are
    // brighter, the code is 1 + 2 + 4 = 7, stored as 7 / 255. A neighbour equal to the centre also
    // sets its bit, so flat areas come out white.
    auto f = passesFilter("localBinaryPattern", {pass});
    setDefaults(*f, {{"texelWidth", {0}}, {"texelHeight", {0}}});
    return f;
}

} // namespace FilterOperations
