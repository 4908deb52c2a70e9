#pragma once
// Jump arithmetic in SpriteKit's physics units, where 150 scene points make one metre.

class TavikPhysics {
public:
    // The gravity (m/s^2) under which a body thrown up reaches `height` points in `duration` seconds, or
    // falls that far in that time. A duration of 0 or less has no such gravity: logged, 0.
    static double gravityForHeight(double height, double duration);
    // The upward impulse that lets a body of `mass` rise for `duration` seconds under `gravity`.
    static double impulseForMass(double mass, double gravity, double duration);
};
