/*
 * Turns a time fraction into eased progress. The factories store the parameters of either a cubic
 * curve or a damped spring, and valueAt later solves the stored kind for one moment without
 * changing the object. It relies on the limits the factories set: it divides by damping and
 * duration, and it needs a curve whose x does not run backwards.
 */
#include "platform/ui/CAMediaTimingFunction.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

CAMediaTimingFunction CAMediaTimingFunction::functionWithName(const std::string& name) {
    if (name == kCAMediaTimingFunctionLinear) return functionWithControlPoints(0, 0, 1, 1);
    if (name == kCAMediaTimingFunctionEaseIn) return functionWithControlPoints(0.42, 0, 1, 1);
    if (name == kCAMediaTimingFunctionEaseOut) return functionWithControlPoints(0, 0, 0.58, 1);
    if (name == kCAMediaTimingFunctionEaseInEaseOut) return functionWithControlPoints(0.42, 0, 0.58, 1);
    if (name == kCAMediaTimingFunctionDefault) return functionWithControlPoints(0.25, 0.1, 0.25, 1);
    TLOG_ERROR("Unknown timing function name: {}", name);
    return {};
}

CAMediaTimingFunction CAMediaTimingFunction::functionWithControlPoints(CGFloat c1x, CGFloat c1y, CGFloat c2x,
                                                                       CGFloat c2y) {
    CAMediaTimingFunction f;
    // With both x values in 0...1, x(s) never decreases, so a time has one progress. The y values
    // stay free, so a curve may dip below 0 or pass 1 on the way.
    f.c1x_ = std::clamp<CGFloat>(c1x, 0, 1);
    f.c1y_ = c1y;
    f.c2x_ = std::clamp<CGFloat>(c2x, 0, 1);
    f.c2y_ = c2y;
    return f;
}

CAMediaTimingFunction CAMediaTimingFunction::springWithDamping(CGFloat dampingRatio, CGFloat initialVelocity,
                                                               double duration) {
    CAMediaTimingFunction f;
    f.kind_ = Kind::Spring;
    f.damping_ = std::clamp<CGFloat>(dampingRatio, 0.01, 1);
    f.velocity_ = initialVelocity;
    f.duration_ = duration > 0 ? duration : 1;
    return f;
}

namespace {

CGFloat bezier(CGFloat t, CGFloat p1, CGFloat p2) {
    const CGFloat u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

CGFloat bezierSlope(CGFloat t, CGFloat p1, CGFloat p2) {
    const CGFloat u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

} // namespace

CGFloat CAMediaTimingFunction::valueAt(CGFloat t) const {
    if (t <= 0) return 0;
    // Ends exactly on 1: the spring formula would still be a small remainder away from its target
    // here.
    if (t >= 1) return 1;
    if (kind_ == Kind::Spring) {
        // The envelope decays to 1/1000 of the distance by the end of the duration.
        const double tau = t * duration_;
        // Solves exp(-damping * omega * duration) = 1/1000; damping 0.5 over 1 second gives an
        // omega of about 13.8.
        const double omega = std::log(1000.0) / (damping_ * duration_);
        // x'' + 2*zeta*omega*x' + omega^2*x = 0 with x(0) = -1 and x'(0) = the initial velocity.
        const double v0 = velocity_;
        double x;
        // Close to 1, the other branch would divide by a wd near zero, so the critically damped
        // form takes over. Damping 1, no velocity, 1 second, t = 0.5: x is about -0.14 and the
        // answer 0.86.
        if (damping_ >= 0.999) {
            x = -(1 + (omega - v0) * tau) * std::exp(-omega * tau);
        } else {
            const double wd = omega * std::sqrt(1 - damping_ * damping_);
            x = std::exp(-damping_ * omega * tau) *
                (-std::cos(wd * tau) + (v0 - damping_ * omega) / wd * std::sin(wd * tau));
        }
        return 1 + x;
    }
    if (c1x_ == c1y_ && c2x_ == c2y_) return t; // a straight line
    // Solve x(s) = t for the curve parameter (Newton, then bisection if it stalls), then answer y(s).
    CGFloat s = t;
    for (int i = 0; i < 8; ++i) {
        const CGFloat error = bezier(s, c1x_, c2x_) - t;
        if (std::fabs(error) < 1e-12) return bezier(s, c1y_, c2y_);
        const CGFloat slope = bezierSlope(s, c1x_, c2x_);
        // A flat curve would throw the next step far off, for example at s near 0 when c1x is 0.
        if (std::fabs(slope) < 1e-6) break;
        s = std::clamp<CGFloat>(s - error / slope, 0, 1);
    }
    // Keeps x(lo) <= t <= x(hi) and halves the gap; the first probe is t itself, not the middle.
    CGFloat lo = 0, hi = 1;
    s = t;
    for (int i = 0; i < 60; ++i) {
        const CGFloat x = bezier(s, c1x_, c2x_);
        if (std::fabs(x - t) < 1e-12) break;
        (x < t ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bezier(s, c1y_, c2y_);
}
