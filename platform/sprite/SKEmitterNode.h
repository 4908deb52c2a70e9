/*
 * Holds an emitter's settings together with the particles born from them. Setters only store a
 * value, and the simulation picks it up at its next step. Starting values and the per-second rates
 * of alpha, scale, rotation and colour blending are copied into each particle at birth, so
 * changing them affects later births only. Acceleration is read from the emitter in every step and
 * so also bends the paths of living particles. Whoever reads the particles must take their
 * positions in the space of the node that particleSpaceNode returns.
 */
#pragma once
// A particle emitter: its parameters as the platform names them, and a simple, deterministic simulation
// (draws come from the process's one random source). Ranges are full widths: value ± range / 2.

#include <memory>
#include <vector>

#include "platform/graphics/UIColor.h"
#include "platform/sprite/SKNode.h"
#include "platform/sprite/SKSpriteNode.h"

class SKTexture;

// The state of one living particle. The emitter fills it at birth with the ranges already applied;
// after that each step changes it from its own rates and the emitter's acceleration.
struct SKParticle {
    CGPoint position;  // in the emitter's space, or the target node's when one is set
    CGVector velocity; // points per second
    // Seconds since birth; the particle is removed in the step where this reaches lifetime.
    double age = 0;
    double lifetime = 0;
    CGFloat alpha = 1;
    // Change per second, as with the other rates below. Alpha and the blend factor are held within
    // 0 to 1 by each step, and scale is kept from going below zero.
    CGFloat alphaSpeed = 0;
    CGFloat scale = 1;
    CGFloat scaleSpeed = 0;
    CGFloat rotation = 0;
    CGFloat rotationSpeed = 0;
    CGFloat colorBlendFactor = 0;
    CGFloat colorBlendFactorSpeed = 0;
};

class SKEmitterNode : public SKNode {
public:
    static std::shared_ptr<SKEmitterNode> emitterNode() { return std::make_shared<SKEmitterNode>(); }

    const std::shared_ptr<SKTexture>& particleTexture() const { return particleTexture_; }
    void setParticleTexture(std::shared_ptr<SKTexture> texture) { particleTexture_ = std::move(texture); }
    CGFloat particleBirthRate() const { return birthRate_; }
    // Births per second. At zero or less no new particles appear, but the living ones go on moving
    // until they expire.
    void setParticleBirthRate(CGFloat rate) { birthRate_ = rate; }
    // 0: without end.
    std::size_t numParticlesToEmit() const { return numParticlesToEmit_; }
    // Compared with the number emitted since the last reset. Raising the limit lets a finished
    // emitter continue; lowering it below that number stops further births and removes nothing.
    void setNumParticlesToEmit(std::size_t count) { numParticlesToEmit_ = count; }
    CGFloat particleLifetime() const { return lifetime_; }
    // Each particle's drawn lifetime is floored at zero, and one that ends up at zero is not
    // added, though it still counts towards numParticlesToEmit.
    void setParticleLifetime(CGFloat seconds) { lifetime_ = seconds; }
    CGFloat particleLifetimeRange() const { return lifetimeRange_; }
    void setParticleLifetimeRange(CGFloat range) { lifetimeRange_ = range; }
    CGPoint particlePosition() const { return particlePosition_; }
    void setParticlePosition(CGPoint position) { particlePosition_ = position; }
    CGVector particlePositionRange() const { return positionRange_; }
    void setParticlePositionRange(CGVector range) { positionRange_ = range; }
    CGFloat emissionAngle() const { return emissionAngle_; }
    // Measured from the positive x axis of the emitter's own space, so 0 sends particles along x
    // and a rotated emitter feeding a target turns the direction with it.
    void setEmissionAngle(CGFloat radians) { emissionAngle_ = radians; }
    CGFloat emissionAngleRange() const { return emissionAngleRange_; }
    void setEmissionAngleRange(CGFloat range) { emissionAngleRange_ = range; }
    CGFloat particleSpeed() const { return speed_; }
    void setParticleSpeed(CGFloat speed) { speed_ = speed; }
    CGFloat particleSpeedRange() const { return speedRange_; }
    void setParticleSpeedRange(CGFloat range) { speedRange_ = range; }
    CGFloat xAcceleration() const { return xAcceleration_; }
    void setXAcceleration(CGFloat a) { xAcceleration_ = a; }
    CGFloat yAcceleration() const { return yAcceleration_; }
    void setYAcceleration(CGFloat a) { yAcceleration_ = a; }
    CGFloat particleAlpha() const { return alpha_; }
    void setParticleAlpha(CGFloat alpha) { alpha_ = alpha; }
    CGFloat particleAlphaRange() const { return alphaRange_; }
    void setParticleAlphaRange(CGFloat range) { alphaRange_ = range; }
    CGFloat particleAlphaSpeed() const { return alphaSpeed_; }
    void setParticleAlphaSpeed(CGFloat speed) { alphaSpeed_ = speed; }
    CGFloat particleScale() const { return scale_; }
    void setParticleScale(CGFloat scale) { scale_ = scale; }
    CGFloat particleScaleRange() const { return scaleRange_; }
    void setParticleScaleRange(CGFloat range) { scaleRange_ = range; }
    CGFloat particleScaleSpeed() const { return scaleSpeed_; }
    void setParticleScaleSpeed(CGFloat speed) { scaleSpeed_ = speed; }
    CGFloat particleRotation() const { return rotation_; }
    void setParticleRotation(CGFloat radians) { rotation_ = radians; }
    CGFloat particleRotationRange() const { return rotationRange_; }
    void setParticleRotationRange(CGFloat range) { rotationRange_ = range; }
    CGFloat particleRotationSpeed() const { return rotationSpeed_; }
    void setParticleRotationSpeed(CGFloat speed) { rotationSpeed_ = speed; }
    // Zero: the texture's size.
    CGSize particleSize() const { return particleSize_; }
    void setParticleSize(CGSize size) { particleSize_ = size; }
    const UIColor& particleColor() const { return color_; }
    void setParticleColor(const UIColor& color) { color_ = color; }
    CGFloat particleColorBlendFactor() const { return colorBlendFactor_; }
    void setParticleColorBlendFactor(CGFloat factor) { colorBlendFactor_ = factor; }
    CGFloat particleColorBlendFactorRange() const { return colorBlendFactorRange_; }
    void setParticleColorBlendFactorRange(CGFloat range) { colorBlendFactorRange_ = range; }
    CGFloat particleColorBlendFactorSpeed() const { return colorBlendFactorSpeed_; }
    void setParticleColorBlendFactorSpeed(CGFloat speed) { colorBlendFactorSpeed_ = speed; }
    SKBlendMode particleBlendMode() const { return blendMode_; }
    void setParticleBlendMode(SKBlendMode mode) { blendMode_ = mode; }
    CGFloat particleZPosition() const { return particleZPosition_; }
    void setParticleZPosition(CGFloat z) { particleZPosition_ = z; }
    // Particles, once born, live in the target's space (a trail stays behind a moving emitter).
    std::shared_ptr<SKNode> targetNode() const { return targetNode_.lock(); }
    // Held weakly: the emitter does not keep its target alive, and once the target is gone births
    // and particleSpaceNode go back to the emitter's own space.
    void setTargetNode(const std::shared_ptr<SKNode>& node) { targetNode_ = node; }

    // Runs the simulation forward at once (in steps of at most 1/60 s).
    void advanceSimulationTime(double seconds);
    // Drops every particle and starts emitting again from the first.
    void resetSimulation();

    // Refers to the live list, which each step changes and may reallocate; do not keep iterators
    // or element references across steps.
    const std::vector<SKParticle>& particles() const { return particles_; }
    std::size_t particleCount() const { return particles_.size(); }
    // The node whose space the particles' positions are in.
    std::shared_ptr<SKNode> particleSpaceNode();

    // Runs one step of the full dt, without the splitting that advanceSimulationTime does.
    void advanceContent(double dt) override;

private:
    // Does nothing for a dt of zero or less.
    void step(double dt);
    // Creates count particles at once with age zero. The limit on the total is applied by step
    // beforehand, not here.
    void emit(std::size_t count);

    std::shared_ptr<SKTexture> particleTexture_;
    // With the defaults of zero here and for the lifetime, a new emitter shows nothing until both
    // are set.
    CGFloat birthRate_ = 0;
    std::size_t numParticlesToEmit_ = 0;
    CGFloat lifetime_ = 0;
    CGFloat lifetimeRange_ = 0;
    CGPoint particlePosition_ = CGPointZero;
    CGVector positionRange_;
    CGFloat emissionAngle_ = 0;
    CGFloat emissionAngleRange_ = 0;
    CGFloat speed_ = 0;
    CGFloat speedRange_ = 0;
    CGFloat xAcceleration_ = 0;
    CGFloat yAcceleration_ = 0;
    CGFloat alpha_ = 1;
    CGFloat alphaRange_ = 0;
    CGFloat alphaSpeed_ = 0;
    CGFloat scale_ = 1;
    CGFloat scaleRange_ = 0;
    CGFloat scaleSpeed_ = 0;
    CGFloat rotation_ = 0;
    CGFloat rotationRange_ = 0;
    CGFloat rotationSpeed_ = 0;
    // Size, colour, texture, blend mode and z position are not copied into particles and play no
    // part in the simulation; they are read from the emitter.
    CGSize particleSize_ = CGSizeZero;
    UIColor color_ = UIColor::whiteColor();
    CGFloat colorBlendFactor_ = 0;
    CGFloat colorBlendFactorRange_ = 0;
    CGFloat colorBlendFactorSpeed_ = 0;
    SKBlendMode blendMode_ = SKBlendMode::Alpha;
    CGFloat particleZPosition_ = 0;
    std::weak_ptr<SKNode> targetNode_;

    std::vector<SKParticle> particles_;
    // The fraction of a birth left over from earlier steps, below one between steps.
    double pendingBirths_ = 0;
    // Births counted against numParticlesToEmit_ since the last reset, whether or not those
    // particles are still alive.
    std::size_t emitted_ = 0;
};
