#pragma once
// A panel with buttons that reports every tap to its delegate as a button index (in the order the buttons
// were added), or -1 for the panel itself (selfClickable) and -2 for outside it (viewSceneAsClickArea).
// It plays no click effect and does not close itself, except on an upward swipe when closeOnSwipeUp is set.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/BasePanel.h"
#include "engine/TavikAlertNodeDelegate.h"
#include "engine/TavikSKPanDelegate.h"
#include "engine/TavikSKTapDelegate.h"

class SKLabelNode;
class TavikSpriteNode;

class TavikAlertNode : public BasePanel, public TavikSKTapDelegate, public TavikSKPanDelegate {
public:
    static constexpr std::int64_t kSelfIndex = -1;
    static constexpr std::int64_t kOutsideIndex = -2;

    static std::shared_ptr<TavikAlertNode>
    alertWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo, const std::shared_ptr<SKNode>& parent,
                    const std::shared_ptr<TavikAlertNodeDelegate>& delegate);
    // A panel (BasePanel::initWithBGInfo) with the delegate held weakly, no buttons, no swipe closing.
    [[nodiscard]] bool initWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                      const std::shared_ptr<SKNode>& parent,
                                      const std::shared_ptr<TavikAlertNodeDelegate>& delegate);
    [[nodiscard]] bool initWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                      const std::shared_ptr<SKNode>& parent);

    // A button inside the alert with the two looks, appended to nodes().
    std::shared_ptr<TavikSpriteNode>
    addButtonWithNormalInfo(const std::shared_ptr<const UIInfo>& normalInfo,
                            const std::shared_ptr<const UIInfo>& selectedInfo);
    std::shared_ptr<TavikSpriteNode> addButtonWithInfo(const std::shared_ptr<const UIInfo>& info);
    // Plain content, not buttons.
    std::shared_ptr<SKSpriteNode> addNodeWithInfo(const std::shared_ptr<const UIInfo>& info);
    std::shared_ptr<SKLabelNode> addLabelWithInfo(const std::shared_ptr<const UIInfo>& info,
                                                  const std::string& text, const std::string& fontName);

    // The index reported (point in the alert's coordinates), or kNotFound when nobody was told.
    std::int64_t clickAt(CGPoint point) override;
    void onScrollStart(CGPoint point) override;
    void onScrolling(CGPoint point) override;
    // Closes the alert through its scene on a swipe more upwards than sideways.
    void onScrollEnd(CGPoint point, CGPoint velocity) override;

    std::shared_ptr<TavikAlertNodeDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TavikAlertNodeDelegate>& delegate) { delegate_ = delegate; }
    const std::vector<std::shared_ptr<SKNode>>& nodes() const { return nodes_; }
    void setNodes(std::vector<std::shared_ptr<SKNode>> nodes) { nodes_ = std::move(nodes); }
    bool closeOnSwipeUp() const { return closeOnSwipeUp_; }
    void setCloseOnSwipeUp(bool close) { closeOnSwipeUp_ = close; }

private:
    bool closeOnSwipeUp_ = false;
    std::weak_ptr<TavikAlertNodeDelegate> delegate_;
    std::vector<std::shared_ptr<SKNode>> nodes_;
};
