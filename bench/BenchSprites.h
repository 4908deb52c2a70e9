#pragma once
// The busy sprite scene the frame benches share: each sprite placed at random in a 414 x 736 scene and kept
// moving by actions, the first ones as bouncing physics bodies that spin, the rest drifting, turning and
// fading for ever. Seed Random first so every run places them alike.

#include <memory>
#include <numbers>

#include "platform/core/Random.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKSpriteNode.h"

namespace benchsprites {

// Sprite `index` of the scene; the first `bodies` bounce, with contacts reported when `contacts` is set.
inline void setUpSprite(SKSpriteNode& sprite, int index, int bodies, bool contacts) {
    sprite.setPosition({20 + Random::uniformReal() * 374, 20 + Random::uniformReal() * 696});
    sprite.setZPosition(index % 5);
    if (index < bodies) {
        auto body = SKPhysicsBody::bodyWithCircleOfRadius(12);
        body->setRestitution(0.8);
        if (contacts) {
            body->setCategoryBitMask(1);
            body->setContactTestBitMask(1);
        }
        body->setVelocity({Random::uniformReal() * 300 - 150, Random::uniformReal() * 300});
        sprite.setPhysicsBody(body);
        sprite.runAction(SKAction::repeatActionForever(SKAction::rotateByAngle(std::numbers::pi, 1)));
        return;
    }
    const CGFloat dx = Random::uniformReal() * 80 - 40;
    auto move = SKAction::moveByX(dx, 30, 1.0);
    move->setTimingMode(SKActionTimingMode::EaseInEaseOut);
    sprite.runAction(SKAction::repeatActionForever(SKAction::group({
        SKAction::sequence({move, move->reversedAction()}),
        SKAction::rotateByAngle(2 * std::numbers::pi, 2.0),
        SKAction::sequence({SKAction::fadeAlphaTo(0.5, 0.5), SKAction::fadeAlphaTo(1, 0.5)}),
    })));
}

} // namespace benchsprites
