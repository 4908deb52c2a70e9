// Per-pixel colour operations: each reads one pixel and writes it back.

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/imagefilter/FilterOperations.h"
#include "platform/imagefilter/FilterShaderSupport.h"

using namespace FilterShaderSupport;

namespace FilterOperations {

// GLSL's mix does not clamp its weight, so values above 1 extrapolate: a red of 0.7 over a
// luminance of 0.5 becomes 0.9 at saturation 2.
std::shared_ptr<ShaderFilter> saturation() {
    // Mix with the luminance grey: 0 grey, 1 unchanged, 2 twice as far from grey.
    auto f = colourFilter("saturation", R"(
uniform float u_saturation;
vec4 apply(vec4 c) { return vec4(mix(vec3(luma(c.rgb)), c.rgb, u_saturation), c.a); }
)");
    f->setFloat("saturation", 1);
    return f;
}

// Stretches the distance from mid grey, which stays fixed: at contrast 2 a value of 0.75 becomes
// 1.0, and at 0 the whole picture turns 0.5 grey.
std::shared_ptr<ShaderFilter> contrast() {
    auto f = colourFilter("contrast", R"(
uniform float u_contrast;
vec4 apply(vec4 c) { return vec4((c.rgb - 0.5) * u_contrast + 0.5, c.a); }
)");
    f->setFloat("contrast", 1);
    return f;
}

std::shared_ptr<ShaderFilter> brightness() {
    auto f = colourFilter("brightness", R"(
uniform float u_brightness;
vec4 apply(vec4 c) { return vec4(c.rgb + u_brightness, c.a); }
)");
    f->setFloat("brightness", 0);
    return f;
}

// With a range of 0.2 to 0.8 an input of 0.5 becomes 0.5, and a middle of 2 then lifts it to 0.5 ^
// (1 / 2), about 0.71. The clamp has to come before pow, which is undefined for a negative base.
// The 1e-5 floors prevent a division by zero when minimum and maximum meet or the middle is 0.
std::shared_ptr<ShaderFilter> levels() {
    // Photoshop-style levels: input range, then gamma, then output range, per channel.
    auto f = colourFilter("levels", R"(
uniform vec3 u_levelMinimum;
uniform vec3 u_levelMiddle;
uniform vec3 u_levelMaximum;
uniform vec3 u_minOutput;
uniform vec3 u_maxOutput;
vec4 apply(vec4 c) {
    vec3 range = max(u_levelMaximum - u_levelMinimum, vec3(1e-5));
    vec3 x = clamp((c.rgb - u_levelMinimum) / range, 0.0, 1.0);
    x = pow(x, 1.0 / max(u_levelMiddle, vec3(1e-5)));
    return vec4(mix(u_minOutput, u_maxOutput, x), c.a);
}
)");
    // These defaults leave the picture unchanged.
    setDefaults(*f, {{"levelMinimum", {0, 0, 0}},
                     {"levelMiddle", {1, 1, 1}},
                     {"levelMaximum", {1, 1, 1}},
                     {"minOutput", {0, 0, 0}},
                     {"maxOutput", {1, 1, 1}}});
    return f;
}

// Counts in photographic stops: 1 doubles the colour, -1 halves it, 0 leaves it alone.
std::shared_ptr<ShaderFilter> exposure() {
    auto f = colourFilter("exposure", R"(
uniform float u_exposure;
vec4 apply(vec4 c) { return vec4(c.rgb * pow(2.0, u_exposure), c.a); }
)");
    f->setFloat("exposure", 0);
    return f;
}

std::shared_ptr<ShaderFilter> rgb() {
    auto f = colourFilter("rgb", R"(
uniform float u_red;
uniform float u_green;
uniform float u_blue;
vec4 apply(vec4 c) { return vec4(c.r * u_red, c.g * u_green, c.b * u_blue, c.a); }
)");
    setDefaults(*f, {{"red", {1}}, {"green", {1}}, {"blue", {1}}});
    return f;
}

std::shared_ptr<ShaderFilter> hue() {
    // Rotation about the grey axis in YIQ space.
    auto f = colourFilter("hue", R"(
uniform float u_hue;
vec4 apply(vec4 c) {
    const mat3 toYIQ = mat3(0.299, 0.596, 0.211, 0.587, -0.274, -0.523, 0.114, -0.322, 0.312);
    const mat3 toRGB = mat3(1.0, 1.0, 1.0, 0.956, -0.272, -1.106, 0.621, -0.647, 1.703);
    vec3 yiq = toYIQ * c.rgb;
    float a = radians(u_hue);
    float s = sin(a), k = cos(a);
    yiq.yz = vec2(yiq.y * k - yiq.z * s, yiq.y * s + yiq.z * k);
    return vec4(toRGB * yiq, c.a);
}
)");
    // Unlike most defaults here this one is not neutral: a new filter already turns the hue by a
    // quarter circle.
    f->setFloat("hue", 90);
    return f;
}

std::shared_ptr<ShaderFilter> whiteBalance() {
    // The picture is mixed towards a warm (below 5000 K) or cool filter colour in overlay fashion; the
    // strength grows with the distance from 5000 K (a simplified photographic warming filter).
    FilterPass pass = colourPass("whiteBalance", R"(
uniform float u_warmth;
uniform float u_tintShift;
vec4 apply(vec4 c) {
    const mat3 toYIQ = mat3(0.299, 0.596, 0.211, 0.587, -0.274, -0.523, 0.114, -0.322, 0.312);
    const mat3 toRGB = mat3(1.0, 1.0, 1.0, 0.956, -0.272, -1.106, 0.621, -0.647, 1.703);
    vec3 yiq = toYIQ * c.rgb;
    yiq.b = clamp(yiq.b + u_tintShift * 0.5226 * 0.1, -0.5226, 0.5226);
    vec3 rgb = toRGB * yiq;
    const vec3 warm = vec3(0.93, 0.54, 0.0);
    vec3 overlay = mix(2.0 * rgb * warm, 1.0 - 2.0 * (1.0 - rgb) * (1.0 - warm), step(0.5, rgb));
    return vec4(mix(rgb, overlay, u_warmth), c.a);
}
)");
    // The shader needs values derived from the parameters, hence this callback. A temperature of
    // 4000 gives a warmth of -0.4, which makes mix move away from the warm overlay; 10000 gives
    // 0.3, which moves towards it. The slope is steeper below 5000 because that side covers a
    // shorter range. A tint of 100 becomes a shift of 1, which moves Q by about 0.052.
    pass.uniforms = [](const ShaderFilter& f, const PassUniforms& u) {
        float t = f.floatValue("temperature");
        float warmth = t < 5000 ? 0.0004f * (t - 5000.0f) : 0.00006f * (t - 5000.0f);
        u.set("u_warmth", warmth);
        u.set("u_tintShift", f.floatValue("tint") / 100.0f);
    };
    // The pass is copied into the list here, so its callback must be set before this line.
    auto f = std::make_shared<ShaderFilter>("whiteBalance", std::vector<FilterPass>{pass});
    setDefaults(*f, {{"temperature", {5000}}, {"tint", {0}}});
    return f;
}

// Lays the colour over the luminance in overlay fashion, so black stays black and white stays
// white: a luminance of 0.25 with a colour channel of 0.6 gives 2 * 0.25 * 0.6 = 0.3. The alpha of
// color has no effect.
std::shared_ptr<ShaderFilter> monochrome() {
    auto f = colourFilter("monochrome", R"(
uniform float u_intensity;
uniform vec4 u_color;
vec4 apply(vec4 c) {
    float l = luma(c.rgb);
    vec3 tinted = mix(2.0 * l * u_color.rgb, 1.0 - 2.0 * (1.0 - l) * (1.0 - u_color.rgb), step(0.5, l));
    return vec4(mix(c.rgb, tinted, u_intensity), c.a);
}
)");
    setDefaults(*f, {{"intensity", {1}}, {"color", {0.6f, 0.45f, 0.3f, 1}}});
    return f;
}

// Luminance 0 takes firstColor and 1 takes secondColor, with a straight blend between. The alphas
// of both colours are ignored; the picture keeps its own.
std::shared_ptr<ShaderFilter> falseColor() {
    auto f = colourFilter("falseColor", R"(
uniform vec4 u_firstColor;
uniform vec4 u_secondColor;
vec4 apply(vec4 c) { return vec4(mix(u_firstColor.rgb, u_secondColor.rgb, luma(c.rgb)), c.a); }
)");
    setDefaults(*f, {{"firstColor", {0, 0, 0.5f, 1}}, {"secondColor", {1, 0, 0, 1}}});
    return f;
}

// The value is used directly as the exponent, so above 1 it darkens: gamma 2 turns 0.5 into 0.25.
// The middle of levels works the other way round, as it is inverted first.
std::shared_ptr<ShaderFilter> gamma() {
    auto f = colourFilter("gamma", R"(
uniform float u_gamma;
vec4 apply(vec4 c) { return vec4(pow(c.rgb, vec3(u_gamma)), c.a); }
)");
    f->setFloat("gamma", 1);
    return f;
}

namespace {

// A monotone piecewise-cubic curve through the points, sampled at 256 steps (clamped ends).
std::vector<float> curveSamples(std::vector<float> xy) {
    std::vector<std::pair<double, double>> p;
    // The numbers come flattened as x, y, x, y; an odd one left at the end is dropped.
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        p.emplace_back(xy[i], xy[i + 1]);
    // The interval search below relies on ascending x, so callers may give the points in any
    // order.
    std::sort(p.begin(), p.end());
    std::vector<float> out(256);
    // Fewer than two points define no curve, so the channel gets the identity ramp.
    if (p.size() < 2) {
        for (int i = 0; i < 256; ++i)
            out[size_t(i)] = float(i) / 255.0f;
        return out;
    }
    size_t n = p.size();
    std::vector<double> slope(n);
    for (size_t i = 0; i < n; ++i) {
        // The slope at a point is taken between its two neighbours; the first and last points use
        // themselves and their one neighbour. For (0, 0), (0.5, 0.5), (1, 1) each slope is 1 and
        // the curve is a straight line.
        size_t a = i == 0 ? 0 : i - 1, b = i + 1 == n ? i : i + 1;
        double dx = p[b].first - p[a].first;
        // Points with the same x would divide by zero, so they get a flat slope.
        slope[i] = dx > 0 ? (p[b].second - p[a].second) / dx : 0;
    }
    for (int s = 0; s < 256; ++s) {
        double x = s / 255.0;
        double y;
        if (x <= p.front().first) {
            y = p.front().second;
        } else if (x >= p.back().first) {
            y = p.back().second;
        } else {
            size_t k = 0;
            // The branches above leave x strictly between the first and last point, so the search
            // stops before it runs off the end.
            while (p[k + 1].first < x)
                ++k;
            double h = p[k + 1].first - p[k].first;
            double t = h > 0 ? (x - p[k].first) / h : 0;
            double t2 = t * t, t3 = t2 * t;
            // Cubic Hermite form: halfway through an interval both end values weigh 0.5, while the
            // slopes weigh h / 8 and -h / 8. The curve passes through each interval's ends with
            // the slopes found above, so neighbouring pieces join smoothly.
            y = (2 * t3 - 3 * t2 + 1) * p[k].second + (t3 - 2 * t2 + t) * h * slope[k] +
                (-2 * t3 + 3 * t2) * p[k + 1].second + (t3 - t2) * h * slope[k + 1];
        }
        // The cubic can overshoot its points; the clamp keeps the result within what toneCurve can
        // store in a byte.
        out[size_t(s)] = float(std::clamp(y, 0.0, 1.0));
    }
    return out;
}

} // namespace

// The shader maps 0 to 0.5 / 256 and 1 to 255.5 / 256, the centres of the first and last texels.
// Without that shift, lookups would fall between entries and the ends would be off by half a
// texel.
std::shared_ptr<ShaderFilter> toneCurve() {
    // The curves are sampled on the CPU into a 256 x 1 table each frame and looked up per channel.
    auto f = std::make_shared<ShaderFilter>("toneCurve", std::vector<FilterPass>{colourPass("toneCurve", R"(
uniform sampler2D u_curve;
vec4 apply(vec4 c) {
    vec3 x = c.rgb * (255.0 / 256.0) + 0.5 / 256.0;
    return vec4(texture2D(u_curve, vec2(x.r, 0.5)).r, texture2D(u_curve, vec2(x.g, 0.5)).g,
                texture2D(u_curve, vec2(x.b, 0.5)).b, c.a);
}
)")});
    // The points are read from the parameters inside the callback, so a later change of them
    // reaches the table without a new filter.
    f->setPrepare([](ShaderFilter& f) {
        std::vector<float> r = curveSamples(f.vectorValue("redControlPoints"));
        std::vector<float> g = curveSamples(f.vectorValue("greenControlPoints"));
        std::vector<float> b = curveSamples(f.vectorValue("blueControlPoints"));
        std::vector<std::uint8_t> px(256 * 4);
        // One texel carries the three curves in its r, g and b; alpha is opaque, so premultiplying
        // would not change the stored values.
        for (size_t i = 0; i < 256; ++i) {
            px[i * 4] = std::uint8_t(std::lround(r[i] * 255));
            px[i * 4 + 1] = std::uint8_t(std::lround(g[i] * 255));
            px[i * 4 + 2] = std::uint8_t(std::lround(b[i] * 255));
            px[i * 4 + 3] = 255;
        }
        // The name has to match the sampler declared in the shader.
        f.setAuxiliaryImage("u_curve", UIImage::imageWithPixels(256, 1, std::move(px)));
    });
    setDefaults(*f, {{"redControlPoints", {0, 0, 0.5f, 0.5f, 1, 1}},
                     {"greenControlPoints", {0, 0, 0.5f, 0.5f, 1, 1}},
                     {"blueControlPoints", {0, 0, 0.5f, 0.5f, 1, 1}}});
    return f;
}

// Works out a new luminance and scales the colour by new over old, which keeps the ratio between
// channels. The shadow term can only lighten and the highlight term only darken, because of their
// clamps. The 1e-4 floor avoids dividing by zero on black.
std::shared_ptr<ShaderFilter> highlightShadow() {
    auto f = colourFilter("highlightShadow", R"(
uniform float u_shadows;
uniform float u_highlights;
vec4 apply(vec4 c) {
    float l = luma(c.rgb);
    float shadow = clamp((pow(l, 1.0 / (u_shadows + 1.0)) + (-0.76) * pow(l, 2.0 / (u_shadows + 1.0))) - l, 0.0, 1.0);
    float highlight = clamp((1.0 - (pow(1.0 - l, 1.0 / (2.0 - u_highlights)) + (-0.8) * pow(1.0 - l, 2.0 / (2.0 - u_highlights)))) - l, -1.0, 0.0);
    vec3 result = vec3(0.0) + ((l + shadow + highlight) - 0.0) * ((c.rgb - vec3(0.0)) / max(l - 0.0, 1e-4));
    return vec4(result, c.a);
}
)");
    // With these values both terms clamp to 0 and the picture is unchanged.
    setDefaults(*f, {{"shadows", {0}}, {"highlights", {1}}});
    return f;
}

// v is 0 at the top row, hence 1 - v for the growth upwards. White stays white and darker values
// fall: with d = 0.2 a value of 0.6 becomes 0.4 / 0.8 = 0.5. The default distance already has this
// effect.
std::shared_ptr<ShaderFilter> haze() {
    // Removes (positive distance) or adds a haze that grows towards the top of the picture.
    auto f = colourFilter("haze", R"(
uniform float u_distance;
uniform float u_slope;
vec4 apply(vec4 c) {
    float d = (1.0 - v_uv.y) * u_slope + u_distance;
    return vec4((c.rgb - d) / max(1.0 - d, 1e-4), c.a);
}
)");
    setDefaults(*f, {{"distance", {0.2f}}, {"slope", {0}}});
    return f;
}

// The weights are luminance weights scaled by 1.2 for red, 1.0 for green and 0.8 for blue, so a
// grey of 0.5 becomes 0.6, 0.5, 0.4.
std::shared_ptr<ShaderFilter> sepia() {
    // The usual sepia matrix, mixed with the original by intensity.
    auto f = colourFilter("sepia", R"(
uniform float u_intensity;
vec4 apply(vec4 c) {
    vec3 s = vec3(dot(c.rgb, vec3(0.3588, 0.7044, 0.1368)), dot(c.rgb, vec3(0.2990, 0.5870, 0.1140)),
                  dot(c.rgb, vec3(0.2392, 0.4696, 0.0912)));
    return vec4(mix(c.rgb, s, u_intensity), c.a);
}
)");
    f->setFloat("intensity", 1);
    return f;
}

std::shared_ptr<ShaderFilter> lookup(std::shared_ptr<UIImage> table, std::shared_ptr<UIImage> second) {
    // The table is a 512 x 512 picture of 64 tiles, each 64 x 64. A blue of 0.5 gives 31.5, so
    // tile 31 (column 7, row 3) and tile 32 (column 0, row 4) are mixed half and half. The cell
    // offset runs from the centre of a tile's first texel to that of its last, so linear filtering
    // does not bleed in a neighbouring tile.
    const std::string body = R"(
uniform sampler2D TABLE;
vec4 apply(vec4 c) {
    // Blue picks two neighbouring tiles of the 8 x 8 grid, red and green the cell inside each.
    float b = c.b * 63.0;
    vec2 q1 = vec2(mod(floor(b), 8.0), floor(floor(b) / 8.0));
    vec2 q2 = vec2(mod(ceil(b), 8.0), floor(ceil(b) / 8.0));
    vec2 cell = 0.5 / 512.0 + (1.0 / 8.0 - 1.0 / 512.0) * c.rg;
    vec4 a = texture2D(TABLE, q1 / 8.0 + cell);
    vec4 d = texture2D(TABLE, q2 / 8.0 + cell);
    return vec4(mix(a.rgb, d.rgb, fract(b)), c.a);
}
)";
    // TABLE is a placeholder for the sampler's name. Each sampler gives a different source, so its
    // name is also part of the key. A sampler name must not contain TABLE itself, or the loop
    // would not end.
    auto make = [&](const std::string& sampler) {
        std::string s = body;
        s.replace(s.find("TABLE"), 5, sampler);
        for (size_t at; (at = s.find("TABLE")) != std::string::npos;)
            s.replace(at, 5, sampler);
        return colourPass("lookup_" + sampler, s);
    };
    std::vector<FilterPass> passes{make("u_lookup")};
    // A second table adds a second pass; without one the filter has a single pass and no
    // u_lookup2.
    if (second) passes.push_back(make("u_lookup2"));
    auto f = std::make_shared<ShaderFilter>("lookup", passes);
    f->setAuxiliaryImage("u_lookup", std::move(table));
    if (second) f->setAuxiliaryImage("u_lookup2", std::move(second));
    return f;
}

std::shared_ptr<ShaderFilter> colorInvert() {
    return colourFilter("colorInvert", "vec4 apply(vec4 c) { return vec4(1.0 - c.rgb, c.a); }\n");
}

std::shared_ptr<ShaderFilter> grayscale() {
    return colourFilter("grayscale", "vec4 apply(vec4 c) { return vec4(vec3(luma(c.rgb)), c.a); }\n");
}

// step gives 1 from the threshold upwards, so a luminance equal to it turns white.
std::shared_ptr<ShaderFilter> luminanceThreshold() {
    auto f = colourFilter("luminanceThreshold", R"(
uniform float u_threshold;
vec4 apply(vec4 c) { return vec4(vec3(step(u_threshold, luma(c.rgb))), c.a); }
)");
    f->setFloat("threshold", 0.5f);
    return f;
}

// The starting distance of 10 is above the largest squared distance between two colours in range,
// which is 3, so the first palette entry is taken at once. On a tie the earlier entry stays.
std::shared_ptr<ShaderFilter> cgaColorspace() {
    // Nearest of the four colours of CGA palette 1 (high intensity), by squared distance.
    return colourFilter("cgaColorspace", R"(
vec4 apply(vec4 c) {
    vec3 palette[4];
    palette[0] = vec3(0.0); palette[1] = vec3(0.333, 1.0, 1.0);
    palette[2] = vec3(1.0, 0.333, 1.0); palette[3] = vec3(1.0);
    vec3 best = palette[0];
    float bestDistance = 10.0;
    for (int i = 0; i < 4; ++i) {
        vec3 d = c.rgb - palette[i];
        float e = dot(d, d);
        if (e < bestDistance) { bestDistance = e; best = palette[i]; }
    }
    return vec4(best, c.a);
}
)");
}

// Rounds to the nearest multiple of 1 / colorLevels: at 10, a value of 0.52 becomes floor(5.7) /
// 10 = 0.5. Both 0 and 1 are kept, so ten levels allow eleven values.
std::shared_ptr<ShaderFilter> posterize() {
    auto f = colourFilter("posterize", R"(
uniform float u_colorLevels;
vec4 apply(vec4 c) { return vec4(floor(c.rgb * u_colorLevels + 0.5) / u_colorLevels, c.a); }
)");
    f->setFloat("colorLevels", 10);
    return f;
}

std::shared_ptr<ShaderFilter> chromaKey() {
    // Transparent at the key colour, with a soft edge (see kChromaKeyKeep).
    auto f = colourFilter("chromaKey", std::string(kChromaKeyKeep) + R"(
vec4 apply(vec4 c) {
    float keep = chromaKeyKeep(c.rgb);
    return vec4(c.rgb, c.a * keep);
}
)");
    setDefaults(*f, {{"thresholdSensitivity", {0.4f}}, {"smoothing", {0.1f}}, {"colorToReplace", {0, 1, 0}}});
    return f;
}

// Distance is measured in texture coordinates, so the vignette is an ellipse on a picture that is
// not square. With the defaults a distance of 0.525 lies halfway and mixes in half the colour; the
// corners, at about 0.707, are almost fully covered.
std::shared_ptr<ShaderFilter> vignette() {
    auto f = colourFilter("vignette", R"(
uniform vec2 u_vignetteCenter;
uniform vec3 u_vignetteColor;
uniform float u_vignetteStart;
uniform float u_vignetteEnd;
vec4 apply(vec4 c) {
    float d = distance(v_uv, u_vignetteCenter);
    float amount = smoothstep(u_vignetteStart, u_vignetteEnd, d);
    return vec4(mix(c.rgb, u_vignetteColor, amount), c.a);
}
)");
    setDefaults(*f, {{"vignetteCenter", {0.5f, 0.5f}},
                     {"vignetteColor", {0, 0, 0}},
                     {"vignetteStart", {0.3f}},
                     {"vignetteEnd", {0.75f}}});
    return f;
}

// Scales the straight alpha and leaves the straight colour as it is.
std::shared_ptr<ShaderFilter> opacity() {
    auto f = colourFilter("opacity", R"(
uniform float u_opacity;
vec4 apply(vec4 c) { return vec4(c.rgb, c.a * u_opacity); }
)");
    f->setFloat("opacity", 1);
    return f;
}

} // namespace FilterOperations
