/*
 * Runs an app inside a test process on a hand-stepped clock, feeds it touches and reads back its
 * pictures. A launch sets the device profile, then the clock, the session and a silent audio sink,
 * and starts the app last. Input goes through the session, and the main run loop then runs what is
 * pending, so its effects are there when the call returns. The profile, run loop and application
 * are shared by the whole process, so the destructor resets them for the next driver.
 */
#include "platform/host/HostTestDriver.h"

#include <algorithm>

#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/host/Host.h"
#include "platform/host/HostSession.h"
#include "platform/host/HostWindow.h"
#include "platform/host/Renderer.h"
#include "platform/host/SpriteAudioSink.h"
#include "platform/media/AudioEngine.h"
#include "platform/ui/UIApplication.h"

namespace {
constexpr double kFrame = 1.0 / 60;
}

HostTestDriver::HostTestDriver() = default;

// The application terminates while the session still exists, and the shared state is reset once
// the session and its GL objects are gone. This also runs when start fails, with session_ still
// null.
HostTestDriver::~HostTestDriver() {
    auto& application = UIApplication::sharedApplication();
    application.terminate();
    session_.reset();
    application.resetForTesting();
    RunLoop::main().resetForTesting();
    DeviceProfile::resetForTesting();
}

namespace {

// The options' device in their language becomes the current profile; empty, logged, for an unknown device.
std::optional<DeviceProfile> setProfile(const HostTestDriver::Options& options) {
    auto profile = DeviceProfile::named(options.device);
    if (!profile) {
        TLOG_ERROR("HostTestDriver: unknown device \"{}\"", options.device);
        return std::nullopt;
    }
    DeviceProfile::setCurrent(profile->withLanguage(options.language));
    // The language is set on the current profile, not on the one returned, from which start reads
    // just the point size.
    return profile;
}

} // namespace

std::unique_ptr<HostTestDriver> HostTestDriver::launch(std::shared_ptr<UIApplicationDelegate> delegate,
                                                       const Options& options) {
    const auto profile = setProfile(options);
    return profile ? start(std::move(delegate), options, *profile) : nullptr;
}

std::unique_ptr<HostTestDriver> HostTestDriver::launch(const HostApp& app, const Options& options) {
    const auto profile = setProfile(options);
    if (!profile) return nullptr;
    // The profile is already current here, so loading and the delegate's construction can depend
    // on device and language.
    if (app.load) app.load();
    if (app.loadFonts) app.loadFonts();
    return start(app.makeDelegate ? app.makeDelegate() : nullptr, options, *profile);
}

std::unique_ptr<HostTestDriver> HostTestDriver::start(std::shared_ptr<UIApplicationDelegate> delegate,
                                                      const Options& options, const DeviceProfile& profile) {
    Host::tuneAllocator();
    // Set before the app launches, so that timers it starts are on the manual clock from the
    // beginning.
    RunLoop::main().useManualClock();
    const CGSize size = options.pointSize.value_or(CGSizeMake(profile.pointWidth, profile.pointHeight));
    auto driver = std::make_unique<HostTestDriver>();
    driver->session_ = options.window
                           ? HostSession::createWindowed("test", size, options.scale, options.scale)
                           : HostSession::createHeadless(size, options.scale);
    // Dropping the driver here runs its destructor, which undoes the profile and clock set above.
    if (!driver->session_) return nullptr;
    AudioEngine::sharedInstance().useSilentSink();
    SpriteAudioSink::install();
    Host::launch(*driver->session_, std::move(delegate));
    // As the app does once its first frame is on the screen.
    driver->session_->compileAhead();
    RunLoop::main().runPending();
    return driver;
}

void HostTestDriver::step(double seconds) {
    RunLoop::main().runFor(std::max(0.0, seconds));
}

void HostTestDriver::touch(UITouchPhase phase, CGPoint point, int finger) {
    touches({{finger, phase, point}});
}

void HostTestDriver::touches(const std::vector<UITouchInput>& changes) {
    session_->touches(changes);
    RunLoop::main().runPending();
}

// Touch-down and lift are a frame apart on the clock, and another frame passes after the lift:
// 1/30 s in all.
void HostTestDriver::tap(CGPoint point) {
    touch(UITouchPhase::Began, point);
    step(kFrame);
    touch(UITouchPhase::Ended, point);
    step(kFrame);
}

void HostTestDriver::drag(CGPoint from, CGPoint to, double seconds, int steps) {
    // At least one step, as the count divides both time and distance.
    steps = std::max(1, steps);
    touch(UITouchPhase::Began, from);
    for (int i = 1; i <= steps; ++i) {
        // Time passes before each move: from x 0 to 100 in 0.4 s and 4 steps, moves reach 25, 50,
        // 75 and 100 at 0.1, 0.2, 0.3 and 0.4 s. The lift follows the last move at the same point
        // and time.
        step(seconds / steps);
        const double t = double(i) / steps;
        touch(UITouchPhase::Moved, CGPointMake(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
    }
    touch(UITouchPhase::Ended, to);
    step(kFrame);
}

void HostTestDriver::drag(const std::vector<std::pair<CGPoint, CGPoint>>& fingers, double seconds,
                          int steps) {
    steps = std::max(1, steps);
    // A finger's number is its index in the list, and all fingers of a phase go in one call, so
    // they arrive as one event.
    auto all = [&](UITouchPhase phase, double t) {
        std::vector<UITouchInput> changes;
        for (std::size_t i = 0; i < fingers.size(); ++i) {
            const auto& [from, to] = fingers[i];
            changes.push_back(
                {int(i), phase, CGPointMake(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t)});
        }
        touches(changes);
    };
    all(UITouchPhase::Began, 0);
    for (int i = 1; i <= steps; ++i) {
        step(seconds / steps);
        all(UITouchPhase::Moved, double(i) / steps);
    }
    all(UITouchPhase::Ended, 1);
    step(kFrame);
}

std::shared_ptr<UIImage> HostTestDriver::screenshot() {
    RunLoop::main().runPending();
    return session_->screenshot();
}

// Does nothing off screen. The frame is drawn after the pending work, so it shows what the events
// changed.
void HostTestDriver::pumpWindowEvents() {
    HostWindow* window = session_->window();
    if (!window) return;
    window->pollEvents(Host::windowEvents(*session_));
    RunLoop::main().runPending();
    session_->drawFrame();
}

// Null for a headless driver, whose picture comes from screenshot.
std::shared_ptr<UIImage> HostTestDriver::windowPicture() {
    RunLoop::main().runPending();
    return session_->windowPicture();
}

Renderer& HostTestDriver::renderer() {
    return session_->renderer();
}
