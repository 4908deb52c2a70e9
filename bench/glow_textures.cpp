// Generated glow textures: the spark and soft-edge sprites, and Core Image's bloom of a large image beside
// ImageMagick's blur of the same image at the same Gaussian width (σ 10 pixels), run as a command.
#include "engine/SKNode+Filter.h"
#include "platform/graphics/CIContext.h"
#include "platform/graphics/CIFilter.h"
#include "platform/graphics/UIImage.h"
#include "platform/sprite/SKSpriteNode.h"

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kBloomSide = 1024;
constexpr double kBloomSigma = 10;

void BM_SparkNode(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(SKNodeFilter::sparkNode(32));
}
BENCHMARK(BM_SparkNode)->Unit(benchmark::kMillisecond);

void BM_OuterSoftNode(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(SKNodeFilter::outerSoftNode(50, UIColor(0.9, 0.5, 0.1, 1)));
}
BENCHMARK(BM_OuterSoftNode)->Unit(benchmark::kMillisecond);

// An opaque picture with detail everywhere, so neither side can skip work.
std::vector<std::uint8_t> bloomSamplePixels() {
    std::vector<std::uint8_t> pixels(std::size_t(kBloomSide) * kBloomSide * 4);
    for (int y = 0; y < kBloomSide; ++y)
        for (int x = 0; x < kBloomSide; ++x) {
            std::uint8_t* p = pixels.data() + (std::size_t(y) * kBloomSide + std::size_t(x)) * 4;
            p[0] = std::uint8_t((x * 7) ^ (y * 3));
            p[1] = std::uint8_t((x / 16 + y / 16) % 2 ? 220 : 30);
            p[2] = std::uint8_t(x + y);
            p[3] = 255;
        }
    return pixels;
}

void BM_CIBloom(benchmark::State& state) {
    auto bloom = CIFilter::filterWithName("CIBloom");
    bloom->setValue(
        CIImage::imageWithImage(UIImage::imageWithPixels(kBloomSide, kBloomSide, bloomSamplePixels())),
        "inputImage");
    bloom->setValue(kBloomSigma, "inputRadius");
    bloom->setValue(1.0, "inputIntensity");
    auto context = CIContext::contextWithOptions();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            context->createCGImage(bloom->outputImage(), CGRectMake(0, 0, kBloomSide, kBloomSide)));
}
BENCHMARK(BM_CIBloom)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times `convert` reading the raw picture, applying `operation` and writing it raw.
void runConvert(benchmark::State& state, const std::string& operation) {
    if (!benchtiming::imageMagickIsInstalled()) {
        state.SkipWithError("ImageMagick's convert is not installed (scripts/install-deps.sh installs it)");
        return;
    }
    const auto folder =
        std::filesystem::temp_directory_path() / ("tavik-bloom-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto input = folder / "in.rgba", output = folder / "out.rgba";
    const auto pixels = bloomSamplePixels();
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
    const std::string size = std::to_string(kBloomSide) + "x" + std::to_string(kBloomSide);
    const std::string command = "convert -size " + size + " -depth 8 rgba:" + input.string() + " " +
                                operation + " rgba:" + output.string();
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("convert failed");
            break;
        }
    }
    std::filesystem::remove_all(folder);
}

void BM_ImageMagickBlur(benchmark::State& state) {
    runConvert(state, "-blur 0x" + std::to_string(int(kBloomSigma)));
}
BENCHMARK(BM_ImageMagickBlur)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same command without the blur: convert's start, read and write alone.
void BM_ImageMagickCopy(benchmark::State& state) {
    runConvert(state, "");
}
BENCHMARK(BM_ImageMagickCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
