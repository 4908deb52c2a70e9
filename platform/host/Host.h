#pragma once
// Runs an app: sets up the device profile, sandbox, random seed, settings and user defaults from the command
// line, launches the application with the app's delegate, then runs the main run loop, drawing frames at
// 60 Hz while the picture changes. With a display the app gets a window (see HostWindow); without one, or
// with --headless, it runs off screen for --seconds, fed by --script, writing --frames and --screenshot.
// A scripted headless run steps the run loop's clock 1/60 s a frame and holds it while work off the main
// thread goes on, so that it draws the same frames on any machine; other runs keep the real clock.

#include <functional>
#include <memory>
#include <string>

class HostSession;
class UIApplicationDelegate;
struct HostOptions;
struct HostWindowEvents;

struct HostApp {
    // For messages and the window's title.
    std::string name = "gameset";
    // Runs once the device profile is set, before the sandbox and the defaults: the platform's load hooks.
    std::function<void()> load;
    // Starts the font system and registers the app's fonts: run on a worker thread once the load hooks have
    // run, while the sandbox is set up and the GL context made (fontconfig's configuration and font list, and
    // the GL driver's libraries, are the launch's two longest waits), and waited for before the launch lays
    // out any text. Touches nothing but the fonts.
    std::function<void()> loadFonts;
    // The application's delegate, made once the sandbox, settings and defaults are ready.
    std::function<std::shared_ptr<UIApplicationDelegate>()> makeDelegate;
};

class Host {
public:
    // Parses the command line and runs; the process's exit status (2 for a bad command line).
    static int main(int argc, char** argv, const HostApp& app);
    static int run(const HostOptions& options, const HostApp& app);
    // Launches the application with `delegate` and draws its first frame, before the run loop turns: on a
    // phone the launch image stays up until the app has finished launching, so the first picture (its
    // pictures decoded, drawn and uploaded) is part of the launch, not a long first frame of the run.
    static void launch(HostSession& session, std::shared_ptr<UIApplicationDelegate> delegate);
    // The C library's allocator as the app runs with it; the test driver sets it too, so that tests and
    // benchmarks see the app's memory and its page faults.
    static void tuneAllocator();

    // The window's title: the bundle's display name, else the app's name.
    static std::string windowTitle(const HostApp& app);
    // What the window's input does: the mouse and wheel on the session, Esc through HostBackHandler, typing
    // into the text field being edited, minimising as the trip to the background, closing as the end.
    static HostWindowEvents windowEvents(HostSession& session);
};
