/*
 * Keeps a stack of drawing contexts for each thread, whose top is the current one, and turns image
 * contexts into pictures. Begin calls push bitmaps to draw into and are matched by an End call;
 * UIGraphicsPushContext adds an existing context and is matched by a pop. A deferred entry holds
 * only its measurements until madeContext creates the bitmap, on the first request for the context
 * or its image.
 */
#include "platform/graphics/UIGraphics.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/graphics/PixelBufferPool.h"
#include "platform/graphics/UIImage.h"

namespace {

struct Entry {
    CGContextRef context;
    // Tells which call may remove the entry: the End calls when true, UIGraphicsPopContext when
    // false.
    bool imageContext;
    // A deferred image context: what its bitmap is made of when first asked for.
    struct Deferred {
        int pixelWidth;
        int pixelHeight;
        CGFloat scale;
        bool opaque;
        std::function<void(const CGContextRef&)> prepare;
    };
    std::optional<Deferred> deferred;
};

// The context of the entry, made now if it was deferred (nullptr when it cannot be made).
const CGContextRef& madeContext(Entry& entry) {
    if (entry.deferred) {
        auto deferred = std::move(*entry.deferred);
        // Cleared before the bitmap is made, so that a failed creation is not tried again and a
        // `prepare` that asks for the current context gets this one instead of starting over.
        entry.deferred.reset();
        entry.context =
            CGContext::create(deferred.pixelWidth, deferred.pixelHeight, deferred.scale, deferred.opaque);
        if (entry.context && deferred.prepare) deferred.prepare(entry.context);
    }
    // The reference points into the stack's entry, so a caller that pops the entry must copy it
    // first.
    return entry.context;
}

// Each thread draws into its own stack, as UIKit's image contexts are per thread.
std::vector<Entry>& contextStack() {
    thread_local std::vector<Entry> stack;
    return stack;
}

// Shared by all threads, unlike the stacks, hence atomic.
std::atomic<double> defaultScale{1.0};

} // namespace

namespace {

// The pixel size of an image context, or nothing (logged) when it cannot have one.
std::optional<std::pair<int, int>> imageContextPixels(CGSize size, CGFloat& scale) {
    // `scale` is changed in place: the caller makes its context with the scale settled here.
    if (!(scale > 0) || !std::isfinite(scale)) scale = UIGraphicsGetDefaultScale();
    // Part pixels round up, but the small allowance absorbs floating-point error: 110 * 1.1 comes
    // to slightly over 121 and would otherwise take 122 pixels.
    const double w = std::ceil(size.width * scale - 1e-9), h = std::ceil(size.height * scale - 1e-9);
    // Written so that NaN sizes fail too; the upper limit also keeps the casts to int in range.
    if (!(size.width > 0 && size.height > 0) || !std::isfinite(w) || !std::isfinite(h) || w > 1e6 ||
        h > 1e6) {
        TLOG_ERROR("UIGraphicsBeginImageContext() failed to allocate a bitmap context: size={}, scale={}",
                   NSStringFromCGSize(size), scale);
        return std::nullopt;
    }
    return std::pair{int(w), int(h)};
}

} // namespace

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale) {
    const auto pixels = imageContextPixels(size, scale);
    if (!pixels) return;
    auto context = CGContext::create(pixels->first, pixels->second, scale, opaque);
    // On failure nothing is pushed, and the context below stays current.
    if (!context) return;
    contextStack().push_back({context, true, std::nullopt});
}

bool UIGraphicsBeginDeferredImageContext(CGSize size, bool opaque, CGFloat scale,
                                         std::function<void(const CGContextRef&)> prepare) {
    const auto pixels = imageContextPixels(size, scale);
    if (!pixels) return false;
    // True means only that the entry was pushed. If the bitmap cannot be made later, the current
    // context reads as nullptr, and the entry still needs its End call.
    contextStack().push_back(
        {nullptr, true, Entry::Deferred{pixels->first, pixels->second, scale, opaque, std::move(prepare)}});
    return true;
}

bool UIGraphicsCurrentImageContextIsMade() {
    auto& stack = contextStack();
    return !stack.empty() && stack.back().imageContext && !stack.back().deferred;
}

void UIGraphicsBeginImageContext(CGSize size) {
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
}

CGContextRef UIGraphicsGetCurrentContext() {
    auto& stack = contextStack();
    return stack.empty() ? nullptr : madeContext(stack.back());
}

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    auto& stack = contextStack();
    if (stack.empty() || !stack.back().imageContext) return nullptr;
    const auto& c = madeContext(stack.back());
    if (!c) return nullptr;
    // The pixels are copied because the context stays current and may be drawn into further.
    return UIImage::imageWithPixels(c->pixelWidth(), c->pixelHeight(), c->copyPixels(), c->scale());
}

void UIGraphicsEndImageContext() {
    auto& stack = contextStack();
    if (stack.empty() || !stack.back().imageContext) {
        TLOG_ERROR("UIGraphicsEndImageContext: the current context is not an image context");
        return;
    }
    // A deferred context that nobody asked for goes here without its bitmap ever being made.
    stack.pop_back();
}

std::shared_ptr<UIImage> UIGraphicsGetImageAndEndImageContext(CGContextRef drawnWith) {
    // Lets go of the caller's reference first, so that it does not keep the bitmap shared when the
    // pixels are taken below.
    drawnWith.reset();
    auto& stack = contextStack();
    if (stack.empty() || !stack.back().imageContext) {
        TLOG_ERROR("UIGraphicsGetImageAndEndImageContext: the current context is not an image context");
        return nullptr;
    }
    // A copy, not a reference, since the pop destroys the entry.
    CGContextRef c = madeContext(stack.back());
    stack.pop_back();
    if (!c) return nullptr;
    // The measurements are read before `c` is moved away.
    const int width = c->pixelWidth();
    const int height = c->pixelHeight();
    const CGFloat scale = c->scale();
    // The bitmap goes back to the pool once the picture is let go (uploaded and dropped, as a frame's are).
    auto pixels = std::make_unique<std::vector<std::uint8_t>>(CGContext::takePixels(std::move(c)));
    return UIImage::imageWithPixelStorage(width, height, PixelBufferPool::share(std::move(pixels)), scale);
}

void UIGraphicsPushContext(const CGContextRef& c) {
    // A null context pushes nothing, so it must not be matched by a pop.
    if (c) contextStack().push_back({c, false, std::nullopt});
}

void UIGraphicsPopContext() {
    auto& stack = contextStack();
    if (stack.empty() || stack.back().imageContext) {
        TLOG_ERROR("UIGraphicsPopContext: no pushed context");
        return;
    }
    stack.pop_back();
}

void UIGraphicsSetDefaultScale(CGFloat scale) {
    if (scale > 0 && std::isfinite(scale)) defaultScale = scale;
}

CGFloat UIGraphicsGetDefaultScale() {
    return defaultScale;
}
