#pragma once
// The desktop window the app runs in (SDL2): sized to the device's screen in points times a render scale,
// with an OpenGL ES 2 context (or a desktop OpenGL one where the desktop has no ES), made current on the
// calling thread. The desktop may resize it to any shape: the picture is then scaled to fit, centred between
// bars (see HostLetterbox), and the mouse is mapped through the same transform. The mouse is one finger (two
// with Ctrl, see HostWindowEvents::touches) and its wheel a vertical pan; Esc is the back button; minimising,
// restoring and closing the window are the application's trips to the background, back, and its end.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/host/HostLetterbox.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIWindow.h"

union SDL_Event;

struct HostWindowEvents {
    // Finger 0 is the mouse; with Ctrl held while dragging, finger 1 moves mirrored about the picture's
    // centre (a pinch or a turn with one hand, as a phone simulator offers). Points in the window.
    std::function<void(const std::vector<UITouchInput>& changes)> touches;
    // The wheel over a point: `delta` is how far, in points, the content under it should move (y down).
    std::function<void(CGPoint point, CGPoint delta)> wheel;
    std::function<void()> back;
    std::function<void()> minimised;
    std::function<void()> restored;
    std::function<void()> closed;
    std::function<void(const std::string& text)> text; // typed characters, UTF-8
    std::function<void()> deleteBackward;
    std::function<void()> returnKey;
};

class HostWindow {
public:
    // Whether a display is there to open a window on (an X11 or Wayland session, and SDL's video not
    // switched to its dummy or offscreen driver).
    static bool displayAvailable();
    // Opens the window at `scale` pixels per point, or when not given at the device's scale where that fits
    // the screen, else the largest that does. nullptr, logged, when no window or context can be made.
    static std::unique_ptr<HostWindow> open(const std::string& title, CGSize pointSize, CGFloat deviceScale,
                                            std::optional<CGFloat> scale);

    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    CGSize pointSize() const { return pointSize_; }
    // Pixels of the drawable per point.
    CGFloat scale() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // "OpenGL ES 3.2 Mesa ..." and the like.
    const std::string& glDescription() const { return glDescription_; }
    bool isMinimised() const { return minimised_; }
    // Where the picture lies in the drawable, in pixels.
    HostLetterbox pixelLetterbox() const;
    // Where it lies in the window's own coordinates, which the mouse reports.
    HostLetterbox windowLetterbox() const;
    // Sets the window's size in window coordinates, as a window manager would.
    void resize(int width, int height);

    void pollEvents(const HostWindowEvents& events);
    void present();
    // Makes the window's context current again (a GL view makes its own current).
    bool makeCurrent();

    // How far one notch of the wheel moves the content, in points.
    static constexpr CGFloat kWheelStep = 40;

    struct Impl;
    HostWindow(std::unique_ptr<Impl> impl, CGSize pointSize);

private:
    // The steps of pollEvents: one event, passed on as what it means to the app. `box` is the picture's
    // place when the poll began.
    void handleEvent(const SDL_Event& event, const HostLetterbox& box, const HostWindowEvents& events);
    void windowChanged(std::uint8_t change, const HostWindowEvents& events);
    void mouseMoved(const SDL_Event& event, const HostLetterbox& box, const HostWindowEvents& events);
    void wheelTurned(const SDL_Event& event, const HostLetterbox& box, const HostWindowEvents& events);
    void keyPressed(const SDL_Event& event, const HostWindowEvents& events);
    // The mouse finger's change, with the mirrored finger's when Ctrl holds it (it comes and goes with Ctrl).
    void sendFingers(const HostWindowEvents& events, UITouchPhase phase, CGPoint point);

    std::unique_ptr<Impl> impl_;
    CGSize pointSize_;
    std::string glDescription_;
    bool mouseDown_ = false;
    bool mirrorDown_ = false; // the second, mirrored finger of a Ctrl-drag
    bool minimised_ = false;
};
