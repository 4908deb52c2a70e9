#pragma once
// The owner of a switch node: told when a pan begins and where it snaps to, and of taps on the current item.
// Every operation is optional.

#include <cstdint>
#include <memory>

#include "platform/graphics/Geometry.h"

class TavikSwitchNode;
class TavikSpriteNode;

class TavikSwitchNodeDelegate {
public:
    virtual ~TavikSwitchNodeDelegate() = default;

    // A pan began on the node while `index` was the current item.
    virtual void switchNodePannedFrom(const std::shared_ptr<TavikSwitchNode>& /*switchNode*/,
                                      std::int64_t /*index*/) {}
    // The pan ended and the row snaps to `index` (which may be the item it began on).
    virtual void switchNodePannedTo(const std::shared_ptr<TavikSwitchNode>& /*switchNode*/,
                                    std::int64_t /*index*/) {}
    // A tap on the current item; `position` is in the switch node's own coordinates.
    virtual void switchNodeTappedChild(const std::shared_ptr<TavikSwitchNode>& /*switchNode*/,
                                       const std::shared_ptr<TavikSpriteNode>& /*child*/,
                                       std::int64_t /*index*/, CGPoint /*position*/) {}
};
