// The game road as a player goes it, frame by frame at the device's full size (1242 x 2208 pixels): the
// portal, play, DaroriraRava answered right a few times, the time running out and the screen shaking, the
// over scene, replay. Each frame is the run loop's sixtieth of a second (scene updates, actions, what a tap
// starts) plus the frame built, drawn and waited for (glFinish). Prints the worst frame and where on the
// road it fell; target: none over 16.7 ms with 8 rasteriser threads. The launch, which draws the portal's
// first frame as the app's does (behind the launch image on a phone), is timed apart: launch_ms. Under load
// wall times swing; the page faults (launch_faults, road_faults) and, per frame in the TAVIK_ROAD_FRAMES
// list (milliseconds, faults, the main thread's processor milliseconds, stage), the main thread's own time
// do not.
//
// The allocator is the app's: tuned as Host::tuneAllocator does, with huge pages for large blocks (the bench
// starts itself again with the app's GLIBC_TUNABLES when it was not given).
//
//   bench_game_road [--threads N] [benchmark flags]

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>

#include "gameset/GameSetRoadSupport.h"

#include "ads/ADConfigClient.h"
#include "appshell/TavikAppDelegate.h"
#include "engine/TavikSKView.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/UIFont+Tavik.h"
#include "gameset/GameSetGameViewController.h"
#include "gameset/GameSetPortalScene.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/OverSceneV2.h"
#include "gameset/games/DaroriraRava/DaroriraRavaScene.h"
#include "gameset/games/DaroriraRava/EquationGenerator.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/HostSession.h"
#include "platform/host/HostTestDriver.h"
#include "platform/host/Renderer.h"
#include "platform/sprite/SKView.h"
#include "support/TestPaths.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Frame {
    double milliseconds;
    long pageFaults; // minor faults of the whole process: fresh pages touched, the hypervisor's dearest cost
    double
        mainThreadMilliseconds; // processor time of the calling thread: the frame's own work, less the load
    std::string stage;
};

double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

class Road {
public:
    bool launch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-road-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return false;
        root_ = pattern;
        Sandbox::setDataDirectory(root_ + "/data");
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        // As the app's load hooks do before its launch: the labels show in the app's own fonts.
        UIFontTavik::registerAppFonts();
        // Offline, as on a phone without network: every fetch fails at once.
        Settings::shared().override("ADConfigBaseURL", "http://127.0.0.1:9/release");
        Settings::shared().override("AppStoreLookupBaseURL", "http://127.0.0.1:9/");
        Settings::shared().override("PromotionServerPort", "9");
        UserDefaults::standardUserDefaults().setBool("LauvioDetectOnline", true);
        UserDefaults::standardUserDefaults().setBool("hasGotConfig", true);
        HostTestDriver::Options options;
        options.device = "iphone6plus";
        options.scale = 3;
        const auto start = Clock::now();
        const long faults = minorFaults();
        driver_ = HostTestDriver::launch(std::make_shared<gamesettest::FirstGameDelegate>(), options);
        launchMilliseconds_ = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        launchPageFaults_ = minorFaults() - faults;
        return driver_ != nullptr;
    }

    ~Road() {
        driver_.reset();
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }

    // One sixtieth of a second of the app, then its frame drawn when it changed, and waited for.
    void frame(const std::string& stage) {
        const auto start = pendingStart_.value_or(Clock::now());
        const long faults = pendingFaults_.value_or(minorFaults());
        const double processor = pendingProcessor_.value_or(threadMilliseconds());
        pendingStart_.reset();
        pendingFaults_.reset();
        pendingProcessor_.reset();
        RunLoop::main().runFor(1.0 / 60);
        driver_->session().drawFrame();
        driver_->renderer().finish();
        frames_.push_back({std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
                           minorFaults() - faults, threadMilliseconds() - processor, stage});
    }
    void frames(double seconds, const std::string& stage) {
        for (int i = 0; i < int(std::lround(seconds * 60)); ++i)
            frame(stage);
    }

    // A tap at a node's centre: down in one frame, up in the next; the touch's own work counts in its frame.
    void tapNode(const std::shared_ptr<SKNode>& node, const std::string& stage) {
        auto scene = shownScene();
        if (!node || !scene || !scene->view()) return;
        const CGRect box = node->calculateAccumulatedFrame();
        CGPoint centre = CGPointMake(CGRectGetMidX(box), CGRectGetMidY(box));
        if (auto parent = node->parent()) centre = scene->convertPointFromNode(centre, *parent);
        const CGPoint point = scene->view()->convertPointToWindow(scene->convertPointToView(centre));
        pendingStart_ = Clock::now();
        pendingFaults_ = minorFaults();
        pendingProcessor_ = threadMilliseconds();
        driver_->touch(UITouchPhase::Began, point);
        frame(stage);
        pendingStart_ = Clock::now();
        pendingFaults_ = minorFaults();
        pendingProcessor_ = threadMilliseconds();
        driver_->touch(UITouchPhase::Ended, point);
        frame(stage);
    }

    std::shared_ptr<SKScene> shownScene() const {
        auto host =
            std::dynamic_pointer_cast<GameSetGameViewController>(GameSetSharedObject::instance()->delegate());
        return host && host->skView() ? host->skView()->scene() : nullptr;
    }

    // The whole road once; false when a stage did not come.
    bool drive() {
        frames(0.5, "portal");
        auto portal = std::dynamic_pointer_cast<GameSetPortalScene>(shownScene());
        if (!portal) return false;
        tapNode(portal->rateNode(), "play tapped");
        frames(0.3, "game");
        auto game = std::dynamic_pointer_cast<DaroriraRavaScene>(shownScene());
        if (!game) return false;
        for (int i = 0; i < 4; ++i) {
            const auto& e = *EquationGenerator::instance().equation();
            tapNode(e.equal() ? game->rightNode() : game->wrongNode(), "answered");
            frames(0.2, "game");
        }
        frames(1.2, "time out and shake");
        frames(1.3, "over scene");
        auto over = std::dynamic_pointer_cast<OverSceneV2>(shownScene());
        if (!over) return false;
        tapNode(over->buttonNamed("replay"), "replay tapped");
        frames(0.5, "replayed game");
        return std::dynamic_pointer_cast<DaroriraRavaScene>(shownScene()) != nullptr;
    }

    const std::vector<Frame>& recorded() const { return frames_; }
    double launchMilliseconds() const { return launchMilliseconds_; }
    long launchPageFaults() const { return launchPageFaults_; }

private:
    std::string root_;
    std::unique_ptr<HostTestDriver> driver_;
    std::vector<Frame> frames_;
    std::optional<Clock::time_point> pendingStart_;
    std::optional<long> pendingFaults_;
    std::optional<double> pendingProcessor_;
    double launchMilliseconds_ = 0;
    long launchPageFaults_ = 0;
};

Frame gWorst{0, 0, 0, ""};
std::vector<Frame> gFrames;

void BM_GameRoadFrames(benchmark::State& state) {
    Log::setConsoleEnabled(false);
    for (auto _ : state) {
        // Once a process: the app's singletons are made for one launch.
        Road road;
        if (!road.launch()) {
            state.SkipWithError("no OpenGL ES 2 through EGL");
            return;
        }
        if (!road.drive()) {
            state.SkipWithError("the road did not reach every stage");
            return;
        }
        std::vector<double> times;
        double total = 0;
        long faults = 0;
        for (const Frame& f : road.recorded()) {
            times.push_back(f.milliseconds);
            total += f.milliseconds;
            faults += f.pageFaults;
            if (f.milliseconds > gWorst.milliseconds) gWorst = f;
        }
        gFrames = road.recorded();
        std::sort(times.begin(), times.end());
        state.SetIterationTime(total / 1000);
        state.counters["frames"] = double(times.size());
        state.counters["launch_ms"] = road.launchMilliseconds();
        state.counters["launch_faults"] = double(road.launchPageFaults());
        state.counters["road_faults"] = double(faults);
        state.counters["worst_frame_ms"] = times.back();
        state.counters["p90_frame_ms"] = times[times.size() * 9 / 10];
        state.counters["median_frame_ms"] = times[times.size() / 2];
    }
}
BENCHMARK(BM_GameRoadFrames)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    benchtiming::useAppAllocator(argv);
    const std::string threads = benchtiming::takeRasteriserThreads(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (const char* list = std::getenv("TAVIK_ROAD_FRAMES")) {
        // Every frame, for finding where the time goes: wall ms, page faults, main thread's ms, stage.
        if (FILE* out = std::fopen(list, "w")) {
            for (const Frame& f : gFrames)
                std::fprintf(out, "%.3f %ld %.3f %s\n", f.milliseconds, f.pageFaults,
                             f.mainThreadMilliseconds, f.stage.c_str());
            std::fclose(out);
        }
    }
    if (gWorst.milliseconds > 0) {
        std::printf("%s threads: worst frame of the road %.2f ms (%s)\n", threads.c_str(),
                    gWorst.milliseconds, gWorst.stage.c_str());
    }
    return 0;
}
