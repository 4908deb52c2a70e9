// The image filters on a phone-sized picture (1242 x 2208), each from the picture to a read-back image, side
// by side with ImageMagick's `convert` doing the same operation (with its start-up and PPM I/O; a no-op run
// shows that part alone). Rasteriser threads: LP_NUM_THREADS (llvmpipe's default is one per core).
// The PerMegapixel rows filter pictures of 1, 4 and 16 megapixels and give the time and the page faults per
// megapixel: the cost should grow with the picture, no faster (faults do not depend on the machine's load).
//
//     build/bench/bench_imagefilter                      # ours and convert
//     LP_NUM_THREADS=8 build/bench/bench_imagefilter --benchmark_filter=Ours
//     build/bench/bench_imagefilter --benchmark_filter=PerMegapixel

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/graphics/UIImage.h"
#include "platform/imagefilter/FilterContext.h"
#include "platform/imagefilter/FilterOperations.h"
#include "support/TestPaths.h"

namespace {

constexpr int kBenchWidth = 1242;
constexpr int kBenchHeight = 2208;

// A photo-like picture: gradients, shapes and some noise, so that no operation meets only flat colour.
std::shared_ptr<UIImage> photoLike(int width, int height) {
    std::vector<std::uint8_t> p;
    p.reserve(std::size_t(width) * std::size_t(height) * 4);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            int noise = int(seed >> 28) - 8;
            int r = x * 255 / width, g = y * 255 / height, b = 128 + int(100 * std::sin(x * 0.01 + y * 0.02));
            if ((x / 150 + y / 150) % 3 == 0) r = 255 - r;
            p.insert(p.end(), {std::uint8_t(std::clamp(r + noise, 0, 255)),
                               std::uint8_t(std::clamp(g + noise, 0, 255)),
                               std::uint8_t(std::clamp(b + noise, 0, 255)), 255});
        }
    return UIImage::imageWithPixels(width, height, std::move(p));
}

std::shared_ptr<UIImage> benchPicture() {
    static std::shared_ptr<UIImage> picture = photoLike(kBenchWidth, kBenchHeight);
    return picture;
}

// A square picture of `megapixels` (1, 4, 16: 1024, 2048, 4096 pixels a side), made once.
std::shared_ptr<UIImage> megapixelPicture(int megapixels) {
    static std::map<int, std::shared_ptr<UIImage>> pictures;
    auto& picture = pictures[megapixels];
    if (!picture) {
        int side = int(std::lround(1024 * std::sqrt(double(megapixels))));
        picture = photoLike(side, side);
    }
    return picture;
}

long minorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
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

// The same filter over pictures of state.range(0) megapixels: ms_per_MP and faults_per_MP should stay flat.
void runPerMegapixel(benchmark::State& state, const std::function<std::shared_ptr<ImageFilter>()>& make) {
    if (!FilterContext::shared().isAvailable()) {
        state.SkipWithError("no OpenGL ES 2");
        return;
    }
    auto filter = make();
    auto picture = megapixelPicture(int(state.range(0)));
    const double megapixels = double(picture->pixelWidth()) * picture->pixelHeight() / (1 << 20);
    filter->imageByFilteringImage(picture); // programs compiled, framebuffers pooled
    const long faultsBefore = minorFaults();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(filter->imageByFilteringImage(picture));
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    const double perMegapixel = double(state.iterations()) * megapixels;
    state.counters["ms_per_MP"] = elapsed.count() / perMegapixel;
    state.counters["faults_per_MP"] = double(minorFaults() - faultsBefore) / perMegapixel;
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
// A per-pixel operation, where the upload and the read-back weigh most, and a neighbourhood one.
BENCHMARK_CAPTURE(runPerMegapixel, SepiaPerMegapixel, [] { return FilterOperations::sepia(); })
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(runPerMegapixel, MedianPerMegapixel, [] { return FilterOperations::median(); })
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
