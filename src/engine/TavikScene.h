#pragma once
// The base of every scene of the game set. It gives all scenes one input model: nodes registered as tap
// targets (newest first) with a handler, a stack of modal top nodes (panels and alerts, z 10000 and up)
// that take every tap while shown, and the routing of the view's tap and pan gestures to nodes that take
// taps (TavikSKTapDelegate) or pans (TavikSKPanDelegate), with hooks for what no node took. It also plays
// a button's click effect with the click sound before the button's action, shows timed message alerts,
// closes panels with their close animation, keeps the host's banner fresh and answers the host's
// appearance and app-state calls.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/TavikAlertNodeDelegate.h"
#include "engine/TavikHelpNodeDelegate.h"
#include "engine/TavikSceneDelegate.h"
#include "engine/TavikSceneSelector.h"
#include "platform/graphics/UIColor.h"
#include "platform/sprite/SKScene.h"
#include "platform/ui/UIGestureRecognizer.h"

class BaseGameViewController;
class BasePanel;
class BaseSaveGameData;
class SKAction;
class SKSelector;
class SKTarget;
class TavikTextAreaNode;
class UIImage;
class UIInfo;
class UILongPressGestureRecognizer;
class UIPanGestureRecognizer;
class UITapGestureRecognizer;

class TavikScene : public SKScene,
                   public TavikAlertNodeDelegate,
                   public TavikHelpNodeDelegate,
                   public UIGestureRecognizerDelegate,
                   public TavikSceneDelegate {
public:
    using Node = std::shared_ptr<SKNode>;
    using Action = std::shared_ptr<SKAction>;
    using Info = std::shared_ptr<UIInfo>;
    // What a reader takes: the record itself, never changed through it.
    using ConstInfo = std::shared_ptr<const UIInfo>;

    // How long the reward prompt stays, in seconds.
    static constexpr double kRewardPromptDuration = 3.0;
    // The first modal top node's z position.
    static constexpr double kTopZPosition = 10000;

    TavikScene();
    ~TavikScene() override;

    // --- Life cycle. Subclasses call through first.
    // Aspect fill, no targets, displaySceneName = the class name.
    [[nodiscard]] bool initWithSize(CGSize size) override;
    // Registers with the host, replaces the view's recognizers with tap, pan and long press, refreshes
    // the banner.
    void didMoveToView(const std::shared_ptr<SKView>& view) override;
    // Takes its recognizers off the view and stops being the host's scene delegate.
    void willMoveFromView(const std::shared_ptr<SKView>& view) override;
    void sceneWillAppear() override;
    void sceneDidAppear() override;
    // Makes the object the host's sceneDelegate when the host is found.
    void setSceneDelegate(const std::shared_ptr<TavikSceneDelegate>& object);

    // --- Tap targets and modal top nodes. The scene holds them strongly.
    using SKNode::runAction;
    void addTarget(const Node& node, TavikSceneSelector action);
    // A target without a handler: hit only when the node takes taps.
    void addTarget(const Node& node);
    void removeTarget(const Node& node);
    void addTopTarget(const Node& node);
    double nextTopZPosition() const;
    void removeTopTarget(const Node& node);
    bool hasTopNode() const { return !topNodes_.empty(); }
    // The top node when it is an alert. (A subclass that overrides the delegate form below brings this one
    // back with `using TavikScene::alertNode;`.)
    std::shared_ptr<TavikAlertNode> alertNode() const;
    std::shared_ptr<BasePanel> panel() const;
    // Whether the node, shown and in the tree, contains the point in scene coordinates.
    bool node(const Node& node, CGPoint containsPoint) const;
    // The no-handler marker's operation: does nothing.
    void emptySeclector() {}
    const std::vector<Node>& nodes() const { return nodes_; }
    const std::vector<TavikSceneSelector>& actions() const { return actions_; }
    const std::vector<Node>& topNodes() const { return topNodes_; }

    // --- Gestures. Subclasses may override and call through.
    virtual void handleTap(UITapGestureRecognizer* recognizer);
    virtual void handlePan(UIPanGestureRecognizer* recognizer);
    virtual void handleLongPress(UILongPressGestureRecognizer* recognizer);
    // What no node took.
    virtual void handleFurtherTap(UITapGestureRecognizer* recognizer);
    virtual void handleFurtherPan(UIPanGestureRecognizer* recognizer);
    virtual void handleFurtherLongPress(UILongPressGestureRecognizer* recognizer);
    // The wheel pans the node under the pointer as a finger would: a start there, one move by the wheel's
    // step, an end without speed. Nodes that take no pans leave it alone.
    bool scrollWheel(CGPoint viewPoint, CGPoint delta) override;

    // --- Handlers, click effects and sounds.
    // Calls the handler with as many of node and point (scene coordinates) as it takes.
    void runAction(const TavikSceneSelector& action, const Node& node, CGPoint position);
    // The node's click effect (with the sound when sound is on), then the action.
    void performAction(const Action& action, const Action& sound, const Node& node);
    void performAction(const Action& action, const Node& node);
    void performSelector(const SKSelector& selector, const SKTarget& target, const Action& sound,
                         const Node& node);
    void performSelector(const SKSelector& selector, const SKTarget& target, const Node& node);
    void playSound(const Action& sound);
    void playClickSound();

    // --- Alerts and panels.
    // A timed message in a text area over a dark layer: shown `duration` seconds, faded out in the last
    // 0.1, then the completion, then removed.
    std::shared_ptr<TavikTextAreaNode> showAlertWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                                           const std::shared_ptr<const UIInfo>& textAreaInfo,
                                                           const std::string& message, double fontSize,
                                                           const std::string& fontName, double linePadding,
                                                           double duration, std::function<void()> onClose);
    std::shared_ptr<TavikTextAreaNode> showAlertWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                                           const std::shared_ptr<const UIInfo>& textAreaInfo,
                                                           const std::string& message,
                                                           const std::string& fontName, double duration);
    std::shared_ptr<TavikTextAreaNode> showAlertWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                                           const std::shared_ptr<const UIInfo>& textAreaInfo,
                                                           const std::string& message,
                                                           const std::string& fontName, double linePadding,
                                                           double duration);
    std::shared_ptr<TavikTextAreaNode> showAlertWithBGInfo(const std::shared_ptr<const UIInfo>& bgInfo,
                                                           const std::shared_ptr<const UIInfo>& textAreaInfo,
                                                           const std::string& message, double fontSize,
                                                           const std::string& fontName, double duration);
    // Closes the top panel with its close animation, then runs the block.
    void closePanelWithAction(std::function<void()> block);
    void closeAlertWithAction(std::function<void()> block) { closePanelWithAction(std::move(block)); }
    void closePanel();
    void closeAlert() { closePanel(); }
    // TavikHelpNodeDelegate: the close button's click effect and sound, then closePanel.
    void onHelpClose(const Node& closeNode) override;
    // TavikAlertNodeDelegate and the scroll node's delegate: empty defaults.
    void alertNode(const std::shared_ptr<TavikAlertNode>& alert, const Node& child,
                   std::int64_t index) override;
    virtual void scrollNode(const Node& scrollNode, const Node& child, std::int64_t index);

    // --- Host, banner and app state.
    std::shared_ptr<BaseGameViewController> baseGameViewController() const;
    // Yes removes the banner, no asks the host to refresh it.
    void processBanner(bool disable);
    bool disableBannerAD() const { return disableBannerAD_; }
    void setDisableBannerAD(bool disable);
    virtual void appDidBecomeAction() {}
    // Store the scene's name as the last displayed one and save the game data.
    virtual void appWillResignActive();
    virtual void appWillTerminate();
    void saveGameData();
    virtual void updateGameDataBeforeAppTerminateOrResignActive() {}
    void removeGameData();
    virtual void enterBackground() {}
    virtual void enterForeground() {}
    // The device's back key (Esc in the host's window): true when the scene took it, as its own back or home
    // button. A scene with no way back (the portal, a game being played) leaves it alone.
    virtual bool backKeyPressed() { return false; }

    // --- Other.
    // "share-icon", else "share-icon.jpg", else "AppIcon60x60" from the bundle.
    std::shared_ptr<UIImage> iconImage() const;

    const std::string& displaySceneName() const { return displaySceneName_; }
    void setDisplaySceneName(std::string name) { displaySceneName_ = std::move(name); }
    const std::shared_ptr<BaseSaveGameData>& gameData() const { return gameData_; }
    void setGameData(std::shared_ptr<BaseSaveGameData> data) { gameData_ = std::move(data); }
    bool hasVideoRequested() const { return hasVideoRequested_; }
    void setHasVideoRequested(bool requested) { hasVideoRequested_ = requested; }
    bool musicEnabled() const { return musicEnabled_; }
    void setMusicEnabled(bool enabled) { musicEnabled_ = enabled; }
    bool soundEnabled() const { return soundEnabled_; }
    void setSoundEnabled(bool enabled) { soundEnabled_ = enabled; }
    const Action& clickSoundAction() const { return clickSoundAction_; }
    void setClickSoundAction(Action sound);
    const Action& closeSoundAction() const { return closeSoundAction_; }
    void setCloseSoundAction(Action sound);

    // --- The reward prompt banner (class-wide look).
    static void setRewardPromptBGColor(const UIColor& bgColor, const UIColor& textColor);
    static void setRewardPromptTextFontSize(double fontSize);
    void showRewardPrompt(const std::string& text, const std::string& fontName);

    // --- Class-wide state.
    // The node being panned, shared by all scenes.
    static Node previousPannedNode();
    // Forgets the panned node and the prompt records.
    static void resetForTesting();

protected:
    std::shared_ptr<TavikScene> selfScene();

private:
    void routePan(UIGestureRecognizerState state, CGPoint scenePoint, CGPoint velocity,
                  UIPanGestureRecognizer* recognizer);
    // The pan target under the point: the top node when it holds the point, else the first target that does.
    Node panCandidate(CGPoint scenePoint) const;
    void removeTopNodeAndRun(const Node& node, const std::function<void()>& block);
    // The host, or null without a word (leaving a view without a host is normal in tests and tools).
    std::shared_ptr<BaseGameViewController> findHost() const;

    std::vector<Node> nodes_;
    std::vector<TavikSceneSelector> actions_;
    std::vector<Node> topNodes_;
    bool disableBannerAD_ = false;
    bool hasVideoRequested_ = false;
    bool musicEnabled_ = false;
    bool soundEnabled_ = false;
    std::string className_;
    std::string displaySceneName_;
    std::shared_ptr<BaseSaveGameData> gameData_;
    Action clickSoundAction_;
    Action closeSoundAction_;
    // The recognizers didMoveToView put on the view; taken off again when the scene leaves it.
    std::vector<std::weak_ptr<UIGestureRecognizer>> installedRecognizers_;
};
