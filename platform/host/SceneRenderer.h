#pragma once
// Adds what an SKView shows to a frame's render list: its scene's nodes in SpriteKit's draw order (sprites
// with their textures and colour blend, labels and shapes rasterised once per content change, emitter
// particles, crop nodes as stencil masks), the scene mapped into the view by its scale mode with the origin
// at the bottom left, and the outgoing scene cross-fading during a transition.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"

class ContentCache;
class RenderList;
class SKNode;
class SKView;
struct SKDrawItem;

class SceneRenderer {
public:
    explicit SceneRenderer(ContentCache& cache) : cache_(cache) {}

    // `viewTransform` maps the view's bounds (origin at its top left) to points; `scale` is pixels per point.
    void addView(RenderList& list, const SKView& view, const CGAffineTransform& viewTransform, CGFloat alpha,
                 CGFloat scale);
    // A node with its descendants; `parentTransform` maps the node's parent's space to points.
    void addNodeTree(RenderList& list, const std::shared_ptr<SKNode>& node,
                     const CGAffineTransform& parentTransform, CGFloat alpha, CGFloat scale);

private:
    void addItems(RenderList& list, const std::vector<SKDrawItem>& items, std::size_t begin, std::size_t end,
                  const CGAffineTransform& base, CGFloat alpha, CGFloat contentScale);
    void addContent(RenderList& list, const SKDrawItem& item, const CGAffineTransform& base,
                    const CGAffineTransform& transform, CGFloat alpha, CGFloat contentScale);

    ContentCache& cache_;
};
