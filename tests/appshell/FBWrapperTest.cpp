/*
 * Checks the Facebook login, sharing and invite calls of FBWrapper against a simulated ad network.
 * The fixture builds a throwaway bundle holding an app id, resets the process-wide singletons and
 * puts a root controller in a visible window for dialogs to appear on. A test then scripts the
 * simulator or rewrites the bundle's property list, calls the static FBWrapper functions, and
 * reads the outcome from the presented controller, the simulator's events, the captured log or the
 * recording sharer. Because the singletons outlive a test, both set-up and tear-down reset them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ads/TavikAD.h"
#include "appshell/FBWrapper.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/graphics/UIImage.h"
#include "platform/sdk/AdNetworkSimulator.h"
#include "platform/sdk/AdPlaceholderViewController.h"
#include "platform/sdk/FBSDKAccessToken.h"
#include "platform/sdk/FBSDKLikeControl.h"
#include "platform/sdk/FBSDKLoginButton.h"
#include "platform/sdk/FBSDKShareButton.h"
#include "platform/sdk/FBSDKShareDialog.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

// Turns the three sharing callbacks into one list of strings, so that a single comparison covers
// their kind, detail and order: a post id of 1_2 becomes "completed 1_2". An extra or missing
// callback shows as a list of another length.
class RecordingSharer : public FBSDKSharingDelegate {
public:
    std::vector<std::string> log;
    void sharer(FBSDKShareDialog&, const ValueDictionary& results) override {
        log.push_back("completed " + results.at("postId").string());
    }
    void sharer(FBSDKShareDialog&, const AdError& error) override {
        log.push_back("failed " + error.message);
    }
    void sharerDidCancel(FBSDKShareDialog&) override { log.push_back("cancelled"); }
};

} // namespace

class FBWrapperTest : public ::testing::Test {
protected:
    // The resets come before the controller is made, so that what an earlier test left in the
    // singletons does not reach it. The tests look for dialogs on root, which is why it goes into
    // a key, visible window here.
    void SetUp() override {
        writeInfo(Value(
            ValueDictionary{{"CFBundleIdentifier", "com.tavik.test"}, {"FacebookAppID", "1234567890"}}));
        Bundle::mainBundle().setBundlePath(bundle);
        Settings::shared().resetForTesting();
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        DeviceProfile::resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        AdNetworkSimulator::sharedInstance().resetForTesting();
        // No token means logged out, which the login test needs for its first check.
        FBSDKAccessToken::setCurrentAccessToken(nullptr);
        TavikAD::resetForTesting();
        root = TavikAD::initADNavigation(std::nullopt, std::nullopt, false, std::nullopt, 0, std::nullopt,
                                         std::nullopt);
        window = UIWindow::create(UIScreen::mainScreen().bounds());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        sharer = std::make_shared<RecordingSharer>();
    }
    void TearDown() override {
        window.reset();
        root.reset();
        TavikAD::resetForTesting();
        FBSDKAccessToken::setCurrentAccessToken(nullptr);
        AdNetworkSimulator::sharedInstance().resetForTesting();
        RunLoop::main().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
        // The singleton must stop pointing into the temporary directory, because temp is destroyed
        // once TearDown has ended.
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        Settings::shared().resetForTesting();
    }
    void writeInfo(const Value& info) {
        // A failed ASSERT_TRUE leaves only this helper, and the calling code runs on with the
        // failure recorded. The path is set after the file is on disk, so a test can call this
        // again to swap the property list midway.
        ASSERT_TRUE(FileSystem::writeFileAtomically(bundle + "/Info.plist", PropertyList::toXML(info)));
        Bundle::mainBundle().setBundlePath(bundle);
    }
    // Null means either that nothing is presented or that the presented controller has another
    // type, so check the result before the first use.
    std::shared_ptr<AdPlaceholderViewController> shown() {
        return std::dynamic_pointer_cast<AdPlaceholderViewController>(root->presentedViewController());
    }

    TempDir temp{"tavik-fb"};
    // Built from temp, which has to stay declared above it: members are initialised in declaration
    // order.
    const std::string bundle = temp.path();
    std::shared_ptr<TavikAD> root;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<RecordingSharer> sharer;
};

TEST_F(FBWrapperTest, AppLinkComesFromTheAppsFacebookID) {
    LogCapture logs(true);
    EXPECT_EQ(FBWrapper::getAppLink(), "https://app.tavik.invalid/cgi-bin/facebook/1234567890.php");
    EXPECT_TRUE(
        logs.hasMessage("AppLink = https://app.tavik.invalid/cgi-bin/facebook/1234567890.php", LogFlagInfo));

    // Two lists without a usable id: the first lacks the key, and the second has slashes and dots
    // that must not end up in the link's path.
    for (const Value& info : {Value(ValueDictionary{{"CFBundleIdentifier", "x"}}),
                              Value(ValueDictionary{{"FacebookAppID", "12/../../evil"}})}) {
        writeInfo(info);
        // Without this, the error logged for the first list would also satisfy the check for the
        // second.
        logs.clear();
        EXPECT_EQ(FBWrapper::getAppLink(), std::nullopt);
        EXPECT_TRUE(logs.hasMessage("Please config FacebookAppID", LogFlagError));
        EXPECT_FALSE(FBWrapper::invite()) << "nothing to invite to";
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
}

TEST_F(FBWrapperTest, LoginAsksForTheThreeReadPermissionsFromTheRootController) {
    LogCapture logs(true);
    EXPECT_FALSE(FBWrapper::hasLoggedin());
    EXPECT_EQ(FBWrapper::createLoginButton()->readPermissions(),
              (std::vector<std::string>{"public_profile", "email", "user_friends"}));
    std::optional<FBSDKLoginManagerLoginResult> result;
    // The callback gets a second of run loop time before its result is read. It writes to a local
    // by reference, so result has to outlive that wait.
    FBWrapper::onLoginButtonTapped([&](const std::optional<FBSDKLoginManagerLoginResult>& r,
                                       const std::optional<AdError>&) { result = r; });
    RunLoop::main().runFor(1);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->isCancelled);
    EXPECT_EQ(FBWrapper::loggedinUserID(), FBSDKLoginManager::kSimulatedUserID);
    EXPECT_TRUE(
        logs.hasMessage(std::string("User has login Facebook: userID=") + FBSDKLoginManager::kSimulatedUserID,
                        LogFlagWarning));
    auto events = AdNetworkSimulator::sharedInstance().events("Facebook", "login");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].detail, "public_profile,email,user_friends");
    EXPECT_EQ(FBWrapper::createLikeControl()->objectID(), "https://www.facebook.com/tavik/");
}

TEST_F(FBWrapperTest, ContentsCarryWhatIsGiven) {
    // Four bytes a pixel: 2 x 2 x 4 = 16 here, and 1 x 1 x 4 = 4 for the next image.
    auto image = UIImage::imageWithPixels(2, 2, std::vector<std::uint8_t>(16, 255), 1);
    auto other = UIImage::imageWithPixels(1, 1, std::vector<std::uint8_t>(4, 255), 1);
    auto photos = FBWrapper::createSharePhotoContent(std::nullopt, FBWrapper::Images{image, other});
    EXPECT_FALSE(photos.hashtag);
    ASSERT_EQ(photos.photos.size(), 2u);
    EXPECT_EQ(photos.photos[0].image, image);
    EXPECT_EQ(photos.photos[1].image, other);
    EXPECT_TRUE(photos.photos[0].userGenerated && photos.photos[1].userGenerated);
    auto bare = FBWrapper::createSharePhotoContent("#tavik", std::nullopt);
    EXPECT_TRUE(bare.photos.empty());
    EXPECT_EQ(bare.hashtag->stringRepresentation, "#tavik");

    auto link =
        FBWrapper::createShareLinkContent(std::nullopt, "q", std::nullopt, "t", "d", "https://x.invalid/");
    EXPECT_FALSE(link.hashtag);
    EXPECT_FALSE(link.imageURL);
    EXPECT_EQ(link.quote, "q");
    EXPECT_EQ(link.contentURL, "https://x.invalid/");
    auto button = FBWrapper::createShareButton("#a", FBWrapper::Images{image});
    ASSERT_TRUE(button->shareContent());
    EXPECT_EQ(std::get<FBSDKSharePhotoContent>(*button->shareContent()).photos.size(), 1u);
}

TEST_F(FBWrapperTest, SharesShowTheDialogFromTheRootAndReportTheOutcome) {
    EXPECT_TRUE(FBWrapper::enable());
    // A filled outcome that was not watched is reported as a cancel. The script is used up in
    // order, so the first share completes and the second is cancelled.
    AdOutcome cancelled = AdOutcome::fill();
    cancelled.watched = false;
    AdNetworkSimulator::sharedInstance().script("Facebook", "share", {AdOutcome::fill(), cancelled});

    EXPECT_TRUE(FBWrapper::share(sharer));
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->title(), "Facebook share dialog");
    EXPECT_NE(
        AdNetworkSimulator::sharedInstance().events("Facebook", "share")[0].detail.find("1234567890.php"),
        std::string::npos)
        << "the App Link is the content URL";
    shown()->closeAd();
    auto image = UIImage::imageWithPixels(1, 1, std::vector<std::uint8_t>(4, 255), 1);
    EXPECT_TRUE(FBWrapper::share(std::nullopt, FBWrapper::Images{image}, sharer));
    shown()->closeAd();
    // Refused without a dialog, yet the sharer still hears of it; that is the third entry in the
    // log below.
    EXPECT_FALSE(FBWrapper::share("#tavik", std::nullopt, sharer)) << "photo content without photos";
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(sharer->log,
              (std::vector<std::string>{"completed 1_2", "cancelled", "failed The content is not valid."}));

    // enable() follows the network's readiness for shares, so the same call that returned true at
    // the top now returns false.
    AdNetworkSimulator::sharedInstance().setReady("Facebook", "share", false);
    EXPECT_FALSE(FBWrapper::enable());
}

TEST_F(FBWrapperTest, InviteShowsTheAppInviteDialog) {
    EXPECT_TRUE(FBWrapper::invite());
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->title(), "Facebook app invite");
    EXPECT_NE(AdNetworkSimulator::sharedInstance().events("Facebook", "appInvite")[0].detail.find(
                  "appLink=https://app.tavik.invalid/cgi-bin/facebook/1234567890.php preview=(null)"),
              std::string::npos);
}
