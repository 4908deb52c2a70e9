// The Core Graphics painting views at the phone's 1242 x 2208 pixels (414 x 736 points at scale 3): a move's
// redraw of only its rectangle against a whole redraw of a long history, the mask rebuild after an undo, and
// the brush tip.
#include <benchmark/benchmark.h>

#include "drawing/CoreGraphic/CGBrush.h"
#include "drawing/CoreGraphic/TavikColorSplashView.h"
#include "drawing/CoreGraphic/TavikEraseRecoverView.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIWindow.h"

namespace {

constexpr CGRect kPhone = {{0, 0}, {414, 736}};
constexpr CGFloat kPhoneScale = 3;

// Short strokes spread over the view in a fixed pattern, each of a few moves.
void paintStrokes(UIWindow& window, int count) {
    for (int i = 0; i < count; ++i) {
        const CGPoint start = CGPointMake((i * 37) % 380 + 10, (i * 91) % 700 + 10);
        window.sendTouches({{0, UITouchPhase::Began, start}});
        for (int step = 1; step <= 4; ++step)
            window.sendTouches({{0, UITouchPhase::Moved, {start.x + step * 8, start.y + step * 5}}});
        window.sendTouches({{0, UITouchPhase::Ended, {start.x + 32, start.y + 20}}});
    }
}

struct PaintBench {
    std::shared_ptr<UIWindow> window;
    PaintBench() {
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        window = UIWindow::create(kPhone);
        window->makeKeyAndVisible();
    }
};

// 500 colour strokes of width 30, and the rectangle of one more stroke's move through the middle of them.
std::shared_ptr<TavikColorSplashView> longHistory(PaintBench& bench, CGRect& moveRect) {
    auto view = TavikColorSplashView::create(kPhone);
    bench.window->addSubview(view);
    view->setBrushWidth(30);
    view->setBrushColor(UIColor::redColor());
    paintStrokes(*bench.window, 500);
    bench.window->sendTouches({{0, UITouchPhase::Began, {200, 360}}});
    bench.window->sendTouches({{0, UITouchPhase::Moved, {212, 366}}});
    moveRect = std::get<BrushColorInfo>(view->pathInfo().back()).brushRect;
    return view;
}

// Draws the long history into a screen-sized context once an iteration: only the last stroke's rectangle
// or the whole view.
void drawLongHistory(benchmark::State& state, bool whole) {
    PaintBench bench;
    CGRect moveRect;
    auto view = longHistory(bench, moveRect);
    auto context = CGContext::create(1242, 2208, kPhoneScale);
    UIGraphicsPushContext(context);
    for (auto _ : state)
        view->drawRect(whole ? kPhone : moveRect);
    UIGraphicsPopContext();
}

void BM_CGSplashMoveRedrawsItsRectangle(benchmark::State& state) {
    drawLongHistory(state, false);
}
BENCHMARK(BM_CGSplashMoveRedrawsItsRectangle)->Unit(benchmark::kMillisecond);

// The same through the view's kept raster, including the copy of the whole raster into the image the
// compositor takes.
void BM_CGSplashMoveRenderThroughKeptRaster(benchmark::State& state) {
    PaintBench bench;
    CGRect moveRect;
    auto view = longHistory(bench, moveRect);
    view->renderContent(kPhoneScale);
    for (auto _ : state) {
        view->setNeedsDisplayInRect(moveRect);
        benchmark::DoNotOptimize(view->renderContent(kPhoneScale));
    }
}
BENCHMARK(BM_CGSplashMoveRenderThroughKeptRaster)->Unit(benchmark::kMillisecond);

void BM_CGSplashWholeRedraw(benchmark::State& state) {
    drawLongHistory(state, true);
}
BENCHMARK(BM_CGSplashWholeRedraw)->Unit(benchmark::kMillisecond);

// An undo with 100 strokes: a fresh mask, replayed at the next draw of the masked photo.
void BM_CGEraseMaskRebuildAfterUndo(benchmark::State& state) {
    PaintBench bench;
    auto view = TavikEraseRecoverView::create(kPhone);
    bench.window->addSubview(view);
    std::vector<std::uint8_t> px(414 * 736 * 4, 200);
    view->setInputImage(UIImage::imageWithPixels(414, 736, std::move(px)));
    view->setBrushWidth(40);
    paintStrokes(*bench.window, 100);
    auto context = CGContext::create(1242, 2208, kPhoneScale);
    UIGraphicsPushContext(context);
    for (auto _ : state) {
        view->backward();
        view->drawRect(kPhone);
        state.PauseTiming();
        view->forward();
        view->drawRect(kPhone);
        state.ResumeTiming();
    }
    UIGraphicsPopContext();
}
BENCHMARK(BM_CGEraseMaskRebuildAfterUndo)->Unit(benchmark::kMillisecond);

void BM_CGBrushShapeImage(benchmark::State& state) {
    CGBrush brush;
    brush.setRadius(double(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(brush.createShapeImage());
}
BENCHMARK(BM_CGBrushShapeImage)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    Log::setConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
