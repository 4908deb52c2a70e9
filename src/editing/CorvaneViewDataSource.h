#pragma once
// Where a paged flow view gets its pages. The page count is optional: without it the count stays as it was.

#include <memory>
#include <optional>

class CorvaneView;
class UIView;

class CorvaneViewDataSource {
public:
    virtual ~CorvaneViewDataSource() = default;
    virtual std::optional<long> numberOfPagesInFlowView(CorvaneView& flowView) {
        (void)flowView;
        return std::nullopt;
    }
    // The page view for an index below the count; never null.
    virtual std::shared_ptr<UIView> flowViewCellForPageAtIndex(CorvaneView& flowView, long index) = 0;
};
