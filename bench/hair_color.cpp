// The hair-colour canvas on a 1242 x 2208 backing (an iPhone 6 Plus screen at 3x): one live segment of 30
// stamps of 128 pixels drawn, merged onto the photo and presented; recolouring and replaying 100 strokes of
// 100 stamps; and the merge pass alone, beside ImageMagick's `convert photo.png strokes.png -compose Multiply
// -composite` on the same two pictures (skipped when `convert -version` does not name ImageMagick). The
// program sets LP_NUM_THREADS=8 (the target machine's rasteriser threads) unless it is set.
#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <GLES2/gl2.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "drawing/HairColor/GLHairColorView.h"
#include "foundation/UIImage+Tavik.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/gl/EAGLContext.h"
#include "platform/graphics/UIImage.h"
#include "support/TestPaths.h"

namespace {

// 414 x 736 points at scale 3.
const CGRect kHairBenchFrame = CGRectMake(0, 0, 414, 736);
// 30 stamps 3 pixels apart: 90 backing pixels, 30 points at scale 3.
constexpr CGFloat kHairBenchSegment = 30;

// The sample photo stretched to the backing size, so the canvas and convert read the same picture.
std::shared_ptr<UIImage> hairBenchPhoto() {
    static const auto photo =
        UIImageTavik::scaleToSize(UIImage::imageNamed("editkit-sample"), CGSizeMake(1242, 2208), 1);
    return photo;
}

std::shared_ptr<GLHairColorView> makeHairBenchCanvas() {
    RunLoop::main().useManualClock();
    Log::setConsoleEnabled(false);
    Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
    auto profile = DeviceProfile::named("iphone6plus");
    if (profile) DeviceProfile::setCurrent(*profile);
    auto photo = hairBenchPhoto();
    auto stamp = UIImage::imageNamed("Particle");
    auto canvas = std::make_shared<GLHairColorView>();
    canvas->initWithFrame(kHairBenchFrame, photo, {stamp, stamp, stamp});
    canvas->setBrushShape(0);
    canvas->setBrushWidth(128);
    canvas->setBrushColor(UIColor(0.75, 0.25, 0.55, 1));
    canvas->setBlendMode(1);
    canvas->setBlendAlpha(1);
    canvas->layoutSubviews();
    if (!canvas->isInitialized() || canvas->backingWidth() != 1242) return nullptr;
    return canvas;
}

// 50 pairs of points 100 points (300 pixels, 100 stamps) apart: 100 strokes there and back.
void paintHundredStrokes(GLHairColorView& canvas) {
    for (int i = 0; i < 50; ++i) {
        const CGFloat y = 20 + 14 * i;
        canvas.drawPoints({CGPointMake(40 + i * 3, y), CGPointMake(140 + i * 3, y)}, false);
    }
}

// Two points a segment apart, not closed: two strokes of one segment each, each merged and presented.
void BM_HairLiveSegmentMergedAndPresented(benchmark::State& state) {
    auto canvas = makeHairBenchCanvas();
    if (!canvas) {
        state.SkipWithError("no OpenGL ES canvas of 1242 x 2208 here");
        return;
    }
    const std::vector<CGPoint> segment = {CGPointMake(100, 300), CGPointMake(100 + kHairBenchSegment, 300)};
    int strokes = 0;
    for (auto _ : state) {
        canvas->drawPoints(segment, false);
        glFinish();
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
BENCHMARK(BM_HairLiveSegmentMergedAndPresented)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_HairRecolourAndReplay100Strokes(benchmark::State& state) {
    auto canvas = makeHairBenchCanvas();
    if (!canvas) {
        state.SkipWithError("no OpenGL ES canvas of 1242 x 2208 here");
        return;
    }
    paintHundredStrokes(*canvas);
    bool warm = false;
    for (auto _ : state) {
        warm = !warm;
        canvas->setBrushColor(warm ? UIColor(0.8, 0.4, 0.2, 1) : UIColor(0.2, 0.3, 0.8, 1));
        glFinish();
    }
}
BENCHMARK(BM_HairRecolourAndReplay100Strokes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_HairMergePass(benchmark::State& state) {
    auto canvas = makeHairBenchCanvas();
    if (!canvas) {
        state.SkipWithError("no OpenGL ES canvas of 1242 x 2208 here");
        return;
    }
    paintHundredStrokes(*canvas);
    for (auto _ : state) {
        canvas->mergeAllFBO();
        glFinish();
    }
}
BENCHMARK(BM_HairMergePass)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The colour layer of the canvas as an image (premultiplied RGBA, picture row order).
std::shared_ptr<UIImage> hairStrokesPicture(GLHairColorView& canvas) {
    EAGLContext::setCurrentContext(canvas.context());
    const int width = canvas.backingWidth(), height = canvas.backingHeight();
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, canvas.colorFramebuffer());
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return UIImage::imageWithPixels(width, height, std::move(pixels));
}

void writeHairBenchPng(const std::filesystem::path& path, const std::shared_ptr<UIImage>& image) {
    const Data png = UIImagePNGRepresentation(image);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

void BM_ImageMagickMultiplyComposite(benchmark::State& state) {
    if (!benchtiming::imageMagickIsInstalled()) {
        state.SkipWithError("ImageMagick's convert is not installed (scripts/install-deps.sh installs it)");
        return;
    }
    auto canvas = makeHairBenchCanvas();
    if (!canvas) {
        state.SkipWithError("no OpenGL ES canvas of 1242 x 2208 here");
        return;
    }
    paintHundredStrokes(*canvas);
    const auto folder =
        std::filesystem::temp_directory_path() / ("tavik-hair-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    writeHairBenchPng(folder / "photo.png", hairBenchPhoto());
    writeHairBenchPng(folder / "strokes.png", hairStrokesPicture(*canvas));
    // Raw output: the comparison is the compositing, not an encoder.
    const std::string command = "convert " + (folder / "photo.png").string() + " " +
                                (folder / "strokes.png").string() +
                                " -compose Multiply -composite rgba:" + (folder / "out").string();
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("convert failed");
            break;
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ImageMagickMultiplyComposite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

int main(int argc, char** argv) {
    ::setenv("LP_NUM_THREADS", "8", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
