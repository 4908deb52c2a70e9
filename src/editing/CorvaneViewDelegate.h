#pragma once
// What a paged flow view asks of and tells its delegate. Without a page size the size stays as it was.

#include "platform/graphics/Geometry.h"

#include <optional>

class CorvaneView;

class CorvaneViewDelegate {
public:
    virtual ~CorvaneViewDelegate() = default;
    virtual std::optional<CGSize> sizeForPageInFlowView(CorvaneView& flowView) {
        (void)flowView;
        return std::nullopt;
    }
    // A swipe came to rest on another page.
    virtual void flowViewDidScrollToPageAtIndex(CorvaneView& flowView, long index) {
        (void)flowView, (void)index;
    }
    // A tap on the middle page.
    virtual void flowViewDidTapPageAtIndex(CorvaneView& flowView, long index) { (void)flowView, (void)index; }
};
