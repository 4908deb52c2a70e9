/*
 * Moves a node step by step, keeping velocity and acceleration between calls of update(). The
 * constructor picks the start: a position already past an end is pulled back at once, a fast
 * enough release glides, and a slow one is finished. While gliding, update() brakes until the node
 * rests or passes the end; from then on sideCrossed_ holds and a stronger pull returns it. In both
 * moving cases direction_ points outwards through the target end, and the signs in the tests of
 * update() rely on that.
 */
#include "engine/QTNScrollEffect.h"

#include <algorithm>
#include <cmath>

#include "foundation/GeometryMath.h"
#include "platform/sprite/SKNode.h"

namespace {

// Vector lengths and unit vectors are taken in single precision.
float effectLengthOf(CGPoint v) {
    return std::sqrt(static_cast<float>(v.x * v.x + v.y * v.y));
}

CGPoint unitOf(CGPoint v) {
    const float length = effectLengthOf(v);
    // A zero vector has no direction, and dividing by its length would give NaN.
    if (length == 0) {
        return CGPointZero;
    }
    return {static_cast<float>(v.x) / length, static_cast<float>(v.y) / length};
}

CGPoint effectSub(CGPoint a, CGPoint b) {
    return {a.x - b.x, a.y - b.y};
}

} // namespace

std::shared_ptr<QTNScrollEffect> QTNScrollEffect::effectWithNode(const std::shared_ptr<SKNode>& node,
                                                                 double duration, CGPoint oneSide,
                                                                 CGPoint theOther, CGPoint currPosition,
                                                                 CGPoint velocity, double limit) {
    return std::make_shared<QTNScrollEffect>(node, duration, oneSide, theOther, currPosition, velocity,
                                             limit);
}

QTNScrollEffect::QTNScrollEffect(const std::shared_ptr<SKNode>& node, double duration, CGPoint oneSide,
                                 CGPoint theOther, CGPoint currPosition, CGPoint velocity, double limit)
    : SKTEffect(node, duration), ownDuration_(duration), velocity_(velocity), maxDistanceToExceed_(limit) {
    const CGPoint a = oneSide;
    const CGPoint b = theOther;
    if (GeometryMath::isPointExceed(currPosition, a, b)) {
        direction_ = unitOf(effectSub(a, b));
        sideCrossed_ = true;
        targetSide_ = a;
        velocity_ = CGPointZero;
        exceedPosition_ = a;
        setCoefAfterCrossed(duration, effectSub(currPosition, a));
    } else if (GeometryMath::isPointExceed(currPosition, b, a)) {
        direction_ = unitOf(effectSub(b, a));
        sideCrossed_ = true;
        targetSide_ = b;
        velocity_ = CGPointZero;
        exceedPosition_ = b;
        setCoefAfterCrossed(duration, effectSub(currPosition, b));
    } else if (effectLengthOf(velocity) > 0.5f) {
        direction_ = unitOf(velocity);
        sideCrossed_ = false;
        // With ends a = (0, 0) and b = (0, -300) and a velocity of (0, 500), the dot product is
        // 300, so the glide heads for a; a limit of 50 puts exceedPosition_ at (0, 50).
        targetSide_ = GeometryMath::dotProduct(effectSub(a, b), direction_) >= 0 ? a : b;
        exceedPosition_ = {targetSide_.x + direction_.x * limit, targetSide_.y + direction_.y * limit};
    } else {
        // Too slow to glide: the action ends at once and the node stays.
        ownDuration_ = 0;
        finished_ = true;
        velocity_ = CGPointZero;
    }
    setDuration(ownDuration_);
    updateAcceleration();
    lastTime_ = 0;
}

double QTNScrollEffect::solveWithA(double a, double b, double c) {
    return (std::sqrt(b * b - 4 * a * c) - b) * 0.5 / a;
}

void QTNScrollEffect::updateAcceleration() {
    // The acceleration points against direction_: it brakes an outward glide and, past the end,
    // brings the node back.
    const float coef = static_cast<float>(sideCrossed_ ? coef1_ : coef0_);
    acceleration_ = {-static_cast<float>(direction_.x) * coef, -static_cast<float>(direction_.y) * coef};
}

void QTNScrollEffect::setCoefAfterCrossed(double remainingTime, CGPoint offset) {
    const float dist = effectLengthOf(offset);
    const double r = maxDistanceToExceed_ - dist;
    const float speed = effectLengthOf(velocity_);
    const double t = remainingTime;
    // With no time left there is no pull that meets the deadline; the current one stays rather than
    // becoming infinite.
    if (dist < maxDistanceToExceed_ && t > 0) {
        // x is the square root of the pull k that brings a node, dist past the end and moving
        // outwards just fast enough to use up the room r, back in time t. With dist 0, r 50 and t
        // 0.5, x is 40 and k 1600, so coef1_ rises from 1000 to 1.5 * 1600 = 2400.
        const double x = solveWithA(t * t / 2, -std::sqrt(2 * r) * t, -static_cast<double>(dist));
        const double k = x * x;
        if (k > 0 && std::isfinite(k)) {
            const double cap = (t * t / 2) * std::sqrt(2 * r / k);
            if (cap < speed) {
                const float factor = static_cast<float>(cap) / speed;
                velocity_ = {static_cast<float>(velocity_.x) * factor,
                             static_cast<float>(velocity_.y) * factor};
            }
            coef1_ = std::max({coef1_, k, 1.5 * k});
        }
    }
    sideCrossed_ = true;
    updateAcceleration();
}

void QTNScrollEffect::finish() {
    finished_ = true;
    if (auto node = this->node()) {
        // This clears every action on the node, including ones unrelated to the scroll.
        node->removeAllActions();
    }
}

void QTNScrollEffect::update(float t) {
    if (finished_) {
        return;
    }
    auto node = this->node();
    if (!node) {
        return;
    }
    const double p = t;
    // The distance still to go to the end along direction_, negative once the node is past it.
    const double s = GeometryMath::dotProduct(effectSub(targetSide_, node->position()), direction_);
    if (sideCrossed_ && s >= 0) {
        node->setPosition(targetSide_);
        finish();
        return;
    }
    if (!sideCrossed_ && s <= 0) {
        setCoefAfterCrossed(ownDuration_ - p, effectSub(targetSide_, node->position()));
    }
    const float dt = static_cast<float>(p - lastTime_);
    CGPoint position = node->position();
    position = {position.x + velocity_.x * dt, position.y + velocity_.y * dt};
    node->setPosition(position);
    if (GeometryMath::dotProduct(effectSub(exceedPosition_, position), direction_) < 0) {
        node->setPosition(exceedPosition_);
        velocity_ = CGPointZero;
        setCoefAfterCrossed(ownDuration_ - p, effectSub(exceedPosition_, position));
    }
    // The velocity changes after the move, so each step travels at the speed left by the one
    // before.
    velocity_ = {static_cast<float>(velocity_.x + acceleration_.x * dt),
                 static_cast<float>(velocity_.y + acceleration_.y * dt)};
    // After a crossing, moving along with the pull is the wanted way back, hence the sideCrossed_
    // test.
    if (GeometryMath::dotProduct(velocity_, acceleration_) > 0.01 && !sideCrossed_) {
        // The glide has stopped inside the range and would reverse: rest here.
        finish();
        return;
    }
    lastTime_ = p;
}
