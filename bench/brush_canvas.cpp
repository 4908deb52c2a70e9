// The colour painting canvas on a 1242 x 2208 backing (an iPhone 6 Plus screen at 3x): one live segment of
// 30 stamps of 128 pixels drawn and presented, a replay of 100 strokes of 100 stamps, and the read-back of
// the picture. Run with LP_NUM_THREADS=8 (the target machine's rasteriser threads) and =2.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "drawing/GLPaintView.h"
#include "drawing/GLStampBlending.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "support/TestPaths.h"

namespace {

// 414 x 736 points at scale 3.
const CGRect kBrushBenchFrame = CGRectMake(0, 0, 414, 736);
// 30 stamps 3 pixels apart: 90 backing pixels, 30 points at scale 3.
constexpr CGFloat kBrushBenchSegment = 30;

// The stamp path of the benchmark's argument: 0 framebuffer fetch, 1 blending. nullptr, the benchmark
// skipped, without a canvas of the full size.
std::shared_ptr<GLPaintView> makeBenchCanvas(benchmark::State& state) {
    GLStampBlending::forcePath(state.range(0) == 0 ? GLStampBlending::Path::FramebufferFetch
                                                   : GLStampBlending::Path::Blending);
    RunLoop::main().useManualClock();
    Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
    auto profile = DeviceProfile::named("iphone6plus");
    if (profile) DeviceProfile::setCurrent(*profile);
    std::vector<std::shared_ptr<UIImage>> stamps;
    for (int i = 1; i <= 3; ++i)
        stamps.push_back(UIImage::imageNamed("brush-" + std::to_string(i)));
    auto canvas = std::make_shared<GLPaintView>();
    canvas->initWithFrame(kBrushBenchFrame, stamps);
    canvas->setBrushShape(1);
    canvas->setBrushWidth(128);
    canvas->setBrushColor(UIColor(0.9, 0.1, 0.1, 1));
    // In a window, as a painted canvas is: it presents after every stroke.
    static std::shared_ptr<UIWindow> window;
    window = UIWindow::create(kBrushBenchFrame);
    window->addSubview(canvas);
    canvas->layoutSubviews();
    if (!canvas->isInitialized() || canvas->backingWidth() != 1242) {
        state.SkipWithError("no OpenGL ES canvas of 1242 x 2208 here");
        return nullptr;
    }
    return canvas;
}

// Each stamp path, timed on the wall: the drawing is the rasteriser's threads'.
void onEachStampPath(benchmark::internal::Benchmark* bench) {
    bench->ArgName("blending")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
}

// Two points a segment apart, not closed: two strokes of one segment each, each presented.
void BM_LiveSegmentsPresented(benchmark::State& state) {
    auto canvas = makeBenchCanvas(state);
    if (!canvas) return;
    const std::vector<CGPoint> segment = {CGPointMake(100, 300), CGPointMake(100 + kBrushBenchSegment, 300)};
    int strokes = 0;
    for (auto _ : state) {
        canvas->drawPoints(segment, false);
        if ((strokes += 2) >= 200) {
            state.PauseTiming();
            canvas->reset();
            strokes = 0;
            state.ResumeTiming();
        }
    }
    // Segments: the time of one is half an iteration's.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_LiveSegmentsPresented)->Apply(onEachStampPath);

void BM_ReplayOf100StrokesOf100Stamps(benchmark::State& state) {
    auto canvas = makeBenchCanvas(state);
    if (!canvas) return;
    // 50 pairs of points 100 points (300 pixels, 100 stamps) apart: 100 strokes there and back.
    for (int i = 0; i < 50; ++i) {
        const CGFloat y = 20 + 14 * i;
        canvas->drawPoints({CGPointMake(40 + i * 3, y), CGPointMake(140 + i * 3, y)}, false);
    }
    for (auto _ : state)
        canvas->playback();
}
BENCHMARK(BM_ReplayOf100StrokesOf100Stamps)->Apply(onEachStampPath);

void BM_ImageRepresentation(benchmark::State& state) {
    auto canvas = makeBenchCanvas(state);
    if (!canvas) return;
    canvas->drawPoints({CGPointMake(100, 100), CGPointMake(300, 600)}, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(canvas->imageRepresentation());
}
BENCHMARK(BM_ImageRepresentation)->Apply(onEachStampPath);

} // namespace

BENCHMARK_MAIN();
