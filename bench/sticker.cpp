// The sticker's erasing and hue: one erase event on a 300 x 300-point sticker at scale 3 (target under 4 ms),
// a replay of 100 strokes (under 60 ms), and the hue rotation of a 1000 x 1000 PNG file to a PNG file beside
// ImageMagick's `convert -modulate 100,100,H` on the same file (target within 1.2x of it or faster).
//
//     build/bench/bench_sticker

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "editing/StickerView/TavikStickerView.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/imagefilter/FilterContext.h"
#include "platform/imagefilter/FilterOperations.h"
#include "platform/imagefilter/ShaderFilter.h"
#include "platform/ui/UIWindow.h"
#include "support/TestPaths.h"

namespace {

constexpr int kHueSide = 1000;
// convert's hue is 0 ... 200 for a half turn either way, 100 leaving it.
constexpr double kHueDegrees = 120;

// The setup shared by both erase benchmarks. Building it changes process-wide state (device
// profile, main run loop, main bundle) and nothing here puts that back, so a later benchmark in
// the same process starts from it.
struct StickerBench {
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<TavikStickerView> sticker;

    StickerBench() {
        // The scale is set before the window and sticker are created, so that they are built under
        // it. The image context below is given the same 3 explicitly, which makes the 300 x
        // 300-point picture 900 x 900 pixels.
        DeviceProfile profile = DeviceProfile::current();
        profile.scale = 3;
        DeviceProfile::setCurrent(profile);
        RunLoop::main().useManualClock();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        window = UIWindow::create(CGRectMake(0, 0, 414, 736));
        window->makeKeyAndVisible();
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(300, 300), false, 3);
        CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), UIColor::orangeColor());
        CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 300, 300));
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        sticker = TavikStickerView::create(CGRectMake(50, 50, 300, 300), window, image, false);
        sticker->setSwitchToEraseMode(true);
    }
    // Delivers one touch, then runs the main loop for a sixtieth of a second, as if each event
    // came in its own frame. Each call uses touch 0, so a Began, its Moves and its Ended form one
    // gesture.
    void send(UITouchPhase phase, CGPoint point) {
        window->sendTouches({{0, phase, point}});
        RunLoop::main().runFor(1.0 / 60);
    }
    // A stroke across the content at height y: down, 12 moves, up.
    void stroke(CGFloat y) {
        // The sticker's frame starts at (50, 50) in the window, hence the 50 added to y. The moves
        // go from x = 90 to 310 with odd ones 6 points lower; the twelfth lands on (310, 50 + y),
        // exactly where the touch ends.
        send(UITouchPhase::Began, CGPointMake(70, 50 + y));
        for (int i = 1; i <= 12; ++i)
            send(UITouchPhase::Moved, CGPointMake(70 + i * 20, 50 + y + (i % 2) * 6));
        send(UITouchPhase::Ended, CGPointMake(310, 50 + y));
    }
};

// Times a single Moved event within a stroke already under way: the touch begins before the loop
// and ends after it.
void EraseEvent(benchmark::State& state) {
    StickerBench bench;
    bench.send(UITouchPhase::Began, CGPointMake(70, 200));
    bench.send(UITouchPhase::Moved, CGPointMake(90, 200));
    int step = 0;
    for (auto _ : state) {
        // Back and forth along one line, so that the stroke stays inside the content.
        const CGFloat x = 90 + (step++ % 40) * 5;
        // Sent straight to the window rather than through send(), which keeps the run loop's frame
        // out of the timing. x runs from 90 to 285 in steps of 5, then starts again at 90, while y
        // alternates between 204 and 200.
        bench.window->sendTouches({{0, UITouchPhase::Moved, CGPointMake(x, 200 + (step % 2) * 4)}});
    }
    bench.send(UITouchPhase::Ended, CGPointMake(100, 200));
}

void ReplayOf100Strokes(benchmark::State& state) {
    StickerBench bench;
    // Heights run from 12 to 12 + 99 * 2.8 = 289.2; with the 6-point zigzag the lowest point is
    // 295.2, still within the 300-point sticker.
    for (int i = 0; i < 100; ++i)
        bench.stroke(12 + i * 2.8);
    // With any other number of recorded paths the time would not be that of 100 strokes, so the
    // benchmark stops before measuring.
    if (bench.sticker->pathCount() != 100) {
        state.SkipWithError("the strokes were not recorded");
        return;
    }
    for (auto _ : state)
        bench.sticker->playback();
}

std::filesystem::path hueFolder() {
    // Built on the first call only, so both hue benchmarks read the same in.png and its creation
    // stays outside their timed loops. The process id keeps simultaneous runs apart.
    static std::filesystem::path folder = [] {
        auto dir =
            std::filesystem::temp_directory_path() / ("tavik-bench-sticker-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::vector<std::uint8_t> p;
        p.reserve(std::size_t(kHueSide) * kHueSide * 4);
        for (int y = 0; y < kHueSide; ++y)
            for (int x = 0; x < kHueSide; ++x) {
                // Stays within 28 to 228, so the narrowing to a byte cannot wrap. Red and green
                // rise from 0 to 254 across and down the picture.
                const int b = 128 + int(100 * std::sin(x * 0.01 + y * 0.02));
                p.insert(p.end(), {std::uint8_t(x * 255 / kHueSide), std::uint8_t(y * 255 / kHueSide),
                                   std::uint8_t(b), 255});
            }
        auto picture = UIImage::imageWithPixels(kHueSide, kHueSide, std::move(p));
        FileSystem::writeFileAtomically((dir / "in.png").string(), UIImagePNGRepresentation(picture));
        return dir;
    }();
    return folder;
}

void HueOursPNGToPNG(benchmark::State& state) {
    if (!FilterContext::shared().isAvailable()) {
        state.SkipWithError("no OpenGL ES 2");
        return;
    }
    const auto dir = hueFolder();
    auto filter = FilterOperations::hue();
    filter->setFloat("hue", float(kHueDegrees));
    // Decoding, filtering, encoding and writing are all timed, because convert does the same work
    // from file to file; only the filter's creation is left out.
    for (auto _ : state) {
        auto picture = UIImage::imageWithContentsOfFile((dir / "in.png").string());
        auto turned = filter->imageByFilteringImage(picture);
        if (!turned ||
            !FileSystem::writeFileAtomically((dir / "ours.png").string(), UIImagePNGRepresentation(turned)))
            state.SkipWithError("the hue rotation failed");
    }
}

void HueConvertPNGToPNG(benchmark::State& state) {
    if (!benchtiming::imageMagickIsInstalled()) {
        state.SkipWithError("convert -version names no ImageMagick: the comparison is skipped");
        return;
    }
    const auto dir = hueFolder();
    // For 120 degrees the last argument is 100 + 120 / 180 * 100 = 166.666667; the two 100s leave
    // brightness and saturation unchanged.
    const std::string command = "convert " + (dir / "in.png").string() + " -modulate 100,100," +
                                std::to_string(100 + kHueDegrees / 180 * 100) + " " +
                                (dir / "magick.png").string();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

} // namespace

BENCHMARK(EraseEvent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReplayOf100Strokes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HueOursPNGToPNG)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// Wall-clock time is needed here: convert runs in a child process, whose work does not show in
// this process's own CPU time.
BENCHMARK(HueConvertPNGToPNG)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_MAIN();
