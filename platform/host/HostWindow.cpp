/*
 * Opens an SDL window with a GL context for a picture of fixed point size, and turns desktop input
 * into callbacks. open tries its contexts in turn and hands out a window only once one is current;
 * the destructor undoes however much was set up. After that the caller alternates pollEvents,
 * which empties the queue through handleEvent and its helpers, with drawing and present. Two flags
 * carry a drag from one event to the next, for the mouse finger and its mirrored twin, and a third
 * keeps background and foreground callbacks in pairs.
 */
#include "platform/host/HostWindow.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <GLES2/gl2.h>

#include "platform/core/Log.h"

// What must be released, filled in step by step by open. A null or false member means that step
// was not reached, so the destructor skips it.
struct HostWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoStarted = false;
};

namespace {

// Room the desktop keeps for panels and the window's frame when the window is fitted to the screen.
constexpr double kScreenShare = 0.92;

// A variable set to an empty string counts as unset.
bool envSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// glGetString gives null when no context is current, and a std::string must not be built from
// null.
std::string glText(GLenum what) {
    const GLubyte* s = glGetString(what);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// SDL applies these to windows and contexts made afterwards, so this runs before SDL_CreateWindow.
// The reset keeps the ES version numbers of a first attempt out of the desktop one.
void setAttributes(bool es) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // Crop masks draw into the stencil buffer.
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (es) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        // A compatibility context runs the compositor's GLSL ES 1.00 shaders (ARB_ES2_compatibility).
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    }
}

// Calling an empty std::function throws, so callbacks the caller left unset are skipped here.
void callEvent(const std::function<void()>& f) {
    if (f) f();
}

// A press on a bar is no touch.
bool onPicture(const HostLetterbox& box, int x, int y) {
    return CGRectContainsPoint(box.rect, CGPointMake(x + 0.5, y + 0.5));
}

CGPoint toPoints(const HostLetterbox& box, int x, int y) {
    return box.toContent(CGPointMake(x, y));
}

// A finger dragged onto a bar stays at the picture's edge.
CGPoint clampedToPicture(const HostLetterbox& box, CGSize points, int x, int y) {
    // On a picture 320 points wide, x = -12 becomes 0 and x = 335 becomes 320. The far edge itself
    // can be reported here, while a press there is not on the picture.
    const CGPoint p = toPoints(box, x, y);
    return CGPointMake(std::clamp(p.x, CGFloat(0), points.width), std::clamp(p.y, CGFloat(0), points.height));
}

} // namespace

bool HostWindow::displayAvailable() {
    if (!envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) return false;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return false;
    return true;
}

HostWindow::HostWindow(std::unique_ptr<Impl> impl, CGSize pointSize)
    : impl_(std::move(impl)), pointSize_(pointSize) {}

HostWindow::~HostWindow() {
    if (!impl_) return;
    // The context goes before its window, and both before the video subsystem they depend on.
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    if (impl_->videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<HostWindow> HostWindow::open(const std::string& title, CGSize pointSize, CGFloat deviceScale,
                                             std::optional<CGFloat> scale) {
    // Both sides are divisors later, in the fit below and in scale().
    if (pointSize.width <= 0 || pointSize.height <= 0) {
        TLOG_ERROR("Cannot open a window of {}x{} points", pointSize.width, pointSize.height);
        return nullptr;
    }
    // The window's context through EGL, as GL views' contexts are: a thread may switch between EGL contexts
    // freely, but not between GLX and EGL ones.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        TLOG_ERROR("Cannot start SDL video: {}", SDL_GetError());
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->videoStarted = true;
    // From here the window owns the started video subsystem, so an early return shuts it down
    // through the destructor.
    auto window = std::make_unique<HostWindow>(std::move(impl), pointSize);
    Impl& d = *window->impl_;

    CGFloat chosen = deviceScale > 0 ? deviceScale : 1;
    if (scale) {
        // A scale asked for is taken as it is, even when the window then exceeds the screen.
        chosen = *scale;
    } else {
        SDL_Rect usable;
        // Without usable bounds the device's scale stands. Example: 320x480 points at device scale
        // 2 on a usable 1366x768 give min(3.93, 1.47) = 1.47, floored to 1.45, so the window is
        // 464x696. The floor of 0.25 can exceed the fit on a tiny screen.
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            const double fit = std::min(usable.w * kScreenShare / pointSize.width,
                                        usable.h * kScreenShare / pointSize.height);
            // Steps of a twentieth keep the content's rasterisation scale tidy.
            if (fit < chosen) chosen = std::max(0.25, std::floor(fit * 20) / 20);
        }
    }
    const int width = std::max(1, int(std::lround(pointSize.width * chosen)));
    const int height = std::max(1, int(std::lround(pointSize.height * chosen)));

    // OpenGL ES 2 first, as on the device; a desktop context where the driver offers no ES.
    const char* forced = std::getenv("TAVIK_GL");
    const bool desktopOnly = forced && std::strcmp(forced, "desktop") == 0;
    // Each attempt makes its own window, because the pixel format chosen by the attributes belongs
    // to the window as well as to the context.
    for (bool es : {true, false}) {
        if (es && desktopOnly) continue;
        setAttributes(es);
        d.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                    height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
        if (!d.window) {
            TLOG_ERROR("Cannot open a {}x{} window: {}", width, height, SDL_GetError());
            continue;
        }
        d.context = SDL_GL_CreateContext(d.window);
        if (d.context && SDL_GL_MakeCurrent(d.window, d.context) == 0) break;
        // Logged before the cleanup, whose own SDL calls could replace the error text.
        TLOG_WARN("No {} context for the window: {}", es ? "OpenGL ES 2" : "OpenGL", SDL_GetError());
        if (d.context) SDL_GL_DeleteContext(d.context);
        d.context = nullptr;
        SDL_DestroyWindow(d.window);
        // Cleared so that neither the next attempt nor the destructor destroys this window again.
        d.window = nullptr;
    }
    if (!d.context) return nullptr;
    // Frames are paced by the run loop; wait for the display's refresh where there is one.
    SDL_GL_SetSwapInterval(1);
    // Needs the context that the loop left current.
    window->glDescription_ = glText(GL_VERSION) + " (" + glText(GL_RENDERER) + ")";
    TLOG_INFO("Window {}x{} pixels at {} pixels per point, {}", window->pixelWidth(), window->pixelHeight(),
              window->scale(), window->glDescription_);
    // SDL_TEXTINPUT events come only while text input is on.
    SDL_StartTextInput();
    return window;
}

// Asked of SDL on each call, so a resize counts at once and no stored size can go stale.
int HostWindow::pixelWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int HostWindow::pixelHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

// Taken from the width alone, side bars included: a drawable 640 pixels wide for 320 points gives
// 2 whatever its height.
CGFloat HostWindow::scale() const {
    return pixelWidth() / pointSize_.width;
}

HostLetterbox HostWindow::pixelLetterbox() const {
    return HostLetterbox::fit(pointSize_, CGSizeMake(pixelWidth(), pixelHeight()));
}

HostLetterbox HostWindow::windowLetterbox() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return HostLetterbox::fit(pointSize_, CGSizeMake(w, h));
}

void HostWindow::resize(int width, int height) {
    SDL_SetWindowSize(impl_->window, width, height);
}

bool HostWindow::makeCurrent() {
    if (SDL_GL_MakeCurrent(impl_->window, impl_->context) != 0) {
        TLOG_ERROR("Cannot make the window's context current: {}", SDL_GetError());
        return false;
    }
    return true;
}

void HostWindow::present() {
    SDL_GL_SwapWindow(impl_->window);
}

// Callbacks run inside this call, in the order the events arrived. A resize among them moves the
// mouse mapping only from the next poll.
void HostWindow::pollEvents(const HostWindowEvents& events) {
    const HostLetterbox box = windowLetterbox();
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handleEvent(event, box, events);
}

void HostWindow::handleEvent(const SDL_Event& event, const HostLetterbox& box,
                             const HostWindowEvents& events) {
    switch (event.type) {
    // SDL also sends this after its last window is asked to close, so one click on the close
    // button can call closed twice.
    case SDL_QUIT:
        callEvent(events.closed);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.windowID == SDL_GetWindowID(impl_->window))
            windowChanged(event.window.event, events);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
        mouseMoved(event, box, events);
        break;
    case SDL_MOUSEWHEEL:
        wheelTurned(event, box, events);
        break;
    case SDL_KEYDOWN:
        keyPressed(event, events);
        break;
    case SDL_TEXTINPUT:
        if (events.text) events.text(event.text.text);
        break;
    default:
        break;
    }
}

void HostWindow::windowChanged(std::uint8_t change, const HostWindowEvents& events) {
    switch (change) {
    case SDL_WINDOWEVENT_CLOSE:
        callEvent(events.closed);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (!minimised_) {
            minimised_ = true;
            // The finger is cancelled before the app hears of the background, so no touch stays
            // down there. With mouseDown_ cleared, the later button release is ignored.
            if (mouseDown_) sendFingers(events, UITouchPhase::Cancelled, CGPointZero);
            mouseDown_ = false;
            callEvent(events.minimised);
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
        // Several of these events can announce one return, and SHOWN also comes when the window
        // first opens. The flag lets restored run once for each minimised.
        if (minimised_) {
            minimised_ = false;
            callEvent(events.restored);
        }
        break;
    default:
        break;
    }
}

void HostWindow::mouseMoved(const SDL_Event& event, const HostLetterbox& box,
                            const HostWindowEvents& events) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        // A press that starts on a bar leaves mouseDown_ false, so the moves and the release that
        // follow send nothing either.
        if (event.button.button == SDL_BUTTON_LEFT && !mouseDown_ &&
            onPicture(box, event.button.x, event.button.y)) {
            mouseDown_ = true;
            sendFingers(events, UITouchPhase::Began, toPoints(box, event.button.x, event.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        if (mouseDown_)
            sendFingers(events, UITouchPhase::Moved,
                        clampedToPicture(box, pointSize_, event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        // A release over a bar still counts, at the clamped point; otherwise the app's finger
        // would stay down.
        if (event.button.button == SDL_BUTTON_LEFT && mouseDown_) {
            mouseDown_ = false;
            sendFingers(events, UITouchPhase::Ended,
                        clampedToPicture(box, pointSize_, event.button.x, event.button.y));
        }
        break;
    default:
        break;
    }
}

void HostWindow::wheelTurned(const SDL_Event& event, const HostLetterbox& box,
                             const HostWindowEvents& events) {
    // A pan during a drag would compete with the finger already down.
    if (!events.wheel || mouseDown_) return;
    const int x = event.wheel.mouseX, y = event.wheel.mouseY;
    if (!onPicture(box, x, y)) return;
    // Wheel up (away from the user) shows what lies above: the content moves down, as under a finger dragged
    // down.
    const int flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    // One notch up (y = 1) gives a delta of (0, 40). A flipped device reports -1 for it, and flip
    // turns that back to 40. Scrolling right (x = 1) gives -40, moving the content left.
    events.wheel(toPoints(box, x, y),
                 CGPointMake(-event.wheel.x * flip * kWheelStep, event.wheel.y * flip * kWheelStep));
}

void HostWindow::keyPressed(const SDL_Event& event, const HostWindowEvents& events) {
    switch (event.key.keysym.sym) {
    case SDLK_ESCAPE:
        // Holding Esc goes back once, while a held Backspace goes on deleting with the key's
        // repeats.
        if (!event.key.repeat) callEvent(events.back);
        break;
    case SDLK_BACKSPACE:
        callEvent(events.deleteBackward);
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        callEvent(events.returnKey);
        break;
    default:
        break;
    }
}

void HostWindow::sendFingers(const HostWindowEvents& events, UITouchPhase phase, CGPoint point) {
    if (!events.touches) return;
    const CGSize points = pointSize_;
    // In a 320x480 picture the point (100, 100) mirrors to (220, 380).
    auto mirrored = [points](CGPoint p) { return CGPointMake(points.width - p.x, points.height - p.y); };
    std::vector<UITouchInput> changes{{0, phase, point}};
    // Ctrl is read only when the mouse finger changes, so pressing or releasing it with the mouse
    // still has no effect until the next move.
    const bool ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
    const bool ending = phase == UITouchPhase::Ended || phase == UITouchPhase::Cancelled;
    // The second finger leaves with the first, in the same phase, or alone when Ctrl is let go:
    // finger 0 then says Moved and finger 1 Ended in one event.
    if (mirrorDown_ && (ending || !ctrl)) {
        changes.push_back({1, ending ? phase : UITouchPhase::Ended, mirrored(point)});
        mirrorDown_ = false;
    } else if (mirrorDown_) {
        changes.push_back({1, UITouchPhase::Moved, mirrored(point)});
    } else if (ctrl && !ending) {
        // Ctrl pressed in mid-drag lands here too, so finger 1 can begin in the same event in
        // which finger 0 moves.
        changes.push_back({1, UITouchPhase::Began, mirrored(point)});
        mirrorDown_ = true;
    }
    events.touches(changes);
}
