#pragma once
// Adds what an SKView shows to a frame's render list: its scene's nodes in SpriteKit's draw order (sprites
// with their textures and colour blend, labels and shapes rasterised once per content change, emitter
// particles, crop nodes as stencil masks), the scene mapped into the view by its scale mode with the origin
// at the bottom left, and the outgoing scene cross-fading during a transition. At 2 or more pixels a point, a
// turned shape that has held still since the last frame is rasterised turned, upright on the frame's pixels,
// so that it is drawn texel for pixel instead of sampled turned. A node wholly outside what can be seen (the
// frame, the view) gives nothing: its picture is neither rasterised nor uploaded until it comes into sight.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Geometry.h"

class ContentCache;
class RenderList;
class SKEmitterNode;
class SKLabelNode;
class SKNode;
class SKScene;
class SKShapeNode;
class SKSpriteNode;
class SKView;
struct SKDrawItem;

class SceneRenderer {
public:
    explicit SceneRenderer(ContentCache& cache) : cache_(cache) {}

    // Starts a frame of `frame` points: what the last one placed is what a node's placement is compared with.
    void beginFrame(CGSize frame);

    // `viewTransform` maps the view's bounds (origin at its top left) to points; `scale` is pixels per point.
    void addView(RenderList& list, const SKView& view, const CGAffineTransform& viewTransform, CGFloat alpha,
                 CGFloat scale);
    // A node with its descendants, onto a picture of `size` points; `parentTransform` maps the node's
    // parent's space to those points.
    void addNodeTree(RenderList& list, const std::shared_ptr<SKNode>& node,
                     const CGAffineTransform& parentTransform, CGFloat alpha, CGFloat scale, CGSize size);

private:
    void addItems(RenderList& list, const std::vector<SKDrawItem>& items, std::size_t begin, std::size_t end,
                  const CGAffineTransform& base, CGFloat alpha, CGFloat contentScale);
    // The node's own picture, by its kind: `transform` maps its space to points, `base` its scene's.
    void addContent(RenderList& list, const SKDrawItem& item, const CGAffineTransform& base,
                    const CGAffineTransform& transform, CGFloat alpha, CGFloat contentScale);
    void addSprite(RenderList& list, const SKSpriteNode& sprite, const CGAffineTransform& transform,
                   CGFloat alpha);
    void addLabel(RenderList& list, const SKLabelNode& label, const CGAffineTransform& transform,
                  CGFloat alpha, CGFloat contentScale);
    void addShape(RenderList& list, const SKShapeNode& shape, const CGAffineTransform& transform,
                  CGFloat alpha, CGFloat contentScale);
    // Particles live in the emitter's particle space node, placed from the scene's `base`.
    void addEmitter(RenderList& list, SKEmitterNode& emitter, const CGAffineTransform& base,
                    const CGAffineTransform& transform, CGFloat alpha);

    // A turned shape rasterised turned, onto an unturned quad of the frame's pixels. One such picture is
    // rasterised a frame: false (nothing added) for another not drawn yet, which is drawn unturned and
    // sampled turned, as while it turns, until a later frame. Shapes coming to rest together (a level's
    // pieces) would otherwise each cost the same frame a picture and a texture.
    bool addTurnedShape(RenderList& list, const SKShapeNode& shape, CGRect rect,
                        const CGAffineTransform& transform, CGFloat alpha);
    using Placement = std::array<CGFloat, 6>; // a node's transform to points, as a, b, c, d, tx, ty
    // Records where the node is drawn now; true when the last frame drew it in the same place.
    bool heldStill(const SKNode* node, const CGAffineTransform& transform);
    // Whether (0, 0, size) under `transform` lies wholly outside what can be seen.
    bool outOfSight(const CGAffineTransform& transform, CGSize size) const;
    // Where the label's glyphs ink, from the top left of its line (points, y down); empty for none.
    CGRect labelInk(const SKLabelNode& label);

    ContentCache& cache_;
    CGFloat scale_ = 1;             // pixels per point of the frame being built
    CGRect visible_ = CGRectNull;   // in points: the frame, within the view being added
    bool turnedRasterised_ = false; // a turned shape's picture was rasterised this frame
    // Only addresses are kept, never dereferenced: a new node at a freed one's address costs at most one
    // picture drawn too early.
    std::unordered_map<const SKNode*, Placement> placed_, lastPlaced_;
    // The scene each view showed, this frame and the last (addresses only, as above).
    std::unordered_map<const SKView*, const SKScene*> shown_, lastShown_;
    static constexpr std::size_t kInksKept = 512;
    std::unordered_map<std::string, CGRect> inks_; // by font, size and text
};
