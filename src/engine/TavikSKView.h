#pragma once
// The SpriteKit view in which the host controller presents the game scenes: no frame-rate or node-count
// overlays, transparency allowed.

#include <memory>

#include "platform/sprite/SKView.h"

class TavikSKView : public SKView {
public:
    static std::shared_ptr<TavikSKView> viewWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;
};
