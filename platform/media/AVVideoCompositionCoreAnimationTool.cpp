#include "platform/media/AVVideoCompositionCoreAnimationTool.h"

#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIView.h"

#include <cairo.h>

#include <cstring>
#include <typeinfo>
#include <vector>

std::shared_ptr<AVVideoCompositionCoreAnimationTool>
AVVideoCompositionCoreAnimationTool::videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayer(
    CALayer& videoLayer, CALayer& inLayer) {
    auto videoView = videoLayer.delegate().weak_from_this().lock();
    auto parentView = inLayer.delegate().weak_from_this().lock();
    if (!videoView || !parentView || !videoView->isDescendantOfView(parentView.get())) {
        TLOG_ERROR("AVVideoCompositionCoreAnimationTool: the video layer is not in the parent layer's tree");
        return nullptr;
    }
    auto tool = std::make_shared<AVVideoCompositionCoreAnimationTool>();
    tool->videoView_ = std::move(videoView);
    tool->parentView_ = std::move(parentView);
    return tool;
}

CALayer& AVVideoCompositionCoreAnimationTool::videoLayer() const {
    return videoView_->layer();
}

CALayer& AVVideoCompositionCoreAnimationTool::parentLayer() const {
    return parentView_->layer();
}

namespace {

// Whether the video fills the canvas under everything else of the tree: the parent is a plain view that
// draws nothing of its own, and the video is its first subview over all of it, untouched by opacity or
// transform. The picture then goes straight into the canvas instead of through an image.
bool videoIsTheBackground(const UIView& parent, const UIView& video, CGSize renderSize) {
    if (typeid(parent) != typeid(UIView) || parent.subviews().empty() ||
        parent.subviews().front().get() != &video)
        return false;
    const CALayer& p = parent.layer();
    const CALayer& v = video.layer();
    const CGRect full{0, 0, renderSize.width, renderSize.height};
    return !p.contents() && p.backgroundColor().alpha() <= 0 && p.cornerRadius() <= 0 && p.bounds() == full &&
           !p.hasAnimations() && !v.hasAnimations() && parent.alpha() >= 1 && video.alpha() >= 1 &&
           !parent.isHidden() && !video.isHidden() && CGAffineTransformIsIdentity(video.transform()) &&
           v.frame() == full && v.bounds() == CGRect{0, 0, renderSize.width, renderSize.height} &&
           !v.contents() && video.subviews().empty() && v.sublayers().empty();
}

// Whether everything of the tree but the video can be drawn once and laid over each picture: plain views
// only (a view of its own class may draw differently each time), no standalone layers (their blend modes
// may not lay over the video as plain drawing does), nothing animated.
bool treeIsStill(const UIView& view, const UIView& video) {
    if (&view == &video) return true;
    if (typeid(view) != typeid(UIView) || !view.layer().sublayers().empty() || view.layer().hasAnimations())
        return false;
    for (const auto& sub : view.subviews())
        if (!treeIsStill(*sub, video)) return false;
    return true;
}

cairo_surface_t* toolSurfaceOf(const CGContextRef& context) {
    return cairo_image_surface_create_for_data(static_cast<unsigned char*>(CGBitmapContextGetData(context)),
                                               CAIRO_FORMAT_ARGB32, CGBitmapContextGetWidth(context),
                                               CGBitmapContextGetHeight(context),
                                               int(CGBitmapContextGetBytesPerRow(context)));
}

} // namespace

void AVVideoCompositionCoreAnimationTool::resetRendering() {
    plate_ = nullptr;
}

const std::uint8_t* AVVideoCompositionCoreAnimationTool::render(const std::uint8_t* video, int stride,
                                                                CGSize renderSize, int width, int height,
                                                                int* resultStride) {
    if (!video || width <= 0 || height <= 0 || renderSize.width <= 0 || renderSize.height <= 0)
        return nullptr;
    if (!canvas_ || CGBitmapContextGetWidth(canvas_) != width || CGBitmapContextGetHeight(canvas_) != height)
        canvas_ = CGBitmapContextCreate(width, height);
    if (!canvas_) return nullptr;
    auto* bytes = static_cast<std::uint8_t*>(CGBitmapContextGetData(canvas_));
    const std::size_t rowBytes = CGBitmapContextGetBytesPerRow(canvas_);

    const bool background = videoIsTheBackground(*parentView_, *videoView_, renderSize);
    if (background && treeIsStill(*parentView_, *videoView_)) {
        if (!plate_ || CGBitmapContextGetWidth(plate_) != width ||
            CGBitmapContextGetHeight(plate_) != height) {
            plate_ = CGBitmapContextCreate(width, height);
            if (!plate_) return nullptr;
            videoView_->setHidden(true);
            CGContextSaveGState(plate_);
            CGContextScaleCTM(plate_, width / renderSize.width, height / renderSize.height);
            parentView_->layer().renderInContext(plate_);
            CGContextRestoreGState(plate_);
            videoView_->setHidden(false);
        }
        for (int y = 0; y < height; ++y)
            std::memcpy(bytes + std::size_t(y) * rowBytes, video + std::size_t(y) * std::size_t(stride),
                        std::size_t(width) * 4);
        cairo_surface_t* target = toolSurfaceOf(canvas_);
        cairo_surface_t* plate = toolSurfaceOf(plate_);
        cairo_t* cr = cairo_create(target);
        cairo_set_source_surface(cr, plate, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(plate);
        cairo_surface_flush(target);
        cairo_surface_destroy(target);
        if (resultStride) *resultStride = int(rowBytes);
        return bytes;
    }
    if (background) {
        for (int y = 0; y < height; ++y)
            std::memcpy(bytes + std::size_t(y) * rowBytes, video + std::size_t(y) * std::size_t(stride),
                        std::size_t(width) * 4);
        videoView_->setHidden(true);
    } else {
        // The composed picture as the video layer's contents: premultiplied BGRA words to premultiplied RGBA.
        std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* from = video + std::size_t(y) * std::size_t(stride);
            std::uint8_t* to = rgba.data() + std::size_t(y) * std::size_t(width) * 4;
            for (int x = 0; x < width; ++x, from += 4, to += 4) {
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
                to[3] = from[3];
            }
        }
        videoView_->layer().setContents(UIImage::imageWithPixels(width, height, std::move(rgba), 1));
        // Black under the tree, as the platform's export renders on an opaque background.
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(bytes + std::size_t(y) * rowBytes);
            for (int x = 0; x < width; ++x)
                row[x] = 0xff000000u;
        }
    }
    CGContextSaveGState(canvas_);
    CGContextScaleCTM(canvas_, width / renderSize.width, height / renderSize.height);
    parentView_->layer().renderInContext(canvas_);
    CGContextRestoreGState(canvas_);
    // The next picture replaces it; none is kept between exports.
    if (background)
        videoView_->setHidden(false);
    else
        videoView_->layer().setContents(nullptr);
    bytes = static_cast<std::uint8_t*>(CGBitmapContextGetData(canvas_));
    if (resultStride) *resultStride = int(rowBytes);
    return bytes;
}
