// Operations that reduce the whole picture (histograms, averages, line votes): the GPU prepares the picture,
// the reduction finishes on the CPU over the read-back pixels, and the result is drawn as a picture.

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/imagefilter/FilterOperations.h"
#include "platform/imagefilter/FilterShaderSupport.h"

using namespace FilterShaderSupport;

namespace FilterOperations {

namespace {

using Pixels = std::vector<std::uint8_t>;

// Leaves `fragment` empty, which marks the pass as a CPU stage; `work` then edits the read-back
// pixels in place.
FilterPass cpuPass(const std::string& key,
                   std::function<void(ShaderFilter&, Pixels&, int width, int height)> work) {
    FilterPass pass;
    pass.key = key;
    pass.cpu = std::move(work);
    return pass;
}

// The lower bound matters most: a factor of 0.4 rounds to 0, and a step of 0 would keep the
// sampling loops from ever advancing.
int statisticsStep(const ShaderFilter& f) {
    return std::clamp(int(std::lround(f.floatValue("downsamplingFactor"))), 1, 256);
}

// Straight colour of a premultiplied pixel, 0...255.
std::array<double, 3> straightColour(const Pixels& p, std::size_t i) {
    double a = p[i + 3];
    // A fully transparent pixel has no colour to recover and would divide by zero, so it counts as
    // black. Otherwise a byte of 64 under alpha 128 gives 127.5.
    if (a == 0) return {0, 0, 0};
    return {p[i] * 255.0 / a, p[i + 1] * 255.0 / a, p[i + 2] * 255.0 / a};
}

// The weights add up to 1, so a grey keeps its own value and the result stays in the range of its
// inputs.
double lumaOf(const std::array<double, 3>& c) {
    return 0.2125 * c[0] + 0.7154 * c[1] + 0.0721 * c[2];
}

// Rounds to the nearest level before clamping, so 127.5 becomes 128 and -3 becomes 0. The
// histograms rely on this range when they index their 256 counts with the result.
std::uint8_t byteOf(double v) {
    return std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

void fill(Pixels& p, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    for (std::size_t i = 0; i < p.size(); i += 4) {
        p[i] = r;
        p[i + 1] = g;
        p[i + 2] = b;
        p[i + 3] = 255;
    }
}

} // namespace

std::shared_ptr<ShaderFilter> histogram() {
    // Counts of every downsamplingFactor-th pixel per channel, drawn as red, green and blue bars rising from
    // the bottom, each channel scaled to its own highest count; 256 levels across the width.
    auto f = std::make_shared<ShaderFilter>(
        "histogram",
        std::vector<FilterPass>{cpuPass("histogram", [](ShaderFilter& f, Pixels& p, int w, int h) {
            std::array<std::array<int, 256>, 3> counts{};
            int step = statisticsStep(f);
            // The grid starts at the top left pixel, so even a picture smaller than the step gives
            // one sample. At step 16 a 100 by 50 picture gives 7 times 4, or 28 samples.
            for (int y = 0; y < h; y += step)
                for (int x = 0; x < w; x += step) {
                    auto c = straightColour(p, (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4);
                    for (int k = 0; k < 3; ++k)
                        ++counts[size_t(k)][byteOf(c[size_t(k)])];
                }
            std::array<int, 3> peak{};
            // The floor of 1 keeps the division by the peak below defined when nothing was
            // counted.
            for (int k = 0; k < 3; ++k)
                peak[size_t(k)] =
                    std::max(1, *std::max_element(counts[size_t(k)].begin(), counts[size_t(k)].end()));
            // The bars overwrite the pixels that were counted, so this must wait until the
            // counting loop has finished.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Spreads the 256 levels over any width: at w = 512 each level is two columns
                    // wide, while at w = 100 column 1 shows level 2 and level 1 is not drawn.
                    int level = std::min(255, x * 256 / w);
                    // Runs from 1/h on the bottom row to 1 on the top row. With h = 4, a bar of
                    // 0.5 lights the two lower rows, and an empty level lights none because the
                    // value is never 0.
                    double height = double(h - y) / h; // 1 at the bottom row
                    std::size_t i = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
                    for (int k = 0; k < 3; ++k) {
                        double bar = double(counts[size_t(k)][size_t(level)]) / peak[size_t(k)];
                        p[i + size_t(k)] = bar >= height ? 255 : 0;
                    }
                    p[i + 3] = 255;
                }
        })});
    f->setFloat("downsamplingFactor", 16);
    return f;
}

std::shared_ptr<ShaderFilter> histogramEqualization() {
    // The luminance histogram of every downsamplingFactor-th pixel gives the cumulative map
    // (cdf - cdf_min) / (1 - cdf_min); each pixel's colour is shifted by the change of its luminance.
    auto f = std::make_shared<ShaderFilter>(
        "histogramEqualization",
        std::vector<FilterPass>{
            cpuPass("histogramEqualization", [](ShaderFilter& f, Pixels& p, int w, int h) {
                std::array<double, 256> counts{};
                int step = statisticsStep(f);
                double total = 0;
                for (int y = 0; y < h; y += step)
                    for (int x = 0; x < w; x += step) {
                        auto c = straightColour(p, (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4);
                        counts[byteOf(lumaOf(c))] += 1;
                        total += 1;
                    }
                std::array<double, 256> map{};
                // `first` becomes the count at the lowest occupied level, the cdf_min of the map
                // in samples; -1 means no such level has been met yet.
                double sum = 0, first = -1;
                for (int v = 0; v < 256; ++v) {
                    sum += counts[size_t(v)];
                    if (first < 0 && counts[size_t(v)] > 0) first = counts[size_t(v)];
                    map[size_t(v)] = sum;
                }
                for (int v = 0; v < 256; ++v) {
                    // This is 0 when all samples share one level. The map is then the identity, so
                    // a flat picture is not stretched.
                    double denominator = total - first;
                    // Levels below the first occupied one would come out negative, hence the floor
                    // of 0. With 4 samples at level 50 and 6 at 200, `first` is 4, so 50 maps to 0
                    // and 200 maps to (10 - 4) / 6 * 255 = 255.
                    map[size_t(v)] =
                        denominator > 0 ? std::max(0.0, (map[size_t(v)] - first) / denominator) * 255 : v;
                }
                // Every pixel is remapped, not just the sampled ones; a level no sample hit takes
                // the running total of the levels below it.
                for (std::size_t i = 0; i < p.size(); i += 4) {
                    auto c = straightColour(p, i);
                    double l = lumaOf(c);
                    double shift = map[byteOf(l)] - l;
                    double a = p[i + 3] / 255.0;
                    // The same shift goes to all three channels, which keeps their differences
                    // unless one is clamped. Clamping comes before the multiplication by alpha so
                    // that no channel exceeds its alpha, as premultiplied colour requires. Alpha
                    // itself is left alone.
                    for (int k = 0; k < 3; ++k)
                        p[i + size_t(k)] = byteOf(std::clamp(c[size_t(k)] + shift, 0.0, 255.0) * a);
                }
            })});
    f->setFloat("downsamplingFactor", 16);
    return f;
}

namespace {

// Averages the premultiplied bytes of all pixels, so transparent ones add no colour. Opaque red
// beside a transparent pixel gives 127.5 in both red and alpha, which is still pure red once
// divided by alpha.
std::array<double, 4> averageOf(const Pixels& p) {
    std::array<double, 4> sum{};
    for (std::size_t i = 0; i < p.size(); i += 4)
        for (int k = 0; k < 4; ++k)
            sum[size_t(k)] += p[i + size_t(k)];
    // Avoids 0 / 0 for an empty picture.
    double n = std::max<double>(1, double(p.size() / 4));
    for (auto& s : sum)
        s /= n;
    return sum;
}

} // namespace

std::shared_ptr<ShaderFilter> averageColor() {
    return std::make_shared<ShaderFilter>(
        "averageColor",
        std::vector<FilterPass>{cpuPass("averageColor", [](ShaderFilter&, Pixels& p, int, int) {
            auto a = averageOf(p);
            for (std::size_t i = 0; i < p.size(); i += 4)
                for (int k = 0; k < 4; ++k)
                    p[i + size_t(k)] = byteOf(a[size_t(k)]);
        })});
}

// The luminance comes from the premultiplied average and the output is opaque, so transparency
// darkens the result as if the picture lay over black.
std::shared_ptr<ShaderFilter> luminosity() {
    return std::make_shared<ShaderFilter>(
        "luminosity", std::vector<FilterPass>{cpuPass("luminosity", [](ShaderFilter&, Pixels& p, int, int) {
            auto a = averageOf(p);
            std::uint8_t l = byteOf(lumaOf({a[0], a[1], a[2]}));
            fill(p, l, l, l);
        })});
}

std::shared_ptr<ShaderFilter> averageLuminanceThreshold() {
    // The threshold is the picture's average luminance times the multiplier, found before the GPU pass.
    FilterPass average = cpuPass("averageLuminance", [](ShaderFilter& f, Pixels& p, int, int) {
        // The pixels are only read here, so the next pass receives the picture unchanged; the
        // result travels through the filter's "threshold" parameter, which that pass sees as
        // u_threshold. An average luminance of 102 with multiplier 1 gives 0.4.
        auto a = averageOf(p);
        f.setFloat("threshold",
                   float(lumaOf({a[0], a[1], a[2]}) / 255.0 * f.floatValue("thresholdMultiplier")));
    });
    auto threshold = colourPass("averageLuminanceThreshold", R"(
uniform float u_threshold;
vec4 apply(vec4 c) { return vec4(vec3(step(u_threshold, luma(c.rgb))), c.a); }
)");
    auto f = std::make_shared<ShaderFilter>("averageLuminanceThreshold",
                                            std::vector<FilterPass>{average, threshold});
    // The 0.5 is only a starting value: the CPU pass replaces it in each frame before the shader
    // reads it.
    setDefaults(*f, {{"thresholdMultiplier", {1}}, {"threshold", {0.5f}}});
    return f;
}

std::shared_ptr<ShaderFilter> houghLineDetection() {
    // Edges (a Sobel threshold on the GPU), then a Hough vote over 180 angles on the CPU; lines whose votes
    // reach lineDetectionThreshold times the picture's smaller side are drawn white on black.
    FilterPass edges = shaderPass("houghEdges", R"(
float lumaAt(vec2 uv) { return luma(straight(uv).rgb); }
void main() {
    vec2 s = u_texel;
    float tl = lumaAt(v_uv - s), t = lumaAt(v_uv + vec2(0.0, -s.y)), tr = lumaAt(v_uv + vec2(s.x, -s.y));
    float l = lumaAt(v_uv + vec2(-s.x, 0.0)), r = lumaAt(v_uv + vec2(s.x, 0.0));
    float bl = lumaAt(v_uv + vec2(-s.x, s.y)), b = lumaAt(v_uv + vec2(0.0, s.y)), br = lumaAt(v_uv + s);
    float h = -tl - 2.0 * t - tr + bl + 2.0 * b + br;
    float v = -bl - 2.0 * l - tl + br + 2.0 * r + tr;
    gl_FragColor = vec4(vec3(step(0.5, length(vec2(h, v)))), 1.0);
}
)",
                                  true);
    FilterPass vote = cpuPass("houghVote", [](ShaderFilter& f, Pixels& p, int w, int h) {
        constexpr int kAngles = 180;
        // No pixel lies farther from the top left corner than the diagonal, so rho always fits in
        // -maxRho...maxRho. A 640 by 480 picture gives 800, hence 1601 cells per angle.
        int maxRho = int(std::ceil(std::hypot(w, h)));
        std::vector<int> votes(std::size_t(kAngles) * std::size_t(2 * maxRho + 1), 0);
        std::array<double, kAngles> cosines{}, sines{};
        for (int a = 0; a < kAngles; ++a) {
            cosines[size_t(a)] = std::cos(a * M_PI / kAngles);
            sines[size_t(a)] = std::sin(a * M_PI / kAngles);
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The edge pass writes the same 0 or 1 to red, green and blue, so testing red is
                // enough.
                if (p[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4] < 128) continue;
                for (int a = 0; a < kAngles; ++a) {
                    // The signed distance from the origin of the line through this pixel whose
                    // normal has angle a. Pixels of one straight line agree on rho at that line's
                    // angle, so their votes pile up in one cell.
                    int rho = int(std::lround(x * cosines[size_t(a)] + y * sines[size_t(a)]));
                    // Rho is negative for some pixels once the cosine is, so maxRho is added to
                    // make it an index.
                    ++votes[std::size_t(a) * std::size_t(2 * maxRho + 1) + std::size_t(rho + maxRho)];
                }
            }
        // Each edge pixel votes once at every angle, so a minimum below 2 would let a lone pixel
        // draw lines in all directions. At the default 0.6, a 640 by 480 picture needs about 288
        // votes.
        double needed = std::max(2.0, double(f.floatValue("lineDetectionThreshold")) * std::min(w, h));
        // The edges are already in the vote table, so the same buffer can be cleared for the
        // lines.
        fill(p, 0, 0, 0);
        for (int a = 0; a < kAngles; ++a)
            for (int r = 0; r <= 2 * maxRho; ++r) {
                int v = votes[std::size_t(a) * std::size_t(2 * maxRho + 1) + std::size_t(r)];
                if (v < needed) continue;
                // Local maxima only, so one line is drawn once.
                bool peak = true;
                for (int da = -1; da <= 1 && peak; ++da)
                    for (int dr = -1; dr <= 1 && peak; ++dr) {
                        int aa = (a + da + kAngles) % kAngles, rr = r + dr;
                        // Only a strictly higher neighbour rules a cell out; otherwise two equal
                        // neighbours would remove each other. The bounds are tested before the
                        // read because rr can fall one outside the table at either end.
                        if ((da || dr) && rr >= 0 && rr <= 2 * maxRho &&
                            votes[std::size_t(aa) * std::size_t(2 * maxRho + 1) + std::size_t(rr)] > v)
                            peak = false;
                    }
                if (!peak) continue;
                double rho = r - maxRho;
                // Marks pixels within half a pixel of the line, across the whole picture and not
                // just where edges voted. At angle 0 and rho 10 that is column 10 alone. Each
                // accepted peak costs a full scan, so a low threshold is slow.
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if (std::abs(x * cosines[size_t(a)] + y * sines[size_t(a)] - rho) < 0.5)
                            p[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4] = 255;
            }
        // Lines are marked in red above; make them white.
        for (std::size_t i = 0; i < p.size(); i += 4)
            p[i + 1] = p[i + 2] = p[i];
    });
    auto f = std::make_shared<ShaderFilter>("houghLineDetection", std::vector<FilterPass>{edges, vote});
    f->setFloat("lineDetectionThreshold", 0.6f);
    return f;
}

} // namespace FilterOperations
