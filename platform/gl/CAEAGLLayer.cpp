#include "platform/gl/CAEAGLLayer.h"

#include "platform/graphics/UIImage.h"
#include "platform/ui/UIView.h"

CAEAGLLayer::CAEAGLLayer(UIView& view) : CALayer(view) {}

CGFloat CAEAGLLayer::contentsScale() const {
    return delegate().contentScaleFactor();
}

void CAEAGLLayer::present(std::shared_ptr<UIImage> image) {
    presented_ = std::move(image);
    // A new content version, so that the host draws a new frame.
    delegate().setNeedsDisplay();
}
