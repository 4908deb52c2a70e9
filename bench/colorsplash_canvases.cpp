// The colour-splash canvas, the path eraser and the one-shot effect view on a 1242 x 2208 backing (an
// iPhone 6 Plus screen at 3x): a live segment of 30 stamps of 128 pixels on both layers with the full merge
// and a presentation, a replay of 100 strokes, blurImageEdge over a 300 x 300-point interior at scale 2
// (90,000 stamps), and the sepia, saturation and vignette effects beside ImageMagick's `convert` doing the
// like on the same picture (a `convert` run also pays for starting and for the files; its no-op row is
// that share). Without ImageMagick the `convert` rows are skipped with a message. Run with LP_NUM_THREADS=8
// (the target machine's rasteriser threads).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "drawing/GLColorSplashView.h"
#include "drawing/GLEffectsView.h"
#include "drawing/GLHelper.h"
#include "drawing/ShaderObject/QuadEffectsShader.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIWindow.h"
#include "support/TestPaths.h"

namespace {

// 414 x 736 points at scale 3.
const CGRect kSplashBenchFrame = CGRectMake(0, 0, 414, 736);
// 30 stamps 3 pixels apart: 90 backing pixels, 30 points at scale 3.
constexpr CGFloat kSplashBenchSegment = 30;
constexpr const char* kSplashBenchConvert = "/usr/bin/convert";

void splashBenchSetUp(const char* device) {
    Log::setConsoleEnabled(false);
    RunLoop::main().useManualClock();
    Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
    if (auto profile = DeviceProfile::named(device)) DeviceProfile::setCurrent(*profile);
}

std::vector<std::shared_ptr<UIImage>> splashBenchStamps() {
    std::vector<std::shared_ptr<UIImage>> stamps;
    for (int i = 1; i <= 3; ++i)
        stamps.push_back(UIImage::imageNamed("brush-" + std::to_string(i)));
    return stamps;
}

// The sample photo drawn to 1242 x 2208 pixels (scale 1): the picture every row works on.
std::shared_ptr<UIImage> splashBenchPicture() {
    static const std::shared_ptr<UIImage> picture = [] {
        auto photo = UIImage::imageNamed("editkit-sample");
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(1242, 2208), true, 1);
        if (photo) photo->drawInRect(CGRectMake(0, 0, 1242, 2208));
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return image;
    }();
    return picture;
}

// A canvas in a window (so every stroke is presented), the grey effect over the photo, red splashes on.
struct SplashBenchCanvas {
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<GLColorSplashView> canvas;
};

SplashBenchCanvas makeSplashBenchCanvas() {
    splashBenchSetUp("iphone6plus");
    SplashBenchCanvas made;
    made.window = UIWindow::create(kSplashBenchFrame);
    made.canvas = std::make_shared<GLColorSplashView>();
    made.canvas->initWithFrame(kSplashBenchFrame, splashBenchPicture(), GLEffectsTypeGrayscale,
                               splashBenchStamps());
    made.canvas->setBrushShape(1);
    made.canvas->setBrushWidth(128);
    made.canvas->setBrushColor(UIColor(0.9, 0.1, 0.1, 1));
    made.canvas->setColorSplashType(ColorSplashTypePaint);
    made.window->addSubview(made.canvas);
    made.canvas->layoutSubviews();
    if (!made.canvas->isInitialized() || made.canvas->backingWidth() != 1242) made.canvas.reset();
    return made;
}

// Two points a segment apart, not closed: two strokes of one segment each, each on both layers, merged
// and presented.
void BM_SplashLiveSegmentsPresented(benchmark::State& state) {
    auto made = makeSplashBenchCanvas();
    if (!made.canvas) {
        state.SkipWithError("no OpenGL ES canvas of 1242 x 2208 here");
        return;
    }
    const std::vector<CGPoint> segment = {CGPointMake(100, 300), CGPointMake(100 + kSplashBenchSegment, 300)};
    int strokes = 0;
    for (auto _ : state) {
        made.canvas->drawPoints(segment, false);
        if ((strokes += 2) >= 200) {
            state.PauseTiming();
            made.canvas->reset();
            strokes = 0;
            state.ResumeTiming();
        }
    }
    // Segments: the time of one is half an iteration's.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_SplashLiveSegmentsPresented)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_SplashReplayOf100Strokes(benchmark::State& state) {
    auto made = makeSplashBenchCanvas();
    if (!made.canvas) {
        state.SkipWithError("no OpenGL ES canvas of 1242 x 2208 here");
        return;
    }
    // 50 pairs of points 100 points (300 pixels, 100 stamps) apart: 100 strokes there and back.
    for (int i = 0; i < 50; ++i) {
        const CGFloat y = 20 + 14 * i;
        made.canvas->drawPoints({CGPointMake(40 + i * 3, y), CGPointMake(140 + i * 3, y)}, false);
    }
    for (auto _ : state)
        made.canvas->playback();
}
BENCHMARK(BM_SplashReplayOf100Strokes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// A 320 x 320-point picture at scale 2 with a 300 x 300-point square inside: 90,000 stamps of 128 pixels.
void BM_BlurImageEdge300(benchmark::State& state) {
    splashBenchSetUp("iphone4");
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(640, 640), true, 1);
    splashBenchPicture()->drawInRect(CGRectMake(0, 0, 640, 640));
    auto picture = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    const CGPath square = CGPathCreateWithRect(CGRectMake(9.5, 9.5, 300, 300));
    for (auto _ : state) {
        auto cut = GLHelper::blurImageEdge(picture, CGRectMake(0, 0, 320, 320), square);
        if (!cut) {
            state.SkipWithError("no OpenGL ES canvas here");
            break;
        }
    }
    GLHelper::resetForTesting();
}
BENCHMARK(BM_BlurImageEdge300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One effect view over the picture at a 414 x 736-point frame (1242 x 2208 pixels): made, drawn, read.
void BM_Effect(benchmark::State& state) {
    splashBenchSetUp("iphone6plus");
    auto picture = splashBenchPicture();
    const int type = int(state.range(0));
    for (auto _ : state) {
        auto view = std::make_shared<GLEffectsView>();
        view->initWithFrame(kSplashBenchFrame, picture, type, 1);
        if (!view->outputImage()) {
            state.SkipWithError("no OpenGL ES view here");
            break;
        }
    }
}
BENCHMARK(BM_Effect)
    ->ArgName("type")
    ->Arg(GLEffectsTypeSepia)
    ->Arg(GLEffectsTypeSaturation)
    ->Arg(GLEffectsTypeVignette)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

bool splashBenchHasImageMagick() {
    static const bool found = [] {
        if (!std::filesystem::exists(kSplashBenchConvert)) return false;
        FILE* pipe = popen((std::string(kSplashBenchConvert) + " -version 2>/dev/null").c_str(), "r");
        if (!pipe) return false;
        char line[256] = {};
        const bool named =
            std::fgets(line, sizeof line, pipe) && std::string(line).find("ImageMagick") != std::string::npos;
        pclose(pipe);
        return named;
    }();
    return found;
}

// The picture as a file for `convert`, written once.
const std::string& splashBenchPictureFile() {
    static const std::string path = [] {
        splashBenchSetUp("iphone6plus");
        std::string file = (std::filesystem::temp_directory_path() / "bench-colorsplash.png").string();
        FileSystem::writeFileAtomically(file, UIImagePNGRepresentation(splashBenchPicture()));
        return file;
    }();
    return path;
}

// One `convert` run per iteration: the picture in, `operation`, the result out (PNG).
void BM_ConvertEffect(benchmark::State& state, const std::string& operation) {
    if (!splashBenchHasImageMagick()) {
        state.SkipWithError(
            "/usr/bin/convert is missing or does not name ImageMagick: nothing to compare with");
        return;
    }
    const std::string out = (std::filesystem::temp_directory_path() / "bench-colorsplash-out.png").string();
    const std::string command =
        std::string(kSplashBenchConvert) + " " + splashBenchPictureFile() + " " + operation + " " + out;
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            return;
        }
    std::filesystem::remove(out);
}
BENCHMARK_CAPTURE(BM_ConvertEffect, noop, "")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ConvertEffect, sepia, "-sepia-tone 80%")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ConvertEffect, saturation, "-modulate 100,0")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ConvertEffect, vignette, "-vignette 0x40")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
