#pragma once
// The screen that hosts the SpriteKit games: it owns one TavikSKView filling its view, asks its subclass
// for the first scene (layoutScene), tells the registered scene when it appears, forwards the app's
// active, resign and terminate events to the scene it shows, signs in to Game Center when a leaderboard is
// configured, sets up the shared audio session and the optional background music, and answers the
// requests scenes make through the shared object's delegate.

#include <memory>
#include <optional>
#include <string>

#include "appshell/TavikViewController.h"
#include "engine/BaseGameViewControllerDelegate.h"
#include "engine/GameKitHelperDelegate.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/MFMailComposeViewController.h"

class TavikSKView;
class TavikSceneDelegate;
class UIInfo;

class BaseGameViewController : public TavikViewController,
                               public MFMailComposeViewControllerDelegate,
                               public GameKitHelperDelegate,
                               public TavikViewControllerDelegate,
                               public BaseGameViewControllerDelegate {
public:
    // Mail composer results.
    enum MailComposeResult : long {
        MailComposeResultCancelled = 0,
        MailComposeResultSaved = 1,
        MailComposeResultSent = 2,
        MailComposeResultFailed = 3
    };

    // Flags on and the audio session set up.
    BaseGameViewController();
    ~BaseGameViewController() override;

    // Playback mixed with other audio; errors ignored.
    void initializeAudio();

    // --- Life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewDidDisappear(bool animated) override;

    // Creates the SpriteKit view on first call and asks for a scene while it shows none.
    void layoutView();
    // Presents the first scene in skView(); empty here.
    virtual void layoutScene() {}
    void drawADAndShareButton();

    // --- Game Center
    void loginGameCenter();
    void showAuthenticationViewController();
    void afterAuthenticated(bool success) override;

    // --- Screen callbacks
    bool afterShared(const std::optional<std::string>& activityType, bool success) override;
    // The feedback composer has finished: logged by result, then dismissed.
    void mailComposeController(MFMailComposeViewController& controller, MFMailComposeResult result,
                               const std::optional<MFMailComposeError>& error) override;
    void mailComposeController(const std::shared_ptr<UIViewController>& controller, long result,
                               const std::optional<std::string>& error);

    // --- App state, forwarded to the shown scene
    void addAppStateNotification();
    void appDidBecomeAction();
    void appWillResignActive();
    void appWillTerminate();

    // --- BaseGameViewControllerDelegate
    void showMoreGame() override;
    void showLeaderboards() override;
    void showAchievements() override;
    void onRate() override;
    void onShare(const std::shared_ptr<UIImage>& image, const std::string& text) override;
    void onFeedback() override;
    void backToHome() override;
    void turnOnBackgroundMusic() override;
    void turnOffBackgroundMusic() override;
    bool onShowExGame(const std::shared_ptr<void>& object) override;
    bool backToPortal() override;
    bool backToGameSetHome() override;
    bool setShareButtonWithInfo(const std::shared_ptr<const UIInfo>& info) override;

    // --- Accessors
    const std::shared_ptr<TavikSceneDelegate>& sceneDelegate() const { return sceneDelegate_; }
    void setSceneDelegate(std::shared_ptr<TavikSceneDelegate> delegate) {
        sceneDelegate_ = std::move(delegate);
    }
    const std::shared_ptr<UIInfo>& shareInfo() const { return shareInfo_; }
    void setShareInfo(std::shared_ptr<UIInfo> info) { shareInfo_ = std::move(info); }
    const std::shared_ptr<UIInfo>& adInfo() const { return adInfo_; }
    void setAdInfo(std::shared_ptr<UIInfo> info) { adInfo_ = std::move(info); }
    bool needSKView() const { return needSKView_; }
    void setNeedSKView(bool need) { needSKView_ = need; }
    bool needGameCenter() const { return needGameCenter_; }
    void setNeedGameCenter(bool need) { needGameCenter_ = need; }
    const std::shared_ptr<TavikSKView>& skView() const { return skView_; }
    void setSkView(std::shared_ptr<TavikSKView> view) { skView_ = std::move(view); }
    const std::optional<std::string>& backgroundMusicURL() const { return backgroundMusicURL_; }
    void setBackgroundMusicURL(std::optional<std::string> name) { backgroundMusicURL_ = std::move(name); }

protected:
    std::shared_ptr<BaseGameViewController> selfController();

private:
    bool needSKView_ = true;
    bool needGameCenter_ = true;
    std::shared_ptr<TavikSceneDelegate> sceneDelegate_;
    std::shared_ptr<UIInfo> shareInfo_;
    std::shared_ptr<UIInfo> adInfo_;
    std::shared_ptr<TavikSKView> skView_;
    std::optional<std::string> backgroundMusicURL_;

    ObserverToken activeObserver_;
    ObserverToken resignObserver_;
    ObserverToken terminateObserver_;
    ObserverToken authenticationObserver_;
};
