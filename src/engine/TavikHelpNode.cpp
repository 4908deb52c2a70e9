/*
 * Shows a row of pages inside a panel, one at a time, and turns them by pans, with a row of
 * indicators and an optional close button. The pages sit in one layer behind a crop mask, and
 * turning a page means moving that layer by a panel width. A pan records its start, drags the
 * layer along, then picks a page and lets the layer settle; only after that are the indicators and
 * the close button brought up to date. The panel has to be initialised before pages are added,
 * since they go into the crop node.
 */
#include "engine/TavikHelpNode.h"

#include <cmath>

#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKScene.h"

namespace {

// The width of a scene's or a sprite's size; 0 for other nodes.
double sizeWidthOf(const SKNode& node) {
    if (auto* scene = dynamic_cast<const SKScene*>(&node)) return scene->size().width;
    if (auto* sprite = dynamic_cast<const SKSpriteNode*>(&node)) return sprite->size().width;
    return 0;
}

} // namespace

std::shared_ptr<TavikHelpNode> TavikHelpNode::helpWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                                             const std::shared_ptr<SKNode>& parent) {
    auto help = std::make_shared<TavikHelpNode>();
    return help->initWithBGInfo(bgInfo, parent) ? help : nullptr;
}

bool TavikHelpNode::initWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                   const std::shared_ptr<SKNode>& parent) {
    if (!BasePanel::initWithBGInfo(bgInfo, parent)) return false;
    const CGSize panelSize = size();
    visualNode_ = SKCropNode::cropNode();
    // Puts the origin for pages and indicators at the panel's lower left corner. For a panel of
    // 400 by 300 the crop node stands at (-200, -150), and the mask at (200, 150) inside it covers
    // exactly the panel.
    visualNode_->setPosition(CGPointMake(-panelSize.width / 2, -panelSize.height / 2));
    auto mask = SKSpriteNode::spriteNodeWithColor(UIColor::whiteColor(), panelSize);
    mask->setPosition(CGPointMake(panelSize.width / 2, panelSize.height / 2));
    visualNode_->setMaskNode(mask);
    addChild(visualNode_);

    // Stands for no page until addPage sets the first one.
    currentPageIndex_ = -1;
    scrollStartPosition_ = lastScrollPosition_ = CGPointZero;
    // A panel 400 wide in a parent 800 wide gives a rate of 0.5, so a pan of 100 moves the pages
    // by 50.
    const double parentWidth = sizeWidthOf(*parent);
    // A parent without a width maps finger movement one to one.
    scrollRateBetweenSceneAndBG_ = parentWidth > 0 ? bgInfo->imageRect().size.width / parentWidth : 1;
    closeHidden_ = false;
    switchType_ = SwitchTypeSlide;
    pageSwitchSpeed_ = 900;
    alphaOfUnselectedIndicator_ = 0.3;
    return true;
}

void TavikHelpNode::addClose(const std::shared_ptr<const UIInfo>& closeInfo, double scale, bool hidden) {
    if (!closeInfo) {
        TLOG_ERROR("UIInfo is nil...");
        return;
    }
    auto hitInfo = std::make_shared<UIInfo>();
    hitInfo->setColor(UIColor::clearColor());
    hitInfo->setImageRect(UIInfo::insetRect(closeInfo->imageRect(), CGSizeMake(scale, scale)));
    // The copy is what gets adjusted to the hit area, so the caller's record stays as it was.
    auto buttonInfo = closeInfo->copy();
    UIInfo::adjust(buttonInfo, hitInfo);

    // A second call replaces the earlier button instead of adding another.
    if (closeNodeForHit_) closeNodeForHit_->removeFromParent();
    closeNodeForHit_ = SKSpriteNodeGame::spriteNodeWithInfo(hitInfo, shared_from_this());
    if (!closeNodeForHit_) return;
    auto button = TavikSpriteNode::nodeWithInfo(buttonInfo, closeNodeForHit_);
    if (button) {
        // onClosed finds the button by this name to hand it to the delegate.
        button->setName(kCloseNodeName);
        // Taps reach the button through clickAt, not through its own touch handling.
        button->setUserInteractionEnabled(false);
    }
    closeNodeForHit_->setUserInteractionEnabled(false);
    // Remembered because onPageShown returns to this state on every page but the last.
    closeHidden_ = hidden;
    closeNodeForHit_->setHidden(hidden);
}

void TavikHelpNode::addPage(const std::shared_ptr<const UIInfo>& pageInfo,
                            const std::shared_ptr<const UIInfo>& indicatorInfo,
                            const std::vector<std::string>& imageNames) {
    if (!pageInfo || !indicatorInfo) {
        TLOG_ERROR("UIInfo is nil...");
        return;
    }
    // Each call replaces the whole set of pages and starts again at the first.
    if (scrollLayer_) scrollLayer_->removeFromParent();
    for (const auto& indicator : indicators_)
        indicator->removeFromParent();
    scrollLayer_ = SKNode::node();
    visualNode_->addChild(scrollLayer_);
    itemNodes_.clear();
    indicators_.clear();
    currentPageIndex_ = 0;

    const CGSize panelSize = size();
    const long height = long(panelSize.height);
    // Neighbouring pages one panel width apart.
    auto page = pageInfo->copy();
    // A page 360 wide in a panel of 400 leaves 40 between pages. The stride has to stay equal to
    // the panel width, because pageX counts on it.
    page->setImageAdditionalInfo(panelSize.width - page->imageRect().size.width);
    const long count = long(imageNames.size());
    for (long i = 0; i < count; ++i) {
        auto item = page->copy();
        item->setImageName(imageNames[std::size_t(i)]);
        item->setImageRect(page->getIconFrame(i, count, false));
        if (auto sprite = SKSpriteNodeGame::spriteNodeWithInfo(item, scrollLayer_, height))
            itemNodes_.push_back(sprite);

        auto dot = indicatorInfo->copy();
        dot->setImageRect(indicatorInfo->getIconFrame(i, count, false));
        // Indicators hang on the crop node, not on the scroll layer, so they stay in place while
        // the pages slide.
        if (auto indicator = SKSpriteNodeGame::spriteNodeWithInfo(dot, visualNode_, height)) {
            indicator->setAlpha(i == 0 ? 1 : alphaOfUnselectedIndicator_);
            indicators_.push_back(indicator);
        }
    }
}

// ---- Pans

void TavikHelpNode::onScrollStart(CGPoint point) {
    usesFadeIn() ? onScrollStartWhenFadeInSwitchType(point) : onScrollStartWhenPageSwitchType(point);
}

void TavikHelpNode::onScrolling(CGPoint point) {
    usesFadeIn() ? onScrollingWhenFadeInSwitchType(point) : onScrollingWhenPageSwitchType(point);
}

void TavikHelpNode::onScrollEnd(CGPoint point, CGPoint) {
    usesFadeIn() ? onScrollEndWhenFadeInSwitchType(point) : onScrollEndWhenPageSwitchType(point);
}

// Works on the difference from the previous point, so each pan event must pass through here once.
// At a rate of 0.5, a finger going from 300 to 280 moves the layer by -10.
void TavikHelpNode::moveBy(CGPoint point) {
    if (scrollLayer_) {
        CGPoint position = scrollLayer_->position();
        position.x += (point.x - lastScrollPosition_.x) * scrollRateBetweenSceneAndBG_;
        scrollLayer_->setPosition(position);
    }
    lastScrollPosition_ = point;
}

// Measures the whole pan from its start, scaled to panel distance, and turns at most one page
// however long the pan was. A pan to the left goes forward. At either end, or without pages, the
// index stays as it is.
void TavikHelpNode::choosePage(CGPoint point) {
    const double distance = (point.x - scrollStartPosition_.x) * scrollRateBetweenSceneAndBG_;
    const auto last = std::int64_t(itemNodes_.size()) - 1;
    if (distance <= -kPageSwitchDistance && currentPageIndex_ < last) {
        ++currentPageIndex_;
    } else if (distance >= kPageSwitchDistance && currentPageIndex_ > 0) {
        --currentPageIndex_;
    }
}

double TavikHelpNode::pageX() const {
    // Page 2 in a panel 400 wide puts the layer at -800.
    return -(double(currentPageIndex_) * size().width);
}

void TavikHelpNode::onScrollStartWhenPageSwitchType(CGPoint point) {
    scrollStartPosition_ = lastScrollPosition_ = point;
}

void TavikHelpNode::onScrollingWhenPageSwitchType(CGPoint point) {
    moveBy(point);
}

void TavikHelpNode::onScrollEndWhenPageSwitchType(CGPoint point) {
    moveBy(point);
    choosePage(point);
    if (!scrollLayer_) return;
    // The time follows from the distance still to go: a layer let go at -130 on its way to -400
    // takes 270 / 900 = 0.3 s. If the page didn't change, the same move slides the layer back.
    const double target = pageX();
    const double duration =
        pageSwitchSpeed_ > 0 ? std::fabs(target - scrollLayer_->position().x) / pageSwitchSpeed_ : 0;
    auto move = SKAction::moveToX(target, duration);
    move->setTimingMode(SKActionTimingMode::EaseOut);
    scrollLayer_->runAction(SKAction::sequence(
        {move, SKAction::runBlock(weakly(std::static_pointer_cast<TavikHelpNode>(shared_from_this()),
                                         &TavikHelpNode::onPageShown))}));
}

void TavikHelpNode::onScrollStartWhenFadeInSwitchType(CGPoint point) {
    onScrollStartWhenPageSwitchType(point);
    for (const auto& item : itemNodes_)
        item->setAlpha(0);
}

// The alphas are cleared again on each move, since a fade started by the previous pan may still be
// raising one.
void TavikHelpNode::onScrollingWhenFadeInSwitchType(CGPoint point) {
    moveBy(point);
    for (const auto& item : itemNodes_)
        item->setAlpha(0);
}

void TavikHelpNode::onScrollEndWhenFadeInSwitchType(CGPoint point) {
    moveBy(point);
    choosePage(point);
    if (!scrollLayer_) return;
    // Only the chosen page fades back in; the others stay at 0 from the pan.
    if (currentPageIndex_ >= 0 && std::size_t(currentPageIndex_) < itemNodes_.size())
        itemNodes_[std::size_t(currentPageIndex_)]->runAction(SKAction::fadeAlphaTo(1, 0.5));
    // With no duration the layer lands at once, so the page fades in already in place and
    // onPageShown doesn't wait for the fade to finish.
    auto jump = SKAction::moveToX(pageX(), 0);
    jump->setTimingMode(SKActionTimingMode::EaseOut);
    scrollLayer_->runAction(SKAction::sequence(
        {jump, SKAction::runBlock(weakly(std::static_pointer_cast<TavikHelpNode>(shared_from_this()),
                                         &TavikHelpNode::onPageShown))}));
}

void TavikHelpNode::onPageShown() {
    const bool onLastPage = currentPageIndex_ == std::int64_t(itemNodes_.size()) - 1;
    // The last page shows the close button even if it was added hidden, and going back hides it
    // again.
    if (closeNodeForHit_) closeNodeForHit_->setHidden(onLastPage ? false : closeHidden_);
    for (std::size_t i = 0; i < indicators_.size(); ++i)
        indicators_[i]->setAlpha(std::int64_t(i) == currentPageIndex_ ? 1 : alphaOfUnselectedIndicator_);
}

// ---- Taps

std::int64_t TavikHelpNode::clickAt(CGPoint point) {
    return onClosed(point) ? 0 : kNotFound;
}

// The hidden state is tested separately because containsPoint looks only at the geometry. A hit
// counts as handled even when the delegate is gone, and closing the panel is left to the delegate.
bool TavikHelpNode::onClosed(CGPoint point) {
    if (!closeNodeForHit_ || closeNodeForHit_->isHidden() || !closeNodeForHit_->containsPoint(point))
        return false;
    if (auto delegate = delegate_.lock())
        delegate->onHelpClose(closeNodeForHit_->childNodeWithName(kCloseNodeName));
    return true;
}
