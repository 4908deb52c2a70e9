/*
 * Hosts the game view and its scene, and links the scene to music, sharing, mail, rating and Game
 * Center. viewDidLoad() starts login and music and registers for app-state changes, while the game
 * view is created later, on the first layout pass or appearance. App-state notifications are
 * passed on to the scene currently shown. Sign-in runs through GameKitHelper, which asks for its
 * screen by notification; a successful sign-in then loads the achievements. Observer tokens are
 * kept so that registering again replaces the old observers and destruction removes them.
 */
#include "engine/BaseGameViewController.h"

#include <fmt/format.h>

#include "ads/TavikAD.h"
#include "ads/VideoAD.h"
#include "appshell/Lauvio.h"
#include "appshell/SettingViewController.h"
#include "appshell/TavikAppDelegate.h"
#include "engine/AchievementHelper.h"
#include "engine/BaseSharedObject.h"
#include "engine/GameKitHelper.h"
#include "engine/QTNAudio.h"
#include "engine/TavikSKView.h"
#include "engine/TavikScene.h"
#include "foundation/UIButton+Tavik.h"
#include "foundation/UIInfo.h"
#include "platform/core/Log.h"
#include "platform/core/Weakly.h"
#include "platform/media/AVAudioSession.h"
#include "platform/sdk/MFMailComposeViewController.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"

// In this class both flags are read from viewDidLoad() onwards, so changing them after
// construction but before the view loads still takes effect.
BaseGameViewController::BaseGameViewController() {
    needGameCenter_ = true;
    needSKView_ = true;
    initializeAudio();
}

BaseGameViewController::~BaseGameViewController() {
    auto& center = NotificationCenter::defaultCenter();
    // A token is empty when its registration never happened, for example when the view was not
    // loaded or login was skipped.
    for (const auto& token :
         {activeObserver_, resignObserver_, terminateObserver_, authenticationObserver_}) {
        if (token) center.removeObserver(token);
    }
}

// Gives null while the object is not owned by a shared pointer, which includes its constructor;
// code that registers it as a delegate or observer therefore has to run later, as viewDidLoad()
// does.
std::shared_ptr<BaseGameViewController> BaseGameViewController::selfController() {
    return std::dynamic_pointer_cast<BaseGameViewController>(weak_from_this().lock());
}

void BaseGameViewController::initializeAudio() {
    auto& session = AVAudioSession::sharedInstance();
    // The mix option lets audio of other apps go on playing beside the game's own.
    session.setCategory(AVAudioSessionCategoryPlayback, AVAudioSessionCategoryOptionMixWithOthers);
    session.setActive(true);
}

// --- Life cycle

void BaseGameViewController::viewDidLoad() {
    TavikViewController::viewDidLoad();
    setSubVCDelegate(selfController());
    setDisplayBannerAD(true);
    setBannerADUpperCorner(false);
    setBannerADCornerHeight(0);
    if (needGameCenter_) loginGameCenter();
    if (backgroundMusicURL_ && BaseSharedObject::instance()->musicEnabled()) {
        QTNAudio::sharedInstance().playBackgroundMusic(*backgroundMusicURL_);
    }
    addAppStateNotification();
}

void BaseGameViewController::viewWillAppear(bool animated) {
    TavikViewController::viewWillAppear(animated);
    if (!needSKView_) return;
    // Comes before the delegate call so that the game view is in place when the delegate hears of
    // the appearance.
    layoutView();
    if (sceneDelegate_) sceneDelegate_->sceneWillAppear();
}

void BaseGameViewController::viewDidAppear(bool animated) {
    TavikViewController::viewDidAppear(animated);
    if (sceneDelegate_) sceneDelegate_->sceneDidAppear();
}

void BaseGameViewController::viewDidLayoutSubviews() {
    TavikViewController::viewDidLayoutSubviews();
    if (needSKView_) layoutView();
}

void BaseGameViewController::viewDidDisappear(bool animated) {
    TavikViewController::viewDidDisappear(animated);
}

// Runs on each appearance and layout pass, so it has to be repeatable: the view is created once,
// and later calls reuse it.
void BaseGameViewController::layoutView() {
    if (!skView_) {
        const auto& root = view();
        skView_ = TavikSKView::viewWithFrame(root->bounds());
        root->addSubview(skView_);
    }
    // A scene already shown is left alone; otherwise each layout pass would start the game over.
    // backToHome() skips this test on purpose of its own by calling layoutScene() directly.
    if (!skView_->scene()) layoutScene();
}

void BaseGameViewController::drawADAndShareButton() {
    if (adInfo_) {
        auto button = UIButtonTavik::buttonWithBGImagePrefix(adInfo_, view());
        setAdButton(button);
        // The button starts hidden, and the null test covers a builder that returns none.
        if (button) button->setHidden(true);
    }
    if (shareInfo_) setShareButtonWithInfo(shareInfo_);
}

bool BaseGameViewController::setShareButtonWithInfo(const std::shared_ptr<const UIInfo>& info) {
    auto button = UIButtonTavik::buttonWithBGImagePrefix(info, view());
    setShareButton(button);
    if (button) button->setHidden(true);
    return true;
}

// --- Game Center

void BaseGameViewController::loginGameCenter() {
    auto appDelegate = TavikAppDelegate::sharedDelegate();
    // Without a leaderboard ID there is no sign-in from here, and so no loading of achievements
    // through afterAuthenticated().
    if (!appDelegate || !appDelegate->leaderboardID()) return;
    auto helper = GameKitHelper::instance();
    helper->setDelegate(selfController());
    // A second login would otherwise leave two observers, and the sign-in screen would be
    // presented twice.
    if (authenticationObserver_) NotificationCenter::defaultCenter().removeObserver(authenticationObserver_);
    authenticationObserver_ =
        helper->addObserver(weakly(selfController(), [](BaseGameViewController& self, const Notification&) {
            self.showAuthenticationViewController();
        }));
    // Comes last because the delegate and the observer have to be in place before the helper can
    // answer.
    helper->authenticateLocalPlayer();
}

void BaseGameViewController::showAuthenticationViewController() {
    if (auto screen = GameKitHelper::instance()->authenticationViewController()) {
        TavikAD::presentViewController(screen, true);
    }
}

void BaseGameViewController::afterAuthenticated(bool success) {
    // Loading right after sign-in lets achievementsForPoint() leave out what was earned earlier.
    // No handler is needed, as AchievementHelper tests for one before calling it.
    if (success) AchievementHelper::loadAchievementsWithCompletionHandler(nullptr);
}

// --- Screen callbacks

bool BaseGameViewController::afterShared(const std::optional<std::string>& activityType, bool success) {
    TLOG_INFO("Share result: type={}, success={}", activityType.value_or("(null)"), success ? 1 : 0);
    return true;
}

void BaseGameViewController::mailComposeController(MFMailComposeViewController& controller,
                                                   MFMailComposeResult result,
                                                   const std::optional<MFMailComposeError>& error) {
    // Adapts the mail composer's callback to the general overload below: the reference becomes a
    // shared pointer, null if nothing owns the composer, and the error is reduced to its text.
    mailComposeController(controller.weak_from_this().lock(), long(result),
                          error ? std::optional<std::string>(error->localizedDescription()) : std::nullopt);
}

void BaseGameViewController::mailComposeController(const std::shared_ptr<UIViewController>& controller,
                                                   long result, const std::optional<std::string>& error) {
    switch (result) {
    case MailComposeResultCancelled:
        TLOG_INFO("You cancelled sending this email.");
        break;
    case MailComposeResultSaved:
        TLOG_INFO("You saved a draft of this email");
        break;
    case MailComposeResultSent:
        TLOG_INFO("You sent the email.");
        break;
    case MailComposeResultFailed:
        TLOG_ERROR("Mail failed: {}.", error.value_or("(null)"));
        break;
    default:
        TLOG_ERROR("Unkonwn result type: {}.", result);
        break;
    }
    // The mail composer does not close itself, so each result, failed and unknown ones included,
    // ends with this dismissal.
    if (controller) controller->dismissViewControllerAnimated(true);
}

// --- App state

void BaseGameViewController::addAppStateNotification() {
    auto& center = NotificationCenter::defaultCenter();
    // Builds a notification handler from a member function, so the three registrations below
    // differ only in name and operation.
    auto forward = [self = selfController()](void (BaseGameViewController::*operation)()) {
        return weakly(self,
                      [operation](BaseGameViewController& s, const Notification&) { (s.*operation)(); });
    };
    // Dropping earlier tokens first keeps a repeated call from delivering each app-state change
    // twice.
    for (const auto& token : {activeObserver_, resignObserver_, terminateObserver_}) {
        if (token) center.removeObserver(token);
    }
    activeObserver_ = center.addObserver(UIApplicationDidBecomeActiveNotification, nullptr,
                                         forward(&BaseGameViewController::appDidBecomeAction));
    resignObserver_ = center.addObserver(UIApplicationWillResignActiveNotification, nullptr,
                                         forward(&BaseGameViewController::appWillResignActive));
    terminateObserver_ = center.addObserver(UIApplicationWillTerminateNotification, nullptr,
                                            forward(&BaseGameViewController::appWillTerminate));
}

namespace {
// Null when there is no view, no scene or a scene of another class; the app-state methods below
// then do nothing.
std::shared_ptr<TavikScene> shownScene(const std::shared_ptr<TavikSKView>& view) {
    return view ? std::dynamic_pointer_cast<TavikScene>(view->scene()) : nullptr;
}
} // namespace

void BaseGameViewController::appDidBecomeAction() {
    if (auto scene = shownScene(skView_)) scene->appDidBecomeAction();
}

void BaseGameViewController::appWillResignActive() {
    if (auto scene = shownScene(skView_)) scene->appWillResignActive();
}

void BaseGameViewController::appWillTerminate() {
    if (auto scene = shownScene(skView_)) scene->appWillTerminate();
}

// --- Requests of the scenes

void BaseGameViewController::showMoreGame() {
    VideoAD::showMoreApps();
}

void BaseGameViewController::showLeaderboards() {
    GameKitHelper::instance()->showLeaderboards(selfController());
}

void BaseGameViewController::showAchievements() {
    GameKitHelper::instance()->showAchievements(selfController());
}

void BaseGameViewController::onRate() {
    gotoDirectRate();
}

void BaseGameViewController::onShare(const std::shared_ptr<UIImage>& image, const std::string& text) {
    // The shared text is the given text, a line break and the store address, so an empty text
    // still leaves the break in front.
    shareText(fmt::format("{}\n{}", text, Lauvio::sharedInstance().appStoreURL()), image, selfController());
}

void BaseGameViewController::onFeedback() {
    if (MFMailComposeViewController::canSendMail()) {
        if (auto composer = SettingViewController::createFeedbackMailController()) {
            // Set before presenting, since the result has to reach mailComposeController(), which
            // closes the composer.
            composer->setMailComposeDelegate(selfController());
            presentViewController(composer, true);
            return;
        }
    }
    // Reached both when the device cannot send mail and when no composer could be created.
    UIAlertView::create("This device does not support email.", "", nullptr, std::string("OK"))->show();
}

// Lays out the scene even when one is already shown, unlike layoutView().
void BaseGameViewController::backToHome() {
    layoutScene();
}

void BaseGameViewController::turnOnBackgroundMusic() {
    if (!backgroundMusicURL_ || !BaseSharedObject::instance()->musicEnabled()) return;
    auto& audio = QTNAudio::sharedInstance();
    if (audio.backgroundPlaying()) return;
    // Resuming is tried first, so paused music goes on; the track is started from its URL only
    // when continueBackgroundMusic() returns false.
    if (!audio.continueBackgroundMusic()) audio.playBackgroundMusic(*backgroundMusicURL_);
}

void BaseGameViewController::turnOffBackgroundMusic() {
    auto& audio = QTNAudio::sharedInstance();
    // Pauses instead of stopping, which leaves turnOnBackgroundMusic() something to resume.
    if (audio.backgroundPlaying()) audio.pauseBackgroundMusic();
}

bool BaseGameViewController::onShowExGame(const std::shared_ptr<void>& /*object*/) {
    return true;
}

bool BaseGameViewController::backToPortal() {
    return true;
}

bool BaseGameViewController::backToGameSetHome() {
    backToHome();
    return true;
}
