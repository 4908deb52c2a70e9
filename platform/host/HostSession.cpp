#include "platform/host/HostSession.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLRenderTarget.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HostWindow.h"
#include "platform/host/Renderer.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

namespace {

// Fingers of the host: the mouse or the script is finger 0.
constexpr int kFinger = 0;

std::vector<std::shared_ptr<UIWindow>> shownWindows() {
    return UIApplication::sharedApplication().windows();
}

} // namespace

HostSession::HostSession() = default;

HostSession::~HostSession() {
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
    if (window_ && window_->isMinimised()) return false;
    const std::uint64_t signature = renderer_->buildFrame(shownWindows(), pointSize_, scale_);
    if (!force && lastSignature_ && *lastSignature_ == signature) return false;
    bool drawn = false;
    if (window_) {
        drawn = renderer_->drawFrame(0, window_->pixelWidth(), window_->pixelHeight());
    } else {
        drawn = renderer_->drawFrame(*target_);
    }
    if (!drawn) return false;
    lastSignature_ = signature;
    ++framesDrawn_;
    // Read back before the window's buffers swap.
    if (framesDirectory_) writeFrame();
    if (window_) window_->present();
    return true;
}

bool HostSession::writeFrame() {
    const std::string path =
        FileSystem::joinPath(*framesDirectory_, fmt::format("frame-{:06d}.png", ++framesWritten_));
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

std::shared_ptr<UIImage> HostSession::screenshot(std::optional<CGFloat> scale) {
    const CGFloat wanted = scale.value_or(scale_);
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

void HostSession::touch(UITouchPhase phase, CGPoint point) {
    if (phase == UITouchPhase::Cancelled || phase == UITouchPhase::Stationary) point = lastPoint_;
    if (phase == UITouchPhase::Began) {
        if (fingerDown_) touch(UITouchPhase::Cancelled, lastPoint_);
        std::shared_ptr<UIWindow> target;
        const auto windows = shownWindows();
        for (auto it = windows.rbegin(); it != windows.rend() && !target; ++it) {
            if (CGRectContainsPoint((*it)->frame(), point)) target = *it;
        }
        if (!target) target = UIApplication::sharedApplication().keyWindow();
        if (!target) return;
        touchWindow_ = target;
        fingerDown_ = true;
    } else if (!fingerDown_) {
        return;
    }
    lastPoint_ = point;
    auto window = touchWindow_.lock();
    if (phase == UITouchPhase::Ended || phase == UITouchPhase::Cancelled) fingerDown_ = false;
    if (!window) return;
    const CGPoint origin = window->frame().origin;
    window->sendTouches({{kFinger, phase, CGPointMake(point.x - origin.x, point.y - origin.y)}});
}
