/*
 * Simulates particles in fixed order: each step ages and moves the living ones, drops the expired,
 * then works out how many births are due and emits them. Frame updates and fast-forwarding both go
 * through the same step, so they share the birth remainder and the count of particles emitted so
 * far. Newborns are added last and first move in the following step.
 */
#include "platform/sprite/SKEmitterNode.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Random.h"

namespace {
// A value of 10 with a range of 4 falls between 8 and 12. A zero range takes no draw, so the
// sequence of random numbers depends on which ranges are set.
CGFloat spread(CGFloat value, CGFloat range) {
    return range == 0 ? value : value + CGFloat(Random::uniformReal() - 0.5) * range;
}
constexpr double kMaxStep = 1.0 / 60;
} // namespace

std::shared_ptr<SKNode> SKEmitterNode::particleSpaceNode() {
    if (auto target = targetNode_.lock()) {
        return target;
    }
    return shared_from_this();
}

void SKEmitterNode::emit(std::size_t count) {
    auto target = targetNode_.lock();
    CGAffineTransform toSpace = CGAffineTransformIdentity;
    // Maps emitter space to root space and from there into the target's space; this needs both
    // nodes to be under the same root.
    if (target && target.get() != this) {
        toSpace = CGAffineTransformConcat(nodeToRootTransform(),
                                          CGAffineTransformInvert(target->nodeToRootTransform()));
    }
    for (std::size_t i = 0; i < count; ++i) {
        SKParticle p;
        const CGPoint local = CGPointMake(spread(particlePosition_.x, CGFloat(positionRange_.dx)),
                                          spread(particlePosition_.y, CGFloat(positionRange_.dy)));
        const CGFloat angle = spread(emissionAngle_, emissionAngleRange_);
        const CGFloat speed = spread(speed_, speedRange_);
        CGVector velocity = CGVectorMake(std::cos(angle) * speed, std::sin(angle) * speed);
        p.position = CGPointApplyAffineTransform(local, toSpace);
        // Directions turn with the emitter, without its translation.
        p.velocity = CGVectorMake(toSpace.a * velocity.dx + toSpace.c * velocity.dy,
                                  toSpace.b * velocity.dx + toSpace.d * velocity.dy);
        p.lifetime = std::max(0.0, double(spread(lifetime_, lifetimeRange_)));
        p.alpha = spread(alpha_, alphaRange_);
        p.alphaSpeed = alphaSpeed_;
        p.scale = spread(scale_, scaleRange_);
        p.scaleSpeed = scaleSpeed_;
        p.rotation = spread(rotation_, rotationRange_);
        p.rotationSpeed = rotationSpeed_;
        p.colorBlendFactor = spread(colorBlendFactor_, colorBlendFactorRange_);
        p.colorBlendFactorSpeed = colorBlendFactorSpeed_;
        if (p.lifetime > 0) {
            particles_.push_back(p);
        }
    }
}

void SKEmitterNode::step(double dt) {
    if (dt <= 0) {
        return;
    }
    for (auto& p : particles_) {
        p.age += dt;
        // Velocity is updated before position, so the new speed already counts in this step's
        // movement.
        p.velocity.dx += xAcceleration_ * dt;
        p.velocity.dy += yAcceleration_ * dt;
        p.position.x += p.velocity.dx * dt;
        p.position.y += p.velocity.dy * dt;
        p.alpha = std::clamp(p.alpha + p.alphaSpeed * CGFloat(dt), CGFloat(0), CGFloat(1));
        p.scale = std::max(CGFloat(0), p.scale + p.scaleSpeed * CGFloat(dt));
        p.rotation += p.rotationSpeed * dt;
        p.colorBlendFactor =
            std::clamp(p.colorBlendFactor + p.colorBlendFactorSpeed * CGFloat(dt), CGFloat(0), CGFloat(1));
    }
    std::erase_if(particles_, [](const SKParticle& p) { return p.age >= p.lifetime; });

    if (birthRate_ <= 0) {
        return;
    }
    // Carries the fraction over: at 90 births per second and a step of 1/60 s, 1.5 are due, one is
    // born and 0.5 waits, so the next step gives two.
    pendingBirths_ += birthRate_ * dt;
    auto count = std::size_t(std::floor(pendingBirths_));
    pendingBirths_ -= double(count);
    if (numParticlesToEmit_ > 0) {
        // The inner min keeps the unsigned subtraction from wrapping when the limit has been
        // lowered below the number already emitted. With a limit of 5 and 4 emitted, a count of 3
        // becomes 1.
        count = std::min(count, numParticlesToEmit_ - std::min(emitted_, numParticlesToEmit_));
    }
    emitted_ += count;
    emit(count);
}

void SKEmitterNode::advanceContent(double dt) {
    step(dt);
}

void SKEmitterNode::advanceSimulationTime(double seconds) {
    // Short steps spread the births over the time skipped; one long step would give all newborns
    // age zero. 0.04 s runs as two steps of 1/60 s and one of about 0.0067 s.
    while (seconds > 0) {
        const double dt = std::min(seconds, kMaxStep);
        step(dt);
        seconds -= dt;
    }
}

void SKEmitterNode::resetSimulation() {
    particles_.clear();
    pendingBirths_ = 0;
    emitted_ = 0;
}
