#pragma once
// The pacing of an animation: a cubic Bézier from (0,0) to (1,1), as the platform's named curves are,
// or a damped spring for the spring animations of views.

#include <string>

#include "platform/graphics/Geometry.h"

inline constexpr const char* kCAMediaTimingFunctionLinear = "linear";
inline constexpr const char* kCAMediaTimingFunctionEaseIn = "easeIn";
inline constexpr const char* kCAMediaTimingFunctionEaseOut = "easeOut";
inline constexpr const char* kCAMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline constexpr const char* kCAMediaTimingFunctionDefault = "default";

class CAMediaTimingFunction {
public:
    CAMediaTimingFunction() = default; // linear
    // An unknown name logs an error and gives linear pacing.
    static CAMediaTimingFunction functionWithName(const std::string& name);
    static CAMediaTimingFunction functionWithControlPoints(CGFloat c1x, CGFloat c1y, CGFloat c2x,
                                                           CGFloat c2y);
    // A spring settling within `duration` seconds; damping ratio 0...1 (1 = no overshoot), initial
    // velocity in animation distances per second.
    static CAMediaTimingFunction springWithDamping(CGFloat dampingRatio, CGFloat initialVelocity,
                                                   double duration);

    // The eased progress for a time fraction 0...1.
    CGFloat valueAt(CGFloat t) const;

    bool operator==(const CAMediaTimingFunction&) const = default;

private:
    enum class Kind { Bezier, Spring };
    Kind kind_ = Kind::Bezier;
    CGFloat c1x_ = 0, c1y_ = 0, c2x_ = 1, c2y_ = 1;
    CGFloat damping_ = 1, velocity_ = 0;
    double duration_ = 1;
};
