#pragma once
// The one scale between scene points and the physics engine's metres, used by bodies and the world alike.

#include <box2d/box2d.h>

#include "platform/graphics/Geometry.h"

namespace SKPhysicsScale {

inline constexpr double kPointsPerMeter = 150;

inline b2Vec2 toMeters(CGPoint p) {
    return b2Vec2(float(p.x / kPointsPerMeter), float(p.y / kPointsPerMeter));
}
inline b2Vec2 toMeters(CGVector v) {
    return b2Vec2(float(v.dx / kPointsPerMeter), float(v.dy / kPointsPerMeter));
}
inline CGPoint toPoints(const b2Vec2& v) {
    return CGPointMake(double(v.x) * kPointsPerMeter, double(v.y) * kPointsPerMeter);
}

} // namespace SKPhysicsScale
