#pragma once
// The sprite layer's own touches, so that it needs no UIKit headers: the host (and later the UIKit
// bridge) feeds SKTouchInput records to SKView, which hands SKTouch objects to nodes.

#include <cstdint>
#include <memory>

#include "platform/graphics/Geometry.h"

class SKNode;
class SKView;

// One finger as the view sees it: points in the view's space (origin top left, y down).
struct SKTouchInput {
    std::uint64_t identifier = 0;
    CGPoint location;
    CGPoint previousLocation;
    double timestamp = 0;
    int tapCount = 1;
};

enum class SKTouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class SKTouch {
public:
    SKTouch(std::uint64_t identifier, const std::shared_ptr<SKView>& view);

    std::uint64_t identifier() const { return identifier_; }
    SKTouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    int tapCount() const { return tapCount_; }
    std::shared_ptr<SKView> view() const { return view_.lock(); }
    CGPoint locationInView() const { return location_; }
    CGPoint previousLocationInView() const { return previousLocation_; }
    // In the node's space, through its scene as shown by the view.
    CGPoint locationInNode(const SKNode& node) const;
    CGPoint previousLocationInNode(const SKNode& node) const;

    void update(const SKTouchInput& input, SKTouchPhase phase);

private:
    CGPoint convert(CGPoint viewPoint, const SKNode& node) const;

    std::uint64_t identifier_;
    std::weak_ptr<SKView> view_;
    SKTouchPhase phase_ = SKTouchPhase::Began;
    CGPoint location_;
    CGPoint previousLocation_;
    double timestamp_ = 0;
    int tapCount_ = 1;
};
