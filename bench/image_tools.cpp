// The image tools and the image compositor on a 1242 x 2208 picture (a phone screen's pixels), each beside
// ImageMagick's `convert` doing the same work on the same picture in the same run. A `convert` run pays for
// starting the program and for reading and writing the file: the no-op run (read, write, nothing else) is
// that share, to take off before comparing. Without ImageMagick the `convert` rows are skipped with a
// message.
#include "drawing/Compositor/PSAssetsCompositeProcessor.h"
#include "drawing/UIImage/PSTools/UIImage+PSResize.h"
#include "drawing/UIImage/PSTools/UIImage+PSRotate.h"
#include "drawing/UIImage/PSTools/UIImage+PSTools.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

namespace {

constexpr int kToolsBenchWidth = 1242, kToolsBenchHeight = 2208;

// A photo-like picture at scale 3 (414 x 736 points): a sky gradient, hills and discs, so that the JPEG
// sizes and the blurs have edges to work on.
std::shared_ptr<UIImage> toolsBenchPicture() {
    static const std::shared_ptr<UIImage> picture = [] {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(414, 736), true, 3);
        auto c = UIGraphicsGetCurrentContext();
        for (int band = 0; band < 92; ++band) {
            CGContextSetRGBFillColor(c, 0.45 + band * 0.004, 0.65 + band * 0.003, 0.95, 1);
            CGContextFillRect(c, CGRectMake(0, band * 4, 414, 4));
        }
        CGContextSetRGBFillColor(c, 0.3, 0.55, 0.3, 1);
        CGContextAddLines(c, {{0, 480}, {120, 380}, {260, 470}, {414, 360}, {414, 736}, {0, 736}});
        CGContextFillPath(c);
        for (int n = 0; n < 12; ++n) {
            CGContextSetRGBFillColor(c, 0.9 - n * 0.05, 0.3 + n * 0.04, 0.2 + n * 0.05, 1);
            CGContextFillEllipseInRect(c, CGRectMake(20 + n * 31, 120 + (n % 4) * 120, 60, 60));
        }
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return image;
    }();
    return picture;
}

// The picture as a file for `convert`, written once.
const std::string& toolsBenchPictureFile() {
    static const std::string path = [] {
        std::string file = (std::filesystem::temp_directory_path() / "bench-image-tools.png").string();
        FileSystem::writeFileAtomically(file, UIImagePNGRepresentation(toolsBenchPicture()));
        return file;
    }();
    return path;
}

void toolsBenchSetUp() {
    Log::setConsoleEnabled(false);
    // The phone the picture is sized for: screen scale 3.
    DeviceProfile::setCurrent(*DeviceProfile::named("iphone6plus"));
}

// One `convert` run per iteration: the picture in, `operation`, the result out to `output`.
void BM_Convert(benchmark::State& state, const std::string& operation, const std::string& output) {
    if (!benchtiming::imageMagickIsInstalled()) {
        state.SkipWithError("`convert -version` does not name ImageMagick: nothing to compare with");
        return;
    }
    const std::string out =
        (std::filesystem::temp_directory_path() / ("bench-image-tools-out." + output)).string();
    const std::string command = "convert " + toolsBenchPictureFile() + " " + operation + " " + out;
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            return;
        }
}
BENCHMARK_CAPTURE(BM_Convert, noop, "", "png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, blur10, "-blur 0x10", "png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, blur30, "-blur 0x30", "png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, sample800, "-sample 800x800", "png")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, rotate30, "-rotate 30", "png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, flop, "-flop", "png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Convert, jpeg200kb, "-define jpeg:extent=200kb", "jpg")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BlurImage(benchmark::State& state) {
    toolsBenchSetUp();
    auto picture = toolsBenchPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(UIImagePSTools::blurImage(picture));
}
BENCHMARK(BM_BlurImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Radius 10 at screen scale 3: σ 30 pixels, as `-blur 0x30`.
void BM_ApplyBlurWithRadius(benchmark::State& state) {
    toolsBenchSetUp();
    auto picture = toolsBenchPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(UIImagePSTools::applyBlurWithRadius(picture, 10, std::nullopt, 1, nullptr));
}
BENCHMARK(BM_ApplyBlurWithRadius)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResizeImage(benchmark::State& state) {
    toolsBenchSetUp();
    // In pixels at scale 1, so that the bound of 800 x 800 cuts it as `-sample 800x800` does.
    auto picture = UIImage::imageWithImage(toolsBenchPicture(), 1, UIImageOrientation::Up);
    for (auto _ : state)
        benchmark::DoNotOptimize(UIImagePSResize::resizeImage(picture, CGSizeMake(800, 800)));
}
BENCHMARK(BM_ResizeImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RotateImageWithRadian(benchmark::State& state) {
    toolsBenchSetUp();
    auto picture = toolsBenchPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(UIImagePSRotate::rotateImageWithRadian(picture, std::numbers::pi / 6, 1));
}
BENCHMARK(BM_RotateImageWithRadian)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReverseImage(benchmark::State& state) {
    toolsBenchSetUp();
    auto picture = toolsBenchPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(UIImagePSResize::reverseImage(picture));
}
BENCHMARK(BM_ReverseImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JPEGUnder200KB(benchmark::State& state) {
    toolsBenchSetUp();
    auto picture = toolsBenchPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(UIImagePSResize::imageDataFromOriginImage(picture, 200 * 1024));
}
BENCHMARK(BM_JPEGUnder200KB)->Unit(benchmark::kMillisecond)->UseRealTime();

// Twenty placed images, half of them turned, over the picture on a 1242 x 2208 canvas at scale 1.
void BM_Compositor20Records(benchmark::State& state) {
    toolsBenchSetUp();
    auto picture = toolsBenchPicture();
    auto sticker =
        UIImage::imageWithImage(toolsBenchPicture()->resized(CGSizeMake(80, 80)), 1, UIImageOrientation::Up);
    std::vector<std::shared_ptr<PSAssetRenderingInfo>> records;
    for (int n = 0; n < 20; ++n) {
        auto info = std::make_shared<PSAssetRenderingInfo>();
        info->setImage(sticker);
        info->setCenter({100.0 + (n % 4) * 300, 150.0 + (n / 4) * 420});
        info->setSize({200, 200});
        info->setRotate(n % 2 ? std::numbers::pi / 7 : 0);
        info->setScaleTransform(CGAffineTransformIdentity);
        records.push_back(info);
    }
    PSAssetsCompositeProcessor processor;
    processor.setCanvasSize({kToolsBenchWidth, kToolsBenchHeight});
    processor.setCanvasBackgroundColor(UIColor::whiteColor());
    processor.setAssetInfosToDraw(records);
    for (auto _ : state)
        benchmark::DoNotOptimize(processor.processImage(picture));
}
BENCHMARK(BM_Compositor20Records)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
