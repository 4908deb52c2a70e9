// A large picture through the crop picker, as the host runs it: the library's tiles drawn, the picture
// picked, the crop screen drawn over it, the crop taken and made the erase editor's size (level 1). Two
// pictures, made at start and not kept: a 48-megapixel camera JPEG (8000 x 6000) and an 8192 x 8192 PNG.
// Reported: wall time per run and the peak memory above what the process held before the run (the
// resident high-water mark, reset before each run). Target: under 300 MB above that. The same for three PNGs
// that once cost seconds or gigabytes: a 16 x 16 one of 1,000 zTXt chunks that each inflate to a megabyte
// (target: under 200 MB), an interlaced 8192 x 8192 one and an 8000 x 8000 one of 16 bits a sample.
//
// The same pictures through `editkit --photo FILE --screen crop`, cropped by a script's tap on "Done":
// the peak memory of that process above the same run over the sample photo. Target: under 300 MB. With the
// time from the process's start to its first frame, as the run logs it, over the photo and over the sample:
// the photo is read while the first frames are drawn, so no longer before the first.
//
// The frames of the picker's tiles, of a pick and of the crop screen that shows the picture, each with what
// ran before it on the main thread: the longest frame over them all, and the pick's own (the frame of the
// tap, the picture decoded on the global queue meanwhile). Over a 30000 x 30000 PNG (a megabyte or so,
// larger than any camera's photo, refused from its header), over a library of three, made at start, whose
// first is picked (the 48-megapixel JPEG, a flat 16384 x 12000 PNG of about 200 KB and an 8000 x 8000
// progressive JPEG of 883 scans), and over each of the three PNGs above alone, picked: no frame over 100 ms.
// Each also with the main thread's processor time, which a loaded machine stretches less. The allocator is
// the app's (huge pages for large blocks, Host::tuneAllocator).
#include <benchmark/benchmark.h>

#include "AppAllocatorMain.h"
#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <jpeglib.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "foundation/UIImage+Tavik.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Dispatch.h"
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

// A w x h progressive JPEG of 883 scans, a valid progression: each component's DC in a scan of its own, then
// each AC coefficient of each component alone, sent at four or five bits short of its precision and refined a
// bit a scan (3 + 124 x 5 + 65 x 4). A smooth picture, so that most scans are nearly empty. Empty on failure.
Data manyScanJPEG(int w, int h) {
    struct Failure {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    } failure{};
    jpeg_compress_struct cinfo{};
    cinfo.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = [](j_common_ptr c) {
        std::longjmp(reinterpret_cast<Failure*>(c->err)->jump, 1);
    };
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<jpeg_scan_info> scans;
    std::vector<JSAMPLE> row(std::size_t(w) * 3);
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    // Luma at four times the chroma's resolution a side: the coefficients libjpeg keeps for a progressive
    // picture (72 million, 144 MB) stay within what the decoder allows one picture, so that it is read.
    cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 4;
    for (int c = 1; c < 3; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    // Alone, as luma's 16 blocks a unit are more than an interleaved scan may hold.
    for (int component = 0; component < 3; ++component)
        scans.push_back({1, {component}, 0, 0, 0, 0});
    for (int component = 0; component < 3; ++component)
        for (int k = 1; k < 64; ++k) {
            const int shift = component * 63 + k <= 124 ? 4 : 3;
            scans.push_back({1, {component}, k, k, 0, shift});
            for (int bit = shift; bit > 0; --bit)
                scans.push_back({1, {component}, k, k, bit, bit - 1});
        }
    cinfo.scan_info = scans.data();
    cinfo.num_scans = int(scans.size());
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < w; ++x) {
            row[std::size_t(x) * 3 + 0] = JSAMPLE(x * 255 / w);
            row[std::size_t(x) * 3 + 1] = JSAMPLE(y * 255 / h);
            row[std::size_t(x) * 3 + 2] = 128;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Data out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// The pictures: their folders, file names and what the bench calls them.
struct BenchPicture {
    const char* folder;
    const char* file;
    const char* title;
};
constexpr BenchPicture kBenchPictures[] = {
    {"jpeg", "photo.jpg", "8000 x 6000 JPEG"},
    {"png", "picture.png", "8192 x 8192 PNG"},
    {"huge", "huge.png", "30000 x 30000 grey PNG"},
    {"text", "text.png", "16 x 16 PNG of 1,000 zTXt chunks of a megabyte"},
    {"adam7", "interlaced.png", "8192 x 8192 interlaced PNG"},
    {"deep", "deep.png", "8000 x 8000 PNG of 16 bits a sample"}};

// A w x h picture of gentle ramps, in the format asked.
Data rampPNG(int w, int h, const StreamedPNGFormat& format) {
    const std::size_t bytesPerSample = std::size_t(format.bitDepth / 8);
    return streamedPNG(w, h, format, [=](int y, std::uint8_t* row) {
        for (int x = 0; x < w; ++x) {
            const unsigned rgba[4] = {unsigned(x) >> 5, unsigned(y) >> 5, 90, 255};
            for (std::size_t k = 0; k < 4; ++k) {
                std::uint8_t* sample = row + (std::size_t(x) * 4 + k) * bytesPerSample;
                sample[0] = std::uint8_t(rgba[k]);
                if (bytesPerSample == 2) sample[1] = std::uint8_t(x * 7 + y * 3); // the low byte: noise
            }
        }
    });
}

Data benchPictureBytes(int which) {
    StreamedPNGFormat format;
    switch (which) {
    case 0:
        return cameraJPEG(8000, 6000);
    case 2:
        return flatGreyPNG(30000, 30000, 128);
    case 3: // each chunk a kilobyte of file that inflates to a megabyte
        return withPNGChunks(rampPNG(16, 16, format), "zTXt", zTXtData(1 << 20), 1000, true);
    case 4:
        format.interlaced = true;
        return rampPNG(8192, 8192, format);
    case 5:
        format.bitDepth = 16;
        return rampPNG(8000, 8000, format);
    default:
        return rampPNG(8192, 8192, format);
    }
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
            const bool picked = picker->imagePickerController()->pickImageAtIndex(0);
            while (picker->imagePickerController()->isLoadingPick()) // decoded on the global queue
                frames(1);
            if (!picked || !picker->cropViewController()) {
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
    ->ArgName("picture")
    ->DenseRange(0, 1)
    ->DenseRange(3, 5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A library of three pictures, each of which once held the main thread for hundreds of milliseconds to
// seconds a decode; the camera's photo comes first, to be picked.
std::string libraryOfThree() {
    const fs::path folder = pickerBenchFolder() / "three";
    if (fs::exists(folder)) return folder.string();
    fs::create_directories(folder);
    auto add = [&](const char* file, const Data& bytes, const char* title) {
        FileSystem::writeFileAtomically((folder / file).string(), bytes);
        std::fprintf(stderr, "%s: %zu KB\n", title, bytes.size() / 1024);
    };
    fs::copy_file(fs::path(libraryWith(0)) / kBenchPictures[0].file, folder / "a-camera.jpg");
    add("b-wide.png", flatGreyPNG(16384, 12000, 128), "16384 x 12000 grey PNG");
    add("c-scans.jpg", manyScanJPEG(8000, 8000), "8000 x 8000 JPEG of 883 scans");
    return folder.string();
}

// The times, in ms, of the picker's frames over a library, each with what ran before it on the main thread:
// the longest frame of all, the pick's among them, and the pick's own. Wall time, and the main thread's
// processor time, which a loaded machine stretches less (the rasteriser's threads are not counted in it).
struct PickerFrameTimes {
    double longest = 0;
    double pick = 0;
    double longestProcessor = 0;
    double pickProcessor = 0;

    void keepWorst(const PickerFrameTimes& other) {
        longest = std::max(longest, other.longest);
        pick = std::max(pick, other.pick);
        longestProcessor = std::max(longestProcessor, other.longestProcessor);
        pickProcessor = std::max(pickProcessor, other.pickProcessor);
    }
};

// This thread's processor time in ms.
double threadProcessorMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The picker shown over the library folder, its first picture picked a few frames in (its tile decoded or
// not); frames go on until the tiles' and the pick's decodes and the crop screen's copy of a picture picked
// are made (at most `waitSeconds` of wall time each), and a few more, in which the crop screen slides in.
PickerFrameTimes pickerFrames(Renderer& renderer, GLRenderTarget& target, const std::string& folder,
                              double waitSeconds = 120) {
    UIImagePickerController::setLibraryFolder(folder);
    auto window = UIWindow::create({CGPointZero, kPickerBenchScreen});
    auto picker = UICropPickerController::create();
    const std::vector<std::shared_ptr<UIWindow>> windows{window};
    PickerFrameTimes times;
    // The wall and processor times of one frame.
    auto frame = [&](const std::function<void()>& before) {
        const auto start = std::chrono::steady_clock::now();
        const double processorStart = threadProcessorMs();
        if (before) before();
        RunLoop::main().runFor(1.0 / 60);
        renderer.buildFrame(windows, kPickerBenchScreen, kPickerBenchScale);
        renderer.drawFrame(target);
        renderer.finish();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        return std::pair{took.count(), threadProcessorMs() - processorStart};
    };
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const auto [wall, processor] = frame(nullptr);
            times.longest = std::max(times.longest, wall);
            times.longestProcessor = std::max(times.longestProcessor, processor);
        }
    };
    std::tie(times.longest, times.longestProcessor) = frame([&] {
        window->setRootViewController(picker->imagePickerController());
        window->makeKeyAndVisible();
    });
    frames(3);
    std::tie(times.pick, times.pickProcessor) =
        frame([&] { picker->imagePickerController()->pickImageAtIndex(0); });
    times.longest = std::max(times.longest, times.pick);
    times.longestProcessor = std::max(times.longestProcessor, times.pickProcessor);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    // The tiles' and the pick's decodes, then the crop screen's copy of the picture made to fit the screen,
    // each on the global queue and handed over in the frame after.
    for (int round = 0; round < 2; ++round) {
        while (DispatchQueue::hasBackgroundWork() && std::chrono::steady_clock::now() < deadline)
            frames(1);
        frames(1);
    }
    frames(20);
    window->setRootViewController(nullptr);
    return times;
}

// Arg 0: the 30000 x 30000 PNG alone; 1: the library of three; 2 to 4: the zTXt-laden, interlaced and 16-bit
// PNGs alone.
void BM_HugePictureFrames(benchmark::State& state) {
    auto bench = PickerBenchScreen::start(state);
    if (!bench) return;
    auto& renderer = bench->renderer;
    auto& target = bench->target;
    // First over a library whose one file cannot be read either, so that the programs, fonts and texts
    // that any picker's first frames make are not counted against the pictures.
    const fs::path warm = pickerBenchFolder() / "unreadable";
    fs::create_directories(warm);
    FileSystem::writeFileAtomically((warm / "cut.png").string(), Data{0x89, 'P', 'N', 'G'});
    const PickerFrameTimes warmUp = pickerFrames(*renderer, *target, warm.string());
    state.counters["warm_up_longest_frame_ms"] = std::max(warmUp.longest, warmUp.pick);
    const auto which = int(state.range(0));
    const std::string library = which == 0   ? libraryWith(2)
                                : which == 1 ? libraryOfThree()
                                             : libraryWith(which + 1);
    PickerFrameTimes worst;
    for (auto _ : state)
        worst.keepWorst(pickerFrames(*renderer, *target, library));
    state.counters["longest_frame_ms"] = worst.longest;
    state.counters["pick_frame_ms"] = worst.pick;
    state.counters["longest_frame_cpu_ms"] = worst.longestProcessor;
    state.counters["pick_frame_cpu_ms"] = worst.pickProcessor;
}
BENCHMARK(BM_HugePictureFrames)
    ->ArgName("library")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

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

// What a run of editkit gave: its peak resident memory in MB, read from the running process (the peak that
// wait4 reports also counts this process's own, whose memory the child shared until it started editkit),
// and the time from its start to its first frame in ms, as its log says.
struct EditKitRun {
    double peakMB = 0;
    double firstFrameMs = 0;
};

// The number in the log's line that starts with `opening`; 0 without one.
double loggedNumber(const std::string& log, const std::string& opening) {
    const auto at = log.find(opening);
    return at == std::string::npos ? 0 : std::atof(log.c_str() + at + opening.size());
}

// `editkit --headless --screen crop` over the photo (none: the sample), with a tap on the crop screen's
// "Done"; nullopt when it fails or crops nothing.
std::optional<EditKitRun> editkitCropRun(const std::string& photo) {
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
    if (spawned != 0) return std::nullopt;
    EditKitRun result;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        result.peakMB = std::max(result.peakMB, processPeakMB(child));
        usleep(20000);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    std::ifstream written(log);
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    if (text.find("editkit: cropped to") == std::string::npos) return std::nullopt;
    result.firstFrameMs = loggedNumber(text, "First frame drawn ");
    return result;
}

void BM_EditKitPhotoOption(benchmark::State& state) {
    if (!fs::exists(editkitProgram())) {
        state.SkipWithError("build editkit first");
        return;
    }
    const int which = int(state.range(0));
    const std::string photo = (fs::path(libraryWith(which)) / kBenchPictures[which].file).string();
    std::optional<EditKitRun> sample, own;
    for (auto _ : state) {
        sample = editkitCropRun("");
        own = editkitCropRun(photo);
        if (!sample || !own) {
            state.SkipWithError("editkit failed (see its log.txt in the bench's folder)");
            return;
        }
    }
    state.counters["sample_peak_MB"] = sample->peakMB;
    state.counters["photo_peak_MB"] = own->peakMB;
    state.counters["above_sample_MB"] = own->peakMB - sample->peakMB;
    state.counters["sample_first_frame_ms"] = sample->firstFrameMs;
    state.counters["photo_first_frame_ms"] = own->firstFrameMs;
}
BENCHMARK(BM_EditKitPhotoOption)
    ->ArgName("picture")
    ->DenseRange(0, 1)
    ->DenseRange(3, 5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithAppAllocator(argc, argv);
}
