#pragma once
// The owner of a scroll node: told of taps on its items, with the item and its index in the node's list.

#include <cstdint>
#include <memory>

#include "platform/graphics/Geometry.h"

class SKNode;

class TavikScrollNodeDelegate {
public:
    virtual ~TavikScrollNodeDelegate() = default;

    // Optional: a tap on an item.
    virtual void scrollNode(const std::shared_ptr<SKNode>& /*scrollNode*/,
                            const std::shared_ptr<SKNode>& /*child*/, std::int64_t /*index*/) {}
    // Optional: the same with the tap point in the item's own coordinates. An owner that implements it
    // answers true, and the form above is then not called.
    virtual bool scrollNode(const std::shared_ptr<SKNode>& /*scrollNode*/,
                            const std::shared_ptr<SKNode>& /*child*/, std::int64_t /*index*/,
                            CGPoint /*position*/) {
        return false;
    }
};
