#pragma once
// The ring game's tuning, one constant dictionary built on first use (thread-safe) and never changed:
//   "ball_shoot_duration": the ball's flight in seconds;
//   "circle_angle": the solid arc of ring 0, 1, 2 ... in degrees (the gap is the rest of the turn);
//   "circle": level entries in ascending order, each {"level": the last level of its block of five,
//             "speed", "acceleration", "start_angle": one number per ring, ring 0 first}. Speeds are
//             degrees per second (positive turns clockwise), accelerations degrees per second added per
//             level within the block, start angles degrees.
#include "platform/core/Value.h"

class ZaruVereConfig {
public:
    static const Value& data();
};
