// A two-finger pinch of 3.5x (fingers 54 to 190 points apart in 0.6 s, a frame every 1/60 s) on the paint,
// colour-splash and erase canvases, as the host runs it on an iPhone 6 Plus (414 x 736 points at 3x): each
// frame the fingers move, the run loop turns and the screen is built and composited with OpenGL ES at
// 1242 x 2208 pixels. The frame after the fingers lift makes the canvas's one drawable at its new size,
// clamped to the device's render-buffer limit. Target: peak resident memory under 350 MB, no frame over
// 100 ms. `peak_mb` is the process's peak from the pinch's start (`start_mb` the resident size then),
// `longest_ms` the longest frame on the wall, `pinch_ms` the longest before the lift, `end_ms` the lift's,
// `backing` the canvas's drawable side in pixels after it. Run each alone (--benchmark_filter): the
// process's memory after one canvas is the next one's start. The allocator is the app's (huge pages for
// large blocks, Host::tuneAllocator): the bench starts itself again with the app's environment.
#include <benchmark/benchmark.h>

#include "AppAllocatorMain.h"
#include "BenchTiming.h"

#include <algorithm>
#include <string>
#include <vector>

#include "drawing/GLBaseView.h"
#include "drawing/GLColorSplashView.h"
#include "drawing/GLPaintView.h"
#include "drawing/ShaderObject/QuadEffectsShader.h"
#include "editing/Erase/EraseEditViewController.h"
#include "foundation/GeometryMath.h"
#include "foundation/UIImage+Tavik.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/RunLoop.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLRenderTarget.h"
#include "platform/host/Renderer.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIWindow.h"
#include "support/TestPaths.h"

namespace {

constexpr CGFloat kPinchBenchScale = 3;
const CGSize kPinchBenchScreen = CGSizeMake(414, 736);
// The canvas's area on the paint and splash screens: between a 64-point head and a 64-point tool bar.
const CGRect kPinchBenchArea = CGRectMake(0, 64, 414, 608);
// The fingers' distance, in points, at the start and the end, and the gesture's length in frames (0.6 s).
constexpr CGFloat kPinchFrom = 54;
constexpr CGFloat kPinchTo = 190;
constexpr int kPinchFrames = 36;
using benchtiming::Clock;
using benchtiming::milliseconds;
using benchtiming::peakMemoryMB;
using benchtiming::resetPeakMemory;

// Nobody listens: the bench only pinches.
class PinchBenchListener : public GLBaseViewDelegate, public EraseEditViewControllerDelegate {
public:
    bool glBaseViewTapped(GLBaseView&) override { return true; }
    bool glBaseViewTouchesBegan(GLBaseView&) override { return true; }
    bool glBaseViewTouchesEnded(GLBaseView&) override { return true; }
    bool respondsToDidChangedForward() const override { return true; }
    void eraseEditViewControllerCanceld(EraseEditViewController&) override {}
    void eraseEditViewControllerFinished(EraseEditViewController&, const std::shared_ptr<UIImage>&) override {
    }
};

// What a screen of the bench shows: its window and its canvas (the rest is kept alive by the window).
struct PinchBenchScreen {
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<GLBaseView> canvas;
    std::shared_ptr<UIViewController> controller;
};

std::vector<std::shared_ptr<UIImage>> pinchBenchStamps() {
    std::vector<std::shared_ptr<UIImage>> stamps;
    for (int i = 1; i <= 3; ++i)
        stamps.push_back(UIImage::imageNamed("brush-" + std::to_string(i)));
    return stamps;
}

// The paint screen: the canvas over the photo it moves (its observer), both cut to the area.
PinchBenchScreen paintScreen(const std::shared_ptr<PinchBenchListener>& listener) {
    PinchBenchScreen screen;
    screen.window = UIWindow::create({CGPointZero, kPinchBenchScreen});
    auto area = UIView::create(kPinchBenchArea);
    area->setClipsToBounds(true);
    screen.window->addSubview(area);
    auto photo = UIImageView::create(area->bounds());
    photo->setImage(UIImageTavik::imageWithFormat("editkit-sample"));
    photo->setContentMode(UIViewContentMode::ScaleAspectFit);
    area->addSubview(photo);
    auto canvas = std::make_shared<GLPaintView>();
    canvas->initWithFrame(area->bounds(), pinchBenchStamps());
    canvas->setObserver(photo);
    canvas->setDelegate(listener);
    area->addSubview(canvas);
    screen.canvas = canvas;
    return screen;
}

// The colour-splash screen: the photo in grey, painted back into colour, on a canvas of the photo's shape.
PinchBenchScreen splashScreen(const std::shared_ptr<PinchBenchListener>& listener) {
    PinchBenchScreen screen;
    screen.window = UIWindow::create({CGPointZero, kPinchBenchScreen});
    auto photo = UIImageTavik::imageWithFormat("editkit-sample");
    const CGRect frame =
        CGRectIntegral(GeometryMath::makeRectWithAspectRatioInsideRect(photo->size(), kPinchBenchArea));
    auto canvas = std::make_shared<GLColorSplashView>();
    canvas->initWithFrame(frame, photo, GLEffectsTypeGrayscale, pinchBenchStamps());
    canvas->setDelegate(listener);
    screen.window->addSubview(canvas);
    screen.canvas = canvas;
    return screen;
}

// The erase editor over the sample photo.
PinchBenchScreen eraseScreen(const std::shared_ptr<PinchBenchListener>& listener) {
    PinchBenchScreen screen;
    auto editor =
        EraseEditViewController::create("eraser", UIImageTavik::imageWithFormat("editkit-sample"),
                                        UIImageTavik::imageWithFormat("eraser-default-bg"), listener);
    screen.window = UIWindow::create({CGPointZero, kPinchBenchScreen});
    screen.window->addSubview(editor->view());
    screen.canvas = editor->eraseView();
    screen.controller = editor;
    return screen;
}

using PinchBenchScreenMaker = PinchBenchScreen (*)(const std::shared_ptr<PinchBenchListener>&);

void runPinch(benchmark::State& state, PinchBenchScreenMaker make) {
    auto context = GLContext::createHeadless();
    if (!context) {
        state.SkipWithError("no OpenGL ES 2 through EGL");
        return;
    }
    RunLoop::main().useManualClock();
    DeviceProfile::setCurrent(*DeviceProfile::named("iphone6plus"));
    Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
    auto listener = std::make_shared<PinchBenchListener>();
    for (auto _ : state) {
        PinchBenchScreen screen = make(listener);
        screen.window->makeKeyAndVisible();
        screen.window->layoutIfNeeded();
        RunLoop::main().runFor(0.5);
        if (!screen.canvas || !screen.canvas->isInitialized()) {
            state.SkipWithError("the canvas did not start");
            return;
        }
        auto renderer = Renderer::create();
        auto target = GLRenderTarget::create(int(kPinchBenchScreen.width * kPinchBenchScale),
                                             int(kPinchBenchScreen.height * kPinchBenchScale));
        const std::vector<std::shared_ptr<UIWindow>> windows{screen.window};
        auto frame = [&](const std::vector<UITouchInput>& touches) {
            const auto start = Clock::now();
            if (!touches.empty()) screen.window->sendTouches(touches);
            RunLoop::main().runFor(1.0 / 60);
            renderer->buildFrame(windows, kPinchBenchScreen, kPinchBenchScale);
            renderer->drawFrame(*target);
            renderer->finish();
            return milliseconds(Clock::now() - start);
        };
        for (int i = 0; i < 30; ++i) // settle: textures uploaded, bars faded
            frame({});
        const CGRect bounds = screen.canvas->bounds();
        const CGPoint centre =
            screen.canvas->convertPointToWindow(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)));
        auto fingers = [&](CGFloat apart, UITouchPhase phase) {
            return std::vector<UITouchInput>{{1, phase, CGPointMake(centre.x - apart / 2, centre.y)},
                                             {2, phase, CGPointMake(centre.x + apart / 2, centre.y)}};
        };
        resetPeakMemory();
        const double before = peakMemoryMB();
        double longest = frame(fingers(kPinchFrom, UITouchPhase::Began));
        for (int i = 1; i <= kPinchFrames; ++i) {
            const CGFloat apart = kPinchFrom + (kPinchTo - kPinchFrom) * CGFloat(i) / kPinchFrames;
            longest = std::max(longest, frame(fingers(apart, UITouchPhase::Moved)));
        }
        const double pinching = longest;
        const double end = frame(fingers(kPinchTo, UITouchPhase::Ended));
        longest = std::max(longest, end);
        for (int i = 0; i < 5; ++i)
            longest = std::max(longest, frame({}));
        state.counters["start_mb"] = before;
        state.counters["peak_mb"] = peakMemoryMB();
        state.counters["longest_ms"] = longest;
        state.counters["pinch_ms"] = pinching;
        state.counters["end_ms"] = end;
        state.counters["backing"] = std::max(screen.canvas->backingWidth(), screen.canvas->backingHeight());
        state.counters["scale"] = screen.canvas->brushScale();
    }
    GLBaseView::resetForTesting();
}

void BM_PinchPaintCanvas(benchmark::State& state) {
    runPinch(state, paintScreen);
}
void BM_PinchSplashCanvas(benchmark::State& state) {
    runPinch(state, splashScreen);
}
void BM_PinchEraseCanvas(benchmark::State& state) {
    runPinch(state, eraseScreen);
}
BENCHMARK(BM_PinchPaintCanvas)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PinchSplashCanvas)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PinchEraseCanvas)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithAppAllocator(argc, argv);
}
