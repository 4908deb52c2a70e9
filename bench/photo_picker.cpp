// A large picture through the crop picker, as the host runs it: the library's tiles drawn, the picture
// picked, the crop screen drawn over it, the crop taken and made the erase editor's size (level 1). Two
// pictures, made at start and not kept: a 48-megapixel camera JPEG (8000 x 6000) and an 8192 x 8192 PNG.
// Reported: wall time per run and the peak memory above what the process held before the run (the
// resident high-water mark, reset before each run). Target: under 300 MB above that.
#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "foundation/UIImage+Tavik.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLRenderTarget.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/host/Renderer.h"
#include "platform/ui/UICropPickerController.h"
#include "platform/ui/UIWindow.h"
#include "support/StreamedPNG.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

constexpr CGFloat kPickerBenchScale = 3;
const CGSize kPickerBenchScreen = CGSizeMake(414, 736);

// Made on first use, gone at exit.
struct PickerBenchFolder {
    fs::path path = fs::temp_directory_path() / ("bench-picker-" + std::to_string(::getpid()));
    PickerBenchFolder() { fs::create_directories(path); }
    ~PickerBenchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const fs::path& pickerBenchFolder() {
    static const PickerBenchFolder folder;
    return folder.path;
}

// A camera-like picture: smooth colour with fine noise, so that the JPEG is as large as a photo's.
Data cameraJPEG(int w, int h) {
    ImageCodec::Bitmap bitmap{w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4)};
    unsigned seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245 + 12345;
            std::uint8_t* p = &bitmap.pixels[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            const int noise = int((seed >> 16) & 15);
            p[0] = std::uint8_t(x * 200 / w + noise);
            p[1] = std::uint8_t(y * 200 / h + noise);
            p[2] = std::uint8_t(100 + noise);
            p[3] = 255;
        }
    return ImageCodec::encodeJPEG(bitmap, 0.9);
}

// The two pictures, each alone in its library folder.
std::string libraryWith(int which) {
    const fs::path folder = pickerBenchFolder() / (which == 0 ? "jpeg" : "png");
    if (!fs::exists(folder)) {
        fs::create_directories(folder);
        const Data bytes = which == 0 ? cameraJPEG(8000, 6000)
                                      : streamedPNG(8192, 8192, false, [](int y, std::uint8_t* row) {
                                            for (int x = 0; x < 8192; ++x) {
                                                row[x * 4 + 0] = std::uint8_t(x >> 5);
                                                row[x * 4 + 1] = std::uint8_t(y >> 5);
                                                row[x * 4 + 2] = 90;
                                                row[x * 4 + 3] = 255;
                                            }
                                        });
        FileSystem::writeFileAtomically((folder / (which == 0 ? "photo.jpg" : "picture.png")).string(),
                                        bytes);
        std::fprintf(stderr, "%s: %zu KB\n", which == 0 ? "8000 x 6000 JPEG" : "8192 x 8192 PNG",
                     bytes.size() / 1024);
    }
    return folder.string();
}

class PickerBenchResult : public UICropPickerControllerDelegate {
public:
    std::shared_ptr<UIImage> cropped;
    void cropPickerDidPickImage(UICropPickerController&, const std::shared_ptr<UIImage>& image) override {
        cropped = image;
    }
};

void BM_PickAndCrop(benchmark::State& state) {
    auto context = GLContext::createHeadless();
    if (!context) {
        state.SkipWithError("no OpenGL ES 2 through EGL");
        return;
    }
    RunLoop::main().useManualClock();
    DeviceProfile::setCurrent(*DeviceProfile::named("iphone6plus"));
    Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
    UIImagePickerController::setLibraryFolder(libraryWith(int(state.range(0))));
    auto renderer = Renderer::create();
    auto target = GLRenderTarget::create(int(kPickerBenchScreen.width * kPickerBenchScale),
                                         int(kPickerBenchScreen.height * kPickerBenchScale));
    double peak = 0, before = 0;
    for (auto _ : state) {
        RunLoop::main().runFor(1);
        before = benchtiming::residentMemoryMB();
        benchtiming::resetPeakMemory();
        {
            auto window = UIWindow::create({CGPointZero, kPickerBenchScreen});
            auto result = std::make_shared<PickerBenchResult>();
            auto picker = UICropPickerController::create();
            picker->setDelegate(result);
            window->setRootViewController(picker->imagePickerController());
            window->makeKeyAndVisible();
            const std::vector<std::shared_ptr<UIWindow>> windows{window};
            auto frames = [&](int count) {
                for (int i = 0; i < count; ++i) {
                    RunLoop::main().runFor(1.0 / 60);
                    renderer->buildFrame(windows, kPickerBenchScreen, kPickerBenchScale);
                    renderer->drawFrame(*target);
                    renderer->finish();
                }
            };
            frames(3);
            if (!picker->imagePickerController()->pickImageAtIndex(0) || !picker->cropViewController()) {
                state.SkipWithError("nothing picked");
                break;
            }
            frames(40); // the crop screen slides in and shows the picture
            picker->cropViewController()->done();
            frames(3);
            if (!result->cropped) {
                state.SkipWithError("nothing cropped");
                break;
            }
            // As the erase editor takes a camera photo: upright, at most 1280 x 849.
            auto edited =
                UIImageTavik::compressImageWithResolution(UIImageTavik::fixOrientation(result->cropped), 1);
            state.counters["cropped_px"] = result->cropped->pixelWidth();
            state.counters["edited_px"] = edited ? edited->pixelWidth() : 0;
            window->setRootViewController(nullptr);
            frames(2);
        }
        peak = std::max(peak, benchtiming::peakMemoryMB() - before);
    }
    state.counters["peak_above_idle_MB"] = peak;
    state.counters["idle_MB"] = before;
}
BENCHMARK(BM_PickAndCrop)
    ->ArgName("png")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
