// The kit's small views: one frame of the zoom page at 1242 x 2208 pixels (an iPhone 6 Plus screen at 3x)
// while an animated zoom runs, drawn with 8 rasteriser threads (target: median under 4 ms); filling the
// preview page "index.html" from its variables (under 0.1 ms); laying out a grid of 1,000 icons (under
// 2 ms).
//
//   bench_small_views [--threads N] [benchmark flags]

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "editing/UIView/ScrollImageView.h"
#include "editing/UIView/TavikScrollView.h"
#include "foundation/UIInfo.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/TemplateEngine.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLRenderTarget.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/Renderer.h"
#include "platform/ui/UIWindow.h"

namespace {

// Pixels per point: the 414 x 736 point screen times 3 gives the 1242 x 2208 target.
constexpr CGFloat kScale = 3;
const CGSize kScreen = CGSizeMake(414, 736);

using benchtiming::Clock;
using benchtiming::median;
using benchtiming::milliseconds;

void BM_ZoomPageFrameDuringAnimatedZoom(benchmark::State& state) {
    auto context = GLContext::createHeadless();
    if (!context) {
        // SkipWithError only marks the run as failed; the return is what keeps the code below from
        // using a null context.
        state.SkipWithError("no OpenGL ES 2 through EGL");
        return;
    }
    auto photo = UIImage::imageNamed("editkit-sample.jpg");
    if (!photo) {
        state.SkipWithError("no sample photo in the bundle");
        return;
    }
    // On the manual clock each frame moves the animation by exactly 1/60 s, however long drawing
    // takes, so every run draws the same zoom steps. It is switched on after the early returns,
    // which therefore have nothing to undo.
    RunLoop::main().useManualClock();
    {
        // The inner block destroys the renderer, target and views while the context, declared
        // outside it, still exists, and before the run loop is reset.
        auto renderer = Renderer::create();
        auto target = GLRenderTarget::create(int(kScreen.width * kScale), int(kScreen.height * kScale));
        auto window = UIWindow::create({CGPointZero, kScreen});
        auto zoom = ScrollImageView::create({CGPointZero, kScreen});
        zoom->setImage(photo);
        window->addSubview(zoom);
        window->makeKeyAndVisible();
        const std::vector<std::shared_ptr<UIWindow>> windows{window};
        auto& scroll = *zoom->scrollView();

        // Zooms in on the middle and back out, over and over: a zoom takes 18 frames (0.3 s), so nearly every
        // frame is a step of one.
        bool zoomingIn = true;
        int frame = 0;
        auto runFrame = [&] {
            // Calls 0, 40, 80 start a zoom in and calls 20, 60, 100 a zoom out. Of every 20 frames
            // 18 move and 2 rest, so one zoom ends before the next begins.
            if (frame++ % 20 == 0) {
                const double scale = zoomingIn ? scroll.maximumZoomScale() : scroll.minimumZoomScale();
                scroll.setZoomScale(scale, true);
                zoomingIn = !zoomingIn;
            }
            RunLoop::main().runFor(1.0 / 60);
            renderer->buildFrame(windows, kScreen, kScale);
            renderer->drawFrame(*target);
            renderer->finish();
        };
        // Forty frames are one whole zoom in and out, so timing starts at call 40, again with a
        // zoom in.
        for (int i = 0; i < 40; ++i) // settle: the photo's texture uploaded
            runFrame();

        // Each frame's time is kept because the library reports a mean, which a few slow frames
        // can shift; the median hardly moves.
        std::vector<double> frames;
        for (auto _ : state) {
            const auto start = Clock::now();
            runFrame();
            frames.push_back(milliseconds(Clock::now() - start));
        }
        state.counters["median_ms"] = median(frames);
        const RendererStats stats = renderer->stats();
        state.counters["draw_calls"] = stats.drawCalls;
    }
    RunLoop::main().resetForTesting();
}
BENCHMARK(BM_ZoomPageFrameDuringAnimatedZoom)->Unit(benchmark::kMillisecond)->MinTime(2);

// The variables are set once, outside the loop, so an iteration times only the processing of the
// template and the release of its result.
void BM_FillPreviewPage(benchmark::State& state) {
    auto path = Bundle::mainBundle().pathForResource("index", "html");
    if (!path) {
        state.SkipWithError("no index.html in the bundle");
        return;
    }
    TemplateEngine engine;
    engine.setGlobalValue("backgroundImage", std::string("file:///photos/back.png"));
    engine.setGlobalValue("width", 320.f);
    engine.setGlobalValue("height", 200.f);
    engine.setGlobalValue("skinUrl", std::string("file:///photos/skin.png"));
    engine.setGlobalValue("isRotation", true);
    engine.setGlobalValue("isPause", false);
    engine.setGlobalValue("isRunning", true);
    engine.setGlobalValue("ypos", 12.5f);
    for (auto _ : state) {
        auto page = engine.processTemplateInFileAtPath(*path);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_FillPreviewPage)->Unit(benchmark::kMicrosecond);

// The icon's frame starts 15 points right of and 15 below the panel's corner (95 - 80). Each
// iteration builds a new grid and drops it, so teardown is timed too.
void BM_LayOutThousandIcons(benchmark::State& state) {
    auto panel = std::make_shared<UIInfo>();
    panel->setImageRect({{0, 80}, {414, 240}});
    auto icon = std::make_shared<UIInfo>();
    icon->setImageRect({{15, 95}, {96, 96}});
    icon->setImageAdditionalInfo1(12);
    for (auto _ : state) {
        auto grid = TavikScrollView::create(panel, icon, 4, 2, 1000, false);
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(BM_LayOutThousandIcons)->Unit(benchmark::kMillisecond);

} // namespace

// Written out in place of BENCHMARK_MAIN() so that the thread option is handled before the library
// reads its own flags and before a benchmark creates a context.
int main(int argc, char** argv) {
    benchtiming::takeRasteriserThreads(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
