// Every game type of the set as the app runs it: launched headless on the iPhone 6 Plus profile at
// 1242 x 2208 pixels, the type opened through the scene registry, played by a short seeded script into a
// running state, then frames timed while the script keeps the game alive between them (untimed).
// BM_GameFrame times one whole frame (the scene's cycle, the frame drawn, glFinish; nothing read back);
// BM_GameUpdate the scene's cycle alone. Beside the times, the last frame's fill in screens (all pixels
// filled, those blended, those filtered; clears apart), and the pictures rasterised and uploaded a frame
// and the textures made for them (rather than refilled), which load on the machine does not change; and
// the tail: the 90th percentile, the worst frame and the frames over a 60 Hz screen's 16.7 ms. Targets:
// frame median under 4 ms with 8 rasteriser threads, no frame over 16.7 ms, update under 0.5 ms. A new game
// type is one row of kGames.

#include <benchmark/benchmark.h>

#include "BenchTiming.h"
#include "RenderListListing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <vector>

#include <sys/resource.h>

#include "gameset/GamePlayers.h"

#include "gameset/GameSetRoadSupport.h"

#include "ads/ADConfigClient.h"
#include "ads/ADConfigInfo.h"
#include "ads/TavikAD.h"
#include "ads/VideoAD.h"
#include "appshell/Lauvio.h"
#include "appshell/TavikAppDelegate.h"
#include "engine/GameKitHelper.h"
#include "engine/TavikSKView.h"
#include "engine/TavikScene.h"
#include "engine/TavikSpriteNode.h"
#include "gameset/BaseMenuScene.h"
#include "gameset/BasePlayScene.h"
#include "gameset/GameSetCategoryPortalScene.h"
#include "gameset/GameSetConfig.h"
#include "gameset/GameSetGameViewController.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/OverSceneV2.h"
#include "platform/core/Bundle.h"
#include "platform/core/Random.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/gl/GLPixelTexture.h"
#include "platform/host/HostSession.h"
#include "platform/host/HostTestDriver.h"
#include "platform/host/RenderList.h"
#include "platform/host/Renderer.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sprite/SKScene.h"
#include "support/TestPaths.h"

namespace {

using namespace gameplayers;
using benchtiming::Clock;
using benchtiming::median;
using benchtiming::milliseconds;
constexpr double kFrame = 1.0 / 60;

struct Game {
    GameSetGameType type;
    const char* name;
    // Called before every frame, untimed; the frame's number since the game opened.
    std::function<void(HostTestDriver&, int)> play;
    // Frames the script plays before timing starts.
    int warmUpFrames;
    // Called before the registry builds the game (a stored level to start at), if set.
    std::function<void()> prepare = nullptr;
};

const Game kGames[] = {
    {kGameSetGameTypeAABB, "AABB", playAABBCalmly, 180},
    {kGameSetGameTypeDaroriraRava, "DaroriraRava", playDaroriraRava, 120},
    {kGameSetGameTypeRadorEdidaz, "RadorEdidaz", playRadorEdidaz, 240},
    {kGameSetGameTypeRadorEdidazPlus, "RadorEdidaz+", playRadorEdidaz, 240},
    {kGameSetGameTypeVovAzar, "VovAzar", playVovAzarUnderEightLevels, 120},
    {kGameSetGameTypeVovAzarPlus, "VovAzar+", playVovAzarUnderEightLevels, 120},
    {kGameSetGameTypeVovAzarDark, "VovAzarDark", playVovAzarUnderEightLevels, 120},
    {kGameSetGameTypeVovAzarDarkPlus, "VovAzarDark+", playVovAzarUnderEightLevels, 120},
    {kGameSetGameTypeRuvevoDavar, "RuvevoDavar", playRuvevoDavar, 60},
    {kGameSetGameTypeRarodUver, "RarodUver", playRarodUverHolding, 18},
    {kGameSetGameTypeRovuzuRava, "RovuzuRava", acrossroads::playWithoutEnd, 120},
    {kGameSetGameTypeDareDizu, "DareDizu", fillgrid::playLargestWithoutEnd, 120},
    {kGameSetGameTypeRidodOdiva, "RidodOdiva", playRidodOdiva, 120},
    {kGameSetGameTypeRuvoviReza, "RuvoviReza", playRuvoviReza, 240},
    {kGameSetGameTypeDiviZodi, "DiviZodi", playReredazeDuro, 150},
    {kGameSetGameTypeDiviZodiPlus, "DiviZodi+", playReredazeDuro, 150},
    {kGameSetGameTypeDovodeDove, "DovodeDove", playDovodeDoveAtThirtyTaps, 120},
    {kGameSetGameTypeDozerOduz, "DozerOduz", playDozerOduz, 300},
    {kGameSetGameTypeRuvuvIvid, "RuvuvIvid", playRuvuvIvid, 120},
    {kGameSetGameTypeRavavuRev, "RavavuRev", playRavavuRev, 120},
    {kGameSetGameTypeZaruVere, "ZaruVere", playZaruVere, 120},
    {kGameSetGameTypeSprinkleOfPong, "SprinkleOfPong", playSprinkleOfPongForever, 150},
    {kGameSetGameTypeUU, "UU", playUU, 180},
    {kGameSetGameTypeZURE, "ZURE", playZURE, 120},
    {kGameSetGameTypeDozAvo, "DozAvo", playDozAvo, 180},
    {kGameSetGameTypeZododozuvEdo, "ZododozuvEdo", playZododozuvEdoCalmly, 180},
    {kGameSetGameTypeZadeDaduvAdar, "ZadeDaduvAdar", zadedaduvadar::playAtPace, 120},
    {kGameSetGameTypeZivarOz, "ZivarOz", playZivarOzWithBubbles, 120},
    {kGameSetGameTypeZovorIvi, "ZovorIvi", playZovorIviWithoutEnd, 120,
     [] { BaseGameSetSharedObject::instance()->setScore(zovoriviplayer::largestLevel(), "ZovorIvi"); }},
    {kGameSetGameTypeRodorEreza, "RodorEreza", playRodorErezaForever, 180},
    {kGameSetGameTypeRodorErezaPlus, "RodorEreza+", playRodorErezaForever, 180},
    {kGameSetGameTypeDizedeVazore6, "DizedeVazore6", playDizedeVazoreForever, 180},
    {kGameSetGameTypeDizedeVazore7, "DizedeVazore7", playDizedeVazoreForever, 180},
    {kGameSetGameTypeDizedeVazore8, "DizedeVazore8", playDizedeVazoreForever, 180},
    {kGameSetGameTypeZavizOzezor, "ZavizOzezor", playZavizOzezorForever, 300},
    {kGameSetGameTypeZavizOzezorPlus, "ZavizOzezor+", playZavizOzezorForever, 300},
    {kGameSetGameTypeVezuzAdor, "VezuzAdor", playVaduziRarizForever, 240},
};

// Frames in the middle of the colour dot's game-over burst: a fixed number of them, as the burst lasts a
// second and the over scene follows 3 s after the end.
const Game kRuvoviRezaBurst{kGameSetGameTypeRuvoviReza, "RuvoviReza-burst", endRuvoviReza, 64};
constexpr int kRuvoviRezaBurstFrames = 30;

// Each run launches the app anew in one process: the singletons start fresh.
void resetSingletons() {
    BaseGameSetSharedObject::resetForTesting();
    OverSceneV2::resetForTesting();
    BaseMenuScene::resetForTesting();
    GameSetConfig::resetForTesting();
    GameSetGameViewController::resetForTesting();
    GameSetCategoryPortalScene::resetForTesting();
    TavikScene::resetForTesting();
    TavikSpriteNode::resetForTesting();
    VideoAD::resetForTesting();
    ADConfigInfo::resetForTesting();
    GameKitHelper::resetForTesting();
    Lauvio::resetForTesting();
    TavikAD::resetForTesting();
    ZododozuvEdoScene::resetForTesting();
    AdNetworkSimulator::sharedInstance().resetForTesting();
    UserDefaults::standardUserDefaults().resetForTesting();
}

// A fresh sandbox and a launched app showing the game, played into its running state.
struct Run {
    std::string root;
    std::unique_ptr<HostTestDriver> driver;
    int frame = 0;

    // `drawn`: every warm-up frame drawn too, as the app draws each; else the first timed frame would be
    // the first to show the game, making at once every picture its play changed so far.
    bool open(const Game& game, std::string& error, bool drawn = false) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavik-bench-games-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            error = "no temporary folder";
            return false;
        }
        root = pattern;
        resetSingletons();
        Sandbox::setDataDirectory(root + "/data");
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        // Nothing reaches a network.
        Settings::shared().override("ADConfigBaseURL", "http://127.0.0.1:9/release");
        Settings::shared().override("AppStoreLookupBaseURL", "http://127.0.0.1:9/");
        Settings::shared().override("PromotionServerPort", "9");
        UserDefaults::standardUserDefaults().setBool("LauvioDetectOnline", true);
        UserDefaults::standardUserDefaults().setBool("hasGotConfig", true);
        Random::seed(5);

        HostTestDriver::Options options;
        options.device = "iphone6plus";
        options.scale = 3;
        driver = HostTestDriver::launch(std::make_shared<gamesettest::FirstGameDelegate>(), options);
        if (!driver) {
            error = "no OpenGL ES 2 through EGL";
            return false;
        }
        driver->step(0.5);
        auto h = host();
        if (game.prepare) game.prepare();
        auto scene = BaseMenuScene::getSceneByType(game.type);
        if (!h || !h->skView() || !scene) {
            error = "the registry built no scene";
            return false;
        }
        h->skView()->presentScene(scene);
        for (int i = 0; i < game.warmUpFrames; ++i) {
            step(game);
            if (drawn) driver->session().drawFrame(true);
        }
        // The rasteriser done with them before timing starts.
        if (drawn) driver->session().renderer().finish();
        if (shownScene() != scene) {
            error = "the script lost the game before timing";
            return false;
        }
        return true;
    }

    void step(const Game& game) {
        game.play(*driver, frame++);
        driver->step(kFrame);
    }

    ~Run() {
        driver.reset();
        resetSingletons();
        if (!root.empty()) std::filesystem::remove_all(root);
    }
};

// Page faults of the process so far: code or memory mapped back in during a frame shows here.
long pageFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// A frame over a 60 Hz screen's time, told apart: the scene's cycle and the drawing on the wall, the main
// thread's and the whole process's processor time, the pictures rasterised and the textures made in it, and
// the page faults. A frame whose processor time is far below its wall time waited on something outside.
struct SlowFrame {
    int frame = 0;
    double total = 0, cycle = 0, draw = 0, calling = 0, processor = 0;
    std::uint64_t rasterisations = 0, made = 0;
    long faults = 0;
};

void printSlowFrames(const char* name, const std::vector<SlowFrame>& frames) {
    for (const SlowFrame& f : frames)
        std::fprintf(stderr,
                     "%s frame %d: %.1f ms (cycle %.1f, draw %.1f); processor %.1f ms, main thread %.1f; "
                     "%llu rasterised, %llu textures made; %ld page faults\n",
                     name, f.frame, f.total, f.cycle, f.draw, f.processor, f.calling,
                     static_cast<unsigned long long>(f.rasterisations),
                     static_cast<unsigned long long>(f.made), f.faults);
}

void BM_GameFrame(benchmark::State& state, const Game& game) {
    Run run;
    std::string error;
    if (!run.open(game, error, true)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto& session = run.driver->session();
    const auto game0 = shownScene();
    const RendererStats before = session.renderer().stats();
    std::vector<double> totals, cycles, draws, processor, calling;
    std::vector<SlowFrame> slow;
    for (auto _ : state) {
        state.PauseTiming();
        game.play(*run.driver, run.frame++);
        const RendererStats stats0 = session.renderer().stats();
        const long faults0 = pageFaults();
        state.ResumeTiming();
        const double p0 = benchtiming::processMilliseconds();
        const double m0 = benchtiming::threadMilliseconds();
        const auto t0 = Clock::now();
        run.driver->step(kFrame);
        const auto t1 = Clock::now();
        session.drawFrame(true);
        session.renderer().finish();
        const auto t2 = Clock::now();
        processor.push_back(benchtiming::processMilliseconds() - p0);
        calling.push_back(benchtiming::threadMilliseconds() - m0);
        cycles.push_back(milliseconds(t1 - t0));
        draws.push_back(milliseconds(t2 - t1));
        totals.push_back(milliseconds(t2 - t0));
        if (totals.back() > 1000 * kFrame) {
            state.PauseTiming();
            const RendererStats stats1 = session.renderer().stats();
            slow.push_back({run.frame, totals.back(), cycles.back(), draws.back(), calling.back(),
                            processor.back(), stats1.rasterisations - stats0.rasterisations,
                            stats1.texturesMade - stats0.texturesMade, pageFaults() - faults0});
            state.ResumeTiming();
        }
    }
    printSlowFrames(game.name, slow);
    state.counters["median_ms"] = median(totals);
    // The frames a player notices: the slow tail, the worst one, and how many miss a 60 Hz screen.
    state.counters["p90_ms"] = benchtiming::percentile(totals, 0.9);
    state.counters["worst_ms"] = totals.empty() ? 0 : *std::max_element(totals.begin(), totals.end());
    state.counters["over_16.7ms"] =
        double(std::count_if(totals.begin(), totals.end(), [](double ms) { return ms > 1000 * kFrame; }));
    state.counters["cycle_ms"] = median(cycles);
    state.counters["draw_ms"] = median(draws);
    state.counters["cpu_ms"] = median(processor);
    state.counters["calling_cpu_ms"] = median(calling);
    const RendererStats after = session.renderer().stats();
    state.counters["draw_calls"] = after.drawCalls;
    state.counters["quads"] = after.quads;
    // Fill of the last frame in screens (1242 x 2208 pixels each), which no load on the machine changes.
    const double screen = 1242.0 * 2208.0;
    state.counters["fill"] = after.fill.pixels / screen;
    state.counters["blended"] = after.fill.blendedPixels / screen;
    state.counters["filtered"] = after.fill.filteredPixels / screen;
    state.counters["clears"] = after.fill.clears;
    const double frames = double(std::max<std::size_t>(1, totals.size()));
    state.counters["rasterisations"] = double(after.rasterisations - before.rasterisations) / frames;
    state.counters["uploads"] = double(after.uploads - before.uploads) / frames;
    state.counters["made"] = double(after.texturesMade - before.texturesMade) / frames;
    if (std::getenv("TAVIK_BENCH_LIST"))
        benchlisting::printRenderList(game.name, session.renderer().renderList());
    // 1 when the script kept the game running through the timing.
    state.counters["running"] = shownScene() == game0 ? 1 : 0;
}

void BM_GameUpdate(benchmark::State& state, const Game& game) {
    Run run;
    std::string error;
    if (!run.open(game, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto game0 = shownScene();
    std::vector<double> cycles;
    for (auto _ : state) {
        state.PauseTiming();
        game.play(*run.driver, run.frame++);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        run.driver->step(kFrame);
        cycles.push_back(milliseconds(Clock::now() - t0));
    }
    state.counters["median_ms"] = median(cycles);
    state.counters["running"] = shownScene() == game0 ? 1 : 0;
    if (auto play = std::dynamic_pointer_cast<BasePlayScene>(game0))
        state.counters["score"] = double(play->score());
}

const bool kRegistered = [] {
    for (const auto& game : kGames) {
        // Timed by the clock on the wall: the frame's work is mostly the rasteriser's threads, and two
        // seconds of the main thread's own time took half a minute a game.
        benchmark::RegisterBenchmark((std::string("BM_GameFrame/") + game.name).c_str(), BM_GameFrame, game)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2);
        benchmark::RegisterBenchmark((std::string("BM_GameUpdate/") + game.name).c_str(), BM_GameUpdate, game)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(1);
    }
    benchmark::RegisterBenchmark("BM_GameFrame/RuvoviReza-burst", BM_GameFrame, kRuvoviRezaBurst)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kRuvoviRezaBurstFrames);
    benchmark::RegisterBenchmark("BM_GameUpdate/RuvoviReza-burst", BM_GameUpdate, kRuvoviRezaBurst)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(kRuvoviRezaBurstFrames);
    return true;
}();

} // namespace

int main(int argc, char** argv) {
    // llvmpipe's rasteriser threads, unless the caller chose a number.
    ::setenv("LP_NUM_THREADS", "8", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
