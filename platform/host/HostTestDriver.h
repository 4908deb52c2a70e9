#pragma once
// Runs an application delegate headless on the run loop's manual clock, for tests: launch, step time, touch
// with one finger or several at once, and take screenshots drawn by the real renderer. The launch draws the
// first frame, as the host's does (Host::launch); later frames are drawn only when a screenshot asks for one.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIWindow.h"

class HostSession;
class Renderer;
struct DeviceProfile;
struct HostApp;
class UIApplicationDelegate;
class UIImage;

class HostTestDriver {
public:
    struct Options {
        std::string device = "iphone4";
        std::string language = "en";
        // Pixels per point of the frame.
        CGFloat scale = 1;
        // The screen drawn, from the top left; the device's whole screen when not given.
        std::optional<CGSize> pointSize;
        // A real window on the display (HostWindow) instead of the off-screen frame, at `scale`.
        bool window = false;
    };

    // Sets the device profile, switches to the manual clock and launches the delegate (Host::launch).
    // nullptr, logged, without OpenGL ES (tests skip then).
    static std::unique_ptr<HostTestDriver> launch(std::shared_ptr<UIApplicationDelegate> delegate,
                                                  const Options& options);
    static std::unique_ptr<HostTestDriver> launch(std::shared_ptr<UIApplicationDelegate> delegate) {
        return launch(std::move(delegate), Options());
    }
    // The same for an app as the host runs it, in the host's order: the profile is set before the app's load
    // hooks run (they may read the device), and the delegate is made after them.
    static std::unique_ptr<HostTestDriver> launch(const HostApp& app, const Options& options);

    HostTestDriver();
    // Terminates the application and resets the run loop and the application for the next test.
    ~HostTestDriver();
    HostTestDriver(const HostTestDriver&) = delete;
    HostTestDriver& operator=(const HostTestDriver&) = delete;

    // Moves the manual clock, running what falls due (animations, SKView frames, timers).
    void step(double seconds);
    void touch(UITouchPhase phase, CGPoint point, int finger = 0);
    // Several fingers' changes as one event (fingers numbered by the caller, points in screen points).
    void touches(const std::vector<UITouchInput>& changes);
    // Down and up at a point, a frame apart.
    void tap(CGPoint point);
    void tap(CGFloat x, CGFloat y) { tap(CGPointMake(x, y)); }
    // Down at `from`, `steps` moves over `seconds` to `to`, up there.
    void drag(CGPoint from, CGPoint to, double seconds = 0.25, int steps = 10);
    // Fingers 0, 1... down together at their `first` points, moved together to their `second` points, up
    // together: a two-finger pan, a pinch or a turn.
    void drag(const std::vector<std::pair<CGPoint, CGPoint>>& fingers, double seconds = 0.25, int steps = 10);

    // The frame as it looks now (top row first), at the driver's scale.
    std::shared_ptr<UIImage> screenshot();
    // With a window: hands what the desktop sent (mouse, wheel, keys, resizes) to the app as the program
    // does (Host::windowEvents), then draws a frame; and the window's drawable as that frame shows it.
    void pumpWindowEvents();
    std::shared_ptr<UIImage> windowPicture();
    Renderer& renderer();
    HostSession& session() { return *session_; }

private:
    static std::unique_ptr<HostTestDriver> start(std::shared_ptr<UIApplicationDelegate> delegate,
                                                 const Options& options, const DeviceProfile& profile);

    std::unique_ptr<HostSession> session_;
};
