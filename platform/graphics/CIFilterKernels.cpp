#include "platform/graphics/CIFilterKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/Log.h"
#include "platform/graphics/ParallelBands.h"

namespace {

struct CIPixel {
    float r = 0, g = 0, b = 0, a = 0;
};

CIPixel ciPremultiplied(const CIColor& c) {
    const double a = std::clamp(c.alpha(), 0.0, 1.0);
    return {float(c.red() * a), float(c.green() * a), float(c.blue() * a), float(a)};
}

CIPixel ciMix(const CIPixel& from, const CIPixel& to, double t) {
    const auto f = float(t);
    return {from.r + (to.r - from.r) * f, from.g + (to.g - from.g) * f, from.b + (to.b - from.b) * f,
            from.a + (to.a - from.a) * f};
}

// Fills the grid with colour(point) sampled at each pixel's centre.
template <typename ColorAt> void ciPaintEachPixel(const CIImage::Grid& grid, float* rgba, ColorAt&& colorAt) {
    for (int j = 0; j < grid.height; ++j) {
        const double y = grid.y + grid.height - j - 0.5;
        float* out = rgba + std::size_t(j) * std::size_t(grid.width) * 4;
        for (int i = 0; i < grid.width; ++i, out += 4) {
            const CIPixel p = colorAt(grid.x + i + 0.5, y);
            out[0] = p.r;
            out[1] = p.g;
            out[2] = p.b;
            out[3] = p.a;
        }
    }
}

// The indices i in [0, count) whose centres origin + i + 0.5 lie in [lo, hi).
std::pair<int, int> ciSpan(double lo, double hi, double origin, int count) {
    auto index = [&](double edge) {
        return int(std::clamp(std::ceil(edge - origin - 0.5), 0.0, double(count)));
    };
    return {index(lo), index(hi)};
}

std::vector<float> ciGaussianWeights(double sigma, int reach) {
    std::vector<float> weights(std::size_t(2 * reach + 1), 1.0f);
    if (reach == 0) return weights;
    double sum = 0;
    for (int t = -reach; t <= reach; ++t)
        sum += weights[std::size_t(t) + std::size_t(reach)] =
            float(std::exp(-double(t) * t / (2 * sigma * sigma)));
    for (float& w : weights)
        w = float(w / sum);
    return weights;
}

// A pixel's four premultiplied channels in one register (GCC's and clang's vector extension), so each tap of
// the blur is one multiply-add a pixel even where the compiler would not vectorise the loop itself.
using CIFloat4 = float __attribute__((vector_size(16)));

CIFloat4 ciLoad(const float* p) {
    CIFloat4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void ciStore(float* p, CIFloat4 v) {
    std::memcpy(p, &v, sizeof v);
}

// The rows pass's step: out[i] = Σ weights[|t|] · line[i + t] for t in -k...k and i in [0, N), summed in
// registers and stored once (a fixed N, so that the compiler keeps the sums out of memory). The kernel is
// symmetric, so each pair of taps costs one multiply.
template <std::size_t N> void ciBlurChunk(float* out, const float* line, const float* weights, int k) {
    CIFloat4 sum[N];
#pragma GCC unroll 8
    for (std::size_t i = 0; i < N; ++i)
        sum[i] = weights[0] * ciLoad(line + 4 * i);
    for (int t = 1; t <= k; ++t) {
        const float* after = line + 4 * t;
        const float* before = line - 4 * t;
#pragma GCC unroll 8
        for (std::size_t i = 0; i < N; ++i)
            sum[i] += weights[t] * (ciLoad(after + 4 * i) + ciLoad(before + 4 * i));
    }
#pragma GCC unroll 8
    for (std::size_t i = 0; i < N; ++i)
        ciStore(out + 4 * i, sum[i]);
}

// The columns pass's steps, a whole row at a time: out = weight · in, out += weight · in, and
// out += weight · (a + b) for a pair of taps. The rows stream through the cache in order, which beats keeping
// sums in registers when the taps are a row apart.
void ciScaled(float* out, const float* in, float weight, std::size_t pixels) {
    for (std::size_t n = 0; n < pixels; ++n)
        ciStore(out + 4 * n, weight * ciLoad(in + 4 * n));
}

void ciAddScaled(float* out, const float* in, float weight, std::size_t pixels) {
    for (std::size_t n = 0; n < pixels; ++n)
        ciStore(out + 4 * n, ciLoad(out + 4 * n) + weight * ciLoad(in + 4 * n));
}

void ciAddPairScaled(float* out, const float* a, const float* b, float weight, std::size_t pixels) {
    for (std::size_t n = 0; n < pixels; ++n)
        ciStore(out + 4 * n, ciLoad(out + 4 * n) + weight * (ciLoad(a + 4 * n) + ciLoad(b + 4 * n)));
}

struct CIBloomRecipe {
    std::shared_ptr<CIImage> image;
    double sigma;
    int reach; // kernel half-width in pixels, ⌈3σ⌉
    float intensity;
    float imageWeight = 1; // 0 for the plain Gaussian blur, which adds no image back
};

// Paints imageWeight · image + intensity · blur(image) over the grid. The image is painted once over the grid
// grown by the kernel's reach, and only where it is not clear (inside its extent); the rows pass then the
// columns pass read only that part.
void ciPaintBloom(const CIBloomRecipe& bloom, const CIImage::Grid& grid, float* rgba) {
    const int k = bloom.reach, W = grid.width, H = grid.height;
    const std::size_t pixelCount = std::size_t(W) * std::size_t(H);
    const auto clear = [&] { std::fill_n(rgba, pixelCount * 4, 0.0f); };
    const int grownW = W + 2 * k, grownH = H + 2 * k;
    const double grownX = grid.x - k, grownY = grid.y - k;
    const CGRect extent = bloom.image->extent();
    if (CGRectIsEmpty(extent)) return clear();
    // Plain names, not a structured binding: the passes' lambdas capture them.
    const std::pair<int, int> columns = ciSpan(CGRectGetMinX(extent), CGRectGetMaxX(extent), grownX, grownW);
    const std::pair<int, int> upRows = ciSpan(CGRectGetMinY(extent), CGRectGetMaxY(extent), grownY, grownH);
    const int c0 = columns.first, c1 = columns.second;
    const int r0 = grownH - upRows.second, r1 = grownH - upRows.first; // rows counted from the top
    const int sourceW = c1 - c0, sourceH = r1 - r0;
    if (sourceW <= 0 || sourceH <= 0) return clear();
    if (long(sourceW) * sourceH > CIFilterKernels::kCIMostPixels ||
        long(W) * sourceH > CIFilterKernels::kCIMostPixels) {
        TLOG_ERROR("CIBloom: a blur of radius {} over {}x{} pixels is too large", bloom.sigma, W, H);
        return clear();
    }
    // Kept by the thread from one strip and one render to the next: fresh buffers of this size cost more in
    // page faults than the blur itself. A render paints its strips of at most a few megabytes one at a time.
    // Nothing is cleared up front on one thread: the source is painted whole, and the passes write every
    // pixel of their rows.
    thread_local std::vector<float> sourceKept, rowsKept;
    sourceKept.resize(std::size_t(sourceW) * std::size_t(sourceH) * 4);
    // By reference: the passes run on other threads, which would see their own thread_local copies.
    std::vector<float>& source = sourceKept;
    // In bands of rows too: a painter's pixels depend only on where they are.
    ParallelBands::forEachBand(sourceH, double(sourceW) * 16, [&](int begin, int end) {
        bloom.image->paint({grownX + c0, grownY + (grownH - r0 - end), sourceW, end - begin},
                           source.data() + std::size_t(begin) * std::size_t(sourceW) * 4);
    });
    const std::vector<float> weights = ciGaussianWeights(bloom.sigma, k);
    const float* weightAt = weights.data() + k; // weightAt[t] for t in 0...k (the kernel is symmetric)

    // Rows: each source row blurred across into W output columns (column x reads grown column x + k + t). The
    // row is first laid in a line of the grown width with clear pixels either side, so every tap is a read.
    rowsKept.resize(std::size_t(W) * std::size_t(sourceH) * 4);
    std::vector<float>& rows = rowsKept;
    ParallelBands::forEachBand(sourceH, double(W) * 4 * (k + 1), [&](int begin, int end) {
        std::vector<float> line(std::size_t(grownW) * 4, 0.0f);
        for (int r = begin; r < end; ++r) {
            const float* in = source.data() + std::size_t(r) * std::size_t(sourceW) * 4;
            std::copy_n(in, std::size_t(sourceW) * 4, line.data() + std::size_t(c0) * 4);
            float* out = rows.data() + std::size_t(r) * std::size_t(W) * 4;
            const float* centre = line.data() + std::size_t(k) * 4; // output column 0's
            int x = 0;
            for (; x + 8 <= W; x += 8)
                ciBlurChunk<8>(out + 4 * x, centre + 4 * x, weightAt, k);
            for (; x < W; ++x)
                ciBlurChunk<1>(out + 4 * x, centre + 4 * x, weightAt, k);
        }
    });
    // Columns: output row y reads grown row y + k + t; then the image itself is added back.
    ParallelBands::forEachBand(H, double(W) * 4 * (k + 1), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            float* out = rgba + std::size_t(y) * std::size_t(W) * 4;
            auto row = [&](int t) -> const float* {
                const int r = y + k + t - r0;
                return r >= 0 && r < sourceH ? rows.data() + std::size_t(W) * 4 * std::size_t(r) : nullptr;
            };
            if (const float* centre = row(0))
                ciScaled(out, centre, weightAt[0], std::size_t(W));
            else
                std::fill_n(out, std::size_t(W) * 4, 0.0f);
            for (int t = 1; t <= k; ++t) {
                const float *a = row(t), *b = row(-t);
                if (a && b)
                    ciAddPairScaled(out, a, b, weightAt[t], std::size_t(W));
                else if (a || b)
                    ciAddScaled(out, a ? a : b, weightAt[t], std::size_t(W));
            }
            const int sourceRow = y + k - r0;
            for (int x = 0; x < W; ++x) {
                const int column = x + k - c0;
                const bool inside = sourceRow >= 0 && sourceRow < sourceH && column >= 0 && column < sourceW;
                const float* in =
                    inside ? source.data() + (std::size_t(sourceRow) * std::size_t(sourceW) + column) * 4
                           : nullptr;
                for (int c = 0; c < 4; ++c) {
                    float& v = out[std::size_t(x) * 4 + c];
                    v = std::min(1.0f, (in ? bloom.imageWeight * in[c] : 0.0f) + bloom.intensity * v);
                }
            }
        }
    });
}

// The striations' angular pattern: six sines of the angle with fixed phases, so renders repeat exactly.
constexpr std::array<double, 6> kSunStriationFrequencies{7, 11, 17, 23, 31, 41};
constexpr std::array<double, 6> kSunStriationAmplitudes{1.0, 0.8, 0.65, 0.5, 0.4, 0.3};
constexpr std::array<double, 6> kSunStriationPhases{0.3, 1.7, 4.1, 2.6, 5.3, 0.9};

double ciStriation(double angle, double time) {
    double sum = 0, total = 0;
    for (std::size_t i = 0; i < kSunStriationFrequencies.size(); ++i) {
        sum += kSunStriationAmplitudes[i] *
               std::sin(kSunStriationFrequencies[i] * angle + kSunStriationPhases[i] + time * double(i + 1));
        total += kSunStriationAmplitudes[i];
    }
    return 0.5 + 0.5 * sum / total;
}

// Beyond this the blur is a flat wash anyway; the cap keeps the kernel and its reach bounded.
constexpr double kCIMostBlurSigma = 1000;

bool ciUsable(double v) {
    return std::isfinite(v);
}

} // namespace

namespace CIFilterKernels {

std::shared_ptr<CIImage> radialGradient(CGPoint center, CGFloat radius0, CGFloat radius1,
                                        const CIColor& color0, const CIColor& color1) {
    const double r0 = std::max(0.0, radius0), r1 = std::max(0.0, radius1);
    const CIPixel p0 = ciPremultiplied(color0), p1 = ciPremultiplied(color1);
    return CIImage::imageWithPainter(CGRectInfinite, [=](const CIImage::Grid& grid, float* rgba) {
        ciPaintEachPixel(grid, rgba, [&](double x, double y) {
            const double d = std::hypot(x - center.x, y - center.y);
            double t;
            if (r0 == r1)
                t = d < r0 ? 0 : 1;
            else
                t = std::clamp((d - r0) / (r1 - r0), 0.0, 1.0);
            return ciMix(p0, p1, t);
        });
    });
}

std::shared_ptr<CIImage> linearGradient(CGPoint point0, CGPoint point1, const CIColor& color0,
                                        const CIColor& color1) {
    const CIPixel p0 = ciPremultiplied(color0), p1 = ciPremultiplied(color1);
    const double dx = point1.x - point0.x, dy = point1.y - point0.y, length2 = dx * dx + dy * dy;
    return CIImage::imageWithPainter(CGRectInfinite, [=](const CIImage::Grid& grid, float* rgba) {
        ciPaintEachPixel(grid, rgba, [&](double x, double y) {
            if (!(length2 > 0)) return p0;
            return ciMix(p0, p1, std::clamp(((x - point0.x) * dx + (y - point0.y) * dy) / length2, 0.0, 1.0));
        });
    });
}

std::shared_ptr<CIImage> gaussianGradient(CGPoint center, CGFloat radius, const CIColor& color0,
                                          const CIColor& color1) {
    const CIPixel p0 = ciPremultiplied(color0), p1 = ciPremultiplied(color1);
    const double sigma = radius / 3;
    return CIImage::imageWithPainter(CGRectInfinite, [=](const CIImage::Grid& grid, float* rgba) {
        ciPaintEachPixel(grid, rgba, [&](double x, double y) {
            if (!(sigma > 0)) return p1;
            const double dx = x - center.x, dy = y - center.y;
            return ciMix(p1, p0, std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma)));
        });
    });
}

std::shared_ptr<CIImage> sunbeams(const Sunbeams& sun) {
    // A tiny disc rather than a division by zero for a radius of 0 or less.
    const double s = std::max(sun.sunRadius, 1e-3);
    const CIPixel color = ciPremultiplied(sun.color);
    const double alpha = color.a;
    return CIImage::imageWithPainter(CGRectInfinite, [=](const CIImage::Grid& grid, float* rgba) {
        ciPaintEachPixel(grid, rgba, [&](double x, double y) {
            const double dx = x - sun.center.x, dy = y - sun.center.y;
            const double u = std::hypot(dx, dy) / s;
            if (u <= 1) {
                // White at the centre, the colour at the rim.
                const CIPixel white{float(alpha), float(alpha), float(alpha), float(alpha)};
                return ciMix(white, color, u);
            }
            const double reach = 2 * sun.maxStriationRadius;
            const double fade = reach > 0 ? std::max(0.0, 1 - (u - 1) / reach) : 0.0;
            const double n = ciStriation(std::atan2(dy, dx), sun.time);
            const double rays =
                sun.striationStrength * std::pow(n, std::max(0.0, sun.striationContrast)) * fade;
            const double intensity = std::clamp(1 / (u * u * u) + rays, 0.0, 1.0);
            return ciMix(CIPixel{}, color, intensity);
        });
    });
}

namespace {

std::shared_ptr<CIImage> ciBlurred(const std::shared_ptr<CIImage>& image, CGFloat radius, CGFloat intensity,
                                   float imageWeight) {
    const double sigma = std::min(ciUsable(radius) ? std::max(0.0, radius) : 0.0, kCIMostBlurSigma);
    const int reach = int(std::ceil(3 * sigma));
    const CIBloomRecipe recipe{image, sigma, reach, float(ciUsable(intensity) ? intensity : 0.0),
                               imageWeight};
    const CGRect extent = image->isInfinite() || CGRectIsNull(image->extent())
                              ? image->extent()
                              : CGRectInset(image->extent(), -reach, -reach);
    return CIImage::imageWithPainter(
        extent, [recipe](const CIImage::Grid& grid, float* rgba) { ciPaintBloom(recipe, grid, rgba); });
}

} // namespace

std::shared_ptr<CIImage> bloom(const std::shared_ptr<CIImage>& image, CGFloat radius, CGFloat intensity) {
    return ciBlurred(image, radius, intensity, 1);
}

std::shared_ptr<CIImage> gaussianBlur(const std::shared_ptr<CIImage>& image, CGFloat radius) {
    return ciBlurred(image, radius, 1, 0);
}

} // namespace CIFilterKernels
