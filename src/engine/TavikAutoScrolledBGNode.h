#pragma once
// An endless row of background tiles: a clear container sprite holding copies of one tile side by side,
// enough to cover the container plus one tile. Moving left wraps a tile that has left the container to the
// row's right end. The owner calls update: from its scene's frame update.
//
//     auto bg = std::make_shared<TavikAutoScrolledBGNode>();
//     if (bg->initWithInfo(tileInfo, scene->size().width, scene)) bg->setScrollingSpeed(60);
//     // in the scene's update(t): bg->update(t);

#include <memory>

#include "platform/sprite/SKSpriteNode.h"

class UIInfo;

class TavikAutoScrolledBGNode : public SKSpriteNode {
public:
    // The container takes the tile record's x, y and height and the given width, and is added to the
    // parent; the tile record is made relative to it (changed in place). False (logged) without a record,
    // a parent or a positive tile width.
    [[nodiscard]] bool initWithInfo(const std::shared_ptr<UIInfo>& info, CGFloat containerWidth,
                                    const std::shared_ptr<SKNode>& parent);

    // Seconds of the scene's clock. The first call, and every call while stopped, only notes the time.
    void update(double currentTime);
    // Every tile left by dx points (container space); a tile at or past −(its width) goes to the row's end.
    void moveByX(CGFloat dx);
    // dx spread over frames of 1/60 s at the current speed. Needs a non-zero speed (logged otherwise).
    void updateByX(CGFloat dx);

    double scrollingSpeed() const { return scrollingSpeed_; } // points per second, positive moves left
    void setScrollingSpeed(double speed) { scrollingSpeed_ = speed; }
    bool stopped() const { return stopped_; }
    void setStopped(bool stopped) { stopped_ = stopped; }
    double lastUpdateTime() const { return lastUpdateTime_; }

private:
    double lastUpdateTime_ = 0;
    bool stopped_ = false;
    double scrollingSpeed_ = 0;
};
