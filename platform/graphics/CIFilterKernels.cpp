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

// out += weight * in over `pixels` pixels: the inner step of both blur passes. Every pixel is independent, so
// the steps overlap in the processor rather than waiting on one running sum.
void ciAddScaled(float* out, const float* in, float weight, std::size_t pixels) {
    for (std::size_t n = 0; n < pixels; ++n)
        ciStore(out + 4 * n, ciLoad(out + 4 * n) + weight * ciLoad(in + 4 * n));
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
    // Nothing is cleared up front on one thread: the source is painted whole, and the passes clear their own
    // rows on theirs.
    thread_local std::vector<float> sourceKept, rowsKept;
    sourceKept.resize(std::size_t(sourceW) * std::size_t(sourceH) * 4);
    // By reference: the passes run on other threads, which would see their own thread_local copies.
    std::vector<float>& source = sourceKept;
    bloom.image->paint({grownX + c0, grownY + (grownH - r1), sourceW, sourceH}, source.data());
    const std::vector<float> weights = ciGaussianWeights(bloom.sigma, k);
    const float* weightAt = weights.data() + k; // weightAt[t] for t in -k...k

    // Rows: each source row blurred across into W output columns (column x reads grown column x + k + t).
    rowsKept.resize(std::size_t(W) * std::size_t(sourceH) * 4);
    std::vector<float>& rows = rowsKept;
    ParallelBands::forEachBand(sourceH, double(W) * 4 * (2 * k + 1), [&](int begin, int end) {
        for (int r = begin; r < end; ++r) {
            const float* in = source.data() + std::size_t(r) * std::size_t(sourceW) * 4;
            float* out = rows.data() + std::size_t(r) * std::size_t(W) * 4;
            std::fill_n(out, std::size_t(W) * 4, 0.0f);
            // Only the taps that land on the source.
            for (int t = std::max(-k, c0 - k - W + 1); t <= std::min(k, c1 - k - 1); ++t) {
                const int x0 = std::max(0, c0 - k - t), x1 = std::min(W, c1 - k - t);
                ciAddScaled(out + 4 * std::ptrdiff_t(x0), in + 4 * std::ptrdiff_t(x0 + k + t - c0),
                            weightAt[t], std::size_t(x1 - x0));
            }
        }
    });
    // Columns: output row y reads grown row y + k + t; then the image itself is added back.
    ParallelBands::forEachBand(H, double(W) * 4 * (2 * k + 1), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            float* out = rgba + std::size_t(y) * std::size_t(W) * 4;
            std::fill_n(out, std::size_t(W) * 4, 0.0f);
            for (int t = std::max(-k, r0 - k - y); t <= std::min(k, r1 - k - y - 1); ++t)
                ciAddScaled(out, rows.data() + std::size_t(W) * 4 * std::size_t(y + k + t - r0), weightAt[t],
                            std::size_t(W));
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
