// The decorate kit's bitmap tools on a 4032 x 3024 photo beside ImageMagick's `convert` doing the same on the
// same pixels (its times include starting, reading the raw file and writing the result, so compare each with
// BM_ImageMagickCopy, the command alone); and one pinch step of a 1242-pixel cell with its grid redrawn.

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "editing/GridView/GridView.h"
#include "editing/GridView/Internal/PSDecoratePhotoController.h"
#include "editing/GridView/Internal/SLBitmapDataUtil.h"
#include "editing/GridView/Internal/SNSPhotoEditControl.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"

namespace {

constexpr int kPhotoWidth = 4032;
constexpr int kPhotoHeight = 3024;

// An opaque photo with detail everywhere; the mask fades from opaque at the left to clear at the right.
std::vector<std::uint8_t> decoratePhotoPixels(bool mask) {
    std::vector<std::uint8_t> pixels(std::size_t(kPhotoWidth) * kPhotoHeight * 4);
    for (int y = 0; y < kPhotoHeight; ++y)
        for (int x = 0; x < kPhotoWidth; ++x) {
            std::uint8_t* p = pixels.data() + (std::size_t(y) * kPhotoWidth + std::size_t(x)) * 4;
            if (mask) {
                const auto alpha = std::uint8_t(255 - x * 255 / kPhotoWidth);
                p[0] = p[1] = p[2] = p[3] = alpha; // premultiplied white
            } else {
                p[0] = std::uint8_t((x * 7) ^ (y * 3));
                p[1] = std::uint8_t((x / 64 + y / 64) % 2 ? 220 : 30);
                p[2] = std::uint8_t(x + y);
                p[3] = 255;
            }
        }
    return pixels;
}

const std::shared_ptr<UIImage>& decoratePhoto(bool mask = false) {
    static const auto photo = UIImage::imageWithPixels(kPhotoWidth, kPhotoHeight, decoratePhotoPixels(false));
    static const auto alpha = UIImage::imageWithPixels(kPhotoWidth, kPhotoHeight, decoratePhotoPixels(true));
    return mask ? alpha : photo;
}

// Sizes in points are pixels on a scale-1 screen, as `convert` counts them.
void useScaleOneScreen() {
    DeviceProfile profile = DeviceProfile::current();
    profile.scale = 1;
    DeviceProfile::setCurrent(profile);
}

void BM_FillThumbnail(benchmark::State& state) {
    useScaleOneScreen();
    for (auto _ : state)
        benchmark::DoNotOptimize(SLBitmapDataUtil::thumbnailFromImage(decoratePhoto(), CGSizeMake(400, 400),
                                                                      SLBitmapDataUtil::kThumbnailFill));
}
BENCHMARK(BM_FillThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResizeToHalf(benchmark::State& state) {
    useScaleOneScreen();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            SLBitmapDataUtil::resizeImage(decoratePhoto(), CGSizeMake(kPhotoWidth / 2, kPhotoHeight / 2)));
}
BENCHMARK(BM_ResizeToHalf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MaskToPNG(benchmark::State& state) {
    decoratePhoto(true); // made before the clock starts
    std::size_t bytes = 0;
    for (auto _ : state) {
        const Data png = SLBitmapDataUtil::imageDataWithImage(decoratePhoto(), decoratePhoto(true));
        bytes = png.size();
    }
    state.counters["MB"] = double(bytes) / 1e6; // the file, beside its time
}
BENCHMARK(BM_MaskToPNG)->Unit(benchmark::kMillisecond)->UseRealTime();

// The masked drawing alone, without the PNG encoding.
void BM_MaskDrawing(benchmark::State& state) {
    const auto& image = decoratePhoto();
    decoratePhoto(true);
    for (auto _ : state) {
        auto context = CGBitmapContextCreate(kPhotoWidth, kPhotoHeight);
        const CGRect all = CGRectMake(0, 0, kPhotoWidth, kPhotoHeight);
        CGContextClipToMask(context, all, decoratePhoto(true));
        CGContextDrawImage(context, all, image);
        benchmark::DoNotOptimize(CGBitmapContextCreateImage(context));
    }
}
BENCHMARK(BM_MaskDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

// The PNG encoding alone, the larger part of the mask's time.
void BM_PhotoToPNG(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = UIImagePNGRepresentation(decoratePhoto()).size();
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_PhotoToPNG)->Unit(benchmark::kMillisecond)->UseRealTime();

// One pinch step of a 1242-pixel cell (414 points at scale 3) and its grid drawn at the screen's pixels.
void BM_PinchStepWithGrid(benchmark::State& state) {
    Log::setConsoleEnabled(false); // the cell logs each new size
    auto grid = GridView::create(CGRectMake(0, 0, 414, 414));
    grid->setImage(UIImage::imageWithPixels(4, 4, std::vector<std::uint8_t>(64, 255)), grid->bounds(), 0.3,
                   3);
    auto pinch = std::make_shared<UIPinchGestureRecognizer>();
    auto& controller = *grid->photoController();
    pinch->setState(UIGestureRecognizerState::Began);
    controller.canvasViewHandlePinchGesture(grid->canvasView().get(), pinch.get());
    auto context = CGBitmapContextCreate(1242, 1242);
    CGContextScaleCTM(context, 3, 3);
    double scale = 1;
    for (auto _ : state) {
        scale = scale > 1 ? 0.999 : 1.001; // to and fro, so the size stays near 414
        pinch->setScale(scale);
        pinch->setState(UIGestureRecognizerState::Changed);
        controller.canvasViewHandlePinchGesture(grid->canvasView().get(), pinch.get());
        grid->frameView()->auxiliaryLayer()->drawInContext(context);
    }
    Log::setConsoleEnabled(true);
}
BENCHMARK(BM_PinchStepWithGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times `convert` reading the raw photo (and the mask), applying `operation` and writing `output`.
void runDecorateConvert(benchmark::State& state, const std::string& operation, const std::string& output,
                        bool withMask = false) {
    if (!benchtiming::imageMagickIsInstalled()) {
        state.SkipWithError("ImageMagick's convert is not installed (scripts/install-deps.sh installs it)");
        return;
    }
    const auto folder =
        std::filesystem::temp_directory_path() / ("tavik-decorate-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto write = [&](const std::filesystem::path& path, bool mask) {
        const auto pixels = decoratePhotoPixels(mask);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
    };
    write(folder / "photo.rgba", false);
    if (withMask) write(folder / "mask.rgba", true);
    const std::string raw =
        "-size " + std::to_string(kPhotoWidth) + "x" + std::to_string(kPhotoHeight) + " -depth 8 rgba:";
    std::string command = "convert " + raw + (folder / "photo.rgba").string();
    if (withMask) command += " " + raw + (folder / "mask.rgba").string();
    command += " " + operation + " " + output + (folder / "out").string();
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("convert failed");
            break;
        }
    }
    std::filesystem::remove_all(folder);
}

void BM_ImageMagickFillThumbnail(benchmark::State& state) {
    runDecorateConvert(state, "-resize 400x400^ -gravity center -extent 400x400", "rgba:");
}
BENCHMARK(BM_ImageMagickFillThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImageMagickResizeToHalf(benchmark::State& state) {
    runDecorateConvert(state, "-resize 50%", "rgba:");
}
BENCHMARK(BM_ImageMagickResizeToHalf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImageMagickMaskToPNG(benchmark::State& state) {
    runDecorateConvert(state, "-alpha off -compose CopyOpacity -composite", "png:", true);
}
BENCHMARK(BM_ImageMagickMaskToPNG)->Unit(benchmark::kMillisecond)->UseRealTime();

// The command alone: start, read and write.
void BM_ImageMagickCopy(benchmark::State& state) {
    runDecorateConvert(state, "", "rgba:");
}
BENCHMARK(BM_ImageMagickCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
