#include "engine/TavikPhysics.h"

#include "platform/core/Log.h"

namespace {
constexpr double kPointsPerMetre = 150;
}

double TavikPhysics::gravityForHeight(double height, double duration) {
    if (!(duration > 0)) {
        // An infinite gravity would wreck the physics world it is handed to.
        TLOG_ERROR("TavikPhysics: invalid duration {} for height {}", duration, height);
        return 0;
    }
    return 2 * height / kPointsPerMetre / duration / duration;
}

double TavikPhysics::impulseForMass(double mass, double gravity, double duration) {
    return mass * gravity * kPointsPerMetre * duration;
}
