#pragma once
// The owner of an alert: told of every tap on it as a button index, or as a tap on the panel itself (-1)
// or outside it (-2) with no node.

#include <cstdint>
#include <memory>

#include "platform/graphics/Geometry.h"

class SKNode;
class TavikAlertNode;

class TavikAlertNodeDelegate {
public:
    virtual ~TavikAlertNodeDelegate() = default;

    virtual void alertNode(const std::shared_ptr<TavikAlertNode>& alert, const std::shared_ptr<SKNode>& child,
                           std::int64_t index) = 0;

    // Optional: the same for a button, with the tap point in the alert's coordinates. An owner that
    // implements it answers yes to respondsToAlertNodeAt, and buttons then go here instead.
    virtual bool respondsToAlertNodeAt() const { return false; }
    virtual void alertNode(const std::shared_ptr<TavikAlertNode>& /*alert*/,
                           const std::shared_ptr<SKNode>& /*child*/, std::int64_t /*index*/, CGPoint /*at*/) {
    }
};
