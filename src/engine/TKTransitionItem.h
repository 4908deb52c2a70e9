#pragma once
// One sprite of a node-group transition: the node (held strongly), its rank in the stagger (0 first) and
// the position it had when it joined the group, which is where it stands after entering.

#include <cstdint>
#include <memory>

#include "platform/graphics/Geometry.h"

class SKSpriteNode;

class TKTransitionItem {
public:
    TKTransitionItem() = default;
    TKTransitionItem(std::shared_ptr<SKSpriteNode> node, std::int64_t rank, CGPoint position)
        : node_(std::move(node)), rank_(rank), position_(position) {}

    const std::shared_ptr<SKSpriteNode>& node() const { return node_; }
    void setNode(std::shared_ptr<SKSpriteNode> node) { node_ = std::move(node); }
    std::int64_t rank() const { return rank_; }
    void setRank(std::int64_t rank) { rank_ = rank; }
    CGPoint position() const { return position_; }
    void setPosition(CGPoint position) { position_ = position; }

private:
    std::shared_ptr<SKSpriteNode> node_;
    std::int64_t rank_ = 0;
    CGPoint position_ = CGPointZero;
};
