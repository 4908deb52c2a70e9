#pragma once
// The order in which a node tree is drawn and hit-tested: global z (zPosition added down the tree), ties
// in tree order (a parent before its children, children in order). A crop node's descendants stay
// together right after it, sorted among themselves, so a renderer can mask them as one group.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"

class SKNode;

struct SKDrawItem {
    std::shared_ptr<SKNode> node;
    CGAffineTransform transform; // the node's space to the walk root's space
    CGFloat alpha = 1;           // multiplied down from the walk root
    CGFloat z = 0;               // added down from the walk root (the root's own zPosition not counted)
    std::size_t cropEnd = 0;     // crop nodes: one past the index of their last member; others: 0
};

class SKDrawList {
public:
    // The root first, then every visible descendant in draw order; hidden subtrees are left out.
    static std::vector<SKDrawItem> collect(const std::shared_ptr<SKNode>& root);
};
