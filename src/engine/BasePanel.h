#pragma once
// A modal sprite: a background built from a layout record, a dark layer under it that covers its parent,
// a close animation chosen by number, and two switches that decide which taps it takes. A plain panel takes
// no taps itself: while it is a scene's top node every tap is dropped (its own TavikSpriteNode buttons
// handle their touches). Scenes show panels as top nodes and close them with closePanel.

#include <cstdint>
#include <memory>

#include "platform/sprite/SKSpriteNode.h"

class SKAction;
class UIInfo;

class BasePanel : public SKSpriteNode {
public:
    // Close animations by actionTypeForClose; any other value pushes back.
    enum CloseType : std::int64_t {
        CloseTypePushBack = 1,
        CloseTypeMoveOutToBottom = 3,
        CloseTypeMoveOutToTop = 5,
        CloseTypeMoveOutToLeft = 7,
        CloseTypeMoveOutToRight = 9
    };
    // The dark layer sits this far below the panel.
    static constexpr double kDarkLayerOffset = 0.5;

    static std::shared_ptr<BasePanel> panelWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                                      const std::shared_ptr<SKNode>& parent);
    // The sprite built from the record and added to the parent, then the default dark layer, close type 1,
    // both switches off. False (logged) without a record or a parent.
    [[nodiscard]] bool initWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                      const std::shared_ptr<SKNode>& parent);

    // Black at alpha 0.75 over the parent's frame.
    void setDefaultDarkLayer();
    // Replaces the dark layer with a sprite of the record in the panel's parent, 0.5 below the panel.
    void setDarkLayerWithInfo(const std::shared_ptr<const UIInfo>& info);
    void removeDarkLayer();
    const std::shared_ptr<SKSpriteNode>& darkLayer() const { return darkLayer_; }

    // Moves the dark layer along, 0.5 below.
    void setZPosition(CGFloat z) override;
    // Takes the dark layer with it.
    void removeFromParent() override;

    // The close animation for actionTypeForClose; the caller runs it on the panel.
    std::shared_ptr<SKAction> closeAction();

    std::int64_t actionTypeForClose() const { return actionTypeForClose_; }
    void setActionTypeForClose(std::int64_t type) { actionTypeForClose_ = type; }
    // A tap on the panel's own area (not on a button) is reported (index -1).
    bool selfClickable() const { return selfClickable_; }
    void setSelfClickable(bool clickable) { selfClickable_ = clickable; }
    // A tap outside the panel reaches it (index -2).
    bool viewSceneAsClickArea() const { return viewSceneAsClickArea_; }
    void setViewSceneAsClickArea(bool asClickArea) { viewSceneAsClickArea_ = asClickArea; }

protected:
    // The shared part of the panels' set-up.
    void setUpPanel(std::int64_t closeType);

private:
    std::shared_ptr<SKSpriteNode> darkLayer_;
    std::int64_t actionTypeForClose_ = CloseTypePushBack;
    bool selfClickable_ = false;
    bool viewSceneAsClickArea_ = false;
};
