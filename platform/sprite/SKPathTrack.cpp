#include "platform/sprite/SKPathTrack.h"

#include <algorithm>
#include <cmath>

namespace {
// Curves are flattened this close to the true curve, far below a pixel on any canvas, so a node on the
// walk sits on the curve as the platform draws it.
constexpr CGFloat kPathTrackTolerance = 0.01;
} // namespace

SKPathTrack::SKPathTrack(const CGPath& path) {
    for (const auto& line : path.flattened(kPathTrackTolerance)) {
        const bool jump = !points_.empty();
        for (std::size_t i = 0; i < line.points.size(); ++i) {
            const CGPoint p = line.points[i];
            if (!points_.empty() && !(jump && i == 0)) {
                length_ += std::hypot(p.x - points_.back().x, p.y - points_.back().y);
            }
            points_.push_back(p);
            distances_.push_back(length_);
        }
        if (line.closed) {
            const CGPoint first = line.points.front();
            length_ += std::hypot(first.x - points_.back().x, first.y - points_.back().y);
            points_.push_back(first);
            distances_.push_back(length_);
        }
    }
}

std::size_t SKPathTrack::segmentAt(double distance) const {
    const auto it = std::lower_bound(distances_.begin(), distances_.end(), distance);
    if (it == distances_.begin()) {
        return 0;
    }
    return std::min(std::size_t(it - distances_.begin()), distances_.size() - 1);
}

CGPoint SKPathTrack::pointAtDistance(double distance) const {
    if (points_.empty()) {
        return CGPointZero;
    }
    const std::size_t i = segmentAt(distance);
    if (i == 0) {
        return points_.front();
    }
    const double span = distances_[i] - distances_[i - 1];
    if (span <= 0) {
        return points_[i];
    }
    const double t = std::clamp((distance - distances_[i - 1]) / span, 0.0, 1.0);
    const CGPoint a = points_[i - 1], b = points_[i];
    return CGPointMake(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

CGFloat SKPathTrack::angleAtDistance(double distance) const {
    if (length_ <= 0) {
        return 0;
    }
    // The segment the distance lies on, skipping jumps and repeated points (at the very start, the first
    // segment that goes somewhere).
    std::size_t i = std::max<std::size_t>(1, segmentAt(distance));
    while (i < points_.size() && distances_[i] <= distances_[i - 1]) {
        ++i;
    }
    if (i >= points_.size()) {
        i = points_.size() - 1;
        while (i > 1 && distances_[i] <= distances_[i - 1]) {
            --i;
        }
    }
    return CGFloat(std::atan2(points_[i].y - points_[i - 1].y, points_[i].x - points_[i - 1].x));
}

SKPathTrack SKPathTrack::reversed() const {
    SKPathTrack r;
    r.length_ = length_;
    r.points_.assign(points_.rbegin(), points_.rend());
    r.distances_.reserve(distances_.size());
    for (auto it = distances_.rbegin(); it != distances_.rend(); ++it) {
        r.distances_.push_back(length_ - *it);
    }
    return r;
}
