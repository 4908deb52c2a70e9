#pragma once
// A texture: an image of the bundle, a UIImage, a rectangle of another texture, or a node rendered by the
// view. Node textures keep the node and are rasterised on first use by the host's renderer.

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

class SKNode;
class UIImage;

enum class SKTextureFilteringMode { Nearest, Linear };

class SKTexture {
public:
    // nullptr (with a warning) when the bundle has no such image.
    static std::shared_ptr<SKTexture> textureWithImageNamed(const std::string& name);
    // nullptr for a null image.
    static std::shared_ptr<SKTexture> textureWithImage(const std::shared_ptr<UIImage>& image);
    // `rect` in the unit coordinate space of `texture` (0...1, origin bottom left).
    static std::shared_ptr<SKTexture> textureWithRect(CGRect rect, const std::shared_ptr<SKTexture>& texture);
    // The node's content within `crop` (the node's accumulated frame in its own parent's space when empty).
    static std::shared_ptr<SKTexture> textureWithNode(const std::shared_ptr<SKNode>& node,
                                                      CGRect crop = CGRectNull, CGFloat scale = 1);

    // Size in points.
    CGSize size() const;
    // Unit rectangle within the source image.
    CGRect textureRect() const { return rect_; }
    SKTextureFilteringMode filteringMode() const { return filteringMode_; }
    void setFilteringMode(SKTextureFilteringMode mode) { filteringMode_ = mode; }

    // The source image (rasterising a node texture through the installed rasteriser); nullptr if none.
    std::shared_ptr<UIImage> image() const;
    // For a node texture: the node, the area rendered (in the node's parent space) and the pixel scale.
    std::shared_ptr<SKNode> sourceNode() const { return node_; }
    CGRect sourceRect() const { return nodeRect_; }
    CGFloat sourceScale() const { return nodeScale_; }
    const std::string& imageName() const { return name_; }

    // Renders a node into an image of `rect` (parent space) at `scale`; set by the host's renderer.
    using NodeRasterizer =
        std::function<std::shared_ptr<UIImage>(const std::shared_ptr<SKNode>&, CGRect, CGFloat)>;
    static void setNodeRasterizer(NodeRasterizer rasterizer);

    SKTexture() = default;

private:
    mutable std::shared_ptr<UIImage> image_;
    std::shared_ptr<SKTexture> parent_; // textureWithRect source
    std::shared_ptr<SKNode> node_;
    CGRect nodeRect_ = CGRectZero;
    CGFloat nodeScale_ = 1;
    CGRect rect_ = CGRectMake(0, 0, 1, 1);
    std::string name_;
    SKTextureFilteringMode filteringMode_ = SKTextureFilteringMode::Linear;
};
