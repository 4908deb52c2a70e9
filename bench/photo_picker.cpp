// A large picture through the crop picker, as the host runs it: the library's tiles drawn, the picture
// picked, the crop screen drawn over it, the crop taken and made the erase editor's size (level 1). Two
// pictures, made at start and not kept: a 48-megapixel camera JPEG (8000 x 6000) and an 8192 x 8192 PNG.
// Reported: wall time per run and the peak memory above what the process held before the run (the
// resident high-water mark, reset before each run). Target: under 300 MB above that.
//
// The same two pictures through `editkit --photo FILE --screen crop`, cropped by a script's tap on "Done":
// the peak memory of that process above the same run over the sample photo. Target: under 300 MB.
//
// A 30000 x 30000 PNG (a megabyte or so, larger than any camera's photo) in the library: the longest frame
// of the picker's tiles and a pick of it. Target: no frame over 100 ms.
#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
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

// A w x h PNG of one grey byte a pixel, all mid grey: 30000 x 30000 deflates to under a megabyte.
Data greyPNG(int w, int h) {
    Data out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* written = static_cast<Data*>(png_get_io_ptr(p));
            written->insert(written->end(), data, data + length);
        },
        nullptr);
    png_set_compression_level(png, 9);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::uint8_t> row(std::size_t(w), 128);
    for (int y = 0; y < h; ++y)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The pictures: their folders, file names and what the bench calls them.
struct BenchPicture {
    const char* folder;
    const char* file;
    const char* title;
};
constexpr BenchPicture kBenchPictures[] = {{"jpeg", "photo.jpg", "8000 x 6000 JPEG"},
                                           {"png", "picture.png", "8192 x 8192 PNG"},
                                           {"huge", "huge.png", "30000 x 30000 grey PNG"}};

Data benchPictureBytes(int which) {
    if (which == 0) return cameraJPEG(8000, 6000);
    if (which == 2) return greyPNG(30000, 30000);
    return streamedPNG(8192, 8192, false, [](int y, std::uint8_t* row) {
        for (int x = 0; x < 8192; ++x) {
            row[x * 4 + 0] = std::uint8_t(x >> 5);
            row[x * 4 + 1] = std::uint8_t(y >> 5);
            row[x * 4 + 2] = 90;
            row[x * 4 + 3] = 255;
        }
    });
}

// The picture numbered `which` in kBenchPictures, alone in its library folder.
std::string libraryWith(int which) {
    const BenchPicture& picture = kBenchPictures[which];
    const fs::path folder = pickerBenchFolder() / picture.folder;
    if (!fs::exists(folder)) {
        fs::create_directories(folder);
        const Data bytes = benchPictureBytes(which);
        FileSystem::writeFileAtomically((folder / picture.file).string(), bytes);
        std::fprintf(stderr, "%s: %zu KB\n", picture.title, bytes.size() / 1024);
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

// The phone's screen drawn off screen, on the run loop's manual clock, as both picker benchmarks need it;
// nullopt, the benchmark skipped, without OpenGL ES.
struct PickerBenchScreen {
    std::shared_ptr<GLContext> context;
    std::shared_ptr<Renderer> renderer;
    std::shared_ptr<GLRenderTarget> target;

    static std::optional<PickerBenchScreen> start(benchmark::State& state) {
        auto context = GLContext::createHeadless();
        if (!context) {
            state.SkipWithError("no OpenGL ES 2 through EGL");
            return std::nullopt;
        }
        RunLoop::main().useManualClock();
        DeviceProfile::setCurrent(*DeviceProfile::named("iphone6plus"));
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        return PickerBenchScreen{context, Renderer::create(),
                                 GLRenderTarget::create(int(kPickerBenchScreen.width * kPickerBenchScale),
                                                        int(kPickerBenchScreen.height * kPickerBenchScale))};
    }
};

void BM_PickAndCrop(benchmark::State& state) {
    auto bench = PickerBenchScreen::start(state);
    if (!bench) return;
    auto& renderer = bench->renderer;
    auto& target = bench->target;
    UIImagePickerController::setLibraryFolder(libraryWith(int(state.range(0))));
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

// The picker shown over the library folder, its first picture picked: the longest frame's wall time in ms,
// with what ran before it on the main thread (the picker's tiles, a tap's pick).
double longestPickerFrame(Renderer& renderer, GLRenderTarget& target, const std::string& folder) {
    UIImagePickerController::setLibraryFolder(folder);
    auto window = UIWindow::create({CGPointZero, kPickerBenchScreen});
    auto picker = UICropPickerController::create();
    const std::vector<std::shared_ptr<UIWindow>> windows{window};
    double longest = 0;
    auto frame = [&](const std::function<void()>& before) {
        const auto start = std::chrono::steady_clock::now();
        if (before) before();
        RunLoop::main().runFor(1.0 / 60);
        renderer.buildFrame(windows, kPickerBenchScreen, kPickerBenchScale);
        renderer.drawFrame(target);
        renderer.finish();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        longest = std::max(longest, took.count());
    };
    frame([&] {
        window->setRootViewController(picker->imagePickerController());
        window->makeKeyAndVisible();
    });
    for (int i = 0; i < 3; ++i)
        frame(nullptr);
    frame([&] { picker->imagePickerController()->pickImageAtIndex(0); });
    for (int i = 0; i < 20; ++i)
        frame(nullptr);
    window->setRootViewController(nullptr);
    return longest;
}

void BM_HugePictureFrames(benchmark::State& state) {
    auto bench = PickerBenchScreen::start(state);
    if (!bench) return;
    auto& renderer = bench->renderer;
    auto& target = bench->target;
    // First over a library whose one file cannot be read either, so that the programs, fonts and texts
    // that any picker's first frames make are not counted against the picture.
    const fs::path warm = pickerBenchFolder() / "unreadable";
    fs::create_directories(warm);
    FileSystem::writeFileAtomically((warm / "cut.png").string(), Data{0x89, 'P', 'N', 'G'});
    state.counters["warm_up_longest_frame_ms"] = longestPickerFrame(*renderer, *target, warm.string());
    const std::string huge = libraryWith(2);
    double longest = 0;
    for (auto _ : state)
        longest = std::max(longest, longestPickerFrame(*renderer, *target, huge));
    state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_HugePictureFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// `editkit` of this build, beside the bundle.
std::string editkitProgram() {
    return (fs::path(TAVIK_BUNDLE_DIR).parent_path() / "app" / "editkit").string();
}

// The resident high-water mark of a running process, in MB; 0 once it has gone.
double processPeakMB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
    return 0;
}

// The peak resident memory, in MB, of `editkit --headless --screen crop` over the photo (none: the sample),
// with a tap on the crop screen's "Done"; a negative value when it fails or crops nothing. Read from the
// running process: the peak that wait4 reports also counts this process's own, whose memory the child
// shared until it started editkit.
double editkitCropPeakMB(const std::string& photo) {
    const fs::path run =
        pickerBenchFolder() /
        ("editkit-" + (photo.empty() ? "sample" : fs::path(photo).parent_path().filename().string()));
    fs::create_directories(run);
    // "Done" sits at the right of the crop screen's top bar on a 414-point-wide screen; the crop screen is
    // up well before 4 s.
    std::ofstream(run / "crop.txt") << "4.0 began 370 22\n4.05 ended 370 22\n";
    std::vector<std::string> arguments{editkitProgram(), "--headless",
                                       "--device",       "iphone6plus",
                                       "--data-dir",     (run / "data").string(),
                                       "--screen",       "crop",
                                       "--script",       (run / "crop.txt").string(),
                                       "--seconds",      "6"};
    if (!photo.empty()) arguments.insert(arguments.end(), {"--photo", photo});
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const fs::path log = run / "log.txt";
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    posix_spawn_file_actions_addopen(&output, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&output, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &output, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&output);
    if (spawned != 0) return -1;
    double peak = 0;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        peak = std::max(peak, processPeakMB(child));
        usleep(20000);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    std::ifstream written(log);
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    if (text.find("editkit: cropped to") == std::string::npos) return -1;
    return peak;
}

void BM_EditKitPhotoOption(benchmark::State& state) {
    if (!fs::exists(editkitProgram())) {
        state.SkipWithError("build editkit first");
        return;
    }
    const int which = int(state.range(0));
    const std::string photo = (fs::path(libraryWith(which)) / kBenchPictures[which].file).string();
    double idle = 0, peak = 0;
    for (auto _ : state) {
        idle = editkitCropPeakMB("");
        peak = editkitCropPeakMB(photo);
        if (idle < 0 || peak < 0) {
            state.SkipWithError("editkit failed (see its log.txt in the bench's folder)");
            return;
        }
    }
    state.counters["sample_peak_MB"] = idle;
    state.counters["photo_peak_MB"] = peak;
    state.counters["above_sample_MB"] = peak - idle;
}
BENCHMARK(BM_EditKitPhotoOption)
    ->ArgName("png")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
