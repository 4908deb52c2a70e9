/*
 * Decides whether a proposed rotation step is swallowed, passed on or replaced by one that ends on
 * a quarter turn. The current rotation alone picks the branch: on a quarter turn only the step's
 * size counts, elsewhere the distance left after the step does.
 */
#include "editing/StickerView/SNSAdsorptionHelper.h"

#include <cmath>
#include <numbers>

#include "platform/core/Log.h"

void SNSAdsorptionHelper::rotateWithCurrentRotation(double currentRotation, double deltaRotation,
                                                    const PreventRotate& completWithPreventRotate,
                                                    const FixedRotate& fixedRotateWithRotation) {
    if (!completWithPreventRotate || !fixedRotateWithRotation) {
        TLOG_ERROR("Rotation snapping needs both callbacks; the step is dropped");
        return;
    }
    const double snap = kSnapTolerance;
    if (isRotationIntegral(currentRotation)) {
        if (std::fabs(deltaRotation) < snap) {
            completWithPreventRotate();
        } else {
            fixedRotateWithRotation(false, deltaRotation);
        }
        return;
    }
    // Magnitudes, so that a view near −π snaps onto π: the turn n − c is then longer than π but reaches
    // the same orientation once applied to the transform.
    const double nearest = nearestInteralRotateWithRotation(currentRotation);
    // From 1.50 a step of 0.03 gives 1.53, about 0.041 short of π/2, so the callback gets 0.0708
    // instead of 0.03.
    if (std::fabs(std::fabs(currentRotation + deltaRotation) - std::fabs(nearest)) <= snap) {
        fixedRotateWithRotation(true, nearest - currentRotation);
    } else {
        fixedRotateWithRotation(true, deltaRotation);
    }
}

bool SNSAdsorptionHelper::isRotationIntegral(double rotation) {
    const double tolerance = kIntegralTolerance;
    const double a = std::fabs(rotation);
    return a < tolerance || std::fabs(a - std::numbers::pi / 2) < tolerance ||
           std::fabs(a - std::numbers::pi) < tolerance;
}

double SNSAdsorptionHelper::nearestInteralRotateWithRotation(double rotation) {
    constexpr double quarter = std::numbers::pi / 4;
    if (std::fabs(rotation) <= quarter) return 0;
    if (rotation > quarter && rotation <= 3 * quarter) return std::numbers::pi / 2;
    if (std::fabs(rotation) > 3 * quarter) return std::numbers::pi;
    // Left for −3π/4 up to, but not including, −π/4. Exact boundaries go to the smaller turn: π/4
    // gives 0 and −3π/4 gives −π/2.
    return -std::numbers::pi / 2;
}
