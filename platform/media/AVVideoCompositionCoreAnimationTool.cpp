#include "platform/media/AVVideoCompositionCoreAnimationTool.h"

#include "platform/graphics/UIImage.h"

#include <cairo.h>

#include <algorithm>

void CAStandaloneLayer::addSublayer(std::shared_ptr<CAStandaloneLayer> layer) {
    if (!layer || layer.get() == this) return;
    sublayers_.push_back(std::move(layer));
}

std::shared_ptr<AVVideoCompositionCoreAnimationTool>
AVVideoCompositionCoreAnimationTool::videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayer(
    std::shared_ptr<CAStandaloneLayer> videoLayer, std::shared_ptr<CAStandaloneLayer> inLayer) {
    auto tool = std::make_shared<AVVideoCompositionCoreAnimationTool>();
    tool->videoLayer_ = std::move(videoLayer);
    tool->parentLayer_ = std::move(inLayer);
    return tool;
}

AVVideoCompositionCoreAnimationTool::~AVVideoCompositionCoreAnimationTool() {
    for (auto& entry : surfaces_)
        cairo_surface_destroy(entry.second);
}

cairo_surface_t* AVVideoCompositionCoreAnimationTool::contentsSurface(const UIImage& image) {
    std::lock_guard lock(mutex_);
    for (auto& entry : surfaces_)
        if (entry.first == &image) return entry.second;
    int width = image.pixelWidth(), height = image.pixelHeight();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    const auto& rgba = image.pixels();
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    if (data && rgba.size() >= std::size_t(width) * std::size_t(height) * 4) {
        // Premultiplied RGBA to Cairo's premultiplied BGRA words.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* from = rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
                std::uint8_t* to = data + std::size_t(y) * std::size_t(stride) + std::size_t(x) * 4;
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
                to[3] = from[3];
            }
    }
    cairo_surface_mark_dirty(surface);
    surfaces_.emplace_back(&image, surface);
    return surface;
}

void AVVideoCompositionCoreAnimationTool::render(cairo_t* target, cairo_surface_t* video, CGSize renderSize,
                                                 int width, int height) {
    if (!parentLayer_ || renderSize.width <= 0 || renderSize.height <= 0) return;
    cairo_save(target);
    cairo_set_operator(target, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(target, 0, 0, 0);
    cairo_paint(target);
    cairo_set_operator(target, CAIRO_OPERATOR_OVER);
    cairo_scale(target, width / renderSize.width, height / renderSize.height);
    renderLayer(target, *parentLayer_, video, renderSize.height, 1);
    cairo_restore(target);
}

void AVVideoCompositionCoreAnimationTool::renderLayer(cairo_t* cr, const CAStandaloneLayer& layer,
                                                      cairo_surface_t* video, CGFloat parentHeight,
                                                      float opacity) {
    opacity *= std::clamp(layer.opacity(), 0.0f, 1.0f);
    CGRect frame = layer.frame();
    if (opacity <= 0 || frame.size.width <= 0 || frame.size.height <= 0) return;
    cairo_save(cr);
    // The origin at the bottom left: the frame's top edge is measured down from the parent's height.
    cairo_translate(cr, frame.origin.x, parentHeight - frame.origin.y - frame.size.height);
    if (layer.masksToBounds()) {
        cairo_rectangle(cr, 0, 0, frame.size.width, frame.size.height);
        cairo_clip(cr);
    }
    cairo_surface_t* picture = nullptr;
    if (&layer == videoLayer_.get())
        picture = video;
    else if (layer.contents())
        picture = contentsSurface(*layer.contents());
    if (picture) {
        int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
        if (w > 0 && h > 0) {
            cairo_save(cr);
            cairo_scale(cr, frame.size.width / w, frame.size.height / h);
            cairo_set_source_surface(cr, picture, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, opacity);
            cairo_restore(cr);
        }
    }
    for (const auto& sublayer : layer.sublayers())
        if (sublayer) renderLayer(cr, *sublayer, video, frame.size.height, opacity);
    cairo_restore(cr);
}
