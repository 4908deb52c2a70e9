/*
 * Runs a game scene's touch input, modal nodes, sounds, alerts, banner and saving. On entering a
 * view the scene replaces the view's gesture recognizers with its own and takes them off again on
 * leaving. A tap goes to the front top node alone while there is one, otherwise to the newest
 * registered target under it that can take it. A pan goes to the node under the finger, and the
 * node being panned is remembered across scenes so that it gets an end call. Targets and their
 * handlers live in two parallel lists, top nodes in a third, newest first.
 */
#include "engine/TavikScene.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

#include "ads/TavikAD.h"
#include "engine/BaseGameViewController.h"
#include "engine/BasePanel.h"
#include "engine/BaseSaveGameData.h"
#include "engine/BaseSharedObject.h"
#include "engine/SKLabelNode+Game.h"
#include "engine/SKNode+Game.h"
#include "engine/SKSpriteNode+Game.h"
#include "engine/TavikAction.h"
#include "engine/TavikAlertNode.h"
#include "engine/TavikSKPanDelegate.h"
#include "engine/TavikSKTapDelegate.h"
#include "engine/TavikSpriteNode.h"
#include "engine/TavikTextAreaNode.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/graphics/UIImage.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UITapGestureRecognizer.h"

namespace {

// Class names as the platform prints them: no namespace, no template arguments.
std::string className(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // Copied before the free below: the demangler's buffer is malloc'd and belongs to the caller.
    // When demangling fails the raw name is used, and freeing null is harmless.
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    std::free(demangled);
    // Template arguments are cut first, since they may hold "::" themselves and the search for the
    // last one would then stop inside them.
    if (auto angle = name.find('<'); angle != std::string::npos) name.erase(angle);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

// The node being panned, one for all scenes. Kept for the process's life (no teardown at exit).
std::shared_ptr<SKNode>& pannedNode() {
    static auto* node = new std::shared_ptr<SKNode>();
    return *node;
}

struct RewardPrompt {
    std::shared_ptr<UIInfo> background;
    std::shared_ptr<UIInfo> text;
};

// Held through a pointer so that it can be dropped and built afresh on the next use.
std::unique_ptr<RewardPrompt>& rewardPromptStorage() {
    static std::unique_ptr<RewardPrompt> prompt;
    return prompt;
}

// Built once, on first use of the class-wide look.
RewardPrompt& rewardPrompt() {
    auto& prompt = rewardPromptStorage();
    if (prompt) return *prompt;
    prompt = std::make_unique<RewardPrompt>();
    const bool pad = UIDeviceHardware::isPad();
    prompt->background = std::make_shared<UIInfo>();
    prompt->background->setImageRect(pad ? CGRectMake(468, 33, 600, 130) : CGRectMake(0, 0, 1242, 210));
    prompt->background->setColor(UIColor(118 / 255.0, 154 / 255.0, 238 / 255.0, 1));
    prompt->background->transSizeToDevice();
    prompt->text = std::make_shared<UIInfo>();
    prompt->text->setImageRect(pad ? CGRectMake(480, 117, 576, 70) : CGRectMake(135, 126, 972, 110));
    prompt->text->setColor(UIColor(1, 1, 1, 1));
    prompt->text->transSizeToDevice();
    UIInfo::adjust(prompt->text, prompt->background);
    if (auto name = UIInfo::realImageName("reward-prompt-bg.png")) {
        prompt->background->setImageName(name);
        prompt->background->setTexture(SKTexture::textureWithImageNamed(*name));
    }
    return *prompt;
}

// A point of the scene in the coordinates of the node's parent.
CGPoint pointInParent(const SKNode& node, CGPoint scenePoint, const SKScene& scene) {
    // Hit tests and pan callbacks work in the parent's space, so it must be the parent that
    // converts. A node without a parent gets the scene point unchanged.
    auto parent = node.parent();
    return parent ? parent->convertPointFromNode(scenePoint, scene) : scenePoint;
}

} // namespace

// The empty handler is only a placeholder: tap routing tests the marker flag and then hands the
// tap to the target's own clickAt.
TavikSceneSelector TavikSceneSelector::marker() {
    TavikSceneSelector selector(&TavikScene::emptySeclector, "emptySeclector");
    selector.marker_ = true;
    return selector;
}

TavikScene::TavikScene() = default;

TavikScene::~TavikScene() {
    // The cached name is used because typeid inside this destructor would answer the base class.
    // It is empty when initWithSize did not get that far.
    TLOG_INFO("{} dealloc ...", className_.empty() ? std::string("TavikScene") : className_);
}

std::shared_ptr<TavikScene> TavikScene::selfScene() {
    // The scene must already be owned by a shared_ptr, so this cannot be used from a constructor.
    return std::static_pointer_cast<TavikScene>(shared_from_this());
}

bool TavikScene::initWithSize(CGSize size) {
    if (!SKScene::initWithSize(size)) return false;
    setScaleMode(SKSceneScaleMode::AspectFill);
    nodes_.clear();
    actions_.clear();
    topNodes_.clear();
    hasVideoRequested_ = false;
    // Taken here and not in the constructor, where typeid would not yet see the subclass.
    className_ = className(typeid(*this));
    displaySceneName_ = className_;
    return true;
}

void TavikScene::didMoveToView(const std::shared_ptr<SKView>& view) {
    SKScene::didMoveToView(view);
    auto self = selfScene();
    setSceneDelegate(self);
    if (view) {
        // A copy of the list, so that removing recognizers does not disturb the loop. Recognizers
        // left by an earlier scene would otherwise go on firing beside the new ones.
        const auto old = view->gestureRecognizers();
        for (const auto& recognizer : old)
            view->removeGestureRecognizer(recognizer);
        std::shared_ptr<UIGestureRecognizerDelegate> delegate = self;

        installedRecognizers_.clear();
        auto tap = std::make_shared<UITapGestureRecognizer>();
        tap->setNumberOfTapsRequired(1);
        tap->addTarget(self, &TavikScene::handleTap);
        tap->setDelegate(delegate);
        view->addGestureRecognizer(tap);

        auto pan = std::make_shared<UIPanGestureRecognizer>();
        pan->setMaximumNumberOfTouches(1);
        pan->addTarget(self, &TavikScene::handlePan);
        pan->setDelegate(delegate);
        view->addGestureRecognizer(pan);

        auto longPress = std::make_shared<UILongPressGestureRecognizer>();
        longPress->addTarget(self, &TavikScene::handleLongPress);
        longPress->setDelegate(delegate);
        view->addGestureRecognizer(longPress);
        // Remembered so that willMoveFromView can take off exactly these three and leave
        // recognizers added by others alone.
        installedRecognizers_ = {tap, pan, longPress};
    }
    processBanner(disableBannerAD_);
}

void TavikScene::willMoveFromView(const std::shared_ptr<SKView>& view) {
    SKScene::willMoveFromView(view);
    // Nothing of this scene stays behind on the view: a next scene that sets up no recognizers of its own
    // would otherwise route its touches here, and the host would keep telling this scene it appears.
    for (const auto& weak : installedRecognizers_) {
        if (auto recognizer = weak.lock(); recognizer && view) view->removeGestureRecognizer(recognizer);
    }
    installedRecognizers_.clear();
    // Cleared only while the host still points at this scene: a next scene may have registered
    // already and must keep its place. findHost is used because having no host is no error at this
    // point.
    if (auto host = findHost(); host && host->sceneDelegate().get() == this) host->setSceneDelegate(nullptr);
    TLOG_INFO("{} will move from view ...", className_);
}

void TavikScene::sceneWillAppear() {
    TLOG_INFO("[TavikScene] sceneWillAppear...");
}

void TavikScene::sceneDidAppear() {
    TLOG_INFO("[TavikScene] sceneDidAppear...");
    processBanner(disableBannerAD_);
}

void TavikScene::setSceneDelegate(const std::shared_ptr<TavikSceneDelegate>& object) {
    if (auto host = baseGameViewController()) host->setSceneDelegate(object);
}

// --- Tap targets and top nodes

void TavikScene::addTarget(const Node& node, TavikSceneSelector action) {
    // Both lists grow at the front and must stay in step, index for index. The newest target is
    // asked first: after adding A and then B, a tap where they overlap goes to B. A node added
    // twice has two entries.
    nodes_.insert(nodes_.begin(), node);
    actions_.insert(actions_.begin(), std::move(action));
}

void TavikScene::addTarget(const Node& node) {
    addTarget(node, TavikSceneSelector::marker());
}

void TavikScene::removeTarget(const Node& node) {
    // Finds the newest entry only, so a node added twice keeps its older one. An unknown node is
    // ignored.
    auto it = std::find(nodes_.begin(), nodes_.end(), node);
    if (it == nodes_.end()) return;
    // Worked out before the erase, which invalidates the iterator.
    const auto index = it - nodes_.begin();
    nodes_.erase(it);
    actions_.erase(actions_.begin() + index);
}

void TavikScene::addTopTarget(const Node& node) {
    if (!node) return;
    const double z = nextTopZPosition();
    // A panel moves its dark layer along.
    if (auto panel = std::dynamic_pointer_cast<BasePanel>(node)) {
        panel->setZPosition(z);
    } else {
        node->setZPosition(z);
    }
    topNodes_.insert(topNodes_.begin(), node);
}

double TavikScene::nextTopZPosition() const {
    // The first top node gets kTopZPosition, and a later one gets 1 more than the z the front node
    // has at that moment. This must therefore be asked before the new node is inserted.
    if (topNodes_.empty()) return kTopZPosition;
    return topNodes_.front()->zPosition() + 1;
}

// Takes the node off the modal stack only. It stays in the node tree until it is removed there as
// well.
void TavikScene::removeTopTarget(const Node& node) {
    auto it = std::find(topNodes_.begin(), topNodes_.end(), node);
    if (it != topNodes_.end()) topNodes_.erase(it);
}

std::shared_ptr<TavikAlertNode> TavikScene::alertNode() const {
    // Looks at the front node alone: an alert lying under another top node is not found.
    return topNodes_.empty() ? nullptr : std::dynamic_pointer_cast<TavikAlertNode>(topNodes_.front());
}

std::shared_ptr<BasePanel> TavikScene::panel() const {
    return topNodes_.empty() ? nullptr : std::dynamic_pointer_cast<BasePanel>(topNodes_.front());
}

// Tells whether a visible node holds a point given in scene coordinates. The point is converted to
// the parent's space for the test, so a node that has lost its parent cannot be hit and is logged.
bool TavikScene::node(const Node& node, CGPoint containsPoint) const {
    if (!node || node->isHidden()) return false;
    auto parent = node->parent();
    if (!parent) {
        TLOG_ERROR("node has been removed...");
        return false;
    }
    return node->containsPoint(parent->convertPointFromNode(containsPoint, *this));
}

// --- Gestures

void TavikScene::handleTap(UITapGestureRecognizer* recognizer) {
    auto view = this->view();
    if (!recognizer || !view) return;
    const CGPoint point = convertPointFromView(recognizer->locationInView(view.get()));

    if (!topNodes_.empty()) {
        // A modal top node takes every tap, or drops it; nothing below sees it.
        const Node top = topNodes_.front();
        auto* tapNode = dynamic_cast<TavikSKTapDelegate*>(top.get());
        if (!tapNode) return;
        // Asked in the top node's parent's space, not with the scene point: a panel may sit in any
        // layer, and one in a moved layer would otherwise never be hit where it is shown.
        const bool inside = top->containsPoint(pointInParent(*top, point, *this));
        auto panel = std::dynamic_pointer_cast<BasePanel>(top);
        // A panel can claim the whole scene as its click area. It then hears taps outside its
        // frame too, and its clickAt must cope with points beyond its bounds.
        if (inside || (panel && panel->viewSceneAsClickArea())) {
            // clickAt takes the node's own coordinates, not the parent's space used for the hit
            // test above.
            tapNode->clickAt(top->convertPointFromNode(point, *this));
        }
        return;
    }

    // Handlers may change the targets: route over a copy.
    const auto nodes = nodes_;
    const auto actions = actions_;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& target = nodes[i];
        if (!node(target, point)) continue;
        if (!actions[i].isMarker()) {
            // The first target hit that has a handler ends the search, even if the handler cannot
            // be invoked and is only logged.
            runAction(actions[i], target, point);
            return;
        }
        // A marker target that takes no taps lets the tap through to older targets and, if none of
        // them takes it, to handleFurtherTap.
        if (auto* tapNode = dynamic_cast<TavikSKTapDelegate*>(target.get())) {
            tapNode->clickAt(target->convertPointFromNode(point, *this));
            return;
        }
    }
    handleFurtherTap(recognizer);
}

void TavikScene::handlePan(UIPanGestureRecognizer* recognizer) {
    auto view = this->view();
    if (!recognizer || !view) return;
    const CGPoint point = convertPointFromView(recognizer->locationInView(view.get()));
    CGPoint velocity = recognizer->velocityInView(view.get());
    // The view's y axis runs down, the scene's up.
    velocity.y = -velocity.y;
    routePan(recognizer->state(), point, velocity, recognizer);
}

// Delivers one step of a pan. The node is looked up afresh from the finger's position each time,
// so a pan ends for a node once the finger leaves it. The recognizer is only passed on to
// handleFurtherPan and may be null, as it is when a wheel step comes through here.
void TavikScene::routePan(UIGestureRecognizerState state, CGPoint point, CGPoint velocity,
                          UIPanGestureRecognizer* recognizer) {
    const Node candidate = panCandidate(point);
    auto* panNode = candidate ? dynamic_cast<TavikSKPanDelegate*>(candidate.get()) : nullptr;

    auto& previous = pannedNode();
    // The finger is no longer over the remembered node, which gets its end call now, at the
    // current point, because later steps will not reach it.
    if (previous && (previous != candidate || !panNode)) {
        // The local reference keeps the node alive through its callback, while the shared slot is
        // emptied first so that code run from the callback finds no pan in progress.
        const Node left = previous;
        previous.reset();
        if (auto* leftPan = dynamic_cast<TavikSKPanDelegate*>(left.get())) {
            leftPan->onScrollEnd(pointInParent(*left, point, *this), velocity);
        }
    }

    if (panNode) {
        const CGPoint local = pointInParent(*candidate, point, *this);
        switch (state) {
        case UIGestureRecognizerState::Began:
            previous = candidate;
            panNode->onScrollStart(local);
            break;
        case UIGestureRecognizerState::Changed:
            panNode->onScrolling(local);
            break;
        // Every state other than Began and Changed ends the pan, so a cancelled one also lets the
        // node settle.
        default:
            previous.reset();
            panNode->onScrollEnd(local, velocity);
            break;
        }
        return;
    }
    // While a top node is up, a pan that no node takes is dropped and does not reach the scene's
    // own hook.
    if (topNodes_.empty()) handleFurtherPan(recognizer);
}

TavikScene::Node TavikScene::panCandidate(CGPoint point) const {
    // The front top node comes first, but unlike a tap, a pan outside it still falls to the
    // registered targets.
    if (!topNodes_.empty() && node(topNodes_.front(), point)) return topNodes_.front();
    for (const auto& target : nodes_) {
        // The first node hit is the answer whether or not it takes pans, so a plain target on top
        // shields a pan node beneath it.
        if (node(target, point)) return target;
    }
    return nullptr;
}

// Plays one wheel step as a whole pan: a start at the pointer, one move by the delta and an end
// with zero velocity. Answers false when no pan node lies under the pointer, or while a finger pan
// is under way, whose remembered node must not be disturbed.
bool TavikScene::scrollWheel(CGPoint viewPoint, CGPoint delta) {
    if (!view() || pannedNode()) return false;
    const CGPoint from = convertPointFromView(viewPoint);
    // Both ends are converted rather than the bare delta, which accounts for the view's scale and
    // its downward y axis.
    const CGPoint to = convertPointFromView(CGPointMake(viewPoint.x + delta.x, viewPoint.y + delta.y));
    const Node candidate = panCandidate(from);
    if (!dynamic_cast<TavikSKPanDelegate*>(candidate.get())) return false;
    routePan(UIGestureRecognizerState::Began, from, CGPointZero, nullptr);
    // The move is asked of the node the pan began on, wherever the pointer's step lands.
    auto* panNode = dynamic_cast<TavikSKPanDelegate*>(candidate.get());
    // The pan finishes within this call and no recognizer will end it, so the slot Began filled
    // has to be emptied here.
    pannedNode().reset();
    panNode->onScrolling(pointInParent(*candidate, to, *this));
    panNode->onScrollEnd(pointInParent(*candidate, to, *this), CGPointZero);
    return true;
}

void TavikScene::handleLongPress(UILongPressGestureRecognizer* /*recognizer*/) {}

// Does nothing here. It is reached by a tap that no target took while no top node was up.
void TavikScene::handleFurtherTap(UITapGestureRecognizer* /*recognizer*/) {}

void TavikScene::handleFurtherPan(UIPanGestureRecognizer* /*recognizer*/) {}

void TavikScene::handleFurtherLongPress(UILongPressGestureRecognizer* /*recognizer*/) {}

TavikScene::Node TavikScene::previousPannedNode() {
    return pannedNode();
}

void TavikScene::resetForTesting() {
    // The panned node and the prompt's look outlive any one scene, so a test would otherwise
    // inherit them from the one before.
    pannedNode().reset();
    rewardPromptStorage().reset();
}

// --- Handlers, click effects and sounds

void TavikScene::runAction(const TavikSceneSelector& action, const Node& node, CGPoint position) {
    if (!action.invoke(*this, node, position)) TLOG_ERROR("Selector not exist: {}", action.name());
}

// Runs the click effect and the sound together, then the action. With all three this is a sequence
// of group(effect, sound) and action, so the action waits for the longer of the two. Turning sound
// off drops only the sound; with nothing left to run the call does nothing.
void TavikScene::performAction(const Action& action, const Action& sound, const Node& node) {
    std::vector<Action> steps;
    Action effect;
    if (auto button = std::dynamic_pointer_cast<TavikSpriteNode>(node)) effect = button->clickAction();
    if (soundEnabled_ && sound) {
        steps.push_back(effect ? SKAction::group({effect, sound}) : sound);
    } else if (effect) {
        steps.push_back(effect);
    }
    if (action) steps.push_back(action);
    if (steps.empty()) return;
    // The node itself is the runner, since the click effect has to act on it. Without a node there
    // is no effect and the scene runs the steps.
    const Node runner = node ? node : shared_from_this();
    runner->runAction(steps.size() == 1 ? steps.front() : SKAction::sequence(std::move(steps)));
}

void TavikScene::performAction(const Action& action, const Node& node) {
    performAction(action, clickSoundAction_, node);
}

void TavikScene::performSelector(const SKSelector& selector, const SKTarget& target, const Action& sound,
                                 const Node& node) {
    // Held weakly: the block becomes part of an action the node runs, and a strong reference would
    // keep the node alive through its own action. The selector gets a null node if it has gone by
    // then.
    std::weak_ptr<SKNode> weakNode = node;
    auto perform = SKAction::runBlock(
        [selector, target, weakNode] { SKNodeGame::run(selector, target, weakNode.lock(), CGPointZero); });
    performAction(perform, sound, node);
}

void TavikScene::performSelector(const SKSelector& selector, const SKTarget& target, const Node& node) {
    performSelector(selector, target, clickSoundAction_, node);
}

void TavikScene::playSound(const Action& sound) {
    if (soundEnabled_ && sound) runAction(sound);
}

void TavikScene::playClickSound() {
    playSound(clickSoundAction_);
}

void TavikScene::setClickSoundAction(Action sound) {
    // A null sound is logged but still stored, which leaves the default click silent.
    if (!sound) TLOG_ERROR("click sound not exists");
    clickSoundAction_ = std::move(sound);
}

void TavikScene::setCloseSoundAction(Action sound) {
    if (!sound) TLOG_ERROR("close sound not exists");
    closeSoundAction_ = std::move(sound);
}

// --- Alerts and panels

std::shared_ptr<TavikTextAreaNode>
TavikScene::showAlertWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                const std::shared_ptr<const UIInfo>& textAreaInfo, const std::string& message,
                                double fontSize, const std::string& fontName, double linePadding,
                                double duration, std::function<void()> onClose) {
    auto self = selfScene();
    auto alert = std::make_shared<TavikTextAreaNode>();
    // On failure nothing has been registered yet, and onClose is not called.
    if (!alert->initWithBGInfo(bgInfo, textAreaInfo, self)) return nullptr;
    alert->setFontName(fontName);
    alert->setLineHeight(fontSize);
    alert->setLinePaddingFactor(linePadding);
    alert->setText(message);
    alert->setDefaultDarkLayer();
    // As a top node the alert keeps taps from the scene's targets until it is taken off again
    // below.
    addTopTarget(alert);
    TavikAction::popup(alert);

    // The alert owns the actions that follow, so they hold it and the scene weakly to avoid a
    // reference cycle.
    std::weak_ptr<TavikScene> weakScene = self;
    std::weak_ptr<TavikTextAreaNode> weakAlert = alert;
    // A duration of 2 waits 1.9 s and fades for 0.1 s. One of 0.05 skips the wait and fades for
    // 0.05 s, and a negative one counts as 0 in both steps.
    alert->runAction(SKAction::sequence({
        SKAction::waitForDuration(std::max(0.0, duration - 0.1)),
        SKAction::fadeAlphaTo(0, std::min(0.1, std::max(0.0, duration))),
        SKAction::runBlock([weakScene, weakAlert, onClose = std::move(onClose)] {
            // The alert leaves the top nodes before onClose runs, so the callback may already show
            // another one. onClose is called even when the scene has gone meanwhile.
            auto shown = weakAlert.lock();
            if (auto scene = weakScene.lock(); scene && shown) scene->removeTopTarget(shown);
            if (onClose) onClose();
        }),
        SKAction::runBlock(weakly(alert, [](TavikTextAreaNode& shown) { shown.removeFromParent(); })),
    }));
    return alert;
}

std::shared_ptr<TavikTextAreaNode>
TavikScene::showAlertWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                const std::shared_ptr<const UIInfo>& textAreaInfo, const std::string& message,
                                const std::string& fontName, double duration) {
    // The text area's height doubles as the font size, so a record 48 high gives size 48; without
    // a record it is 0.
    const double fontSize = textAreaInfo ? textAreaInfo->imageRect().size.height : 0;
    return showAlertWithBGInfo(bgInfo, textAreaInfo, message, fontSize, fontName, 0, duration, nullptr);
}

std::shared_ptr<TavikTextAreaNode>
TavikScene::showAlertWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                const std::shared_ptr<const UIInfo>& textAreaInfo, const std::string& message,
                                const std::string& fontName, double linePadding, double duration) {
    const double fontSize = textAreaInfo ? textAreaInfo->imageRect().size.height : 0;
    return showAlertWithBGInfo(bgInfo, textAreaInfo, message, fontSize, fontName, linePadding, duration,
                               nullptr);
}

std::shared_ptr<TavikTextAreaNode>
TavikScene::showAlertWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                const std::shared_ptr<const UIInfo>& textAreaInfo, const std::string& message,
                                double fontSize, const std::string& fontName, double duration) {
    return showAlertWithBGInfo(bgInfo, textAreaInfo, message, fontSize, fontName, 0, duration, nullptr);
}

void TavikScene::closePanelWithAction(std::function<void()> block) {
    // Only a panel at the very front is closed. With another kind of node there, or none, nothing
    // happens and the block is not run.
    auto shown = panel();
    if (!shown) return;
    // Off the stack at once, so taps stop reaching it while it animates.
    removeTopTarget(shown);
    // Weak because the panel will own the action that holds this block.
    std::weak_ptr<BasePanel> weakPanel = shown;
    auto finish = SKAction::runBlock([weakPanel, block = std::move(block)] {
        // Runs while the panel is still in the tree, before it is stopped and removed.
        if (block) block();
        if (auto closing = weakPanel.lock()) {
            closing->removeAllActions();
            closing->removeFromParent();
        }
    });
    // The closing animation is optional; without one the finishing block runs on its own and the
    // panel goes straight away.
    auto close = shown->closeAction();
    shown->runAction(close ? SKAction::sequence({close, finish}) : finish);
}

void TavikScene::closePanel() {
    closePanelWithAction(nullptr);
}

void TavikScene::onHelpClose(const Node& closeNode) {
    // Going through performSelector lets the button's click effect and sound play out first.
    // closePanel then looks up the front panel at that later moment.
    performSelector(SKSelector(&TavikScene::closePanel, "closePanel"), SKTarget(selfScene()), closeNode);
}

void TavikScene::alertNode(const std::shared_ptr<TavikAlertNode>& /*alert*/, const Node& /*child*/,
                           std::int64_t /*index*/) {}

void TavikScene::scrollNode(const Node& /*scrollNode*/, const Node& /*child*/, std::int64_t /*index*/) {}

// --- Host, banner and app state

std::shared_ptr<BaseGameViewController> TavikScene::baseGameViewController() const {
    auto host = findHost();
    if (!host) TLOG_ERROR("Can't be here...");
    return host;
}

std::shared_ptr<BaseGameViewController> TavikScene::findHost() const {
    if (auto view = this->view()) {
        // In UIKit the root view of a controller answers that controller as its next responder, so
        // climbing the superviews finds the host that shows this scene.
        for (auto superview = view->superview(); superview; superview = superview->superview()) {
            if (auto* host = dynamic_cast<BaseGameViewController*>(superview->nextResponder())) {
                // The responder is a raw pointer; shared ownership is recovered from its own weak
                // reference.
                return std::dynamic_pointer_cast<BaseGameViewController>(host->weak_from_this().lock());
            }
        }
    }
    // Reached when the scene has no view or no host lies above it: the controller on top is then
    // taken if it is a host.
    if (auto root = TavikAD::sharedInstance()) {
        if (auto host = std::dynamic_pointer_cast<BaseGameViewController>(root->topViewController()))
            return host;
    }
    return nullptr;
}

void TavikScene::processBanner(bool disable) {
    if (disable) {
        // Destroying needs no host, while refreshing does, so switching the banner off also works
        // for a scene that is not on screen.
        TavikAD::destroyBannerAD();
    } else if (auto host = baseGameViewController()) {
        host->refreshBannerAD();
    }
}

void TavikScene::setDisableBannerAD(bool disable) {
    // Stored as well as applied, because didMoveToView and sceneDidAppear process the banner again
    // from this flag.
    disableBannerAD_ = disable;
    processBanner(disable);
}

void TavikScene::appWillResignActive() {
    // The scene's name is recorded even when there is no game data to save.
    BaseSharedObject::instance()->setLastDisplayScene(displaySceneName_);
    if (gameData_) saveGameData();
}

void TavikScene::appWillTerminate() {
    BaseSharedObject::instance()->setLastDisplayScene(displaySceneName_);
    if (gameData_) saveGameData();
}

void TavikScene::saveGameData() {
    // Runs first so that the save writes the current state. The data is checked only afterwards,
    // in case this call sets or drops it.
    updateGameDataBeforeAppTerminateOrResignActive();
    if (gameData_) gameData_->saveGameData();
}

void TavikScene::removeGameData() {
    if (gameData_) gameData_->removeGameData();
    // Without this the next resign or terminate would write the removed data back.
    gameData_.reset();
}

// --- Other

std::shared_ptr<UIImage> TavikScene::iconImage() const {
    // Tried in this order; the first image that loads wins, and with none the answer is null.
    for (const char* name : {"share-icon", "share-icon.jpg", "AppIcon60x60"}) {
        if (auto image = UIImage::imageNamed(name)) return image;
    }
    return nullptr;
}

// The class-wide look changes on copies, so a prompt being shown keeps the records it was built from.
void TavikScene::setRewardPromptBGColor(const UIColor& bgColor, const UIColor& textColor) {
    auto& prompt = rewardPrompt();
    auto background = prompt.background->copy();
    background->setColor(bgColor);
    prompt.background = background;
    auto text = prompt.text->copy();
    text->setColor(textColor);
    prompt.text = text;
}

void TavikScene::setRewardPromptTextFontSize(double fontSize) {
    auto& prompt = rewardPrompt();
    auto text = prompt.text->copy();
    CGRect rect = text->imageRect();
    // The record carries the font size as its rectangle's height.
    rect.size.height = fontSize;
    text->setImageRect(rect);
    prompt.text = text;
}

void TavikScene::showRewardPrompt(const std::string& text, const std::string& fontName) {
    auto& prompt = rewardPrompt();
    auto sprite = SKSpriteNodeGame::spriteNodeWithInfo(prompt.background, shared_from_this());
    if (!sprite) return;
    if (prompt.background->color()) sprite->setColor(*prompt.background->color());
    sprite->setColorBlendFactor(1.0);
    // Drawn above the top nodes but not added to them, so the prompt blocks no taps.
    sprite->setZPosition(nextTopZPosition());
    auto label = SKLabelNodeGame::labelWithInfo(prompt.text, text, sprite);
    if (label) {
        // Set before measuring, since the font changes the label's width.
        label->setFontName(fontName);
        const CGFloat limit = 0.95 * prompt.text->imageRect().size.width;
        const CGFloat width = label->frame().size.width;
        // Shrinks text that is too wide in proportion, and never enlarges it. With a record 1000
        // wide the limit is 950, so a label 1000 wide at size 40 drops to 38.
        if (width > limit && width > 0) label->setFontSize(label->fontSize() * limit / width);
    }
    // The two waits add up to kRewardPromptDuration, and the moves in and out come on top of it.
    // The sprite removes itself at the end, so nobody has to keep track of it.
    sprite->runAction(SKAction::sequence({
        SKAction::waitForDuration(0.2 * kRewardPromptDuration),
        TavikAction::actionOfMoveInFromTop(sprite),
        SKAction::waitForDuration(0.8 * kRewardPromptDuration),
        TavikAction::actionOfMoveOutToTop(sprite),
        SKAction::removeFromParent(),
    }));
}
