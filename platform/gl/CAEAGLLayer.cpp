#include "platform/gl/CAEAGLLayer.h"

#include "platform/graphics/UIImage.h"
#include "platform/ui/UIView.h"

namespace {

// A host draws after every few presents at most; one that fell further behind reads the whole picture.
constexpr std::size_t kRememberedChanges = 64;

} // namespace

CAEAGLLayer::CAEAGLLayer(UIView& view) : CALayer(view) {}

CGFloat CAEAGLLayer::contentsScale() const {
    return delegate().contentScaleFactor();
}

const std::shared_ptr<UIImage>& CAEAGLLayer::presentedImage() const {
    if (pendingRead_) {
        auto read = std::move(pendingRead_);
        pendingRead_ = nullptr;
        // A drawable gone with its context leaves the picture before it.
        if (auto image = read(std::nullopt)) presented_ = std::move(image);
    }
    return presented_;
}

void CAEAGLLayer::present(std::shared_ptr<UIImage> image) {
    pendingRead_ = nullptr;
    reader_ = nullptr;
    presentedPixels_ = CGSizeZero;
    presented_ = std::move(image);
    presented(std::nullopt);
}

void CAEAGLLayer::present(DrawableReader read, std::optional<CGRect> changed, CGSize pixelSize) {
    pendingRead_ = read;
    reader_ = std::move(read);
    presentedPixels_ = pixelSize.width > 0 && pixelSize.height > 0 ? pixelSize : CGSizeZero;
    presented(changed);
}

void CAEAGLLayer::presented(std::optional<CGRect> changed) {
    ++presents_;
    if (replaced_) changed.reset();
    replaced_ = false;
    if (changed) *changed = CGRectIsEmpty(*changed) ? CGRectZero : CGRectStandardize(*changed);
    changes_.push_back(changed);
    if (changes_.size() > kRememberedChanges) changes_.pop_front();
    // A new content version, so that the host draws a new frame.
    delegate().setNeedsDisplay();
}

void CAEAGLLayer::drawableReplaced() {
    replaced_ = true;
}

std::optional<CGRect> CAEAGLLayer::changedSince(std::uint64_t count) const {
    if (count > presents_) return std::nullopt;
    const std::uint64_t since = presents_ - count;
    if (since > changes_.size()) return std::nullopt;
    CGRect changed = CGRectZero;
    for (auto it = changes_.end() - std::ptrdiff_t(since); it != changes_.end(); ++it) {
        if (!*it) return std::nullopt;
        if (CGRectIsEmpty(**it)) continue;
        changed = CGRectIsEmpty(changed) ? **it : CGRectUnion(changed, **it);
    }
    return changed;
}

std::shared_ptr<UIImage> CAEAGLLayer::readPresented(CGRect pixels) const {
    if (!reader_) return nullptr;
    return reader_(pixels);
}

std::shared_ptr<UIImage> CAEAGLLayer::readPresented() const {
    // Read already (or handed over as an image): that picture is the present's.
    if (!pendingRead_) return presented_;
    if (auto image = pendingRead_(std::nullopt)) return image;
    return presentedImage();
}
