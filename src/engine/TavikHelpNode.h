#pragma once
// A paged help panel: a row of help images swiped through inside the panel, one indicator per page, and a
// close button shown on the last page (or always). Pages change only at the end of a pan; a tap on the
// close button's hit area tells the delegate, which closes the panel.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/BasePanel.h"
#include "engine/TavikHelpNodeDelegate.h"
#include "engine/TavikSKPanDelegate.h"
#include "engine/TavikSKTapDelegate.h"

class SKCropNode;

class TavikHelpNode : public BasePanel, public TavikSKTapDelegate, public TavikSKPanDelegate {
public:
    enum SwitchType : std::int64_t { SwitchTypeSlide = 0, SwitchTypeFadeIn = 1 };
    // How far (in panel points) a swipe must go to change the page.
    static constexpr double kPageSwitchDistance = 20;
    static constexpr const char* kCloseNodeName = "enlarged_node";

    static std::shared_ptr<TavikHelpNode> helpWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                                         const std::shared_ptr<SKNode>& parent);
    // A panel (BasePanel::initWithBGInfo) with a crop node over its rectangle. The parent is a scene or a
    // sprite: its width sets how finger movement maps to page movement.
    [[nodiscard]] bool initWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                      const std::shared_ptr<SKNode>& parent);

    // A transparent hit area (the close record inset by width and height x (1 - scale) on each side) holding
    // the close button, named "enlarged_node". Hidden: shown on the last page only.
    void addClose(const std::shared_ptr<const UIInfo>& closeInfo, double scale, bool hidden);
    void addClose(const std::shared_ptr<const UIInfo>& closeInfo, double scale) {
        addClose(closeInfo, scale, true);
    }
    // One page per image name, one panel width apart, and an indicator for each; replaces earlier pages.
    void addPage(const std::shared_ptr<const UIInfo>& pageInfo,
                 const std::shared_ptr<const UIInfo>& indicatorInfo,
                 const std::vector<std::string>& imageNames);

    // Points in the parent's coordinates; the velocity is not used.
    void onScrollStart(CGPoint point) override;
    void onScrolling(CGPoint point) override;
    void onScrollEnd(CGPoint point, CGPoint velocity) override;
    // 0 when the tap closed the panel, else kNotFound.
    std::int64_t clickAt(CGPoint point) override;
    // Tells the delegate when the close hit area is shown and holds the point (in the panel's coordinates).
    bool onClosed(CGPoint point);

    void onScrollStartWhenPageSwitchType(CGPoint point);
    void onScrollingWhenPageSwitchType(CGPoint point);
    void onScrollEndWhenPageSwitchType(CGPoint point);
    void onScrollStartWhenFadeInSwitchType(CGPoint point);
    void onScrollingWhenFadeInSwitchType(CGPoint point);
    void onScrollEndWhenFadeInSwitchType(CGPoint point);

    // Held weakly: the owner is usually the scene that holds this panel.
    std::shared_ptr<TavikHelpNodeDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TavikHelpNodeDelegate>& delegate) { delegate_ = delegate; }
    std::int64_t switchType() const { return switchType_; }
    void setSwitchType(std::int64_t type) { switchType_ = type; }
    double pageSwitchSpeed() const { return pageSwitchSpeed_; }
    void setPageSwitchSpeed(double speed) { pageSwitchSpeed_ = speed; }
    double alphaOfUnselectedIndicator() const { return alphaOfUnselectedIndicator_; }
    void setAlphaOfUnselectedIndicator(double alpha) { alphaOfUnselectedIndicator_ = alpha; }

    std::int64_t currentPageIndex() const { return currentPageIndex_; }
    const std::shared_ptr<SKCropNode>& visualNode() const { return visualNode_; }
    const std::shared_ptr<SKNode>& scrollLayer() const { return scrollLayer_; }
    const std::shared_ptr<SKSpriteNode>& closeNodeForHit() const { return closeNodeForHit_; }
    const std::vector<std::shared_ptr<SKSpriteNode>>& itemNodes() const { return itemNodes_; }
    const std::vector<std::shared_ptr<SKSpriteNode>>& indicators() const { return indicators_; }
    double scrollRateBetweenSceneAndBG() const { return scrollRateBetweenSceneAndBG_; }

private:
    bool usesFadeIn() const { return switchType_ == SwitchTypeFadeIn; }
    void moveBy(CGPoint point);
    // Picks the page for the swipe that ended at the point.
    void choosePage(CGPoint point);
    double pageX() const;
    void onPageShown();

    std::shared_ptr<SKCropNode> visualNode_;
    std::shared_ptr<SKNode> scrollLayer_;
    std::shared_ptr<SKSpriteNode> closeNodeForHit_;
    std::vector<std::shared_ptr<SKSpriteNode>> itemNodes_;
    std::vector<std::shared_ptr<SKSpriteNode>> indicators_;
    std::int64_t currentPageIndex_ = -1;
    CGPoint scrollStartPosition_ = CGPointZero;
    CGPoint lastScrollPosition_ = CGPointZero;
    double scrollRateBetweenSceneAndBG_ = 1;
    bool closeHidden_ = false;
    std::weak_ptr<TavikHelpNodeDelegate> delegate_;
    std::int64_t switchType_ = SwitchTypeSlide;
    double pageSwitchSpeed_ = 900;
    double alphaOfUnselectedIndicator_ = 0.3;
};
