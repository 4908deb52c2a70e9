/*
 * Tests the settings, help, guide and table settings screens, some through their methods alone and
 * others inside a running app. For the latter, launchWith() hands a screen to ScreenAppDelegate,
 * which makes it the first controller, and HostTestDriver then feeds in taps and drags. Input is
 * followed by driver->step(), after which the tests look at controllers, log lines and golden
 * images. Alerts, mail state and the bundle path are shared by the whole process, so the fixture
 * sets or resets them around each test. Where OpenGL ES is not available, the tests that launch
 * are skipped.
 */
#include "AppShellTestSupport.h"

#include "appshell/CustomSettingViewController.h"
#include "appshell/GuidePageViewController.h"
#include "appshell/GuideViewController.h"
#include "appshell/HelpViewController.h"
#include "appshell/SettingViewController.h"
#include "appshell/TKSettingArrowItem.h"
#include "appshell/TKSettingLabelItem.h"
#include "appshell/TKSettingSwitchItem.h"
#include "appshell/TKSettingTableViewCell.h"
#include "foundation/CommonUtility.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sdk/SettingsAppSimulator.h"
#include "platform/ui/UIAlertAction.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UISwitch.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

using namespace appshelltest;

namespace {

// Parentheses matter: with braces this would be a string of two characters, the one with code 26
// and a dash.
const std::string kDashes(26, '-');

class ScreenAppDelegate : public TavikAppDelegate {
public:
    // Has to be set before the launch, because applicationDidFinishLaunchingPre() reads it to
    // choose the first controller.
    std::shared_ptr<UIViewController> screen;
    void preConfigure() override { ADConfigClient::setIsGame(true); }
    void applicationDidFinishLaunchingPre() override {
        setGoogleBannerID("ca-app-pub-1/banner");
        setGoogleInterstitialID("ca-app-pub-1/interstitial");
        setFirstAPPController(screen);
    }
};

// Keeps the callbacks as words in the order they arrive, so one comparison checks which were
// called, how often and in what order.
class Recorder : public CustomSettingViewControllerDelegate {
public:
    std::vector<std::string> calls;
    void customSettingViewControllerDidClickHelp() override { calls.push_back("help"); }
    void customSettingViewControllerDidClickRecommend() override { calls.push_back("more"); }
    void customSettingViewControllerDidClickClearCache() override { calls.push_back("cleared"); }
    void downloadInWifiSwitchDidChangedWithOn(bool on) override {
        calls.push_back(on ? "wifi on" : "wifi off");
    }
};

class SettingScreensTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        // Set after the base set-up, so this is the path in force when the test body starts.
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        MFMailComposeViewController::resetForTesting();
        UIAlertController::resetForTesting();
    }
    void TearDown() override {
        // The running app goes first, while the state it uses is still in place; the shared state
        // is reset after that.
        driver.reset();
        MFMailComposeViewController::resetForTesting();
        UIAlertController::resetForTesting();
        AppShellTest::TearDown();
    }

    // Launches headless with the screen first; false without OpenGL ES.
    bool launchWith(std::shared_ptr<UIViewController> screen, const std::string& device = "iphone6plus") {
        // Fields of the screen that shape its view must be filled in before this call, since the
        // view is loaded during launch. The extra step lets the first layout and drawing happen
        // before a test looks at it.
        delegate = std::make_shared<ScreenAppDelegate>();
        delegate->screen = std::move(screen);
        HostTestDriver::Options options;
        options.device = device;
        driver = HostTestDriver::launch(delegate, options);
        if (driver) driver->step(1);
        return driver != nullptr;
    }
    std::shared_ptr<UIImage> shot(const std::string& name) {
        auto image = driver->screenshot();
        // Setting TAVIK_SCREENSHOT_DIR also saves each picture as a PNG under the given name,
        // which helps when a golden image has to be looked at or renewed. The comparison itself
        // does not depend on it.
        if (const char* dir = std::getenv("TAVIK_SCREENSHOT_DIR")) {
            FileSystem::writeFileAtomically(std::string(dir) + "/" + name + ".png",
                                            UIImagePNGRepresentation(image));
        }
        return image;
    }
    static CGPoint centre(const std::shared_ptr<UIView>& view) {
        // Bounds are in the view's own coordinates, which is what the conversion starts from; the
        // frame would add the view's offset a second time. A null target means window coordinates,
        // as the driver's tap needs.
        const CGRect b = view->bounds();
        return view->convertPointToView({b.size.width / 2, b.size.height / 2}, nullptr);
    }

    std::shared_ptr<ScreenAppDelegate> delegate;
    std::unique_ptr<HostTestDriver> driver;
};

// A macro and not a function because GTEST_SKIP returns from the function it stands in, which has
// to be the test body. It launches on the default device; a test for another device calls
// launchWith() itself.
#define LAUNCH_OR_SKIP(screen)                                                                               \
    do {                                                                                                     \
        if (!launchWith(screen)) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";                          \
    } while (0)

} // namespace

TEST_F(SettingScreensTest, FeedbackMailFollowsTheLanguageAndEndsWithTheInformationBlock) {
    struct Case {
        bool chinese;
        std::optional<std::string> remote;
        std::string email;
        std::string opening;
    };
    const std::string app = Lauvio::applicationName();
    // In English the remote message replaces the built-in text unless it is missing or empty. In
    // Chinese the built-in text is used even though a remote message is set.
    const Case cases[] = {
        {false, std::nullopt, "",
         "If you have any questions or suggestions when using " + app + ", please tell us, thank you!"},
        {false, std::string(""), "",
         "If you have any questions or suggestions when using " + app + ", please tell us, thank you!"},
        {false, std::string("Tell us!"), "help@example.com", "Tell us!"},
        {true, std::string("Tell us!"), "help@example.com", "请亲们写下你们的建议或者遇到的问题吧："},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opening);
        setChinese(c.chinese);
        // Language, message and address are global settings, so they must be in place before the
        // mail controller is created.
        ADConfigInfo::sharedInstance().setFeedbackMessage(c.remote);
        ADConfigInfo::sharedInstance().setEmail(c.email);
        auto mail = SettingViewController::createFeedbackMailController();
        EXPECT_EQ(mail->subject(), c.chinese ? app + " 用户反馈" : "Feedback for " + app);
        // An empty address gives no recipients at all, not a list holding one empty string.
        EXPECT_EQ(mail->toRecipients(),
                  c.email.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.email});
        EXPECT_FALSE(mail->isBodyHTML());
        EXPECT_EQ(mail->navigationBarTintColor(), UIColor(0, 0, 1, 1));
        const std::string& body = mail->messageBody();
        EXPECT_EQ(body.rfind(c.opening, 0), 0u);
        // The body is the opening followed directly by the information block, so cutting the
        // opening off by its byte length must leave exactly that block. The block brings its own
        // line breaks to set itself apart.
        const std::string block = body.substr(c.opening.size());
        EXPECT_EQ(block, SettingViewController::feedbackInformationBlock());
        EXPECT_EQ(block.rfind("\n\n\n\n" + kDashes + "\nAppName=" + app + "\nAppAppleID=", 0), 0u);
        EXPECT_NE(block.find("\nLanguage=" + std::string(c.chinese ? "zh-Hans" : "en") + "\n"),
                  std::string::npos);
        // No line break after the closing dashes.
        EXPECT_EQ(block.substr(block.size() - kDashes.size() - 1), "\n" + kDashes);
    }
}

TEST_F(SettingScreensTest, BlurIsTheBinomialKernelWithSaturatedBias) {
    // 6 x 6, opaque; a bright dot in the middle.
    std::vector<std::uint8_t> pixels(6 * 6 * 4, 0);
    // A flat image comes out of the blur unchanged, so outside the dot any change in a channel is
    // due to the bias alone.
    for (int i = 0; i < 36; ++i) {
        pixels[i * 4 + 0] = 100, pixels[i * 4 + 1] = 10, pixels[i * 4 + 2] = 250, pixels[i * 4 + 3] = 255;
    }
    // The kernel is 5 x 5 and needs two neighbours on each side, so in a 6 x 6 image only columns
    // and rows 2 and 3 are computed. The dot sits on one of these four pixels and changes red
    // alone.
    pixels[(2 * 6 + 2) * 4] = 255;
    auto image = UIImage::imageWithPixels(6, 6, pixels);
    // Pixels lie row by row with four bytes each, in the order red, green, blue, alpha.
    auto at = [](const std::shared_ptr<UIImage>& img, int x, int y, int c) {
        return int(img->pixels()[(y * 6 + x) * 4 + c]);
    };
    // The bias is added after the blur, to alpha too, and the result is held within 0 to 255. With
    // 10, blue is 250 + 10 = 260 and becomes 255; with -20, green is 10 - 20 = -10 and becomes 0,
    // while alpha drops to 235.
    struct Case {
        std::int64_t bias;
        int red22, red33, green, blue, alpha;
    };
    // (2,2): 100 + 155 x 36/256 = 121.8 -> 121; (3,3): 100 + 155 x 16/256 = 109.7 -> 109.
    const Case cases[] = {
        {0, 121, 109, 10, 250, 255}, {10, 131, 119, 20, 255, 255}, {-20, 101, 89, 0, 230, 235}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bias);
        auto blurred = SettingViewController::gaussianBlur(image, c.bias);
        EXPECT_EQ(at(blurred, 2, 2, 0), c.red22);
        EXPECT_EQ(at(blurred, 3, 3, 0), c.red33);
        EXPECT_EQ(at(blurred, 3, 2, 1), c.green);
        EXPECT_EQ(at(blurred, 2, 3, 2), c.blue);
        EXPECT_EQ(at(blurred, 3, 3, 3), c.alpha);
        // The 2-pixel border is copied.
        EXPECT_EQ(at(blurred, 1, 1, 0), 100);
        // The border gets no bias either: blue stays 250 with a bias of 10, where an inner pixel
        // reaches 255.
        EXPECT_EQ(at(blurred, 0, 5, 2), 250);
    }
    EXPECT_EQ(SettingViewController::gaussianBlur(nullptr, 3), nullptr);
}

TEST_F(SettingScreensTest, SettingsScreenDrawsItsRecordsAndSendsFeedback) {
    auto screen = std::make_shared<SettingViewController>();
    // Moves the content up but not the header. The checks below expect the feedback button 40
    // points above its layout record and the back button exactly on its own.
    screen->moveUpDeltaY = 40;
    LAUNCH_OR_SKIP(screen);
    ASSERT_TRUE(screen->isViewLoaded());
    EXPECT_FALSE(screen->displayBannerAD());
    ASSERT_NE(screen->bgImageView(), nullptr);
    EXPECT_EQ(screen->bgImageView()->backgroundColor(), UIColor::blackColor());
    ASSERT_NE(screen->iconImageView(), nullptr);
    EXPECT_EQ(screen->iconImageView()->image(), UIImage::imageNamed("AppIcon60x60"));
    EXPECT_TRUE(screen->iconImageView()->clipsToBounds());
    auto feedback = UIInfo::infoWithImageNamePrefix("setting-content-general-send-button");
    ASSERT_NE(feedback, nullptr);
    EXPECT_NEAR(screen->feedbackButton()->frame().origin.y, feedback->imageRect().origin.y - 40, 1e-9);
    auto back = UIInfo::infoWithImageNamePrefix("setting-head-cancel-button");
    EXPECT_NEAR(screen->backButton()->frame().origin.y, back->imageRect().origin.y, 1e-9);
    EXPECT_TRUE(matchesGoldenImage(shot("setting-screen"), "setting-screen"));

    LogCapture capture(true);
    driver->tap(centre(screen->feedbackButton()));
    // The step lets the tap be handled and the mail sheet be presented; the presented controller
    // is read after it.
    driver->step(1);
    auto composer = std::dynamic_pointer_cast<MFMailComposeViewController>(screen->presentedViewController());
    ASSERT_NE(composer, nullptr);
    EXPECT_TRUE(matchesGoldenImage(shot("setting-feedback-sheet"), "setting-feedback-sheet"));
    driver->tap(centre(composer->sendButton()));
    driver->step(1);
    EXPECT_TRUE(capture.hasMessage("You sent the email.", LogFlagInfo));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    // The simulated composer writes the sent mail to a file, so the subject can be checked in the
    // message itself and not just on the controller.
    ASSERT_FALSE(composer->sentMessagePath().empty());
    auto message = FileSystem::readTextFile(composer->sentMessagePath());
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("Subject: Feedback for " + Lauvio::applicationName()), std::string::npos);

    // This switch is static and would outlast the test; the fixture resets the composer's state in
    // TearDown().
    MFMailComposeViewController::setCanSendMailForTesting(false);
    screen->onFeedback();
    ASSERT_FALSE(UIAlertView::shownForTesting().empty());
    EXPECT_EQ(UIAlertView::shownForTesting().back()->title(), "This device does not support email.");
}

TEST_F(SettingScreensTest, HelpCountsPerToolAndRefusesUnknownTypes) {
    // A maximum of 0 means no limit, so the second call succeeds as well and the count goes on to
    // 2.
    EXPECT_TRUE(HelpViewController::showHelp(0, 0));
    EXPECT_TRUE(HelpViewController::showHelp(0, 0));
    EXPECT_EQ(HelpViewController::currentCount(0), 2);
    EXPECT_TRUE(HelpViewController::showHelp(3, 1));
    // The count is kept in the user defaults under a key of its own for each type, so it outlives
    // the controller. Changing the key would start the count again from zero.
    EXPECT_EQ(defaults().integerForKey("Tavik-Help-VClasso"), 1);
    LogCapture capture(true);
    // The limit is tested before counting: with a count of 1 and a maximum of 1 the call is
    // refused, and the logged count is still 1.
    EXPECT_FALSE(HelpViewController::showHelp(3, 1));
    EXPECT_TRUE(capture.hasMessage("Can't show help vc: type=3, maxCount=1, currentCount=1", LogFlagInfo));
    EXPECT_EQ(HelpViewController::currentCount(1), 0);
    EXPECT_EQ(HelpViewController::currentCount(2), 0);
    // -1 and 4 lie just outside the types 0 to 3 used above. An unknown type is refused even
    // without a limit, and reading its count gives 0.
    for (std::int64_t type : {-1, 4, 99}) {
        EXPECT_FALSE(HelpViewController::showHelp(type, 0));
        EXPECT_EQ(HelpViewController::currentCount(type), 0);
    }
    EXPECT_TRUE(capture.contains("Unknown help type: 4", LogFlagError));
}

TEST_F(SettingScreensTest, HelpOverlayLiesOverTheScreenAndCloses) {
    auto screen = std::make_shared<SettingViewController>();
    LAUNCH_OR_SKIP(screen);
    ASSERT_TRUE(HelpViewController::showHelp(1, 0));
    driver->step(1);
    // The overlay is presented by the shared TavikAD controller and not by the screen beneath it,
    // so it has to be looked up there.
    auto help =
        std::dynamic_pointer_cast<HelpViewController>(TavikAD::sharedInstance()->presentedViewController());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->backgroundName(), "eraser-help-image");
    EXPECT_TRUE(matchesGoldenImage(shot("help-eraser"), "help-eraser"));
    auto cancel = UIInfo::infoWithImageNamePrefix("eraser-cancel-button");
    ASSERT_NE(cancel, nullptr);
    // The tap point comes from the layout record, so this also proves that the button really lies
    // where the record says.
    driver->tap(CGPointMake(CGRectGetMidX(cancel->imageRect()), CGRectGetMidY(cancel->imageRect())));
    driver->step(1);
    EXPECT_EQ(TavikAD::sharedInstance()->presentedViewController(), nullptr);
}

TEST_F(SettingScreensTest, GuideStepsOnlyWithinItsPages) {
    auto home = std::make_shared<SettingViewController>();
    LAUNCH_OR_SKIP(home);
    auto guide = std::make_shared<GuideViewController>();
    // Background and pages are filled in before the push, because the page controllers are built
    // from them when the view loads.
    guide->bgImageInfo = UIInfo::infoWithImageNamePrefix("guide-bg");
    for (const char* page : {"guide-page-1", "guide-page-2", "guide-page-3"})
        guide->helpImageInfos.push_back(UIInfo::infoWithImageNamePrefix(page));
    LogCapture capture(true);
    // Two titles for three images is a mismatch. It is logged, but the guide still builds three
    // pages, and the step buttons show numbers: the first reads "1", not "One".
    guide->helpTitles = std::vector<std::string>{"One", "Two"};
    TavikAD::pushViewController(guide, false);
    driver->step(1);
    EXPECT_TRUE(capture.hasMessage("helpImageInfosNum=3 helpTitlesNum=2", LogFlagError));
    ASSERT_EQ(guide->pages().size(), 3u);
    EXPECT_EQ(guide->stepButtons()[0]->titleForState(UIControlStateNormal), "1");
    EXPECT_EQ(guide->minGuideStep(), 0);
    EXPECT_EQ(guide->maxGuideStep(), 2);

    // Swipes only: a right swipe at the start and a third left swipe do nothing.
    auto swipe = [&](CGFloat fromX, CGFloat toX) {
        // Going from a larger to a smaller x is a left swipe and leads to the next page; the other
        // direction leads back.
        driver->drag({fromX, 400}, {toX, 400}, 0.15, 6);
        driver->step(1);
    };
    swipe(100, 300);
    EXPECT_EQ(guide->currentGuideStep(), 0);
    // Two left swipes go from step 0 over 1 to 2, the last step.
    swipe(300, 100);
    swipe(300, 100);
    EXPECT_EQ(guide->currentGuideStep(), 2);
    EXPECT_EQ(guide->currentStepIndex(), 2);
    EXPECT_TRUE(
        std::static_pointer_cast<GuidePageViewController>(guide->pages()[2])->hasAddSwipeRecognizer());
    EXPECT_TRUE(matchesGoldenImage(shot("guide-page-3"), "guide-page-3"));
    swipe(300, 100);
    EXPECT_EQ(guide->currentGuideStep(), 2);
    // Swiping past the last page must not close the guide; that is left to the cancel button.
    EXPECT_EQ(TavikAD::sharedInstance()->topViewController(), guide);
    // The page has been shown and swiped on by now and still has two recognizers; adding them
    // again would make one swipe count more than once.
    EXPECT_EQ(guide->pages()[2]->view()->gestureRecognizers().size(), 2u);

    driver->tap(centre(guide->cancelButton()));
    driver->step(1);
    EXPECT_EQ(TavikAD::sharedInstance()->topViewController(), home);

    auto empty = std::make_shared<GuideViewController>();
    // The last step is the number of images less one, so without images it is -1, below the first
    // step 0. Code that loops up to it then does nothing.
    EXPECT_EQ(empty->maxGuideStep(), -1);
    EXPECT_TRUE(capture.hasMessage("Please fill self.helpImageInfos...", LogFlagError));
}

TEST_F(SettingScreensTest, OnThePadEveryScreenFindsItsOwnLayout) {
    // Starts before the launch and lasts for the whole test, so the check at the end covers the
    // layout files of all the screens opened here.
    LogCapture capture(true);
    auto settings = std::make_shared<SettingViewController>();
    if (!launchWith(settings, "ipad")) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    const CGSize screenSize = CommonUtility::screenBounds().size;
    ASSERT_EQ(screenSize.width, 768);
    // The pad's records, not the phone's: the rows keep their margins across the wider screen.
    auto send = UIInfo::infoWithImageNamePrefix("setting-content-general-send-button");
    ASSERT_NE(send, nullptr);
    EXPECT_NE(send->imageName()->find("-pad-en_"), std::string::npos);
    // Records are in pixels of a 1536 wide layout, shown on 768 points: a margin of 56 becomes 56
    // / 1536 * 768 = 28 points. The button therefore runs from 28 to 740.
    EXPECT_NEAR(settings->feedbackButton()->frame().origin.x, 56.0 / 1536 * 768, 1e-3);
    EXPECT_NEAR(CGRectGetMaxX(settings->feedbackButton()->frame()), 768 - 56.0 / 1536 * 768, 1e-3);
    EXPECT_TRUE(matchesGoldenImage(shot("setting-screen-pad"), "setting-screen-pad"));

    ASSERT_TRUE(HelpViewController::showHelp(0, 0));
    driver->step(1);
    EXPECT_TRUE(matchesGoldenImage(shot("help-sticker-pad"), "help-sticker-pad"));
    auto cancel = UIInfo::infoWithImageNamePrefix("sticker-cancel-button");
    ASSERT_NE(cancel, nullptr);
    // The help overlay has to be closed before the next screens are pushed, or it would cover them
    // in the pictures.
    driver->tap(CGPointMake(CGRectGetMidX(cancel->imageRect()), CGRectGetMidY(cancel->imageRect())));
    driver->step(1);
    EXPECT_EQ(TavikAD::sharedInstance()->presentedViewController(), nullptr);

    auto guide = std::make_shared<GuideViewController>();
    guide->bgImageInfo = UIInfo::infoWithImageNamePrefix("guide-bg");
    for (const char* page : {"guide-page-1", "guide-page-2", "guide-page-3"})
        guide->helpImageInfos.push_back(UIInfo::infoWithImageNamePrefix(page));
    TavikAD::pushViewController(guide, false);
    driver->step(1);
    EXPECT_TRUE(matchesGoldenImage(shot("guide-page-1-pad"), "guide-page-1-pad"));

    auto table = std::make_shared<CustomSettingViewController>();
    TavikAD::pushViewController(table, false);
    driver->step(1);
    EXPECT_TRUE(matchesGoldenImage(shot("custom-setting-screen-pad"), "custom-setting-screen-pad"));
    EXPECT_FALSE(capture.contains("[UIInfo] GetFileError", LogFlagError));
}

TEST_F(SettingScreensTest, CacheSizeTextsAndClearingLeavesSubFolders) {
    struct Case {
        double megabytes;
        const char* text;
    };
    // Units are decimal and change at 1000: 999.9 stays in MB, while 2345 is divided by 1000 and
    // shown with one decimal as 2.3 G.
    const Case cases[] = {{0, "0.0 MB"}, {999.9, "999.9 MB"}, {1000, "1.0 G"}, {2345, "2.3 G"}};
    for (const auto& c : cases)
        EXPECT_EQ(CustomSettingViewController::cacheSizeText(c.megabytes), c.text);

    const std::string folder = root + "/cache";
    ASSERT_TRUE(FileSystem::createDirectories(folder + "/sub"));
    ASSERT_TRUE(FileSystem::writeFileAtomically(folder + "/a.bin", std::string(1500000, 'a')));
    ASSERT_TRUE(FileSystem::writeFileAtomically(folder + "/sub/b.bin", std::string(2000000, 'b')));
    ASSERT_TRUE(FileSystem::writeFileAtomically(Sandbox::tmpDirectory() + "/t.tmp", std::string("t")));
    auto screen = std::make_shared<CustomSettingViewController>();
    auto recorder = std::make_shared<Recorder>();
    screen->delegate = recorder;
    screen->clearCacheFolderPathArray = {folder, root + "/missing"};
    // 1,500,000 bytes make 1.5 MB. The 2,000,000 bytes in the sub folder are not counted, or this
    // would be 3.5 MB, and the missing folder adds nothing and does no harm.
    EXPECT_EQ(screen->getCacheFodlerSize(), "1.5 MB");
    screen->clearCache();
    EXPECT_FALSE(FileSystem::fileExists(folder + "/a.bin"));
    EXPECT_TRUE(FileSystem::fileExists(folder + "/sub/b.bin"));
    // Clearing also removes files from the temporary folder, though it is not in the array.
    EXPECT_FALSE(FileSystem::fileExists(Sandbox::tmpDirectory() + "/t.tmp"));
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"cleared"});
    LogCapture capture(true);
    screen->clearCacheFolderPathArray.clear();
    // An empty array is logged as an error but still gives a text that the row can show.
    EXPECT_EQ(screen->getCacheFodlerSize(), "0.0 MB");
    EXPECT_TRUE(capture.hasMessage("No clear cache folderPath Array", LogFlagError));
}

TEST_F(SettingScreensTest, TableSettingsRowsFollowTheirSwitchesAndActions) {
    auto screen = std::make_shared<CustomSettingViewController>();
    auto recorder = std::make_shared<Recorder>();
    screen->delegate = recorder;
    screen->clearCacheAlertMessage = "Delete cached files?";
    screen->clearCacheFolderPathArray = {root};
    screen->cellRightLabelTextColor = UIColor(1, 0.8, 0, 1);
    LAUNCH_OR_SKIP(screen);
    const auto& groups = screen->groupArray();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0]->headerTitle, "Function");
    EXPECT_EQ(groups[0]->itemModelArray.size(), 3u);
    EXPECT_EQ(screen->notiModel->text, "off");
    EXPECT_TRUE(matchesGoldenImage(shot("custom-setting-screen"), "custom-setting-screen"));

    auto table = screen->tableView();
    // Paths are section, then row. The tap lands 60 points from the left edge, away from the
    // accessory on the right, so it selects the row. A failed ASSERT in here leaves the lambda,
    // not the test.
    auto tapRow = [&](NSIndexPath path) {
        auto cell = table->cellForRowAtIndexPath(path);
        ASSERT_NE(cell, nullptr);
        driver->tap(cell->convertPointToView({60, cell->bounds().size.height / 2}, nullptr));
        driver->step(1);
    };
    tapRow({1, 0});
    tapRow({1, 1});
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"help", "more"}));

    // The Wi-Fi switch reports its new position.
    auto wifi = screen->wifiModel->rightSwitch;
    // The switch starts in the off position, so one tap must report "wifi on".
    driver->tap(centre(wifi));
    driver->step(1);
    EXPECT_EQ(recorder->calls.back(), "wifi on");

    // Abort deletes nothing; the notification row opens the app's settings page.
    tapRow({0, 0});
    auto alerts = UIAlertController::presentedForTesting();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back()->message(), "Delete cached files?");
    ASSERT_EQ(alerts.back()->actions().size(), 2u);
    EXPECT_EQ(alerts.back()->actions()[1]->title(), "Abort");
    // The alert's buttons are not tapped: the test dismisses the alert and runs the action by
    // hand, which takes the same handler without depending on the alert's layout.
    alerts.back()->dismissViewControllerAnimated(false);
    alerts.back()->actions()[1]->perform();
    driver->step(1);
    // Still the three calls "help", "more" and "wifi on"; a "cleared" here would mean that Abort
    // had deleted the cache.
    EXPECT_EQ(recorder->calls.size(), 3u);
    tapRow({0, 2});
    auto opened = UIApplication::sharedApplication().openedURLsForTesting();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), UIApplicationOpenSettingsURLString);
    // Plays the user's visit to the settings page and the return to the app. The screen has to
    // notice the new permission by itself, as nothing here asks it to reload.
    SettingsAppSimulator::visitAndSetNotificationTypes(UIUserNotificationTypeAlert);
    driver->step(1);
    EXPECT_EQ(screen->notiModel->text, "on");
    // The model's text alone is not enough: the visible cell must have been refreshed too, so the
    // label is read from the table again.
    auto notiCell = std::dynamic_pointer_cast<TKSettingTableViewCell>(table->cellForRowAtIndexPath({0, 2}));
    ASSERT_NE(notiCell, nullptr);
    EXPECT_EQ(notiCell->rightLabel()->text(), "on");
}

TEST_F(SettingScreensTest, HiddenRowsDropWholeSections) {
    setChinese(true);
    auto screen = std::make_shared<CustomSettingViewController>();
    // true hides a row. With all rows of a section hidden, its group is left out altogether,
    // header included, so the general group moves to index 0.
    screen->functionSection = {true, true, true};
    screen->informationSection = {true, true};
    // Asking for the view loads it, which builds the groups; no launch is needed for that.
    screen->view();
    ASSERT_EQ(screen->groupArray().size(), 1u);
    EXPECT_EQ(screen->groupArray()[0]->headerTitle, "通用");
    // A hidden cache row leaves its model null, so code that updates the cache text has to allow
    // for that.
    EXPECT_EQ(screen->cacheModel, nullptr);
    ASSERT_NE(screen->wifiModel, nullptr);
    ASSERT_NE(screen->notiModel, nullptr);
    EXPECT_EQ(screen->groupArray()[0]->itemModelArray[0]->title, "分享App");
    EXPECT_EQ(screen->groupArray()[0]->itemModelArray[0]->icon, "setting-content-share-i6plus");
}

TEST_F(SettingScreensTest, AReusedCellShowsOnlyItsNewAccessory) {
    auto cell = TKSettingTableViewCell::create(UITableViewCellStyle::Default, "cellID");
    // The same cell takes three kinds of item in turn, as happens when a table reuses it while
    // scrolling. Whatever the previous item put on the right must be gone after the next
    // setItem().
    cell->setItem(TKSettingSwitchItem::itemWithIcon("", "Wi-Fi", UISwitch::create()));
    EXPECT_NE(std::dynamic_pointer_cast<UISwitch>(cell->accessoryView()), nullptr);
    auto label = TKSettingLabelItem::itemWithIcon("", "Cache", "1.0 MB");
    cell->setItem(label);
    EXPECT_EQ(cell->accessoryView(), cell->rightLabel());
    // The colour a label gets when the item sets none of its own.
    EXPECT_EQ(cell->rightLabel()->textColor(), UIColor(228 / 255.0, 234 / 255.0, 232 / 255.0, 1));
    cell->setItem(TKSettingArrowItem::itemWithIcon("", "Help"));
    // In UIKit a custom accessory view wins over the accessory type, so a label left in place
    // would hide the arrow.
    EXPECT_EQ(cell->accessoryView(), nullptr);
    EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyle::None);
}

#undef LAUNCH_OR_SKIP
