#pragma once
// Lays a tree of layers over every picture an export writes: the composed video picture becomes the contents
// of one layer of the tree (stretched to its bounds) and the whole tree is drawn as the views draw it
// (contents, opacity, masking, shape sublayers and sublayers' views, back to front), with Cairo.
//
// The layers are plain CALayers: the layers of views that are in no window, built for the export.
//
//     auto parent = std::make_shared<UIView>(CGRectMake(0, 0, w, h));
//     auto video = std::make_shared<UIView>(CGRectMake(0, 0, w, h));
//     parent->addSubview(video); parent->addSubview(overlay);
//     videoComposition->setAnimationTool(AVVideoCompositionCoreAnimationTool::
//         videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayer(video->layer(), parent->layer()));
//
// Frames are in the render size's points with the origin at the top left, as views place them (the
// platform's export puts the origin at the bottom left; a tree of full-size layers looks the same either
// way). Build the tree before the export starts and leave it unchanged while it runs: the export's worker
// draws it and sets the video layer's contents.

#include "platform/graphics/CGContext.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>

class CALayer;
class UIView;

class AVVideoCompositionCoreAnimationTool {
public:
    // The tool keeps both layers' views alive; nullptr, logged, when the video layer is not in the tree
    // under `inLayer`.
    static std::shared_ptr<AVVideoCompositionCoreAnimationTool>
    videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayer(CALayer& videoLayer, CALayer& inLayer);

    CALayer& videoLayer() const;
    CALayer& parentLayer() const;

    // Draws the tree with `video` (premultiplied BGRA words, rows of `stride` bytes, `width` × `height`
    // pixels showing the render size) in the video layer. Returns the drawn picture in the same layout, rows
    // of
    // `*resultStride` bytes, valid until the next render; nullptr for an empty size.
    const std::uint8_t* render(const std::uint8_t* video, int stride, CGSize renderSize, int width,
                               int height, int* resultStride);
    // Forgets what was kept of the tree between pictures: an export calls it before its first one, so that
    // a tree changed since the last export is drawn as it is now.
    void resetRendering();

private:
    std::shared_ptr<UIView> videoView_;
    std::shared_ptr<UIView> parentView_;
    CGContextRef canvas_;
    // A still tree over a video that fills the picture is drawn once, onto a clear plate laid over each
    // picture.
    CGContextRef plate_;
};
