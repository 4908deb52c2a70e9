#pragma once
// A path flattened once into a walk by arc length, for actions that move a node along a path at constant
// speed. Subpaths are walked in order; the step from the end of one to the start of the next is a jump that
// takes no time, and a closed subpath walks its closing segment back to its start.

#include <vector>

#include "platform/graphics/CGPath.h"

class SKPathTrack {
public:
    SKPathTrack() = default;
    explicit SKPathTrack(const CGPath& path);

    // Total length in points, jumps not counted.
    double length() const { return length_; }
    bool isEmpty() const { return points_.empty(); }

    // The point `distance` points along the walk, clamped to its ends; CGPointZero when empty.
    CGPoint pointAtDistance(double distance) const;
    // The direction of travel there, in radians from +x towards +y; 0 when the walk has no length.
    CGFloat angleAtDistance(double distance) const;

    // The same walk run from its end back to its start.
    SKPathTrack reversed() const;

private:
    // The index of the segment (i - 1, i) holding `distance`, or 0 before the first point.
    std::size_t segmentAt(double distance) const;

    std::vector<CGPoint> points_;
    std::vector<double> distances_; // distance of each point from the start; equal across a jump
    double length_ = 0;
};
