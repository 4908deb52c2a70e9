#pragma once
// One piece of a ring made of `split` straight pieces, as a shape node: a trapezoid standing on the chord
// that spans 2π / split below the origin, `thickness` high towards the centre, its sides meeting the chord
// at `bottomAngle` (radians; π/2 gives a rectangle). Fill, stroke and line width are the caller's.

#include <cstdint>

#include "platform/sprite/SKShapeNode.h"

class TavikChordNode : public SKShapeNode {
public:
    static CGPath pathWithRadius(CGFloat radius, std::int64_t split, CGFloat thickness, CGFloat bottomAngle);

    bool initWithRadius(CGFloat radius, std::int64_t split, CGFloat thickness, CGFloat bottomAngle);
};
