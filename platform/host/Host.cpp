#include "platform/host/Host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessExit.h"
#include "platform/core/Random.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/gl/GLContext.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HostBackHandler.h"
#include "platform/host/HostOptions.h"
#include "platform/host/HostScript.h"
#include "platform/host/HostScriptPlayer.h"
#include "platform/host/HostSession.h"
#include "platform/host/HostWindow.h"
#include "platform/host/Renderer.h"
#include "platform/host/SpriteAudioSink.h"
#include "platform/media/AudioEngine.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIKeyInput.h"
#include "platform/ui/UIWindow.h"

namespace {

constexpr double kFrameInterval = 1.0 / 60;

// The signal that asked the run to end (SIGINT, SIGTERM), 0 while none did. The handler only stores it;
// the run loop looks at it between turns, so the app ends through its usual termination.
std::atomic<int> gStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void requestStop(int signal) {
    gStopSignal.store(signal);
}

// Ctrl+C and `kill` end the run as a window close does, for as long as the run lasts.
class StopSignals {
public:
    StopSignals() {
        gStopSignal = 0;
        struct sigaction action {};
        action.sa_handler = requestStop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, &previousInt_);
        sigaction(SIGTERM, &action, &previousTerm_);
    }
    ~StopSignals() {
        sigaction(SIGINT, &previousInt_, nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

// The text field being edited, which the keyboard types into.
std::shared_ptr<UIKeyInput> editingField() {
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window) return nullptr;
    return std::dynamic_pointer_cast<UIKeyInput>(window->firstResponder());
}

// Seconds since the process started, from the kernel's record of it (to its clock tick, 10 ms at most);
// nullopt where /proc cannot tell.
std::optional<double> secondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    // The command name may hold spaces: fields are counted after its closing parenthesis.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 22) {
            startTicks = std::strtoull(field.c_str(), nullptr, 10);
            break;
        }
    }
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (startTicks == 0 || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return std::nullopt;
    return double(now.tv_sec) + now.tv_nsec * 1e-9 - double(startTicks) / double(ticksPerSecond);
}

// One line when the first frame is on the screen, for launch timings.
void logFirstFrame() {
    if (auto seconds = secondsSinceProcessStart()) {
        TLOG_INFO("First frame drawn {:.0f} ms after the process started", *seconds * 1000);
    } else {
        TLOG_INFO("First frame drawn");
    }
}

// Why a run could not start: the process's exit status and the message it prints.
struct RunFailure {
    int status = 1;
    std::string message;
};

// Applies the command line's "NAME=VALUE" overrides in order; a misspelt name would otherwise become a new
// setting nothing reads.
std::optional<RunFailure> applySettings(const std::vector<std::string>& assignments) {
    for (const auto& assignment : assignments) {
        const std::string name = assignment.substr(0, assignment.find('='));
        if (!Settings::shared().contains(name)) {
            return RunFailure{2, "unknown setting \"" + name + "\"; the settings are " +
                                     fmt::format("{}", fmt::join(Settings::shared().names(), ", "))};
        }
        if (!Settings::shared().overrideAssignment(assignment))
            return RunFailure{2, "cannot set \"" + name + "\""};
    }
    return std::nullopt;
}

// Whether the run draws off screen: asked for, or no display to open a window on.
bool runsHeadless(const HostOptions& options) {
    return options.headless || !HostWindow::displayAvailable();
}

// A scripted headless run steps the run loop's clock by a frame at each frame, and holds it while work on
// other threads goes on (RunLoop::holdClockWhile): a worker's result reaches the main thread at the instant
// of the clock its work began in. The app then sees the same times and draws the same frames on any
// machine, however late its frames, its decodes or its workers come. A window run, and a headless run with
// no script, keep the real clock: what they show is what the machine manages.
// Work that makes progress (DispatchQueue::noteProgress: a picture decoded or encoded) holds it for as long
// as it goes on, so a reversal of a 4K movie is written within the run on a slow machine as on a fast one.
// Work that makes none is bounded by `limit` real seconds since it began or last made progress: a transfer
// that never answers, or trickles, or a worker that waits for nothing (or for a timer of the held clock)
// would keep it for ever. Work past it no longer holds the clock, and one line names it. Work that keeps
// queueing fresh work (a worker polling for what the held clock keeps from coming) holds it as long with no
// piece past the bound: once the clock has stood that long with no progress, it waits for no work for the
// rest of the run.
void stepTheClock(double start, double limit) {
    RunLoop& loop = RunLoop::main();
    if (!loop.usesManualClock()) loop.useManualClock(start);
    using Clock = std::chrono::steady_clock;
    // The run loop calls a copy of the block: what it remembers lives here.
    struct Hold {
        std::optional<Clock::time_point> since; // while the clock stands for young work making no progress
        bool givenUp = false;
    };
    loop.holdClockWhile([limit, hold = std::make_shared<Hold>()] {
        if (hold->givenUp) return false;
        if (!DispatchQueue::hasBackgroundWork()) {
            hold->since.reset();
            return false;
        }
        for (const auto& [what, seconds] : DispatchQueue::overdueBackgroundWork(limit)) {
            TLOG_WARN("The run's clock goes on without waiting for {}, under way for {:.1f} s of real time",
                      what, seconds);
        }
        if (DispatchQueue::hasProgressSince(limit)) {
            hold->since.reset();
            return true;
        }
        if (!DispatchQueue::hasBackgroundWorkSince(limit)) {
            hold->since.reset();
            return false;
        }
        const Clock::time_point now = Clock::now();
        if (!hold->since) hold->since = now;
        const double stood = std::chrono::duration<double>(now - *hold->since).count();
        if (stood < limit) return true;
        std::vector<std::string> under;
        for (const auto& [what, seconds] : DispatchQueue::overdueBackgroundWork(0))
            under.push_back(what);
        TLOG_WARN(
            "The run's clock stood {:.1f} s of real time for work that keeps coming ({}): it waits for no "
            "work from now on",
            stood, fmt::join(under, ", "));
        hold->givenUp = true;
        return false;
    });
}

// The process as the app expects to find it: the device and locale before anything of the app loads, then
// the platform's load hooks. A scripted headless run has its clock stepped from here, before anything of
// the app reads it.
std::optional<RunFailure> prepareProcess(const HostOptions& options, const HostApp& app,
                                         DeviceProfile* chosen) {
    auto named = DeviceProfile::named(options.device);
    if (!named) return RunFailure{2, "unknown device \"" + options.device + "\""};
    const DeviceProfile profile = named->withLanguage(options.language);
    DeviceProfile::setCurrent(profile);
    *chosen = profile;
    if (options.manualClock) RunLoop::main().useManualClock();
    if (options.scriptPath && runsHeadless(options)) stepTheClock(0, options.heldClockLimit);
    if (app.load) app.load();
    return std::nullopt;
}

// Then the sandbox, the random seed, the settings and the registered defaults.
std::optional<RunFailure> prepareSandbox(const HostOptions& options, const DeviceProfile& profile) {
    if (options.dataDirectory && !Sandbox::setDataDirectory(*options.dataDirectory)) {
        return RunFailure{1, "cannot use the data folder \"" + *options.dataDirectory + "\""};
    }
    if (!Sandbox::keepsFiles()) {
        TLOG_WARN("The data folder[{}] cannot be written: settings and scores of this run will not be kept",
                  Sandbox::dataDirectory());
    }
    if (options.seed) Random::seed(*options.seed);
    if (auto failure = applySettings(options.settings)) return failure;
    UserDefaults::standardUserDefaults().registerDefaults(profile.registrationDefaults().dictionary());
    return std::nullopt;
}

// The script's lines, none when no script was given.
std::optional<RunFailure> loadScript(const HostOptions& options, std::vector<HostScriptLine>* script) {
    if (!options.scriptPath) return std::nullopt;
    std::string error;
    auto loaded = HostScript::load(*options.scriptPath, &error);
    if (!loaded) return RunFailure{2, "script " + *options.scriptPath + ": " + error};
    *script = std::move(*loaded);
    return std::nullopt;
}

// A window where a display is there and one opens, else an off-screen session; with the frames folder the
// command line names, and sound to match (a silent sink off screen).
std::optional<RunFailure> openSession(const HostOptions& options, const HostApp& app,
                                      const DeviceProfile& profile, std::unique_ptr<HostSession>* opened,
                                      bool* headless) {
    const CGSize pointSize = CGSizeMake(profile.pointWidth, profile.pointHeight);
    std::unique_ptr<HostSession> session;
    *headless = runsHeadless(options);
    if (!*headless) {
        session =
            HostSession::createWindowed(Host::windowTitle(app), pointSize, profile.scale, options.scale);
        if (!session) {
            TLOG_WARN("No window could open; running headless");
            *headless = true;
            // The clock steps from the time it reads now on.
            if (options.scriptPath) stepTheClock(RunLoop::main().now(), options.heldClockLimit);
        }
    }
    if (*headless) {
        session = HostSession::createHeadless(pointSize, options.scale.value_or(profile.scale));
        if (!session)
            return RunFailure{1, "no OpenGL ES 2 to draw with (Mesa's EGL and DRI drivers provide one)"};
        TLOG_INFO("Running headless: {}x{} points at {} pixels per point", pointSize.width, pointSize.height,
                  session->scale());
    }
    *opened = std::move(session);
    if (options.framesDirectory && !(*opened)->setFramesDirectory(*options.framesDirectory)) {
        return RunFailure{1, "cannot write frames to \"" + *options.framesDirectory + "\""};
    }
    if (*headless) {
        AudioEngine::sharedInstance().useSilentSink();
    } else {
        AudioEngine::sharedInstance().startDevice();
    }
    return std::nullopt;
}

// Drops the lines due after the run's end, which are never played, and says so in one line.
void dropLinesAfterEnd(std::vector<HostScriptLine>& script, std::optional<double> seconds) {
    if (!seconds) return;
    const auto first = std::find_if(script.begin(), script.end(),
                                    [&](const HostScriptLine& line) { return line.time > *seconds; });
    if (first == script.end()) return;
    const auto count = script.end() - first;
    TLOG_WARN("script: {} line{} after the run's end at {:g} s {} not played (first at {:.2f} s)", count,
              count == 1 ? "" : "s", *seconds, count == 1 ? "was" : "were", first->time);
    script.erase(first, script.end());
}

// Runs the main run loop from the first frame on: the script played and a frame drawn at 60 Hz, until the
// run's length is over, the window closes or a signal asks the run to end.
// `firstFrame` is the run loop's time when the first frame was on the screen; the options' frame delay, in
// real seconds, is slept before each frame (tests make frames late with it).
void playUntilEnd(HostSession& session, std::vector<HostScriptLine> script, const HostOptions& options,
                  std::optional<double> seconds, double firstFrame) {
    RunLoop& loop = RunLoop::main();
    const double frameDelay = options.frameDelayForTesting;
    dropLinesAfterEnd(script, seconds);
    const double lastLine = script.empty() ? 0 : script.back().time;
    const HostWindowEvents events = Host::windowEvents(session);
    HostScriptPlayer player(script, events);
    std::optional<double> end = player.finished() ? seconds : std::nullopt;
    const TimerId frames = loop.schedule(kFrameInterval, true, [&] {
        if (frameDelay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(frameDelay));
        const double elapsed = loop.now() - firstFrame;
        if (!player.finished()) {
            player.play(elapsed);
            // A script played late, on a loaded machine, keeps the time its last line had before the end.
            if (player.finished() && seconds) end = *seconds + (elapsed - lastLine);
        }
        session.drawFrame();
        if (end && elapsed >= *end) loop.stop();
    });

    // On the run's clock, so that a stepped run reports at the same moments of the run as a window run.
    TimerId memoryLog = 0;
    if (options.memoryLogSeconds) {
        memoryLog = loop.schedule(*options.memoryLogSeconds, true, [&loop, firstFrame] {
            TLOG_INFO("Resident memory at {:.1f} s of the run: {:.1f} MB", loop.now() - firstFrame,
                      double(HostSession::residentBytes()) / (1 << 20));
        });
    }

    HostWindow* window = session.window();
    loop.run([window, &events, &loop] {
        if (window) window->pollEvents(events);
        if (const int signal = gStopSignal.load()) {
            TLOG_INFO("Signal {} received: the app terminates", signal);
            gStopSignal = 0;
            loop.stop();
        }
    });
    loop.cancel(frames);
    loop.cancel(memoryLog);
}

// Writes the last frame to `path` in the device's pixels, whatever the window's size; false, logged, when
// it cannot.
bool writeScreenshot(HostSession& session, const std::string& path, CGFloat scale) {
    auto image = session.screenshot(scale);
    const Data png = UIImagePNGRepresentation(image);
    if (png.empty() || !FileSystem::writeFileAtomically(path, png)) {
        TLOG_ERROR("Cannot write the screenshot[{}]", path);
        return false;
    }
    TLOG_INFO("Screenshot {}x{} written to {}", image->pixelWidth(), image->pixelHeight(), path);
    return true;
}

// The application's end: it terminates, and its windows and views go while everything they may call on is
// still there, then the session and the sound.
void endRun(std::unique_ptr<HostSession> session) {
    auto& application = UIApplication::sharedApplication();
    application.terminate();
    TLOG_INFO("{} frames drawn", session->framesDrawn());
    application.setDelegate(nullptr);
    RunLoop::main().runPending();
    session.reset();
    AudioEngine::sharedInstance().shutdown();
}

} // namespace

std::string Host::windowTitle(const HostApp& app) {
    const Value& name = Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleDisplayName");
    return name.isString() && !name.asString().empty() ? name.asString() : app.name;
}

HostWindowEvents Host::windowEvents(HostSession& session) {
    HostWindowEvents events;
    HostSession* live = &session;
    events.touches = [live](const std::vector<UITouchInput>& changes) { live->touches(changes); };
    events.wheel = [live](CGPoint point, CGPoint delta) { live->wheel(point, delta); };
    events.back = [] { HostBackHandler::invoke(); };
    events.minimised = [] { UIApplication::sharedApplication().enterBackground(); };
    events.restored = [] { UIApplication::sharedApplication().enterForeground(); };
    events.closed = [] { RunLoop::main().stop(); };
    events.text = [](const std::string& text) {
        if (auto field = editingField()) field->insertText(text);
    };
    events.deleteBackward = [] {
        if (auto field = editingField()) field->deleteBackward();
    };
    events.returnKey = [] {
        if (auto field = editingField()) field->returnKeyPressed();
    };
    return events;
}

void Host::tuneAllocator() {
    // glibc raises its threshold for mapping a block to the size of the largest mapped block freed: after the
    // first screen-sized picture went, every picture under 11 MB came from the heap, where freed ones stayed
    // resident between live small blocks (and the heap's top was trimmed only past twice that). Pictures of a
    // megabyte or more get their own mapping, returned to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

int Host::main(int argc, char** argv, const HostApp& app) {
    tuneAllocator();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    std::string error;
    auto options = HostOptions::parse(arguments, &error);
    if (!options) {
        std::fprintf(stderr, "%s: %s\n%s", app.name.c_str(), error.c_str(),
                     HostOptions::usage(app.name).c_str());
        return 2;
    }
    const int status = run(*options, app);
    if (ProcessExit::finishBackgroundWork(ProcessExit::kWorkLimitSeconds)) return status;
    // Work that did not stop in time would run on into the static destructors: the process ends here.
    TLOG_WARN("{}: work still running at exit is left unfinished", app.name);
    Log::flush();
    std::_Exit(status);
}

void Host::launch(HostSession& session, std::shared_ptr<UIApplicationDelegate> delegate) {
    auto& application = UIApplication::sharedApplication();
    application.setDelegate(std::move(delegate));
    application.launchWithOptions();
    // The font system loads on first use (its configuration, the font list, a face): here, behind the launch
    // image, rather than in the first frame that shows a text.
    NSStringSizeWithFont("0", UIFont::systemFontOfSize(17));
    session.drawFrame(true);
    // Waited for: GL may still be drawing it, and the launch is over only once it is on the screen.
    session.renderer().finish();
}

int Host::run(const HostOptions& options, const HostApp& app) {
    if (options.help) {
        std::fputs(HostOptions::usage(app.name).c_str(), stdout);
        return 0;
    }
    auto fail = [&](const RunFailure& failure) {
        std::fprintf(stderr, "%s: %s\n", app.name.c_str(), failure.message.c_str());
        Log::flush();
        return failure.status;
    };
    DeviceProfile profile;
    if (auto failure = prepareProcess(options, app, &profile)) return fail(*failure);
    // The launch's two longest waits, the GL driver's libraries and the font system's start, go on workers
    // beside the rest of it, both started here: while the driver's libraries load, the loader's lock keeps
    // any thread from starting. Both are joined once the session is open (or on the way out).
    std::jthread fonts;
    if (app.loadFonts) fonts = std::jthread(app.loadFonts);
    std::jthread driver;
    if (runsHeadless(options)) driver = std::jthread(&GLContext::prepareHeadless);
    if (auto failure = prepareSandbox(options, profile)) return fail(*failure);
    std::vector<HostScriptLine> script;
    if (auto failure = loadScript(options, &script)) return fail(*failure);
    std::unique_ptr<HostSession> session;
    bool headless = false;
    if (auto failure = openSession(options, app, profile, &session, &headless)) return fail(*failure);
    for (std::jthread* worker : {&fonts, &driver})
        if (worker->joinable()) worker->join();
    SpriteAudioSink::install();
    session->setClockStepped(headless && options.scriptPath);

    // Installed before the launch, so a signal during it ends the run once the launch is over.
    StopSignals stopSignals;
    launch(*session, app.makeDelegate ? app.makeDelegate() : nullptr);
    // The script's times and the run's length count from here, with the first frame on the screen: how long
    // the process took to get here depends on the machine's load, not on what the script means.
    const double firstFrame = RunLoop::main().now();
    logFirstFrame();
    session->compileAhead();
    const std::optional<double> seconds =
        options.seconds
            ? options.seconds
            : (headless ? std::optional<double>(HostOptions::kDefaultHeadlessSeconds) : std::nullopt);
    playUntilEnd(*session, std::move(script), options, seconds, firstFrame);

    const bool written = !options.screenshotPath || writeScreenshot(*session, *options.screenshotPath,
                                                                    options.scale.value_or(profile.scale));
    endRun(std::move(session));
    Log::flush();
    return written ? 0 : 1;
}
