// The sticker container: one frame of the sample photo with 20 mustaches while a finger drags one, at
// 1242 x 2208 pixels (an iPhone 6 Plus screen at 3x) with 8 rasteriser threads (target: median under 8 ms);
// a hit test over 100 stickers (under 0.1 ms); and the photo flattened with 20 stickers into one PNG file as
// a host would (imageByRenderingView, then PNG), beside ImageMagick `convert` compositing the same 20
// images at the same places onto the same photo (target within 1.2x of it or faster).
//
//   bench_sticker_container [--threads N] [benchmark flags]

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "editing/StickerView/StickerContainerView.h"
#include "editing/StickerView/TavikStickerView.h"
#include "foundation/UIView+Screenshot.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/RunLoop.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLRenderTarget.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/Renderer.h"
#include "platform/ui/UIWindow.h"
#include "support/TestPaths.h"

namespace {

constexpr CGFloat kScale = 3;
const CGSize kScreen = CGSizeMake(414, 736);

using benchtiming::Clock;
using benchtiming::median;
using benchtiming::milliseconds;

// A window with the sample photo in a container and `count` mustaches placed at random (seeded).
struct ContainerScene {
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<StickerContainerView> container;

    explicit ContainerScene(int count) {
        DeviceProfile profile = DeviceProfile::current();
        profile.scale = kScale;
        DeviceProfile::setCurrent(profile);
        RunLoop::main().useManualClock();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        Random::seed(39);
        window = UIWindow::create({CGPointZero, kScreen});
        container = StickerContainerView::create(CGRectMake(0, 62, kScreen.width, 486));
        container->setImage(UIImage::imageNamed("editkit-sample.jpg"));
        window->addSubview(container);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        for (int i = 0; i < count; ++i)
            container->attachStickerImage(UIImage::imageNamed("mustache-" + std::to_string(i % 12 + 1)),
                                          nullptr);
    }
    bool ready(int count) const { return container->image() && container->activeStickersNum() == count; }
};

void BM_FrameWith20StickersWhileOneIsDragged(benchmark::State& state) {
    auto context = GLContext::createHeadless();
    if (!context) {
        state.SkipWithError("no OpenGL ES 2 through EGL");
        return;
    }
    {
        ContainerScene scene(20);
        if (!scene.ready(20)) {
            state.SkipWithError("no sample photo or mustaches in the bundle");
            return;
        }
        auto renderer = Renderer::create();
        auto target = GLRenderTarget::create(int(kScreen.width * kScale), int(kScreen.height * kScale));
        const std::vector<std::shared_ptr<UIWindow>> windows{scene.window};
        auto dragged = scene.container->getCurrentActiveSticker();
        const CGPoint start = dragged->superview()->convertPointToWindow(dragged->center());
        scene.window->sendTouches({{0, UITouchPhase::Began, start}});
        int frame = 0;
        auto runFrame = [&] {
            // Back and forth over 60 points, 2 points a frame.
            const int step = frame++ % 60;
            const CGFloat dx = step < 30 ? step * 2 : (60 - step) * 2;
            scene.window->sendTouches(
                {{0, UITouchPhase::Moved, CGPointMake(start.x + dx, start.y + dx / 2)}});
            RunLoop::main().runFor(1.0 / 60);
            renderer->buildFrame(windows, kScreen, kScale);
            renderer->drawFrame(*target);
            renderer->finish();
        };
        for (int i = 0; i < 40; ++i) // settle: the textures uploaded
            runFrame();
        std::vector<double> frames;
        for (auto _ : state) {
            const auto start = Clock::now();
            runFrame();
            frames.push_back(milliseconds(Clock::now() - start));
        }
        scene.window->sendTouches({{0, UITouchPhase::Ended, start}});
        state.counters["median_ms"] = median(frames);
        state.counters["draw_calls"] = renderer->stats().drawCalls;
    }
    RunLoop::main().resetForTesting();
}
BENCHMARK(BM_FrameWith20StickersWhileOneIsDragged)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_HitTestOver100Stickers(benchmark::State& state) {
    ContainerScene scene(100);
    if (!scene.ready(100)) {
        state.SkipWithError("no sample photo or mustaches in the bundle");
        return;
    }
    const CGSize size = scene.container->bounds().size;
    int i = 0;
    for (auto _ : state) {
        // A walk over the container, so the touched sticker (brought up) changes.
        const CGPoint p = CGPointMake(std::fmod(i * 37.0, size.width), std::fmod(i * 53.0, size.height));
        ++i;
        benchmark::DoNotOptimize(scene.container->hitTest(p, nullptr));
    }
    RunLoop::main().resetForTesting();
}
BENCHMARK(BM_HitTestOver100Stickers)->Unit(benchmark::kMicrosecond);

std::filesystem::path flattenFolder() {
    static const std::filesystem::path folder = [] {
        auto dir = std::filesystem::temp_directory_path() /
                   ("tavik-bench-sticker-container-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir;
    }();
    return folder;
}

// The image drawn at a size in pixels, as a PNG file: what convert composites.
bool writeScaled(const std::shared_ptr<UIImage>& image, CGSize pixels, const std::filesystem::path& path) {
    UIGraphicsBeginImageContextWithOptions(pixels, false, 1);
    image->drawInRect(CGRectMake(0, 0, pixels.width, pixels.height));
    auto scaled = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return scaled && FileSystem::writeFileAtomically(path.string(), UIImagePNGRepresentation(scaled));
}

void BM_FlattenOursToPNG(benchmark::State& state) {
    ContainerScene scene(20);
    if (!scene.ready(20)) {
        state.SkipWithError("no sample photo or mustaches in the bundle");
        return;
    }
    scene.container->hideButtonForAllStickers();
    const auto out = flattenFolder() / "ours.png";
    for (auto _ : state) {
        auto flat = UIViewScreenshot::imageByRenderingView(scene.container);
        if (!flat || !FileSystem::writeFileAtomically(out.string(), UIImagePNGRepresentation(flat)))
            state.SkipWithError("the flattening failed");
    }
    RunLoop::main().resetForTesting();
}
BENCHMARK(BM_FlattenOursToPNG)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FlattenConvertToPNG(benchmark::State& state) {
    if (!benchtiming::imageMagickIsInstalled()) {
        state.SkipWithError("convert -version names no ImageMagick: the comparison is skipped");
        return;
    }
    ContainerScene scene(20);
    if (!scene.ready(20)) {
        state.SkipWithError("no sample photo or mustaches in the bundle");
        return;
    }
    // The same pictures at the same places, in pixels: the photo at the container's size and each
    // sticker's image at its content size.
    const auto dir = flattenFolder();
    const CGSize area = scene.container->bounds().size;
    bool written = writeScaled(scene.container->image(),
                               CGSizeMake(area.width * kScale, area.height * kScale), dir / "photo.png");
    std::string command = "convert " + (dir / "photo.png").string();
    int n = 0;
    for (const auto& sticker : scene.container->getAllActiveStickers()) {
        const CGRect content = sticker->contentFrame();
        const CGRect placed = CGRectOffset(content, sticker->frame().origin.x, sticker->frame().origin.y);
        const auto file = dir / ("sticker-" + std::to_string(n++) + ".png");
        written =
            written && writeScaled(sticker->originalImage(),
                                   CGSizeMake(placed.size.width * kScale, placed.size.height * kScale), file);
        command += " " + file.string() + " -geometry +" + std::to_string(int(placed.origin.x * kScale)) +
                   "+" + std::to_string(int(placed.origin.y * kScale)) + " -composite";
    }
    command += " " + (dir / "magick.png").string();
    if (!written) {
        state.SkipWithError("the pictures for convert could not be written");
        return;
    }
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("convert failed");
    RunLoop::main().resetForTesting();
}
BENCHMARK(BM_FlattenConvertToPNG)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchtiming::takeRasteriserThreads(argc, argv);
    // The container traces every sticker it adds; a run of thousands of hit tests would flood the console.
    Log::setConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(flattenFolder());
    return 0;
}
