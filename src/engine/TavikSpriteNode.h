#pragma once
// The engine's button and icon: a sprite built from a layout record with a normal and a selected texture,
// a short click effect, and an optional target and action fired when a touch begins on it.
//
// The base scene runs clickAction before the action it performs for a tapped node. A node with no target
// or no action passes its touches on to its parent (and so to the scene). Removing the node takes it out of
// its scene's tap targets.

#include <array>
#include <memory>
#include <type_traits>

#include "engine/SKNode+Game.h"
#include "platform/sprite/SKSpriteNode.h"

class SKAction;
class SKTexture;
class UIInfo;

class TavikSpriteNode : public SKSpriteNode {
public:
    using Action = std::shared_ptr<SKAction>;

    enum ClickType : unsigned long { ClickTypeScale = 0, ClickTypePress = 1, ClickTypeFade = 2 };

    // Built from the record, not placed and not added.
    static std::shared_ptr<TavikSpriteNode> nodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                         bool encrypted);
    // Built, placed by the record's rectangle and added to the parent.
    static std::shared_ptr<TavikSpriteNode> nodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                         const std::shared_ptr<SKNode>& parent);
    // With rounded corners: the parent gets a crop node (at the rectangle's bottom-left corner) that holds
    // the returned node; its mask is a rounded rectangle inset by 1 point, rendered by the scene's view.
    static std::shared_ptr<TavikSpriteNode> nodeWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                         const std::shared_ptr<SKNode>& parent,
                                                         CGFloat height, CGFloat cornerRadius);

    // The sprite initialisers of the layout factories, each followed by the click set-up.
    [[nodiscard]] bool initWithInfo(const std::shared_ptr<const UIInfo>& info, bool encrypted);
    [[nodiscard]] bool initWithInfo(const std::shared_ptr<const UIInfo>& info,
                                    const std::shared_ptr<SKNode>& parent);
    [[nodiscard]] bool initWithInfo(const std::shared_ptr<const UIInfo>& info,
                                    const std::shared_ptr<SKNode>& parent, bool encrypted);
    [[nodiscard]] bool initWithInfo(const std::shared_ptr<const UIInfo>& info,
                                    const std::shared_ptr<SKNode>& parent, long height, bool encrypted);

    // The target is held weakly. The target must be (or derive from) the class of the operation.
    template <class T, class C, class... Args>
    void addTarget(const std::shared_ptr<T>& target, void (C::*action)(Args...)) {
        static_assert(std::is_base_of_v<C, T>, "the action must be an operation of the target");
        addTarget(SKTarget(std::static_pointer_cast<C>(target)), SKSelector(action));
    }
    void addTarget(SKTarget target, SKSelector action);
    void removeTargetAndAction();

    // Shows the texture and makes it both the normal and the selected texture.
    void setTexture(const std::shared_ptr<SKTexture>& texture) override;
    // Normal and selected textures from the records (their texture, else their bundle image); the texture
    // shown is not changed.
    void setNormalInfo(const std::shared_ptr<const UIInfo>& normalInfo,
                       const std::shared_ptr<const UIInfo>& selectedInfo);
    // [0] normal, [1] selected.
    const std::array<std::shared_ptr<SKTexture>, 2>& textures() const { return textures_; }

    // The click effect of the current clickType, not run: 0 scale, 1 press, 2 fade, others scale.
    Action clickAction();
    void onClicked();
    // Two-step effects ending on the normal or the selected texture.
    void setNormal();
    void setSelected();
    void touchDown();
    void touchUp();

    // Building blocks, i = clickInterval.
    Action pressAction();        // selected, wait i/2, normal, wait i/2
    Action fadeAction();         // fadeOut, fadeIn
    Action defaultClickAction(); // selected, scaleAction, normal (scaleAction alone without both textures)
    // Shared by every node of the class: made once, from the first node that asks, with its interval.
    Action scaleAction();
    Action scaleUpAction();   // 1.0 over i/2, ease-in
    Action scaleDownAction(); // 0.9 over i/2, ease-out
    Action fadeOutAction();   // alpha 0.3 over i/2, ease-in
    Action fadeInAction();    // alpha 1.0 over i/2, ease-out

    double clickInterval() const { return clickInterval_; }
    void setClickInterval(double interval) { clickInterval_ = interval; }
    unsigned long clickType() const { return clickType_; }
    void setClickType(unsigned long type) { clickType_ = type; }
    const SKTarget& target() const { return target_; }
    void setTarget(SKTarget target) { target_ = std::move(target); }
    const SKSelector& action() const { return action_; }
    void setAction(SKSelector action) { action_ = std::move(action); }
    bool allowActionOnPanned() const { return allowActionOnPanned_; }
    void setAllowActionOnPanned(bool allow) { allowActionOnPanned_ = allow; }
    double hitFactor() const { return hitFactor_; }
    void setHitFactor(double factor) { hitFactor_ = factor; }

    // Leaves the scene's tap targets first.
    void removeFromParent() override;
    // Fires the action at once, with the touch's location in the node; otherwise passes the touches on.
    void touchesBegan(const SKTouchSet& touches) override;

    // Forgets the shared scale action.
    static void resetForTesting();

private:
    void setUpClick();
    // Shows a texture without making it the normal or selected one.
    Action showTexture(const std::shared_ptr<SKTexture>& texture);

    std::array<std::shared_ptr<SKTexture>, 2> textures_;
    double clickInterval_ = 0.15;
    unsigned long clickType_ = ClickTypeScale;
    SKTarget target_;
    SKSelector action_;
    bool allowActionOnPanned_ = true;
    double hitFactor_ = 1;
};
