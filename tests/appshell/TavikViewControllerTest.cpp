/*
 * Exercises a screen controller inside a launched application: sharing through UMeng or the system
 * sheet, button visibility, tips, banner ownership, keyboard tracking and the store page. The
 * fixture launches with a delegate whose first controller is a recording screen, and that screen
 * acts as its own delegate, so results come back into its lists and counters. A test usually
 * triggers an action, fetches the presented sheet, chooses or cancels, and calls settle() before
 * reading the result. The share module, the ad settings and the alerts are shared state, so each
 * test sets the language, switches and ids it depends on.
 */
#include "appshell/TavikViewController.h"

#include "AppShellTestSupport.h"
#include "appshell/TavikViewControllerDelegate.h"
#include "foundation/FolderUtility.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIImage.h"
#include "platform/sdk/ShareSheetViewController.h"
#include "platform/sdk/SharedItemStore.h"
#include "platform/sdk/UIActivityViewController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIKeyboard.h"
#include "support/LogCapture.h"

#include <sys/stat.h>

namespace tavikviewcontrollertest {

using namespace appshelltest;

namespace {

// Plays both roles, controller and delegate, so one object starts an action and records its
// result.
class TestScreen : public TavikViewController, public TavikViewControllerDelegate {
public:
    // The activity type stays empty for UMeng shares and for a cancelled system share; only a
    // completed system share fills it.
    struct Share {
        std::optional<std::string> activityType;
        bool success;
    };
    std::vector<Share> shares;
    int refreshes = 0;
    std::vector<CGRect> keyboardShows;

    // The hooks below reach this object only once its view has loaded, because the delegate is set
    // here. The cast crosses from the controller to the delegate interface and shares ownership of
    // the same object.
    void viewDidLoad() override {
        TavikViewController::viewDidLoad();
        setSubVCDelegate(std::dynamic_pointer_cast<TavikViewControllerDelegate>(selfPtr()));
    }
    bool afterRefreshedConfig() override {
        ++refreshes;
        return true;
    }
    bool afterShared(const std::optional<std::string>& activityType, bool success) override {
        shares.push_back({activityType, success});
        return true;
    }
    bool doKeyboardShowAnimatoin(CGRect bounds) override {
        keyboardShows.push_back(bounds);
        return true;
    }
};

// Holds just the set-up a launch needs here, with the recording screen as the first controller.
class ScreenAppDelegate : public TavikAppDelegate {
public:
    // Made together with the delegate, so it is ready when the launch hook hands it over.
    std::shared_ptr<TestScreen> screen = std::make_shared<TestScreen>();
    void preConfigure() override { ADConfigClient::setIsGame(true); }
    void applicationDidFinishLaunchingPre() override {
        setGoogleBannerID("ca-app-pub-1/banner");
        setGoogleInterstitialID("ca-app-pub-1/interstitial");
        setFirstAPPController(screen);
    }
};

class TavikViewControllerTest : public AppShellTest {
protected:
    // The base set-up comes first, then the delegate, then the launch that uses it. The second on
    // the loop lets the launch finish its animations before a test presents anything.
    void SetUp() override {
        AppShellTest::SetUp();
        delegate = std::make_shared<ScreenAppDelegate>();
        UIApplication::sharedApplication().setDelegate(delegate);
        UIApplication::sharedApplication().launchWithOptions();
        loop().runFor(1);
        screen = delegate->screen;
        TavikViewController::useUMengInChina(true);
        // Every normal interstitial request is refused with its own line: the line shows it was asked.
        ADConfigInfo::sharedInstance().setInterstitialSource(0);
    }

    void TearDown() override {
        // Sheets still up are closed and their animations run out before the application goes.
        loop().runFor(1);
        // Closed without animation. The root is looked at separately because some sheets, such as
        // the SMS composer, are presented from it and not from the screen.
        if (screen->presentedViewController()) screen->dismissViewControllerAnimated(false);
        if (TavikAD::sharedInstance()->presentedViewController())
            TavikAD::sharedInstance()->dismissViewControllerAnimated(false);
        loop().runFor(1);
        // Runs last, because the closing steps above still need the application the base takes
        // down.
        AppShellTest::TearDown();
    }

    // 4 x 4 pixels of 4 bytes each make the 64 bytes, all at full value.
    static std::shared_ptr<UIImage> image() {
        return UIImage::imageWithPixels(4, 4, std::vector<std::uint8_t>(64, 255));
    }

    // Chooses the entry of the sheet on top of the screen, then lets the sheet go.
    template <class Sheet> std::shared_ptr<Sheet> sheet() {
        // Null when nothing is presented and also when the sheet is of another type, so the result
        // tells which kind of sheet came up.
        return std::dynamic_pointer_cast<Sheet>(screen->presentedViewController());
    }
    // Long enough for sheet animations and the callbacks that follow them to run out.
    void settle() { loop().runFor(1); }

    std::shared_ptr<ScreenAppDelegate> delegate;
    std::shared_ptr<TestScreen> screen;
};

TEST_F(TavikViewControllerTest, ShareGoesToUMengOnlyInAChineseInterfaceWithItsSwitch) {
    struct Case {
        bool chinese;
        bool chinaSwitch;
        bool umeng;
    };
    // UMeng needs both conditions: the first case meets them, and each of the others takes one
    // away and must end in the system sheet.
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        setChinese(c.chinese);
        TavikViewController::useUMengInChina(c.chinaSwitch);
        EXPECT_EQ(TavikViewController::isUsingUMengNow(), c.umeng);
        screen->shareText("Beat my score", image(), screen);
        if (c.umeng) {
            auto umeng = sheet<ShareSheetViewController>();
            ASSERT_TRUE(umeng);
            EXPECT_FALSE(std::dynamic_pointer_cast<UIActivityViewController>(umeng));
            // The record keeps every call, so the newest one is the sheet just opened; the names
            // after the call are the platforms it offers.
            EXPECT_EQ(UMSocialSnsService::recordedCallsForTesting().back(),
                      "presentSnsIconSheetView wxsession,wxtimeline,qq,sina");
            umeng->cancel();
        } else {
            auto system = sheet<UIActivityViewController>();
            ASSERT_TRUE(system);
            system->cancel();
        }
        // Each round has to end with nothing presented, or the next sheet could not come up.
        settle();
        EXPECT_FALSE(screen->presentedViewController());
    }
}

TEST_F(TavikViewControllerTest, UMengOutcomesReachTheScreen) {
    setChinese(true);
    struct Case {
        std::optional<std::string> platform; // none: the sheet is closed
        int scriptedCode;
        bool success;
        std::optional<std::string> alert;
    };
    // The second case scripts 200 as well, yet counts as a failure, because closing the sheet
    // never gets as far as a platform. Only a failure on a chosen platform raises an alert.
    const Case cases[] = {
        {"qq", 200, true, std::nullopt},
        {std::nullopt, 200, false, std::nullopt}, // closed without a platform: 510
        {"sina", 5000, false, "分享到sina失败"},
    };
    for (const auto& c : cases) {
        screen->shares.clear();
        UIAlertView::resetForTesting();
        // Set before the sheet is used, as it decides the answer to the choice made below.
        UMSocialSnsService::setNextResponseCodeForTesting(c.scriptedCode);
        screen->shareViaUMeng("text", image());
        auto umeng = sheet<ShareSheetViewController>();
        ASSERT_TRUE(umeng);
        LogCapture log(true);
        // GoogleTest's macros are written so that they can stand without braces in front of an
        // else.
        if (c.platform)
            ASSERT_TRUE(umeng->choose(*c.platform));
        else
            umeng->cancel();
        settle();
        ASSERT_EQ(screen->shares.size(), 1u);
        // UMeng outcomes carry no activity type, not even successful ones.
        EXPECT_FALSE(screen->shares[0].activityType);
        EXPECT_EQ(screen->shares[0].success, c.success);
        EXPECT_FALSE(SocialShareModule::instance().hasProcessShare());
        // The share is over: its picture is let go, not kept until the next share.
        EXPECT_FALSE(SocialShareModule::instance().shareImage());
        if (!c.platform) {
            EXPECT_TRUE(log.hasMessage("[YouMeng][3]didCloseUIViewController: 0"));
        }
        auto alerts = UIAlertView::shownForTesting();
        if (c.alert) {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0]->title(), *c.alert);
            EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "知道了");
        } else {
            EXPECT_TRUE(alerts.empty());
        }
        // UMeng shares are not followed by an interstitial.
        EXPECT_FALSE(log.contains("Normal source disabled..."));
    }
}

TEST_F(TavikViewControllerTest, SystemShareCompletedIsFollowedByAnInterstitialCancelledIsNot) {
    setChinese(false);
    // Gives the system sheet its anchor, so the missing-anchor error stays out of this test.
    screen->setShareButton(UIButton::create(CGRectMake(10, 10, 40, 40)));
    {
        screen->shareText("Beat my score", image(), screen);
        auto system = sheet<UIActivityViewController>();
        ASSERT_TRUE(system);
        ASSERT_EQ(system->activityItems().size(), 2u);
        EXPECT_TRUE(std::holds_alternative<std::string>(system->activityItems()[0])); // text, then image
        // Started once the sheet is up, so an interstitial request found here can only follow the
        // choice.
        LogCapture log(true);
        ASSERT_TRUE(system->choose(UIActivityTypeMessage));
        settle();
        ASSERT_EQ(screen->shares.size(), 1u);
        EXPECT_EQ(screen->shares[0].activityType, std::optional<std::string>(UIActivityTypeMessage));
        EXPECT_TRUE(screen->shares[0].success);
        EXPECT_TRUE(log.hasMessage("Normal source disabled..."));
        auto written = FolderUtility::getAllFileNameOfDirectory(SharedItemStore::folder());
        ASSERT_TRUE(written);
        // One file for the text and one for the image.
        EXPECT_EQ(written->size(), 2u);
    }
    {
        screen->shareImage(image());
        auto system = sheet<UIActivityViewController>();
        ASSERT_TRUE(system);
        LogCapture log(true);
        system->cancel();
        settle();
        // The list is not cleared between the blocks, so the cancelled share is the second entry.
        ASSERT_EQ(screen->shares.size(), 2u);
        EXPECT_FALSE(screen->shares[1].activityType);
        EXPECT_FALSE(screen->shares[1].success);
        EXPECT_FALSE(log.contains("Normal source disabled..."));
    }
    {
        // With this setting even a completed share must not ask for an interstitial, so the
        // missing line here is not due to a cancel.
        ADConfigInfo::sharedInstance().setDisableShareInterstitial(true);
        screen->shareTextViaSystem("hello");
        LogCapture log(true);
        sheet<UIActivityViewController>()->choose(UIActivityTypeCopyToPasteboard);
        settle();
        EXPECT_FALSE(log.contains("Normal source disabled..."));
    }
}

TEST_F(TavikViewControllerTest, SystemShareWithoutAnAnchorSaysSo) {
    setChinese(false);
    LogCapture log(true);
    // No share button or view was set. That is reported as an error, but the sheet is still
    // presented.
    screen->shareImage(image());
    EXPECT_TRUE(log.hasMessage("Please add your share ui to <self.shareButton> or <self.shareView>...",
                               LogFlagError));
    ASSERT_TRUE(sheet<UIActivityViewController>());
}

TEST_F(TavikViewControllerTest, OnIPadTheSystemSheetIsAPopoverAnchoredAtTheScreenWhenNoAnchorIsGiven) {
    setChinese(false);
    DeviceProfile::setCurrent(*DeviceProfile::named("ipad"));
    // The hardware information is reset after the profile changes, so that it is read anew and
    // reports an iPad.
    UIDeviceHardware::resetForTesting();
    ASSERT_TRUE(UIDeviceHardware::isPad());
    LogCapture log(true);
    // The last argument is the anchor. With none given the error is logged and the screen serves
    // in its place.
    screen->shareViaSystem("text", nullptr, screen, nullptr);
    EXPECT_TRUE(log.hasMessage("In iPad, version 8.0 above, can't has no parentView...", LogFlagError));
    // Here the sheet sits inside a popover held by the share module, so it is not looked for as
    // the screen's presented controller.
    auto popover = SocialShareModule::instance().popover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(std::dynamic_pointer_cast<UIActivityViewController>(popover->contentViewController()));
    auto system = std::dynamic_pointer_cast<UIActivityViewController>(popover->contentViewController());
    system->cancel();
    settle();
    // Cancelling must also make the module let go of its popover, and the screen still hears of
    // the failed share.
    EXPECT_FALSE(SocialShareModule::instance().popover());
    ASSERT_EQ(screen->shares.size(), 1u);
    EXPECT_FALSE(screen->shares[0].success);
}

TEST_F(TavikViewControllerTest, OncePlatformListLastsOneSheet) {
    setChinese(true);
    // Narrows the next sheet to a single platform, here qq. The second sheet shows the full list
    // again without any call to restore it.
    TavikViewController::shareToUMengOnce(1);
    screen->shareImageViaUMeng(image());
    EXPECT_EQ(UMSocialSnsService::recordedCallsForTesting().back(), "presentSnsIconSheetView qq");
    sheet<ShareSheetViewController>()->cancel();
    settle();
    screen->shareImageViaUMeng(image());
    EXPECT_EQ(UMSocialSnsService::recordedCallsForTesting().back(),
              "presentSnsIconSheetView wxsession,wxtimeline,qq,sina");
}

TEST_F(TavikViewControllerTest, ShareContentLinksOnlyTextWithImage) {
    setChinese(true);
    defaults().setInteger("LauvioAppStoreID", 987654321);
    screen->shareViaUMeng(std::nullopt, image());
    // A reference to the shared data, so the checks after the second share see its new values
    // without fetching it again.
    auto& data = UMSocialSnsService::shareData();
    EXPECT_EQ(data.wxMessageType, 2);
    EXPECT_EQ(data.qqMessageType, 1);
    // A picture alone gets no link, even though a store id is set.
    EXPECT_FALSE(data.wechatSessionURL);
    EXPECT_FALSE(data.qqURL);
    sheet<ShareSheetViewController>()->cancel();
    settle();

    screen->shareViaUMeng("text", image());
    EXPECT_EQ(data.wxMessageType, 4);
    EXPECT_EQ(data.qqMessageType, 0);
    ASSERT_TRUE(data.wechatTimelineURL);
    // The link is built from the store id set above.
    EXPECT_NE(data.wechatTimelineURL->find("/app/id987654321"), std::string::npos);
    auto wechat = UMSocialSnsService::registration("wechat");
    ASSERT_TRUE(wechat);
    EXPECT_EQ(wechat->appID, Settings::shared().string("WeChatAppID"));
}

TEST_F(TavikViewControllerTest, NothingToShareShowsNothing) {
    LogCapture log(true);
    // Text and image are both missing, so the call must end at the error line, before any sheet is
    // made.
    SocialShareModule::shareImageWithController(screen, nullptr, nullptr, 0, nullptr, std::nullopt, nullptr);
    EXPECT_TRUE(log.hasMessage("Nothing to share...", LogFlagError));
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(TavikViewControllerTest, EmptyShareIDsLeaveUMengOff) {
    setChinese(true);
    // Drops the configuration taken from the earlier ids, so the empty list is what gets read
    // next.
    SocialShareModule::resetForTesting();
    delegate->setShareIDs({});
    LogCapture log(true);
    // The interface is Chinese and the switch is on, so only the missing ids can turn UMeng off.
    EXPECT_FALSE(TavikViewController::isUsingUMengNow());
    EXPECT_TRUE(log.hasMessage("You must config shareIDs at index[0]", LogFlagError));
    screen->setShareView(screen->view());
    screen->shareImage(image());
    // Sharing still works: without UMeng it falls back to the system sheet.
    EXPECT_TRUE(sheet<UIActivityViewController>());
}

TEST_F(TavikViewControllerTest, AttachmentNamesAreFreshAndPrivate) {
    auto& module = SocialShareModule::instance();
    auto a = module.generateTmpFileName();
    auto b = module.generateTmpFileName();
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    // The file already exists when the name is returned, so the name is taken and not merely
    // suggested.
    EXPECT_TRUE(FileSystem::fileExists(*a));
    // The struct keyword is needed because stat is also the name of a function.
    struct stat info {};
    ASSERT_EQ(::stat(a->substr(0, a->rfind('/')).c_str(), &info), 0);
    // The mask removes the file type bits. 0700 leaves the folder open to its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(TavikViewControllerTest, SmsNeedsTheDeviceAndPresentsTheComposer) {
    MFMessageComposeViewController::setCanSendTextForTesting(false);
    SocialShareModule::shareViaSms(Data{1, 2, 3});
    ASSERT_EQ(UIAlertView::shownForTesting().size(), 1u);
    EXPECT_EQ(UIAlertView::shownForTesting()[0]->message(), "The device does not support SMS feature!");
    // The alert is dismissed first, so it is not in the way of the composer.
    UIAlertView::shownForTesting()[0]->tapButtonAtIndex(0);
    settle();

    MFMessageComposeViewController::setCanSendTextForTesting(true);
    SocialShareModule::shareViaSms(Data{1, 2, 3});
    settle();
    // The composer is presented from the root controller, not from the screen.
    auto composer = std::dynamic_pointer_cast<MFMessageComposeViewController>(
        TavikAD::sharedInstance()->presentedViewController());
    ASSERT_TRUE(composer);
    ASSERT_EQ(composer->attachments().size(), 1u);
    EXPECT_EQ(composer->attachments()[0].typeIdentifier, "public.image");
    composer->send();
    settle();
    EXPECT_FALSE(TavikAD::sharedInstance()->presentedViewController());
}

// --- The screen itself ---

TEST_F(TavikViewControllerTest, ButtonsFollowTheStorePresenceAndTheAdSettings) {
    Lauvio& lauvio = Lauvio::sharedInstance();
    // Takes a name the vendor table knows, so the developer counts as known in the cases below.
    const std::string developer = Lauvio::developerVendorInfo().begin()->first;
    struct Case {
        bool online;
        long long appStoreID;
        bool knownDeveloper;
        bool disableRecommended;
        bool disableGameCenter;
        bool rateHidden;
        bool adHidden;
        bool gameHidden;
    };
    // (An unknown developer still has the store presence's fallback vendor id, never 0.)
    const Case cases[] = {
        {true, 5, true, false, false, false, false, false},
        {true, 5, true, true, false, false, true, false},
        {true, 0, true, true, true, true, true, true},
        {false, 5, true, false, false, false, false, true}, // offline: no game button ever
    };
    // Each case gets a fresh screen, so no button keeps its state from the one before. The first
    // case shows everything. The second hides only the ad controls, the third hides all of them,
    // with the store id 0 taking the rate button, and the fourth, offline, hides only the game
    // button.
    for (const auto& c : cases) {
        auto target = std::make_shared<TestScreen>();
        target->setRateButton(UIButton::create());
        target->setAdButton(UIButton::create());
        target->setAdView(UIView::create());
        target->setGameButton(UIButton::create());
        lauvio.setOnline(c.online);
        defaults().setInteger("LauvioAppStoreID", c.appStoreID);
        lauvio.setDeveloperName(c.knownDeveloper ? developer : std::string("Nobody"));
        ADConfigInfo::sharedInstance().setDisableRecommended(c.disableRecommended);
        ADConfigInfo::sharedInstance().setDisableGameCenter(c.disableGameCenter);
        // Visibility is worked out here from the current settings, so they all have to be set
        // before this call.
        target->viewWillAppear(false);
        EXPECT_EQ(target->rateButton()->isHidden(), c.rateHidden);
        EXPECT_EQ(target->adButton()->isHidden(), c.adHidden);
        EXPECT_EQ(target->adView()->isHidden(), c.adHidden);
        EXPECT_EQ(target->gameButton()->isHidden(), c.gameHidden);
    }
}

TEST_F(TavikViewControllerTest, CrossPromotionActionFallsBackToAnInterstitial) {
    struct Case {
        bool hasButton;
        bool hidden;
        std::string line;
    };
    const Case cases[] = {
        {false, false, "Please add your ad button to <self.adButton> or <self.adView>..."},
        {true, true, "You should not go here, adButton should be hidden and not clicked!"},
    };
    // The first case has no ad control at all; the second has one that is hidden and so could not
    // have been tapped. Each has its own error line.
    for (const auto& c : cases) {
        auto target = std::make_shared<TestScreen>();
        if (c.hasButton) {
            target->setAdButton(UIButton::create());
            target->adButton()->setHidden(c.hidden);
        }
        LogCapture log(true);
        target->onAD();
        EXPECT_TRUE(log.hasMessage(c.line, LogFlagError)) << c.line;
    }
}

TEST_F(TavikViewControllerTest, TipsAreShownAtMostTheirCountPerKey) {
    // With a limit of 2, the first two calls show the tip and the next two are refused.
    for (bool expected : {true, true, false, false}) {
        EXPECT_EQ(screen->showTip("TIP_KEY", "Drag to aim", 2), expected);
    }
    // A refused call reports false and puts up no alert either.
    EXPECT_EQ(UIAlertView::shownForTesting().size(), 2u);
    EXPECT_EQ(UIAlertView::shownForTesting()[0]->title(), "Hint");
    EXPECT_EQ(UIAlertView::shownForTesting()[0]->buttonTitleAtIndex(0), "I know");
    // Without a count the limit is one, and this key starts from zero whatever was shown for the
    // other.
    EXPECT_TRUE(screen->showTip("ONCE", "only once"));
    EXPECT_FALSE(screen->showTip("ONCE", "only once"));
    // With no key there is nothing to count against, so the limit of 1 has no effect.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(screen->showTip(std::nullopt, "always", 1));
}

TEST_F(TavikViewControllerTest, RefreshedConfigurationReachesEveryLoadedScreen) {
    auto other = std::make_shared<TestScreen>();
    // Asking for the view loads it, and loading is what sets the screen's delegate. The screen is
    // never presented, yet must still be told.
    other->view();
    NotificationCenter::defaultCenter().postNotification(kTavikMsgRefreshConfigOK);
    EXPECT_EQ(screen->refreshes, 1);
    EXPECT_EQ(other->refreshes, 1);
}

TEST_F(TavikViewControllerTest, BannerFollowsTheShownScreenUnlessItOptsOut) {
    EXPECT_EQ(TavikAD::getUseBannerADController(), screen);
    auto quiet = std::make_shared<TestScreen>();
    quiet->setDisplayBannerAD(false);
    // A screen that opts out leaves the banner with its current owner instead of clearing it.
    quiet->refreshBannerAD();
    EXPECT_EQ(TavikAD::getUseBannerADController(), screen);
    screen->releaseBannerAD();
    // Releasing leaves no owner at all; the screen has to ask again to get the banner back.
    EXPECT_FALSE(TavikAD::getUseBannerADController());
    screen->getBannerAD();
    EXPECT_EQ(TavikAD::getUseBannerADController(), screen);
}

TEST_F(TavikViewControllerTest, KeyboardBoundsAreTrackedOnlyWhenAsked) {
    auto typing = std::make_shared<TestScreen>();
    // Set before the screen appears, as this flag decides whether it observes the keyboard.
    typing->setNeedKeyboardNotification(true);
    typing->view();
    typing->viewWillAppear(false);
    typing->viewWillAppear(false); // observers once
    UIKeyboard::show();
    // A second set of observers would record this one keyboard twice.
    ASSERT_EQ(typing->keyboardShows.size(), 1u);
    EXPECT_EQ(typing->keyboardShows[0].size.height, UIKeyboard::frame().size.height);
    UIKeyboard::hide();
    UIKeyboard::resetForTesting();
    LogCapture log(true);
    // This screen never asked for keyboard tracking, so the call must log the error.
    screen->keyboardBounds();
    EXPECT_TRUE(log.hasMessage("Please set self.needKeyboardNotification to YES...", LogFlagError));
}

} // namespace

TEST_F(TavikViewControllerTest, DirectRateShowsTheStorePageOverTheScreenUntilTheUserLeavesIt) {
    defaults().setInteger("LauvioAppStoreID", 1234567);
    SKStoreProductViewController::resetForTesting();
    // The store page is only presented at this point; settle() lets it come up before it is looked
    // for.
    screen->gotoDirectRate();
    settle();
    auto page = std::dynamic_pointer_cast<SKStoreProductViewController>(screen->presentedViewController());
    ASSERT_TRUE(page) << "the page covers the screen";
    EXPECT_EQ(page->productIdentifier(), "1234567");
    // The product is loaded exactly once, under the id from the defaults written as text.
    EXPECT_EQ(SKStoreProductViewController::loadedProductsForTesting(), std::vector<std::string>{"1234567"});

    // Tapping the page stands for the user leaving it, which must also take it off the screen.
    page->tapPage();
    settle();
    EXPECT_FALSE(screen->presentedViewController()) << "leaving the page closes it";
}

TEST_F(TavikViewControllerTest, DirectRateWithoutAStoreIdShowsTheErrorAlertInstead) {
    // Zero stands for no store id, so there is no product page that could be opened.
    defaults().setInteger("LauvioAppStoreID", 0);
    SKStoreProductViewController::resetForTesting();
    LogCapture log;
    // Earlier alerts may still be in the list, so the check is for one more and not for a fixed
    // number.
    const std::size_t before = UIAlertView::shownForTesting().size();
    screen->gotoDirectRate();
    settle();
    // Rules out only a store page; whatever else the screen may be presenting is not judged.
    EXPECT_FALSE(std::dynamic_pointer_cast<SKStoreProductViewController>(screen->presentedViewController()));
    EXPECT_TRUE(SKStoreProductViewController::loadedProductsForTesting().empty());
    const auto alerts = UIAlertView::shownForTesting();
    ASSERT_EQ(alerts.size(), before + 1);
    EXPECT_EQ(alerts.back()->title(), "Error");
    EXPECT_EQ(alerts.back()->message(),
              Lauvio::sharedInstance().applicationName() + " is not yet on the App Store.");
    EXPECT_TRUE(log.contains("[AppStore][Rate] AppID invalid."));
}

} // namespace tavikviewcontrollertest
