/*
 * Builds textures from an image or a node and works out their size and pixels on demand. An image
 * texture holds its picture from the start, while a node texture records node, area and scale
 * until image() calls the installed rasteriser. Sub-textures are copies that differ in their unit
 * rectangle.
 */
#include "platform/sprite/SKTexture.h"

#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/sprite/SKNode.h"

namespace {
// One rasteriser serves all textures; the local static is constructed on first use, whatever the
// order of static initialisation.
SKTexture::NodeRasterizer& rasterizer() {
    static SKTexture::NodeRasterizer r;
    return r;
}
} // namespace

std::shared_ptr<SKTexture> SKTexture::textureWithImageNamed(const std::string& name) {
    auto image = UIImage::imageNamed(name);
    if (!image) {
        TLOG_WARN("SKTexture: Error loading image resource: \"{}\"", name);
        return nullptr;
    }
    auto texture = std::make_shared<SKTexture>();
    texture->image_ = std::move(image);
    texture->name_ = name;
    return texture;
}

std::shared_ptr<SKTexture> SKTexture::textureWithImage(const std::shared_ptr<UIImage>& image) {
    if (!image) {
        TLOG_ERROR("SKTexture: image is nil...");
        return nullptr;
    }
    auto texture = std::make_shared<SKTexture>();
    texture->image_ = image;
    return texture;
}

std::shared_ptr<SKTexture> SKTexture::textureWithRect(CGRect rect, const std::shared_ptr<SKTexture>& source) {
    if (!source) {
        return nullptr;
    }
    // The copy shares the image or node but has its own filtering mode from here on.
    auto texture = std::make_shared<SKTexture>(*source);
    const CGRect parent = source->rect_;
    // Nested rectangles compose: the right half (0.5, 0, 0.5, 1) of a right half starts at x 0.75
    // with width 0.25.
    texture->rect_ = CGRectMake(parent.origin.x + rect.origin.x * parent.size.width,
                                parent.origin.y + rect.origin.y * parent.size.height,
                                rect.size.width * parent.size.width, rect.size.height * parent.size.height);
    return texture;
}

std::shared_ptr<SKTexture> SKTexture::textureWithNode(const std::shared_ptr<SKNode>& node, CGRect crop,
                                                      CGFloat scale) {
    if (!node) {
        return nullptr;
    }
    auto texture = std::make_shared<SKTexture>();
    texture->node_ = node;
    texture->nodeRect_ = CGRectIsNull(crop) ? node->calculateAccumulatedFrame() : crop;
    // An accumulated frame can itself be null; zero keeps the size finite.
    if (CGRectIsNull(texture->nodeRect_)) {
        texture->nodeRect_ = CGRectZero;
    }
    texture->nodeScale_ = scale > 0 ? scale : 1;
    return texture;
}

CGSize SKTexture::size() const {
    CGSize full = CGSizeZero;
    if (node_) {
        full = nodeRect_.size;
    } else if (image_) {
        full = image_->size();
    }
    return CGSizeMake(full.width * rect_.size.width, full.height * rect_.size.height);
}

// The result is cached, so later changes to the node do not show. A null result is not, and the
// next call tries again.
std::shared_ptr<UIImage> SKTexture::image() const {
    if (!image_ && node_ && rasterizer()) {
        image_ = rasterizer()(node_, nodeRect_, nodeScale_);
    }
    return image_;
}

void SKTexture::setNodeRasterizer(NodeRasterizer r) {
    rasterizer() = std::move(r);
}
