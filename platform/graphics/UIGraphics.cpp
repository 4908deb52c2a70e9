#include "platform/graphics/UIGraphics.h"

#include <atomic>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"

namespace {

struct Entry {
    CGContextRef context;
    bool imageContext;
};

// Each thread draws into its own stack, as UIKit's image contexts are per thread.
std::vector<Entry>& contextStack() {
    thread_local std::vector<Entry> stack;
    return stack;
}

std::atomic<double> defaultScale{1.0};

} // namespace

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale) {
    if (!(scale > 0) || !std::isfinite(scale)) scale = UIGraphicsGetDefaultScale();
    const double w = std::ceil(size.width * scale - 1e-9), h = std::ceil(size.height * scale - 1e-9);
    if (!(size.width > 0 && size.height > 0) || !std::isfinite(w) || !std::isfinite(h) || w > 1e6 ||
        h > 1e6) {
        TLOG_ERROR("UIGraphicsBeginImageContext() failed to allocate a bitmap context: size={}, scale={}",
                   NSStringFromCGSize(size), scale);
        return;
    }
    auto context = CGContext::create(int(w), int(h), scale, opaque);
    if (!context) return;
    contextStack().push_back({context, true});
}

void UIGraphicsBeginImageContext(CGSize size) {
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
}

CGContextRef UIGraphicsGetCurrentContext() {
    auto& stack = contextStack();
    return stack.empty() ? nullptr : stack.back().context;
}

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    auto& stack = contextStack();
    if (stack.empty() || !stack.back().imageContext) return nullptr;
    const auto& c = stack.back().context;
    return UIImage::imageWithPixels(c->pixelWidth(), c->pixelHeight(), c->copyPixels(), c->scale());
}

void UIGraphicsEndImageContext() {
    auto& stack = contextStack();
    if (stack.empty() || !stack.back().imageContext) {
        TLOG_ERROR("UIGraphicsEndImageContext: the current context is not an image context");
        return;
    }
    stack.pop_back();
}

void UIGraphicsPushContext(const CGContextRef& c) {
    if (c) contextStack().push_back({c, false});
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
