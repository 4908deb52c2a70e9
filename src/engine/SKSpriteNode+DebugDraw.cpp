/*
 * Rescales sprite positions to the screen and builds centred debug rectangles that end in an empty
 * drawing function.
 */
#include "engine/SKSpriteNode+DebugDraw.h"

#include "platform/sprite/SKSpriteNode.h"
#include "platform/ui/UIScreen.h"

namespace SKSpriteNodeDebugDraw {

// On a 568 x 320 screen (240, 160) becomes (284, 160). Each call scales the current position
// again, so call it once per placement.
void fixPosition(SKSpriteNode& sprite) {
    const CGRect bounds = UIScreen::mainScreen().bounds();
    const CGPoint p = sprite.position();
    sprite.setPosition(CGPointMake(p.x / 480 * bounds.size.width, p.y / 320 * bounds.size.height));
}

void attachDebugRectWithSize(SKSpriteNode& sprite, CGSize size) {
    const CGPath path =
        CGPathCreateWithRect(CGRectMake(-size.width / 2, -size.height / 2, size.width, size.height));
    attachDebugFrameFromPath(sprite, path);
}

void attachDebugFrameFromPath(SKSpriteNode&, const CGPath&) {}

} // namespace SKSpriteNodeDebugDraw
