// One frame of the erase editor while a stroke paints, as the host runs it: a finger move on the canvas (one
// live segment drawn on the colour-splash canvas and presented), then the screen built and composited with
// OpenGL ES at 1242 x 2208 pixels (an iPhone 6 Plus screen at 3x) and waited for. Target: median under 8 ms
// with LP_NUM_THREADS=8 (the target machine's rasteriser threads). The counters split the median into the
// stroke, building the render list and drawing; `cpu_ms` is a frame's processor time over all threads, which
// load on the machine changes little, and the last frame's fill is counted in whole frames.
#include <benchmark/benchmark.h>

#include "BenchTiming.h"
#include "RenderListListing.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "drawing/GLBaseView.h"
#include "drawing/GLColorSplashView.h"
#include "editing/Erase/EraseEditViewController.h"
#include "foundation/UIImage+Tavik.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/RunLoop.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLPixelTexture.h"
#include "platform/gl/GLRenderTarget.h"
#include "platform/host/RenderList.h"
#include "platform/host/Renderer.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIWindow.h"
#include "support/TestPaths.h"

namespace {

constexpr CGFloat kEraseBenchScale = 3;
const CGSize kEraseBenchScreen = CGSizeMake(414, 736);
using benchtiming::Clock;
using benchtiming::median;
using benchtiming::milliseconds;

// Nobody listens: the bench only paints.
class EraseBenchResults : public EraseEditViewControllerDelegate {
public:
    void eraseEditViewControllerCanceld(EraseEditViewController&) override {}
    void eraseEditViewControllerFinished(EraseEditViewController&, const std::shared_ptr<UIImage>&) override {
    }
};

void BM_EraseEditorStrokeFrame(benchmark::State& state) {
    auto context = GLContext::createHeadless();
    if (!context) {
        state.SkipWithError("no OpenGL ES 2 through EGL");
        return;
    }
    RunLoop::main().useManualClock();
    DeviceProfile::setCurrent(*DeviceProfile::named("iphone6plus"));
    Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
    {
        auto results = std::make_shared<EraseBenchResults>();
        auto editor =
            EraseEditViewController::create("eraser", UIImageTavik::imageWithFormat("editkit-sample"),
                                            UIImageTavik::imageWithFormat("eraser-default-bg"), results);
        auto renderer = Renderer::create();
        auto target = GLRenderTarget::create(int(kEraseBenchScreen.width * kEraseBenchScale),
                                             int(kEraseBenchScreen.height * kEraseBenchScale));
        auto window = UIWindow::create({CGPointZero, kEraseBenchScreen});
        window->addSubview(editor->view());
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        RunLoop::main().runFor(0.5);
        if (!editor->eraseView() || !editor->eraseView()->isInitialized()) {
            state.SkipWithError("the canvas did not start");
            return;
        }
        const std::vector<std::shared_ptr<UIWindow>> windows{window};
        const CGRect crop = editor->cropView()->frame();
        const CGPoint centre{CGRectGetMidX(crop), CGRectGetMidY(crop)};
        window->sendTouches({{1, UITouchPhase::Began, centre}});
        int step = 0;
        auto runFrame = [&](double* stroke, double* build, double* draw, double* processor) {
            const double p0 = benchtiming::processMilliseconds();
            const auto t0 = Clock::now();
            // A circling finger: every frame a new segment of about 10 points.
            const double a = step++ * 0.08;
            const CGPoint p{centre.x + 120 * std::cos(a), centre.y + 120 * std::sin(a)};
            window->sendTouches({{1, UITouchPhase::Moved, p}});
            RunLoop::main().runFor(1.0 / 60);
            const auto t1 = Clock::now();
            renderer->buildFrame(windows, kEraseBenchScreen, kEraseBenchScale);
            const auto t2 = Clock::now();
            renderer->drawFrame(*target);
            renderer->finish();
            const auto t3 = Clock::now();
            if (stroke) *stroke = milliseconds(t1 - t0);
            if (build) *build = milliseconds(t2 - t1);
            if (draw) *draw = milliseconds(t3 - t2);
            if (processor) *processor = benchtiming::processMilliseconds() - p0;
        };
        for (int i = 0; i < 30; ++i) // settle: textures uploaded, the bars faded out
            runFrame(nullptr, nullptr, nullptr, nullptr);
        std::vector<double> totals, strokes, builds, draws, processors;
        for (auto _ : state) {
            double stroke = 0, build = 0, draw = 0, processor = 0;
            runFrame(&stroke, &build, &draw, &processor);
            processors.push_back(processor);
            strokes.push_back(stroke);
            builds.push_back(build);
            draws.push_back(draw);
            totals.push_back(stroke + build + draw);
        }
        window->sendTouches({{1, UITouchPhase::Ended, centre}});
        state.counters["median_ms"] = median(totals);
        state.counters["stroke_ms"] = median(strokes);
        state.counters["build_ms"] = median(builds);
        state.counters["draw_ms"] = median(draws);
        state.counters["cpu_ms"] = median(processors);
        // The last frame's fill, in frames of 1242 x 2208 pixels: what llvmpipe's time goes by.
        const RendererStats stats = renderer->stats();
        const double frame =
            kEraseBenchScreen.width * kEraseBenchScreen.height * kEraseBenchScale * kEraseBenchScale;
        state.counters["draws"] = stats.drawCalls;
        state.counters["filled"] = stats.fill.pixels / frame;
        state.counters["blended"] = stats.fill.blendedPixels / frame;
        state.counters["clears"] = stats.fill.clears;
        if (std::getenv("TAVIK_BENCH_LIST")) benchlisting::printRenderList("frame", renderer->renderList());
    }
    GLBaseView::resetForTesting();
}
BENCHMARK(BM_EraseEditorStrokeFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

BENCHMARK_MAIN();
