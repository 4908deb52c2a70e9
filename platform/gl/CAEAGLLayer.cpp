#include "platform/gl/CAEAGLLayer.h"

#include "platform/graphics/UIImage.h"
#include "platform/ui/UIView.h"

CAEAGLLayer::CAEAGLLayer(UIView& view) : CALayer(view) {}

CGFloat CAEAGLLayer::contentsScale() const {
    return delegate().contentScaleFactor();
}

const std::shared_ptr<UIImage>& CAEAGLLayer::presentedImage() const {
    if (pendingRead_) {
        auto read = std::move(pendingRead_);
        pendingRead_ = nullptr;
        // A drawable gone with its context leaves the picture before it.
        if (auto image = read()) presented_ = std::move(image);
    }
    return presented_;
}

void CAEAGLLayer::present(std::shared_ptr<UIImage> image) {
    pendingRead_ = nullptr;
    presented_ = std::move(image);
    // A new content version, so that the host draws a new frame.
    delegate().setNeedsDisplay();
}

void CAEAGLLayer::present(std::function<std::shared_ptr<UIImage>()> read) {
    pendingRead_ = std::move(read);
    // A new content version, so that the host draws a new frame.
    delegate().setNeedsDisplay();
}
