#pragma once
// Layout debugging helpers of sprites. The frame drawing is switched off: it draws nothing.

#include "platform/graphics/CGPath.h"
#include "platform/graphics/Geometry.h"

class SKSpriteNode;

namespace SKSpriteNodeDebugDraw {

// Rescales the position from a 480 x 320 design space to the main screen's bounds.
void fixPosition(SKSpriteNode& sprite);
// Hands the centred rectangle of that size, in the sprite's own space, to attachDebugFrameFromPath.
void attachDebugRectWithSize(SKSpriteNode& sprite, CGSize size);
// No effect.
void attachDebugFrameFromPath(SKSpriteNode& sprite, const CGPath& path);

} // namespace SKSpriteNodeDebugDraw
