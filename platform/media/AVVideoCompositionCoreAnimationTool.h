#pragma once
// Lays a tree of layers over every picture an export writes: the composed video picture is shown in one
// layer of the tree (stretched to its frame) and the other layers, with their contents (stretched to their
// frames) and opacity, are drawn in order, back to front, with Cairo.
//
//     auto parent = CAStandaloneLayer::layer(), video = CAStandaloneLayer::layer();
//     parent->setFrame({0, 0, w, h}); video->setFrame({0, 0, w, h});
//     parent->addSublayer(video); parent->addSublayer(overlay);
//     videoComposition->setAnimationTool(AVVideoCompositionCoreAnimationTool::
//         videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayer(video, parent));
//
// Frames are in the render size's points with the origin at the bottom left, as the platform's export
// places them.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class UIImage;
struct _cairo;
struct _cairo_surface;

// A layer that belongs to no view: a frame, contents, an opacity and sublayers. Build it before the export
// starts and leave it unchanged while it runs.
class CAStandaloneLayer {
public:
    static std::shared_ptr<CAStandaloneLayer> layer() { return std::make_shared<CAStandaloneLayer>(); }

    CGRect frame() const { return frame_; }
    void setFrame(CGRect frame) { frame_ = frame; }
    const std::shared_ptr<UIImage>& contents() const { return contents_; }
    void setContents(std::shared_ptr<UIImage> image) { contents_ = std::move(image); }
    float opacity() const { return opacity_; }
    void setOpacity(float opacity) { opacity_ = opacity; }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks) { masksToBounds_ = masks; }
    // Back to front.
    const std::vector<std::shared_ptr<CAStandaloneLayer>>& sublayers() const { return sublayers_; }
    void addSublayer(std::shared_ptr<CAStandaloneLayer> layer);

private:
    CGRect frame_;
    std::shared_ptr<UIImage> contents_;
    float opacity_ = 1;
    bool masksToBounds_ = false;
    std::vector<std::shared_ptr<CAStandaloneLayer>> sublayers_;
};

class AVVideoCompositionCoreAnimationTool {
public:
    static std::shared_ptr<AVVideoCompositionCoreAnimationTool>
    videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayer(std::shared_ptr<CAStandaloneLayer> videoLayer,
                                                                    std::shared_ptr<CAStandaloneLayer> inLayer);
    ~AVVideoCompositionCoreAnimationTool();

    const std::shared_ptr<CAStandaloneLayer>& videoLayer() const { return videoLayer_; }
    const std::shared_ptr<CAStandaloneLayer>& parentLayer() const { return parentLayer_; }

    // Draws the tree into `target` (a Cairo context over a picture of `width` × `height` pixels showing the
    // render size `renderSize`), with `video` (a Cairo image surface of the composed picture) in the video
    // layer. The parent layer's own frame places the tree.
    void render(_cairo* target, _cairo_surface* video, CGSize renderSize, int width, int height);

private:
    void renderLayer(_cairo* cr, const CAStandaloneLayer& layer, _cairo_surface* video, CGFloat parentHeight,
                     float opacity);
    _cairo_surface* contentsSurface(const UIImage& image);

    std::shared_ptr<CAStandaloneLayer> videoLayer_;
    std::shared_ptr<CAStandaloneLayer> parentLayer_;
    std::mutex mutex_; // the contents' surfaces, made on the export's worker
    std::vector<std::pair<const UIImage*, _cairo_surface*>> surfaces_;
};
