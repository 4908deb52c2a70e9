#pragma once
// A node that takes pans from TavikScene. Points are in the coordinates of the node's parent; the velocity
// is in points per second with y pointing up.

#include "platform/graphics/Geometry.h"

class TavikSKPanDelegate {
public:
    virtual ~TavikSKPanDelegate() = default;
    virtual void onScrollStart(CGPoint point) = 0;
    virtual void onScrolling(CGPoint point) = 0;
    virtual void onScrollEnd(CGPoint point, CGPoint velocity) = 0;
};
