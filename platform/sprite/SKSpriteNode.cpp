/*
 * Builds sprites from an image, a texture or a plain colour and gives the rectangle they cover.
 * Every factory makes an empty node and fills it through initWithTexture, directly or by way of
 * initWithImageNamed, so texture, colour and size are set together in one place.
 */
#include "platform/sprite/SKSpriteNode.h"

#include "platform/sprite/SKTexture.h"

SKSpriteNode::SKSpriteNode() = default;

std::shared_ptr<SKSpriteNode> SKSpriteNode::spriteNodeWithImageNamed(const std::string& name) {
    auto sprite = std::make_shared<SKSpriteNode>();
    sprite->initWithImageNamed(name);
    return sprite;
}

std::shared_ptr<SKSpriteNode> SKSpriteNode::spriteNodeWithTexture(const std::shared_ptr<SKTexture>& texture) {
    auto sprite = std::make_shared<SKSpriteNode>();
    // With no explicit size the sprite takes the texture's; a null texture gives a zero size.
    sprite->initWithTexture(texture, UIColor::whiteColor(), texture ? texture->size() : CGSizeZero);
    return sprite;
}

std::shared_ptr<SKSpriteNode> SKSpriteNode::spriteNodeWithTexture(const std::shared_ptr<SKTexture>& texture,
                                                                  CGSize size) {
    auto sprite = std::make_shared<SKSpriteNode>();
    sprite->initWithTexture(texture, UIColor::whiteColor(), size);
    return sprite;
}

std::shared_ptr<SKSpriteNode> SKSpriteNode::spriteNodeWithColor(const UIColor& color, CGSize size) {
    auto sprite = std::make_shared<SKSpriteNode>();
    sprite->initWithTexture(nullptr, color, size);
    return sprite;
}

bool SKSpriteNode::initWithTexture(const std::shared_ptr<SKTexture>& texture, const UIColor& color,
                                   CGSize size) {
    texture_ = texture;
    color_ = color;
    size_ = size;
    return true;
}

bool SKSpriteNode::initWithImageNamed(const std::string& name) {
    auto texture = SKTexture::textureWithImageNamed(name);
    return initWithTexture(texture, UIColor::whiteColor(), texture ? texture->size() : CGSizeZero);
}

// The anchor is the point of the rectangle that lies at the node's origin: with the default (0.5,
// 0.5), a 40 x 20 sprite starts at (-20, -10).
CGRect SKSpriteNode::contentRect() const {
    return CGRectMake(-anchorPoint_.x * size_.width, -anchorPoint_.y * size_.height, size_.width,
                      size_.height);
}
