// The image filters on a phone-sized picture (1242 x 2208), each from the picture to a read-back image, side
// by side with ImageMagick's `convert` doing the same operation (with its start-up and PPM I/O; a no-op run
// shows that part alone). Rasteriser threads: LP_NUM_THREADS (llvmpipe's default is one per core).
//
//     build/bench/bench_imagefilter                      # ours and convert
//     LP_NUM_THREADS=8 build/bench/bench_imagefilter --benchmark_filter=Ours

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <unistd.h>

#include "platform/graphics/UIImage.h"
#include "platform/imagefilter/FilterContext.h"
#include "platform/imagefilter/FilterOperations.h"
#include "support/TestPaths.h"

namespace {

constexpr int kBenchWidth = 1242;
constexpr int kBenchHeight = 2208;

// A photo-like picture: gradients, shapes and some noise, so that no operation meets only flat colour.
std::shared_ptr<UIImage> benchPicture() {
    static std::shared_ptr<UIImage> picture = [] {
        std::vector<std::uint8_t> p;
        p.reserve(std::size_t(kBenchWidth) * kBenchHeight * 4);
        std::uint32_t seed = 12345;
        for (int y = 0; y < kBenchHeight; ++y)
            for (int x = 0; x < kBenchWidth; ++x) {
                seed = seed * 1664525u + 1013904223u;
                int noise = int(seed >> 28) - 8;
                int r = x * 255 / kBenchWidth, g = y * 255 / kBenchHeight,
                    b = 128 + int(100 * std::sin(x * 0.01 + y * 0.02));
                if ((x / 150 + y / 150) % 3 == 0) r = 255 - r;
                p.insert(p.end(), {std::uint8_t(std::clamp(r + noise, 0, 255)),
                                   std::uint8_t(std::clamp(g + noise, 0, 255)),
                                   std::uint8_t(std::clamp(b + noise, 0, 255)), 255});
            }
        return UIImage::imageWithPixels(kBenchWidth, kBenchHeight, std::move(p));
    }();
    return picture;
}

void runOurs(benchmark::State& state, const std::function<std::shared_ptr<ImageFilter>()>& make) {
    if (!FilterContext::shared().isAvailable()) {
        state.SkipWithError("no OpenGL ES 2");
        return;
    }
    auto filter = make();
    auto picture = benchPicture();
    filter->imageByFilteringImage(picture); // programs compiled, framebuffers pooled
    for (auto _ : state)
        benchmark::DoNotOptimize(filter->imageByFilteringImage(picture));
}

std::shared_ptr<ShaderFilter> withFloat(std::shared_ptr<ShaderFilter> f, const char* name, float v) {
    f->setFloat(name, v);
    return f;
}

std::shared_ptr<ImageFilter> rotation30() {
    auto f = FilterOperations::transform2D();
    double a = std::numbers::pi / 6;
    f->setVector("affineTransform",
                 {float(std::cos(a)), float(std::sin(a)), float(-std::sin(a)), float(std::cos(a)), 0, 0});
    return f;
}

// The custom effect of the catalogue's type 117, as the bundle ships it.
std::shared_ptr<ImageFilter> customEffect() {
    std::ifstream in(std::string(TAVIK_BUNDLE_DIR) + "/CustomFilter.fsh");
    std::stringstream text;
    text << in.rdbuf();
    return ShaderFilter::createWithFragmentShader("custom", text.str());
}

// Three per-pixel filters chained on the GPU: one upload, three passes, one read-back.
void BM_OursChainOfThree(benchmark::State& state) {
    if (!FilterContext::shared().isAvailable()) {
        state.SkipWithError("no OpenGL ES 2");
        return;
    }
    auto sepia = FilterOperations::sepia();
    auto invert = FilterOperations::colorInvert();
    auto grey = FilterOperations::grayscale();
    sepia->addTarget(invert);
    invert->addTarget(grey);
    auto picture = StillPicture::create(benchPicture());
    picture->addTarget(sepia);
    auto once = [&] {
        grey->useNextFrameForImageCapture();
        picture->processImage();
        return grey->imageFromCurrentFramebuffer();
    };
    once();
    // The picture's upload is part of every other row's time: leave it in here too.
    for (auto _ : state) {
        picture = StillPicture::create(benchPicture());
        picture->addTarget(sepia);
        benchmark::DoNotOptimize(once());
    }
}

// ---- ImageMagick ----

std::filesystem::path benchFolder() {
    static std::filesystem::path folder = [] {
        auto dir = std::filesystem::temp_directory_path() /
                   ("tavik-bench-imagefilter-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        auto picture = benchPicture();
        std::ofstream out(dir / "in.ppm", std::ios::binary);
        out << "P6\n" << kBenchWidth << ' ' << kBenchHeight << "\n255\n";
        const auto& p = picture->pixels();
        for (std::size_t i = 0; i < p.size(); i += 4)
            out.write(reinterpret_cast<const char*>(&p[i]), 3);
        return dir;
    }();
    return folder;
}

void runConvert(benchmark::State& state, const std::string& operation) {
    if (!benchtiming::imageMagickIsInstalled()) {
        state.SkipWithError("convert -version names no ImageMagick: the comparison is skipped");
        return;
    }
    auto dir = benchFolder();
    std::string command =
        "convert " + (dir / "in.ppm").string() + " " + operation + " " + (dir / "out.ppm").string();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

} // namespace

#define OURS(name, make) BENCHMARK_CAPTURE(runOurs, name, make)->Unit(benchmark::kMillisecond)->UseRealTime()
#define CONVERT(name, op)                                                                                    \
    BENCHMARK_CAPTURE(runConvert, name, op)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)

OURS(OursSaturation0, [] { return withFloat(FilterOperations::saturation(), "saturation", 0); });
CONVERT(ConvertModulate100_0, "-modulate 100,0");
OURS(OursGrayscale, [] { return FilterOperations::grayscale(); });
CONVERT(ConvertColorspaceGray, "-colorspace Gray");
OURS(OursSepia, [] { return FilterOperations::sepia(); });
CONVERT(ConvertSepiaTone80, "-sepia-tone 80%");
OURS(OursInvert, [] { return FilterOperations::colorInvert(); });
CONVERT(ConvertNegate, "-negate");
OURS(OursGaussianRadius17,
     [] { return withFloat(FilterOperations::gaussianBlur(), "blurRadiusInPixels", 17); });
// The same blur: our radius 17 samples 17 pixels each side with sigma = radius / 3.
CONVERT(ConvertBlur17x5_67, "-blur 17x5.667");
OURS(OursMedian3x3, [] { return FilterOperations::median(); });
CONVERT(ConvertMedian3x3, "-statistic median 3x3");
OURS(OursSobel, [] { return FilterOperations::sobelEdgeDetection(); });
CONVERT(ConvertEdge1, "-edge 1");
OURS(OursRotate30, rotation30);
CONVERT(ConvertRotate30, "-rotate 30");
CONVERT(ConvertNoOp, "");
OURS(OursCustomType117, customEffect);
BENCHMARK(BM_OursChainOfThree)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
