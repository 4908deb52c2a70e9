#pragma once
// Sprites built from layout records, placed by the record's rectangle and added to a parent.
//
// Image sources, first that applies: the record's texture; no image name: a rectangle of the record's
// colour (clear without one); encrypted: the decrypted image of the app's image folder; otherwise the
// bundle image, else the image folder's. The sprite always has the record's size. An image found nowhere
// gives a clear sprite of that size (logged as a warning).
//
// The class-level forms always build a plain SKSpriteNode; subclasses call the initialisers on themselves.

#include <memory>

#include "platform/graphics/Geometry.h"

class SKNode;
class SKSpriteNode;
class UIInfo;

namespace SKSpriteNodeGame {

std::shared_ptr<SKSpriteNode> spriteNodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                 const std::shared_ptr<SKNode>& parent);
std::shared_ptr<SKSpriteNode> spriteNodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                 const std::shared_ptr<SKNode>& parent, bool encrypted);
// `height` takes the place of the parent's frame height.
std::shared_ptr<SKSpriteNode> spriteNodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                 const std::shared_ptr<SKNode>& parent, long height);
std::shared_ptr<SKSpriteNode> spriteNodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                 const std::shared_ptr<SKNode>& parent, long height,
                                                 bool encrypted);
// Whole-number literals pick the height forms, not the encrypted flag.
inline std::shared_ptr<SKSpriteNode> spriteNodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                        const std::shared_ptr<SKNode>& parent, int height) {
    return spriteNodeWithInfo(info, parent, long(height));
}

// The initialisers: false (logged "UIInfo is nil...") without a record; the placing forms add nothing then.
// Builds the sprite only: not placed, not added.
[[nodiscard]] bool initWithInfo(SKSpriteNode& self, const std::shared_ptr<const UIInfo>& info,
                                bool encrypted);
// Builds, places by the parent's frame height and adds to the parent.
[[nodiscard]] bool initWithInfo(const std::shared_ptr<SKSpriteNode>& self,
                                const std::shared_ptr<const UIInfo>& info,
                                const std::shared_ptr<SKNode>& parent);
[[nodiscard]] bool initWithInfo(const std::shared_ptr<SKSpriteNode>& self,
                                const std::shared_ptr<const UIInfo>& info,
                                const std::shared_ptr<SKNode>& parent, bool encrypted);
[[nodiscard]] bool initWithInfo(const std::shared_ptr<SKSpriteNode>& self,
                                const std::shared_ptr<const UIInfo>& info,
                                const std::shared_ptr<SKNode>& parent, long height, bool encrypted);

} // namespace SKSpriteNodeGame
