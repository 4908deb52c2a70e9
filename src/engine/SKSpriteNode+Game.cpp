/*
 * Builds sprites from layout records and, in the forms that take a parent, positions and attaches
 * them. The creating forms go through build, which allocates a sprite and hands it to place; the
 * placing initialisers call place on an existing sprite. In place, initialisation comes first
 * because the position depends on the sprite's size and anchor, and attaching comes last, so a
 * failure leaves the parent untouched.
 */
#include "engine/SKSpriteNode+Game.h"

#include <optional>

#include "engine/SKNode+Game.h"
#include "foundation/FolderConstants.h"
#include "foundation/LookUp.h"
#include "foundation/UIImage+Encryption.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"

namespace SKSpriteNodeGame {

namespace {

// An encrypted name is looked up in the image folder alone, with no fallback to the bundle. A
// plain name that neither place knows gives nullptr, which the caller turns into a clear sprite.
std::shared_ptr<SKTexture> textureNamed(const std::string& name, bool encrypted) {
    if (encrypted) {
        return SKTexture::textureWithImage(
            UIImageEncryption::encryptedImageNamed(name, FolderConstants::imageDirectory()));
    }
    // Asked first so that a name found only in the image folder does not log the bundle's miss.
    if (UIImage::imageNamed(name)) return SKTexture::textureWithImageNamed(name);
    if (auto image = LookUp::imageNamed(name)) return SKTexture::textureWithImage(image);
    return nullptr;
}

// An absent height means the parent's own height is used, while a given 0 counts as a real height.
// Without a parent the result is false, yet the sprite has already been initialised from the
// record.
bool place(const std::shared_ptr<SKSpriteNode>& self, const std::shared_ptr<const UIInfo>& info,
           const std::shared_ptr<SKNode>& parent, std::optional<long> height, bool encrypted) {
    if (!self || !initWithInfo(*self, info, encrypted)) return false;
    if (!parent) {
        TLOG_ERROR("parent is nil when adding sprite...");
        return false;
    }
    const CGRect rect = info->imageRect();
    // With height 100, a rectangle at y 10 and 20 high has its bottom edge at 70, before the
    // anchors are applied.
    self->setPosition(height ? SKNodeGame::nodePosition(*self, rect, *parent, CGFloat(*height))
                             : SKNodeGame::nodePosition(*self, rect, *parent));
    parent->addChild(self);
    return true;
}

// On failure the new sprite is released and nullptr returned, so callers must check the result
// before using it.
std::shared_ptr<SKSpriteNode> build(const std::shared_ptr<const UIInfo>& info,
                                    const std::shared_ptr<SKNode>& parent, std::optional<long> height,
                                    bool encrypted) {
    auto sprite = std::make_shared<SKSpriteNode>();
    return place(sprite, info, parent, height, encrypted) ? sprite : nullptr;
}

} // namespace

bool initWithInfo(SKSpriteNode& self, const std::shared_ptr<const UIInfo>& info, bool encrypted) {
    if (!info) {
        TLOG_ERROR("UIInfo is nil...");
        return false;
    }
    const CGSize size = info->imageRect().size;
    // White is the default beside a texture; the branch without an image name defaults to clear
    // instead, so a record with neither image nor colour takes up its space invisibly.
    const UIColor color = info->color().value_or(UIColor::whiteColor());
    // A ready texture wins over an image name, and the encrypted flag then plays no part.
    if (info->texture()) return self.initWithTexture(info->texture(), color, size);
    if (!info->imageName())
        return self.initWithTexture(nullptr, info->color().value_or(UIColor::clearColor()), size);
    auto texture = textureNamed(*info->imageName(), encrypted);
    if (!texture) {
        // Nothing to show: a clear rectangle keeps the layout without painting a block of colour.
        TLOG_WARN("Image[{}] not found for sprite...", *info->imageName());
        return self.initWithTexture(nullptr, UIColor::clearColor(), size);
    }
    return self.initWithTexture(texture, color, size);
}

bool initWithInfo(const std::shared_ptr<SKSpriteNode>& self, const std::shared_ptr<const UIInfo>& info,
                  const std::shared_ptr<SKNode>& parent) {
    return place(self, info, parent, std::nullopt, false);
}

bool initWithInfo(const std::shared_ptr<SKSpriteNode>& self, const std::shared_ptr<const UIInfo>& info,
                  const std::shared_ptr<SKNode>& parent, bool encrypted) {
    return place(self, info, parent, std::nullopt, encrypted);
}

// The height is in the parent's points and replaces only the value used to flip y; the parent
// itself is not resized.
bool initWithInfo(const std::shared_ptr<SKSpriteNode>& self, const std::shared_ptr<const UIInfo>& info,
                  const std::shared_ptr<SKNode>& parent, long height, bool encrypted) {
    return place(self, info, parent, height, encrypted);
}

std::shared_ptr<SKSpriteNode> spriteNodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                 const std::shared_ptr<SKNode>& parent) {
    return build(info, parent, std::nullopt, false);
}

std::shared_ptr<SKSpriteNode> spriteNodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                 const std::shared_ptr<SKNode>& parent, bool encrypted) {
    return build(info, parent, std::nullopt, encrypted);
}

// A bool as third argument selects the encrypted form instead, so a height must be passed as an
// integer.
std::shared_ptr<SKSpriteNode> spriteNodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                 const std::shared_ptr<SKNode>& parent, long height) {
    return build(info, parent, height, false);
}

std::shared_ptr<SKSpriteNode> spriteNodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                 const std::shared_ptr<SKNode>& parent, long height,
                                                 bool encrypted) {
    return build(info, parent, height, encrypted);
}

} // namespace SKSpriteNodeGame
