#pragma once
// Shows its children only where the mask node (in the crop node's space, not a child) has content.

#include <memory>

#include "platform/sprite/SKNode.h"

class SKCropNode : public SKNode {
public:
    static std::shared_ptr<SKCropNode> cropNode() { return std::make_shared<SKCropNode>(); }

    const std::shared_ptr<SKNode>& maskNode() const { return maskNode_; }
    void setMaskNode(std::shared_ptr<SKNode> mask) { maskNode_ = std::move(mask); }

private:
    std::shared_ptr<SKNode> maskNode_;
};
