// Every screen and scene on every device profile and language (ProfileScreens.h): one process a case, the
// app launched headless through the real launch. Set TAVIK_SCREENSHOT_DIR to keep each case's picture.
#include "ProfileScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "../editing/RecommendPagesTestSupport.h"
#include "GameSetTestSupport.h"
#include "ads/ADConfigClient.h"
#include "ads/ZQAppsViewController.h"
#include "appshell/AppShellTestSupport.h"
#include "appshell/CustomSettingViewController.h"
#include "appshell/GuideViewController.h"
#include "appshell/HelpViewController.h"
#include "appshell/SettingViewController.h"
#include "appshell/SocialShareModule.h"
#include "editing/AppRecommendViewController.h"
#include "engine/TavikAlertNode.h"
#include "engine/TavikScene.h"
#include "engine/TavikScrollNode.h"
#include "foundation/UIFont+Tavik.h"
#include "gameset/GameSetMenuScene.h"
#include "gameset/GameSetPortalScene.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/DaroriraRava/DaroriraRavaScene.h"
#include "platform/core/FileSystem.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HostTestDriver.h"
#include "platform/sdk/ShareSheetViewController.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UIAlertView.h"
#include "support/ScreenLayoutChecks.h"
#include "support/TestPaths.h"

namespace profilescreens {

// Opens each registered screen on three devices in two languages and judges what is then on top by
// its layout, pictures and texts. Static Registrar objects fill the table, a function-local static
// so that it exists whichever row registers first, and allCases multiplies it into test cases. A
// case launches the app, lets the row's opener bring up its screen through ScreenRun, then gathers
// views and scene nodes into one Shown. The fit check reads that for every case, the English
// checks only for Chinese ones.
std::vector<Screen>& registry() {
    static std::vector<Screen> screens;
    return screens;
}

std::shared_ptr<SKScene> ScreenRun::shownScene() const {
    // The shared object's delegate is the game host only if this cast succeeds; otherwise the
    // result is null, as it is for a host without a view.
    auto host =
        std::dynamic_pointer_cast<GameSetGameViewController>(GameSetSharedObject::instance()->delegate());
    return host && host->skView() ? host->skView()->scene() : nullptr;
}

void ScreenRun::tapNode(const std::shared_ptr<SKNode>& node) {
    // A failed ASSERT returns from this helper only and the opener carries on; the case itself
    // stops later, at its HasFatalFailure test.
    ASSERT_TRUE(node);
    auto scene = shownScene();
    ASSERT_TRUE(scene && scene->view());
    // The accumulated frame takes in the children, so a container node with no size of its own can
    // still be tapped in its middle.
    const CGRect frame = node->calculateAccumulatedFrame();
    CGPoint centre = CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    // That frame is in the parent's coordinates. The point goes from there to the scene, the view
    // and the window, because the driver taps in window points.
    if (auto parent = node->parent()) centre = scene->convertPointFromNode(centre, *parent);
    driver_.tap(scene->view()->convertPointToWindow(scene->convertPointToView(centre)));
    driver_.step(1.0 / 30);
}

void ScreenRun::playGame(GameSetGameType type) {
    auto scene = shownScene();
    ASSERT_TRUE(scene && scene->view());
    auto game = BaseMenuScene::getSceneByType(type);
    // An unknown type ends here with its number in the message, before a null scene could be
    // presented.
    ASSERT_TRUE(game) << "game " << type;
    scene->view()->presentScene(game);
    driver_.step(0.5);
}

void ScreenRun::push(const std::shared_ptr<UIViewController>& screen) {
    TavikAD::pushViewController(screen, false);
    driver_.step(1);
}

void ScreenRun::step(double seconds) {
    driver_.step(seconds);
}

} // namespace profilescreens

using namespace profilescreens;
using namespace screenchecks;

namespace {

// ---- The rows of the app's own screens.

std::shared_ptr<UIInfo> record(const char* prefix) {
    return UIInfo::infoWithImageNamePrefix(prefix);
}

// The portal is already showing after launch, so this row has nothing to open and only confirms
// the scene's type.
PROFILE_SCREEN(Portal, [](ScreenRun& run) {
    EXPECT_TRUE(std::dynamic_pointer_cast<GameSetPortalScene>(run.shownScene()));
});

PROFILE_SCREEN(DaroriraRavaGame, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeDaroriraRava);
    EXPECT_TRUE(std::dynamic_pointer_cast<DaroriraRavaScene>(run.shownScene()));
});

PROFILE_SCREEN(OverScene, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeDaroriraRava);
    auto game = std::dynamic_pointer_cast<DaroriraRavaScene>(run.shownScene());
    ASSERT_TRUE(game);
    run.tapNode(game->rightNode()); // starts the clock, right or wrong
    run.step(5);                    // the bar runs out, the scene shakes, the over scene comes
    EXPECT_TRUE(std::dynamic_pointer_cast<OverSceneV2>(run.shownScene()));
});

// The share sheet the over scene's share button opens: the system's own texts, in the device's language.
void openShareSheet(ScreenRun& run) {
    // Plays a game to its end and taps the real button, so the sheet comes from the over scene's
    // own handling and not from a direct call.
    run.playGame(kGameSetGameTypeDaroriraRava);
    auto game = std::dynamic_pointer_cast<DaroriraRavaScene>(run.shownScene());
    ASSERT_TRUE(game);
    run.tapNode(game->rightNode());
    run.step(5);
    auto over = std::dynamic_pointer_cast<OverSceneV2>(run.shownScene());
    ASSERT_TRUE(over);
    run.tapNode(over->buttonNamed("share"));
    run.step(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<ShareSheetViewController>(
        TavikAD::sharedInstance()->presentedViewController()));
}

PROFILE_SCREEN(ShareSheet, openShareSheet);

// The share service's own sheet, as the app opens it once the service has its key: the Chinese services
// and the device's extras (messages, mail, saving).
PROFILE_SCREEN(ServiceShareSheet, [](ScreenRun& run) {
    SocialShareModule::useSmsEmailSave(true);
    SocialShareModule::instance().initConfigWithUMengAppID("profile-screens");
    auto host = TavikAD::sharedInstance()->topViewController();
    // The same controller presents the sheet and is asked for it at the end, so it must exist.
    ASSERT_TRUE(host);
    // The picture is 2 x 2 pixels of four bytes each, which is why the vector holds 16 values; all
    // at 255, they make it opaque white.
    SocialShareModule::shareImageWithController(
        host, nullptr, nullptr, SocialShareModule::kShareUMeng,
        UIImage::imageWithPixels(2, 2, std::vector<std::uint8_t>(16, 255)), std::string("Share"), nullptr);
    run.step(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<ShareSheetViewController>(host->presentedViewController()));
});

PROFILE_SCREEN(Menu, [](ScreenRun& run) {
    auto portal = std::dynamic_pointer_cast<GameSetPortalScene>(run.shownScene());
    ASSERT_TRUE(portal);
    // Outside Chinese this has to come before the tap; the same tap on the rate node is then
    // expected to lead to the menu in both languages.
    if (!UIInfo::isChinese()) GameSetGameViewController::setForcePresentHome();
    run.tapNode(portal->rateNode());
    run.step(2); // the first appearance scrolls to the end and back
    EXPECT_TRUE(std::dynamic_pointer_cast<GameSetMenuScene>(run.shownScene()));
});

// The engine's alert panel over a game: a card of 80 % of the screen's width with two buttons and a line.
PROFILE_SCREEN(AlertPanel, [](ScreenRun& run) {
    run.playGame(kGameSetGameTypeDaroriraRava);
    auto scene = run.shownScene();
    ASSERT_TRUE(scene);
    const CGSize size = scene->size();
    // Hides the file's own record function inside this row: these records have a rectangle and a
    // colour but no picture.
    const auto record = [](CGRect rect, UIColor colour) {
        auto info = std::make_shared<UIInfo>();
        info->setImageRect(rect);
        info->setColor(colour);
        return info;
    };
    // The 60 is three gaps of 20: left, between and right. On a 414 point screen w is 331.2, h is
    // 198.72 and each button is 135.6 wide.
    const CGFloat w = size.width * 0.8, h = w * 0.6, button = (w - 60) / 2;
    // The card's rectangle is placed on the screen, while those of the buttons and the label below
    // are measured from the card's own top left corner.
    auto alert = TavikAlertNode::alertWithBGInfo(
        record(CGRectMake((size.width - w) / 2, (size.height - h) / 2, w, h), UIColor(0.2, 0.24, 0.3, 1)),
        scene, nullptr);
    ASSERT_TRUE(alert);
    // The names have no effect on the picture; collectNodes puts them into the failure messages.
    alert
        ->addButtonWithInfo(
            record(CGRectMake(20, h - 20 - button * 0.4, button, button * 0.4), UIColor::redColor()))
        ->setName("no");
    // Starts one button and two gaps in, at 175.6 on the 414 point screen, and ends at 311.2,
    // again 20 short of the card's edge.
    alert
        ->addButtonWithInfo(record(CGRectMake(40 + button, h - 20 - button * 0.4, button, button * 0.4),
                                   UIColor::greenColor()))
        ->setName("yes");
    // Ends at 42 % of the card's height, about 83 of 198.72 points, well above the buttons, which
    // start at about 124.
    alert->addLabelWithInfo(record(CGRectMake(20, h * 0.2, w - 40, h * 0.22), UIColor::whiteColor()),
                            UIInfo::isChinese() ? "再来一局？" : "Play again?", "Helvetica");
    run.step(1);
});

PROFILE_SCREEN(Settings, [](ScreenRun& run) { run.push(std::make_shared<SettingViewController>()); });

PROFILE_SCREEN(TableSettings,
               [](ScreenRun& run) { run.push(std::make_shared<CustomSettingViewController>()); });

PROFILE_SCREEN(Help, [](ScreenRun& run) {
    // Help opens over a settings screen, so that one is pushed first and stays beneath it.
    run.push(std::make_shared<SettingViewController>());
    ASSERT_TRUE(HelpViewController::showHelp(0, 0));
    run.step(1);
});

PROFILE_SCREEN(Guide, [](ScreenRun& run) {
    auto guide = std::make_shared<GuideViewController>();
    // The pictures are handed over before the push, so they are in place by the time the view
    // first loads.
    guide->bgImageInfo = record("guide-bg");
    for (const char* page : {"guide-page-1", "guide-page-2", "guide-page-3"})
        guide->helpImageInfos.push_back(record(page));
    run.push(guide);
});

PROFILE_SCREEN(Recommendation, [](ScreenRun& run) {
    const std::vector<std::pair<std::string, std::string>> en = {{"a.png", "Alpha"}, {"b.png", "Beta"}};
    const std::vector<std::pair<std::string, std::string>> cn = {{"z.png", "游戏"}, {"y.png", "合集"}};
    // Posters for both lists are cached whatever the language, before the screen that shows them
    // is made.
    recommendtest::cachePosters(en);
    recommendtest::cachePosters(cn);
    auto screen = std::make_shared<AppRecommendViewController>();
    auto list = [](const std::vector<std::pair<std::string, std::string>>& items) {
        AppRecommendViewController::ConfigList configs;
        for (const auto& [image, title] : items) {
            auto config = std::make_shared<AppRecommendMaterialConfig>();
            config->adImageName = image;
            config->titleName = title;
            config->ad_Id = "111111111";
            configs.push_back(config);
        }
        return configs;
    };
    // Both lists are set in every case. An English title in a label of the Chinese screen would
    // fail the text check.
    screen->adInfoEN = list(en);
    screen->adInfoCN = list(cn);
    run.push(screen);
});

PROFILE_SCREEN(AppList, [](ScreenRun& run) { run.push(std::make_shared<ZQAppsViewController>()); });

PROFILE_SCREEN(Alert, [](ScreenRun& run) {
    // The alert shows the texts it is given, so the row has to choose them by language or the
    // Chinese case would fail on its own words.
    const bool chinese = UIInfo::isChinese();
    UIAlertView::create(chinese ? "给我们评分" : "Rate us",
                        chinese ? "喜欢这个游戏吗？" : "Do you like the game?", nullptr,
                        std::string(chinese ? "以后再说" : "Later"), {chinese ? "去评分" : "Rate now"})
        ->show();
    run.step(1);
});

// ---- The checks.

struct Profile {
    const char* device;
    // The fit check measures against this size and not against anything the driver reports, so it
    // must be the true size of the named device.
    CGSize points;
};
// The shapes differ as well as the sizes: height to width is about 1.78, 1.33 and 1.5.
constexpr Profile kProfiles[] = {{"iphone6plus", {414, 736}}, {"ipad", {768, 1024}}, {"iphone4", {320, 480}}};
constexpr const char* kLanguages[] = {"en", "zh-Hans"};

// Walks the tree depth first. A null scene means the shown one is not a TavikScene, so it has no
// target list to search; scrolled is passed down and keeps labels out, while pictures and buttons
// are still gathered.
void collectNodes(const std::shared_ptr<SKNode>& node, const TavikScene* scene, const SKScene& root,
                  bool scrolled, Shown& shown) {
    // Returning here drops the whole subtree, because children of a hidden or fully transparent
    // node are not seen either.
    if (node->isHidden() || node->alpha() <= 0.01) return;
    if (auto sprite = std::dynamic_pointer_cast<SKSpriteNode>(node); sprite && sprite->texture())
        if (auto image = sprite->texture()->image()) shown.images.push_back(image);
    // A node's own frame where it has one (a scroll node's window, not all it holds), else all it holds.
    const auto toScreen = [&root](const std::shared_ptr<SKNode>& n) {
        CGRect frame = n->frame();
        // A plain grouping node has an empty frame of its own, so its children's extent stands in.
        if (CGRectIsEmpty(frame)) frame = n->calculateAccumulatedFrame();
        auto parent = n->parent();
        if (!parent) return frame;
        // Two opposite corners are converted because the y axis flips between scene and view. In a
        // scene and view both 736 high, y from 100 to 150 becomes 636 and 586, a height of -50,
        // which CGRectStandardize turns into 586 with height 50.
        const CGPoint a = root.convertPointToView(root.convertPointFromNode(frame.origin, *parent));
        const CGPoint b = root.convertPointToView(
            root.convertPointFromNode(CGPointMake(CGRectGetMaxX(frame), CGRectGetMaxY(frame)), *parent));
        return CGRectStandardize(CGRectMake(a.x, a.y, b.x - a.x, b.y - a.y));
    };
    if (auto label = std::dynamic_pointer_cast<SKLabelNode>(node);
        label && !label->text().empty() && !scrolled)
        shown.labels.emplace_back("label node \"" + label->text() + "\"", toScreen(node));
    if (scene) {
        // The scene's own node list decides what counts as a button; the search compares pointers,
        // so equal names do not matter.
        const auto& targets = scene->nodes();
        if (std::find(targets.begin(), targets.end(), node) != targets.end())
            shown.buttons.emplace_back("target \"" + node->name() + "\"", toScreen(node));
    }
    // An alert keeps its buttons in a list of its own, so they are added from there.
    if (auto alert = std::dynamic_pointer_cast<TavikAlertNode>(node))
        for (const auto& button : alert->nodes())
            shown.buttons.emplace_back("alert button \"" + button->name() + "\"", toScreen(button));
    // What a cropped or scrolling node holds may lie beyond the screen until scrolled to.
    const bool inScroll = scrolled || std::dynamic_pointer_cast<SKCropNode>(node) ||
                          std::dynamic_pointer_cast<TavikScrollNode>(node);
    for (const auto& child : node->children())
        collectNodes(child, scene, root, inScroll, shown);
}

// The top of what is shown: the last presented screen, else the top of the navigation stack.
std::shared_ptr<UIViewController> topScreen() {
    std::shared_ptr<UIViewController> top = TavikAD::sharedInstance()->topViewController();
    std::shared_ptr<UIViewController> presented = TavikAD::sharedInstance()->presentedViewController();
    // A presented controller may itself present another, so the chain is followed to its last
    // link.
    while (presented) {
        top = presented;
        presented = presented->presentedViewController();
    }
    return top;
}

// The pixel size in a PNG file's header, read without decoding the picture.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pngPixelSize(const std::string& path) {
    // Enough for the size: 8 bytes of signature, 4 of chunk length, 4 of chunk type, then 4 each
    // for width and height.
    unsigned char header[24];
    std::ifstream in(path, std::ios::binary);
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // A missing, short or non-PNG file gives nullopt, which the caller takes as size unknown and
    // not as no match.
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) ||
        !std::equal(std::begin(kSignature), std::end(kSignature), header))
        return std::nullopt;
    // PNG stores the highest byte first: 00 00 01 9E is 256 + 158 = 414. Each byte is widened
    // before its shift, so a high first byte cannot run into an int's sign bit.
    const auto bigEndian = [&](int at) {
        return std::uint32_t(header[at]) << 24 | std::uint32_t(header[at + 1]) << 16 |
               std::uint32_t(header[at + 2]) << 8 | std::uint32_t(header[at + 3]);
    };
    return std::make_pair(bigEndian(16), bigEndian(20));
}

// Pictures of the bundle's art whose words are English: drawn from an art manifest entry with a label in
// Latin letters. In Chinese none of them may be on screen. Only those of a shown picture's size are decoded:
// decoding the whole bundle's art took most of a Chinese case's time.
std::vector<std::pair<std::string, std::shared_ptr<UIImage>>>
englishWordPictures(const std::vector<std::shared_ptr<UIImage>>& shownImages) {
    // Two pictures of different size can never pass samePicture, so skipping by size loses no
    // match.
    std::set<std::pair<std::uint32_t, std::uint32_t>> shownSizes;
    for (const auto& image : shownImages)
        shownSizes.emplace(std::uint32_t(image->pixelWidth()), std::uint32_t(image->pixelHeight()));
    std::vector<std::pair<std::string, std::shared_ptr<UIImage>>> pictures;
    for (const auto& manifest : std::filesystem::directory_iterator(TAVIK_ART_DIR)) {
        if (manifest.path().extension() != ".json") continue;
        const auto text = FileSystem::readTextFile(manifest.path().string());
        if (!text) continue;
        const auto root = nlohmann::json::parse(*text, nullptr, false);
        for (const auto& entry : root.value("images", nlohmann::json::array())) {
            const std::string label = entry.value("label", "");
            // An entry without a label yields an empty string and is skipped too. The cast keeps
            // the bytes of Chinese characters from reaching isalpha as negative numbers.
            if (std::none_of(label.begin(), label.end(),
                             [](char c) { return std::isalpha((unsigned char)c); }))
                continue;
            const std::string path = std::string(TAVIK_BUNDLE_DIR) + "/" + entry.value("file", "");
            const auto size = pngPixelSize(path);
            // Only a known size that is not on screen rules a picture out; an unknown one goes on
            // to be decoded.
            if (size && !shownSizes.count(*size)) continue;
            if (auto image = UIImage::imageWithContentsOfFile(path))
                pictures.emplace_back(entry.value("file", ""), image);
        }
    }
    return pictures;
}

// Names that stay in Latin letters in a Chinese interface too.
constexpr const char* kLatinNames[] = {"QQ", "App Store", "Game Center", "Facebook", "Instagram"};

// The quoted text of a shown label or button ("label \"Cancel\"" → "Cancel").
std::string quotedText(const std::string& name) {
    // Searching from both ends keeps quotes inside the text: label "say "hi"" gives say "hi".
    const auto open = name.find('"'), close = name.rfind('"');
    // With no quote, or just one, the result is empty, and an empty text never counts as English.
    return open == std::string::npos || close <= open ? std::string()
                                                      : name.substr(open + 1, close - open - 1);
}

// Whether a text shows an English word: a Latin letter outside the names that stay Latin.
bool showsEnglish(std::string text) {
    // Takes out every occurrence, matching case: "分享到QQ" has no Latin letter left, while "QQ Mail"
    // still has "Mail" and counts as English.
    for (const char* latin : kLatinNames)
        for (auto at = text.find(latin); at != std::string::npos; at = text.find(latin))
            text.erase(at, std::char_traits<char>::length(latin));
    return std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha((unsigned char)c); });
}

bool samePicture(const UIImage& a, const UIImage& b) {
    // The sizes are needed as well as the pixels: pictures of one colour at 2 x 8 and 4 x 4 hold
    // the same data. The match is exact, so a scaled or recoloured copy is not found.
    return a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight() && a.pixels() == b.pixels();
}

struct Case {
    Screen screen;
    Profile profile;
    std::string language;
};

// gtest finds this by argument-dependent lookup and prints it with a failing case in place of the
// raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.screen.name << " on " << c.profile.device << " in " << c.language;
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
    std::string language = info.param.language;
    // gtest accepts only letters, digits and underscores in these names, so zh-Hans becomes
    // zhHans, as in Menu_ipad_zhHans. The name also serves for the screenshot file.
    language.erase(std::remove(language.begin(), language.end(), '-'), language.end());
    return info.param.screen.name + "_" + info.param.profile.device + "_" + language;
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    // Each row gives 3 devices x 2 languages = 6 cases, so a new row adds six launches to the run.
    for (const auto& screen : registry())
        for (const auto& profile : kProfiles)
            for (const char* language : kLanguages)
                cases.push_back({screen, profile, language});
    return cases;
}

class ScreenDelegate : public TavikAppDelegate {
public:
    void preConfigure() override { ADConfigClient::setIsGame(true); }
    void applicationDidFinishLaunchingPre() override {
        // The game host is the app's first controller, which makes the portal the starting point
        // for the openers.
        setFirstAPPController(std::make_shared<GameSetGameViewController>());
    }
    void applicationDidFinishLaunchingPost() override {
        GameSetSharedObject::instance()->createMaterialEnvironment();
        GameSetSharedObject::setFirstGames(GameSetSharedObject::GameTypes{14});
    }
};

class ProfileScreensTest : public appshelltest::AppShellTest, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        gamesettest::resetGameSet();
        // With a fixed seed the random content of the games repeats from run to run, so a layout
        // failure can be reproduced.
        Random::seed(5);
    }
    void TearDown() override {
        // The running app goes first, while the game state it uses is still there; only then is
        // that state reset.
        driver.reset();
        gamesettest::resetGameSet();
        AppShellTest::TearDown();
    }

    std::unique_ptr<HostTestDriver> driver;
};

TEST_P(ProfileScreensTest, ButtonsAndLabelsFitTheScreenAndChineseShowsNoEnglishArt) {
    const Case& c = GetParam();
    // The language is set here and again in the launch options, both before launch, so the first
    // screen is already built in it.
    appshelltest::setChinese(c.language == "zh-Hans");
    HostTestDriver::Options options;
    options.device = c.profile.device;
    options.language = c.language;
    // The app's fonts, as the program registers them at load, so labels are measured in the faces shown.
    UIFontTavik::registerAppFonts();
    driver = HostTestDriver::launch(std::make_shared<ScreenDelegate>(), options);
    // Without a graphics context the case is skipped and not failed, so a run on such a machine
    // says nothing about the layouts.
    if (!driver) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    driver->step(0.5);
    ScreenRun run(*driver);
    c.screen.open(run);
    // An ASSERT inside an opener ends only the opener, so without this the checks would run on
    // whatever screen happened to be left.
    if (HasFatalFailure()) return;

    const CGRect screen = CGRectMake(0, 0, c.profile.points.width, c.profile.points.height);
    Shown shown;
    auto top = topScreen();
    ASSERT_TRUE(top);
    collectViews(top->view(), false, shown);
    auto host = std::dynamic_pointer_cast<UIViewController>(GameSetSharedObject::instance()->delegate());
    // Scene nodes count only while the game host is on top; under a pushed or presented screen the
    // scene is covered, and its buttons would be compared with those of the screen above.
    if (auto scene = run.shownScene(); scene && top == host)
        collectNodes(scene, dynamic_cast<TavikScene*>(scene.get()), *scene, false, shown);

    expectFitsScreen(shown, screen);
    // The text check picks names starting with label or button and a quote. The names collectNodes
    // writes start with label node, target or alert button, so scene nodes stay out of it.
    if (c.language == "zh-Hans") {
        for (const auto& [file, picture] : englishWordPictures(shown.images))
            for (const auto& image : shown.images)
                EXPECT_FALSE(samePicture(*image, *picture)) << file << " with English words is shown";
        // The texts of views (the system's screens and the app's own); a node's name is no text, and the
        // games' own label nodes keep the words their makers drew.
        for (const auto* texts : {&shown.labels, &shown.buttons})
            for (const auto& [name, frame] : *texts)
                if (name.starts_with("label \"") || name.starts_with("button \""))
                    EXPECT_FALSE(showsEnglish(quotedText(name))) << name << " is English";
    }

    // Failed EXPECTs do not end the test, so a case that fails its layout checks still leaves its
    // picture.
    if (const char* dir = std::getenv("TAVIK_SCREENSHOT_DIR")) {
        auto image = driver->screenshot();
        if (image)
            FileSystem::writeFileAtomically(std::string(dir) + "/" + caseName({c, 0}) + ".png",
                                            UIImagePNGRepresentation(image));
    }
}

// gtest calls allCases when it registers the parameterized tests, after static initialization, so
// rows from other test files are in the table by then.
INSTANTIATE_TEST_SUITE_P(Profiles, ProfileScreensTest, testing::ValuesIn(allCases()), caseName);

} // namespace
