#pragma once
// Rotation snapping: a rotation gesture sticks to quarter turns (0, ±π/2, ±π). A view sitting on a
// quarter turn resists steps smaller than the snap tolerance; a view about to come within it of the
// nearest quarter turn lands exactly on it. No state: the caller proposes a step from its view's current
// rotation and hears exactly one of two callbacks before the call returns.
//
//     SNSAdsorptionHelper::rotateWithCurrentRotation(current, step, [] { /* keep still */ },
//                                                    [&](bool, double turn) { rotateBy(turn); });
//
// Angles are radians in the transform's convention (positive clockwise on screen); the current rotation
// is atan2(b, a) of the view's transform, in (−π, π].

#include <functional>

class SNSAdsorptionHelper {
public:
    // Single-precision constants compared in double precision, as the gesture code always held them.
    static constexpr float kIntegralTolerance = 1e-6f;
    static constexpr float kSnapTolerance = 0.05f;

    using PreventRotate = std::function<void()>;
    // `fixed` is false when the current rotation was a quarter turn; `rotation` is relative to it.
    using FixedRotate = std::function<void(bool fixed, double rotation)>;

    // Calls exactly one of the two (both required; a missing one is logged and skipped).
    static void rotateWithCurrentRotation(double currentRotation, double deltaRotation,
                                          const PreventRotate& completWithPreventRotate,
                                          const FixedRotate& fixedRotateWithRotation);
    // A quarter turn 0, ±π/2 or ±π within the integral tolerance (3π/2 and 2π are not).
    static bool isRotationIntegral(double rotation);
    // The quarter turn a rotation snaps towards: 0, π/2, −π/2 or π (π also for rotations near −π).
    static double nearestInteralRotateWithRotation(double rotation);
};
