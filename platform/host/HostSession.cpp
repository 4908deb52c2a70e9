#include "platform/host/HostSession.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/gl/Compositor.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLRenderTarget.h"
#include "platform/graphics/PixelBufferPool.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/ContentCache.h"
#include "platform/host/HostWindow.h"
#include "platform/host/Renderer.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIWindow.h"

namespace {

std::vector<std::shared_ptr<UIWindow>> shownWindows() {
    return UIApplication::sharedApplication().windows();
}

// A frame whose main thread worked longer than this since the last one (scene updates, a new screen built,
// the frame built) has no time to spare for work ahead: about half of a sixtieth of a second.
constexpr double kBusyFrameSeconds = 0.008;

// The C library gives back to the system only the top of each heap: what a left scene, a label's picture or
// the rasteriser's threads let go below live blocks stays resident, some 30 MB after a few screens. About
// once a second of drawing a worker hands those free pages back, when the process has grown by the given
// bytes since its lowest point after the last time. Not otherwise: play takes again what it let go, and
// every page handed back comes back at its first touch (9 us a page under a hypervisor), several hundred in
// the frame after each trim (a new level's pictures decoded, its labels drawn); the trim itself holds the
// heaps' locks for milliseconds.
constexpr std::uint64_t kFramesBetweenHeapTrims = 60;
constexpr std::size_t kGrowthBeforeHeapTrim = std::size_t(4) << 20;

// The lowest resident bytes since the last heap trim (the trim's own result to begin with).
std::atomic<std::size_t> lowestResident{0};

enum class HeapTrim { Always, WhenGrown };

void releaseFreeHeapPages(HeapTrim when) {
    DispatchQueue::global().async([when] {
        // Pixel buffers no picture has used for a second or more go first, so that their pages go too.
        PixelBufferPool::dropIdle();
        const std::size_t resident = HostSession::residentBytes();
        const std::size_t lowest = std::min(lowestResident.load(), resident);
        if (when == HeapTrim::Always || resident >= lowest + kGrowthBeforeHeapTrim) {
            malloc_trim(0);
            lowestResident = HostSession::residentBytes();
        } else {
            lowestResident = lowest;
        }
        GLContext::dropDriverCompilerCode();
    });
}

// Processor time of the calling thread: its own work, without the waits between frames.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace

std::size_t HostSession::residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * std::size_t(sysconf(_SC_PAGESIZE));
}

HostSession::HostSession() = default;

HostSession::~HostSession() {
    SKView::setPresentationHandler({});
    // GL objects go while their context is still current.
    renderer_.reset();
    target_.reset();
    window_.reset();
    context_.reset();
}

std::unique_ptr<HostSession> HostSession::createHeadless(CGSize pointSize, CGFloat scale) {
    if (pointSize.width <= 0 || pointSize.height <= 0 || !(scale > 0)) {
        TLOG_ERROR("Cannot render a screen of {}x{} points at {}", pointSize.width, pointSize.height, scale);
        return nullptr;
    }
    auto session = std::make_unique<HostSession>();
    session->context_ = GLContext::createHeadless();
    if (!session->context_) return nullptr;
    session->pointSize_ = pointSize;
    session->scale_ = scale;
    session->target_ = GLRenderTarget::create(int(std::lround(pointSize.width * scale)),
                                              int(std::lround(pointSize.height * scale)));
    if (!session->target_) return nullptr;
    session->renderer_ = Renderer::create();
    if (!session->renderer_) return nullptr;
    // Loading the driver ran its compiler library's start-up all through its code.
    GLContext::dropDriverCompilerCode();
    session->watchPresentations();
    return session;
}

std::unique_ptr<HostSession> HostSession::createWindowed(const std::string& title, CGSize pointSize,
                                                         CGFloat deviceScale, std::optional<CGFloat> scale) {
    auto session = std::make_unique<HostSession>();
    session->window_ = HostWindow::open(title, pointSize, deviceScale, scale);
    if (!session->window_) return nullptr;
    session->pointSize_ = pointSize;
    session->scale_ = session->window_->scale();
    session->renderer_ = Renderer::create();
    if (!session->renderer_) return nullptr;
    // Loading the driver ran its compiler library's start-up all through its code.
    GLContext::dropDriverCompilerCode();
    session->watchPresentations();
    return session;
}

bool HostSession::setFramesDirectory(const std::string& directory) {
    if (!FileSystem::isDirectory(directory) && !FileSystem::createDirectories(directory)) {
        TLOG_ERROR("Cannot create the frames folder[{}]", directory);
        return false;
    }
    framesDirectory_ = directory;
    return true;
}

bool HostSession::drawFrame(bool force) {
    const bool drawn = renderFrame(force);
    if (drawn) {
        // Read back before the window's buffers swap.
        if (framesDirectory_) writeFrame();
        // A window's swap ends the frame for the driver. Off screen nothing else does: llvmpipe went on
        // binning frame after frame into one scene until it was full, tens of megabytes of commands held at
        // a time. A stepped run's frames come as fast as the main thread makes them, faster than the
        // rasteriser draws them: handed over without a wait, they queued up, and llvmpipe made a scene for
        // each frame waiting and kept them all to the run's end (the 60 s road's live heap grew to 83 MB,
        // against 19 MB with the wait). Waited for, the run takes no longer: the rasteriser's threads were
        // the limit already.
        if (window_)
            window_->present();
        else if (clockStepped_)
            renderer_->finish();
        else
            renderer_->flush();
        if (framesDrawn_ % kFramesBetweenHeapTrims == 0) releaseFreeHeapPages(HeapTrim::WhenGrown);
    }
    workAhead();
    return drawn;
}

void HostSession::workAhead() {
    // The rasteriser draws the frame just handed over meanwhile. A picture decoded ahead goes up as a
    // texture here rather than in the frame that first shows it, which would make all its screen's at once.
    const bool spare = clockStepped_ || threadSeconds() - lastFrameThreadSeconds_ < kBusyFrameSeconds;
    if (spare && !RunLoop::main().runIdleBlock() && makeCurrent()) {
        renderer_->contentCache().uploadAhead();
    }
    lastFrameThreadSeconds_ = threadSeconds();
}

void HostSession::compileAhead() {
    if (!makeCurrent()) return;
    if (!window_) {
        renderer_->compileAhead(*target_);
    } else if (letterboxTarget_) {
        renderer_->compileAhead(*letterboxTarget_);
    } else if (window_->pixelWidth() > 0 && window_->pixelHeight() > 0) {
        renderer_->compileAhead(0, window_->pixelWidth(), window_->pixelHeight());
    }
    // Most of a run's compiles are these: their compiler's code goes once they are done.
    releaseFreeHeapPages(HeapTrim::Always);
}

void HostSession::watchPresentations() {
    SKView::setPresentationHandler([this](SKView& view) { prepareScene(view); });
}

void HostSession::prepareScene(const SKView& view) {
    // A view not shown yet (a screen still being built) is prepared by the frame that first shows it.
    if (!view.window() || view.isHidden()) return;
    // A GL view may be drawing with its own context: it gets it back.
    const GLContextBinding previous = GLContextBinding::current();
    if (!makeCurrent()) return;
    renderer_->buildFrame(shownWindows(), pointSize_, scale_);
    if (!previous.empty()) previous.makeCurrent();
}

bool HostSession::makeCurrent() {
    return window_ ? window_->makeCurrent() : renderer_->makeContextCurrent();
}

bool HostSession::renderFrame(bool force) {
    // A GL view may have left its own context current.
    if (!makeCurrent()) return false;
    if (window_) {
        if (window_->isMinimised()) return false;
        // A resized window is drawn again at the scale that fits it.
        const CGSize pixels = CGSizeMake(window_->pixelWidth(), window_->pixelHeight());
        if (!CGSizeEqualToSize(pixels, windowPixels_)) {
            windowPixels_ = pixels;
            const HostLetterbox box = window_->pixelLetterbox();
            if (box.scale > 0) scale_ = box.scale;
            force = true;
        }
    }
    const std::uint64_t signature = renderer_->buildFrame(shownWindows(), pointSize_, scale_);
    if (!force && lastSignature_ && *lastSignature_ == signature) return false;
    const bool drawn = window_ ? drawWindowFrame() : renderer_->drawFrame(*target_);
    if (!drawn) return false;
    lastSignature_ = signature;
    if (framesDrawn_++ == 0) firstFrameTime_ = RunLoop::main().now();
    return true;
}

bool HostSession::drawWindowFrame() {
    const int width = window_->pixelWidth();
    const int height = window_->pixelHeight();
    const HostLetterbox box = window_->pixelLetterbox();
    if (box.fills(CGSizeMake(width, height))) return renderer_->drawFrame(0, width, height);
    if (CGRectIsEmpty(box.rect)) return false;

    const int pictureWidth = int(box.rect.size.width);
    const int pictureHeight = int(box.rect.size.height);
    if (!letterboxTarget_ || letterboxTarget_->pixelWidth() != pictureWidth ||
        letterboxTarget_->pixelHeight() != pictureHeight) {
        letterboxTarget_ = GLRenderTarget::create(pictureWidth, pictureHeight);
        if (!letterboxTarget_) return false;
    }
    if (!renderer_->drawFrame(*letterboxTarget_)) return false;

    // The picture between black bars, pixel for pixel.
    Compositor& compositor = renderer_->compositor();
    const CGFloat previousScale = compositor.scale();
    const CompositorOrigin previousOrigin = compositor.origin();
    if (!compositor.beginFrame(0, width, height, UIColor::blackColor())) return false;
    compositor.setProjection(1, CompositorOrigin::TopLeft);
    // The target's rows are bottom-up, as the window's are: drawn as they are, the picture stands upright.
    compositor.drawQuad(letterboxTarget_->texture(),
                        CGAffineTransformMakeTranslation(box.rect.origin.x, box.rect.origin.y),
                        box.rect.size);
    compositor.endFrame();
    compositor.setProjection(previousScale, previousOrigin);
    return true;
}

bool HostSession::writeFrame() {
    // Numbered, so that names sort in drawing order, and timed on the run's clock from the first frame, as
    // a script's lines are: frames are written only when the picture changed, so numbers alone say little.
    const std::string path =
        FileSystem::joinPath(*framesDirectory_, fmt::format("frame-{:06d}-at-{:.3f}s.png", ++framesWritten_,
                                                            RunLoop::main().now() - firstFrameTime_));
    std::shared_ptr<UIImage> image;
    if (window_) {
        image =
            GLRenderTarget::readFramebuffer(0, 0, 0, window_->pixelWidth(), window_->pixelHeight(), scale_);
    } else {
        image = target_->readPixels(scale_);
    }
    const Data png = UIImagePNGRepresentation(image);
    if (png.empty() || !FileSystem::writeFileAtomically(path, png)) {
        TLOG_ERROR("Cannot write the frame[{}]", path);
        return false;
    }
    return true;
}

std::shared_ptr<UIImage> HostSession::windowPicture() {
    if (!window_ || !renderFrame(true)) return nullptr;
    // Read back before the window's buffers swap.
    auto image = GLRenderTarget::readFramebuffer(0, 0, 0, window_->pixelWidth(), window_->pixelHeight(), 1);
    window_->present();
    return image;
}

std::shared_ptr<UIImage> HostSession::screenshot(std::optional<CGFloat> scale) {
    const CGFloat wanted = scale.value_or(scale_);
    if (window_) window_->makeCurrent();
    renderer_->makeContextCurrent();
    if (!window_ && wanted == scale_) {
        drawFrame();
        if (framesDrawn_ == 0) drawFrame(true);
        return target_->readPixels(scale_);
    }
    auto image = renderer_->renderImage(shownWindows(), pointSize_, wanted);
    // The off-screen frame replaced the list the window's frames compare with.
    lastSignature_.reset();
    return image;
}

namespace {

// A scroll view moves its content within its range, as a drag would without the bounce, on the axes it
// scrolls; an SKView hands the wheel to its scene (SKScene::scrollWheel). Other views take none.
bool offerWheel(UIView& view, CGPoint point, CGPoint delta) {
    if (auto* scroll = dynamic_cast<UIScrollView*>(&view)) {
        if (!scroll->isScrollEnabled()) return false;
        const CGPoint lo = scroll->minimumContentOffset(), hi = scroll->maximumContentOffset();
        const bool alongX = delta.x != 0 && hi.x > lo.x;
        const bool alongY = delta.y != 0 && hi.y > lo.y;
        if (!alongX && !alongY) return false;
        const CGPoint offset = scroll->contentOffset();
        scroll->setContentOffset(CGPointMake(alongX ? std::clamp(offset.x - delta.x, lo.x, hi.x) : offset.x,
                                             alongY ? std::clamp(offset.y - delta.y, lo.y, hi.y) : offset.y));
        return true;
    }
    if (auto* sprites = dynamic_cast<SKView*>(&view)) {
        auto scene = sprites->scene();
        return scene && !sprites->outgoingScene() && scene->scrollWheel(point, delta);
    }
    return false;
}

} // namespace

bool HostSession::wheel(CGPoint point, CGPoint delta) {
    const auto windows = shownWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const auto& window = *it;
        if (window->isHidden() || !CGRectContainsPoint(window->frame(), point)) continue;
        const CGPoint inWindow =
            CGPointMake(point.x - window->frame().origin.x, point.y - window->frame().origin.y);
        for (auto view = window->hitTest(inWindow, nullptr); view; view = view->superview()) {
            if (offerWheel(*view, view->convertPointFromWindow(inWindow), delta)) return true;
        }
        return false;
    }
    return false;
}

void HostSession::touch(UITouchPhase phase, CGPoint point, int finger) {
    touches({{finger, phase, point}});
}

void HostSession::touches(const std::vector<UITouchInput>& changes) {
    std::vector<UITouchInput> sent;
    std::vector<UITouchInput> cancelled; // fingers that began again without ending first
    for (UITouchInput change : changes) {
        const auto down = fingers_.find(change.finger);
        if (change.phase == UITouchPhase::Cancelled || change.phase == UITouchPhase::Stationary) {
            if (down == fingers_.end()) continue;
            change.location = down->second;
        }
        if (change.phase == UITouchPhase::Began) {
            if (down != fingers_.end())
                cancelled.push_back({change.finger, UITouchPhase::Cancelled, down->second});
            if (fingers_.empty() || touchWindow_.expired()) {
                std::shared_ptr<UIWindow> target;
                const auto windows = shownWindows();
                for (auto it = windows.rbegin(); it != windows.rend() && !target; ++it) {
                    if (CGRectContainsPoint((*it)->frame(), change.location)) target = *it;
                }
                if (!target) target = UIApplication::sharedApplication().keyWindow();
                if (!target) continue;
                touchWindow_ = target;
            }
        } else if (down == fingers_.end()) {
            continue;
        }
        if (change.phase == UITouchPhase::Ended || change.phase == UITouchPhase::Cancelled) {
            fingers_.erase(change.finger);
        } else {
            fingers_[change.finger] = change.location;
        }
        sent.push_back(change);
    }
    auto window = touchWindow_.lock();
    if (!window) return;
    const CGPoint origin = window->frame().origin;
    for (auto* batch : {&cancelled, &sent}) {
        if (batch->empty()) continue;
        for (auto& change : *batch)
            change.location = CGPointMake(change.location.x - origin.x, change.location.y - origin.y);
        window->sendTouches(*batch);
    }
}
