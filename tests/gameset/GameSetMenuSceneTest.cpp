// The game menu: the icons of the game-set data in order, category slices, the header button, the tap that
// opens a game, the scroll memory across menus, and icons that tell the games apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ads/ADConfigClient.h"
#include "appshell/Lauvio.h"
#include "engine/AFConfigPuller.h"
#include "engine/BaseGameViewControllerDelegate.h"
#include "engine/GameConfigManager.h"
#include "engine/TavikScene.h"
#include "engine/TavikScrollNode.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/FolderConstants.h"
#include "foundation/UIImage+Encryption.h"
#include "foundation/UIInfo.h"
#include "gameset/BaseGameSetSharedObject.h"
#include "gameset/GameSetCategoryGameViewController.h"
#include "gameset/GameSetConfig.h"
#include "gameset/GameSetMenuScene.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/DaroriraRava/DaroriraRavaScene.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/PasswordCryptor.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/UIImage.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"
#include "support/LogCapture.h"

namespace {

using Node = std::shared_ptr<SKNode>;

// Records the hooks the tests check, in the order they arrive; the remaining overrides do nothing.
// A test reads calls after stepping the view, since the menu reports a header tap only once its
// click effect is over.
class Host : public BaseGameViewControllerDelegate {
public:
    void showMoreGame() override {}
    void showLeaderboards() override {}
    void showAchievements() override {}
    void onRate() override { calls.push_back("onRate"); }
    void onShare(const std::shared_ptr<UIImage>&, const std::string&) override {}
    void onFeedback() override {}
    void backToHome() override { calls.push_back("backToHome"); }
    void turnOnBackgroundMusic() override {}
    void turnOffBackgroundMusic() override {}
    // The interface hands the node over as a void pointer, so the cast back is unchecked: it holds
    // as long as the menu passes a pointer to SKNode. The node is kept so that a test can compare
    // it with the tapped item.
    bool onShowExGame(const std::shared_ptr<void>& object) override {
        calls.push_back("onShowExGame");
        exGames.push_back(std::static_pointer_cast<SKNode>(object));
        return true;
    }
    bool backToPortal() override {
        calls.push_back("backToPortal");
        return true;
    }
    // One entry per recorded call, duplicates included, so that a hook fired twice shows. Tests
    // that loop over rows clear it themselves, because the host lives for the whole test.
    std::vector<std::string> calls;
    std::vector<Node> exGames;
};

// The order of this app's stored set: game 14 first, the rest shuffled once.
const std::vector<std::int64_t> kStoredOrder = {14, 3,  27, 8,  33, 0,  19, 11, 36, 5,  22, 30, 1,
                                                17, 9,  25, 4,  35, 12, 28, 6,  20, 15, 31, 2,  24,
                                                10, 34, 7,  18, 26, 13, 32, 21, 16, 23, 29};

std::vector<std::string> names(const std::vector<Node>& nodes) {
    std::vector<std::string> result;
    for (const auto& node : nodes)
        result.push_back(node->name());
    return result;
}

// The expected item names for the half-open range [from, to) of kStoredOrder: typeNames(7, 17)
// gives ten names, "11" to "4". Indexing is unchecked, so to may be at most 37.
std::vector<std::string> typeNames(std::size_t from, std::size_t to) {
    std::vector<std::string> result;
    for (std::size_t i = from; i < to; ++i)
        result.push_back(std::to_string(kStoredOrder[i]));
    return result;
}

// An icon's picture: the part above its name band (the band fills the lower third), where the game's own
// figure has to tell it from the others; averaged over blocks of kBlock x kBlock pixels, so that a figure
// drawn a pixel aside still matches.
struct IconPicture {
    std::string name;
    // Counted in blocks of kBlock pixels, not in pixels.
    int width = 0, height = 0;
    // Four channels per block, row by row. Held as int because a block first collects the sum of
    // 16 samples, up to 4080, before it is averaged.
    std::vector<int> rgba;
    std::vector<std::uint8_t> edges; // 1 where the colour jumps to the right or downward neighbour
};

// A little less than two thirds, so that the name band stays out: of 500 pixel rows the first 320
// count, while the band would begin near row 333.
constexpr double kPictureShare = 0.64;
constexpr int kBlock = 4;
// Channel steps (0...255) that count as a different colour, and as an outline.
constexpr int kColourStep = 48;
constexpr int kEdgeStep = 40;

// The largest step in one of the four channels, alpha included, not their sum: (200, 10, 10, 255)
// against (150, 20, 10, 255) gives 50. Both pointers need four readable values.
int channelDistance(const int* a, const int* b) {
    int most = 0;
    for (int c = 0; c < 4; ++c)
        most = std::max(most, std::abs(a[c] - b[c]));
    return most;
}

// Sums the pixels of each block, averages them, then marks the blocks where the colour jumps. An
// item without a texture or image comes back with an empty rgba, which the caller has to rule out
// before comparing, because colourDifference() divides by the block count.
IconPicture iconPicture(const Node& item) {
    IconPicture picture;
    picture.name = item->name();
    auto sprite = std::dynamic_pointer_cast<SKSpriteNode>(item);
    auto image = sprite && sprite->texture() ? sprite->texture()->image() : nullptr;
    if (!image) return picture;
    const int stride = image->pixelWidth();
    picture.width = stride / kBlock;
    // The share is cut to whole pixels and then to whole blocks, so a remainder of fewer than
    // kBlock rows is dropped, as it is for the columns.
    picture.height = int(image->pixelHeight() * kPictureShare) / kBlock;
    const auto& pixels = image->pixels();
    picture.rgba.assign(std::size_t(picture.width * picture.height * 4), 0);
    // The bounds are multiples of kBlock, not the image's own size, so that the block index stays
    // inside rgba: an image 130 pixels wide has 32 blocks, and columns 128 and 129 are skipped.
    // The pixel at x 5, y 9 adds to block column 1, row 2.
    for (int y = 0; y < picture.height * kBlock; ++y)
        for (int x = 0; x < picture.width * kBlock; ++x)
            for (int c = 0; c < 4; ++c)
                picture.rgba[std::size_t(((y / kBlock) * picture.width + x / kBlock) * 4 + c)] +=
                    pixels[std::size_t((y * stride + x) * 4 + c)];
    // Brings the sums back to 0...255, the scale in which kColourStep and kEdgeStep are given.
    for (auto& channel : picture.rgba)
        channel /= kBlock * kBlock;
    picture.edges.assign(std::size_t(picture.width * picture.height), 0);
    // Stops one block short both ways, since the last row and column lack a neighbour to compare
    // with; their edges stay 0.
    for (int y = 0; y + 1 < picture.height; ++y)
        for (int x = 0; x + 1 < picture.width; ++x) {
            // From here p + 4 is the block to the right and p + width * 4 the one below.
            const int* p = &picture.rgba[std::size_t((y * picture.width + x) * 4)];
            picture.edges[std::size_t(y * picture.width + x)] =
                channelDistance(p, p + 4) > kEdgeStep ||
                channelDistance(p, p + picture.width * 4) > kEdgeStep;
        }
    return picture;
}

// Share of the picture's pixels whose colour differs.
double colourDifference(const IconPicture& a, const IconPicture& b) {
    const int* p = a.rgba.data();
    const int* q = b.rgba.data();
    // Blocks in a, and also the number read from b, so both pictures must have the same size and
    // at least one block; with none, the division below would be 0 / 0.
    const std::size_t count = a.rgba.size() / 4;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < count; ++i)
        differing += channelDistance(p + i * 4, q + i * 4) > kColourStep;
    return double(differing) / double(count);
}

// Share of the two outlines that only one of them has: near 0 for one figure in two colourings.
double shapeDifference(const IconPicture& a, const IconPicture& b) {
    const std::uint8_t* p = a.edges.data();
    const std::uint8_t* q = b.edges.data();
    // Compares the marked blocks by position: with 100 edge blocks in one picture, 80 in the other
    // and 60 in common, either is 120 and the result 1 - 60 / 120 = 0.5.
    std::size_t both = 0, either = 0;
    for (std::size_t i = 0; i < a.edges.size(); ++i) {
        // The flags are 0 or 1, so the bitwise results can be added up directly.
        both += p[i] & q[i];
        either += p[i] | q[i];
    }
    // Two pictures without a single edge count as the same shape, which also avoids dividing by
    // zero.
    return either ? 1 - double(both) / double(either) : 0;
}

// Much of what the menu depends on is static: stored set, category slice, header mode, remembered
// position. A test therefore sets these up before makeMenu(), which lays the items out, and then
// drives the presented scene with show() and runFor().
class GameSetMenuSceneTest : public ::testing::Test {
protected:
    // Clears the static state before the test touches it, whatever ran earlier in the process. The
    // device profile matches the 414 x 736 view and the pixel sizes the tests expect.
    void SetUp() override {
        DeviceProfile::setCurrent(DeviceProfile::named("iphone6plus")->withLanguage("zh-Hans"));
        UserDefaults::standardUserDefaults().resetForTesting();
        BaseGameSetSharedObject::resetForTesting();
        GameSetConfig::resetForTesting();
        BaseMenuScene::resetForTesting();
        GameSetMenuScene::resetForTesting();
        TavikSpriteNode::resetForTesting();
        TavikScene::resetForTesting();
        Lauvio::resetForTesting();
        ADConfigClient::resetForTesting();
        // Comes after the shared object's reset, so that the instance used by the test is the one
        // holding the host.
        BaseGameSetSharedObject::instance()->setDelegate(host);
    }
    // Puts back what single tests switch, such as the online flag, the category slice, the game
    // configuration and the device, so that other suites in the same process do not see it.
    void TearDown() override {
        BaseGameSetSharedObject::resetForTesting();
        BaseMenuScene::resetForTesting();
        GameSetMenuScene::resetForTesting();
        Lauvio::resetForTesting();
        ADConfigClient::resetForTesting();
        GameConfigManager::resetForTesting();
        DeviceProfile::resetForTesting();
    }
    // Writes the set under the key for the current application version. The cross-promotion ids
    // simply count from 0, so exGames = 3 stores 0, 1 and 2; an empty games list is stored as an
    // empty array, not left out.
    static void store(const std::vector<std::int64_t>& games, std::int64_t exGames = 0) {
        ValueArray selected(games.begin(), games.end());
        ValueArray locked;
        for (std::int64_t i = 0; i < exGames; ++i)
            locked.emplace_back(i);
        UserDefaults::standardUserDefaults().setObject(
            GameSetConfig::storageKey(Lauvio::applicationVersion()),
            Value(ValueDictionary{{"selectedGames", Value(selected)}, {"lockedExGames", Value(locked)}}));
    }
    // Builds the menu without presenting it, so a test can check the layout before the first
    // appearance starts its scroll. A failed init is reported with EXPECT, as ASSERT cannot be
    // used in a function that returns a value.
    std::shared_ptr<GameSetMenuScene> makeMenu() {
        auto menu = std::make_shared<GameSetMenuScene>();
        EXPECT_TRUE(menu->initWithSize(CGSizeMake(414, 736)));
        return menu;
    }
    void show(const std::shared_ptr<SKScene>& scene) { view->presentScene(scene); }
    // Steps whole frames at 60 per second, rounding to the nearest: 0.3 s is 18 frames. The clock
    // runs on from one call to the next, so running actions see time move forward only.
    void runFor(double seconds) {
        const int frames = int(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i)
            view->stepFrame(frame++ / 60.0);
    }
    // Taps the item in the middle, through the scroll node as the scene routes taps.
    std::int64_t tapItem(const GameSetMenuScene& menu, const Node& item) {
        // An item's position is given in its parent's space and moves with the scroll layer, so it
        // is converted to the scroll node's space first. The returned value is the index of the
        // item hit.
        const auto& scroll = menu.scrollNode();
        return scroll->clickAt(scroll->convertPointFromNode(item->position(), *item->parent()));
    }

    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::shared_ptr<SKView> view = SKView::viewWithFrame(CGRectMake(0, 0, 414, 736));
    // Number of the next frame, never set back within a test. The first frame has time 0, so n
    // frames from the start end at (n - 1) / 60 s.
    int frame = 0;
};

} // namespace

TEST_F(GameSetMenuSceneTest, ShowsTheStoredSetInOrderAndOpensTheTappedGame) {
    store(kStoredOrder);
    // Opened before the menu is built, because the messages checked below are logged during its
    // set-up.
    LogCapture log(true);
    auto menu = makeMenu();
    EXPECT_EQ(log.count("not exists", LogFlagError), 0);
    EXPECT_TRUE(log.hasMessage("Selected games:"));
    EXPECT_EQ(log.count("==========================================="), 2);

    ASSERT_EQ(menu->gameNum(), 37);
    EXPECT_EQ(menu->exGameNum(), 0);
    EXPECT_EQ(names(menu->itemNodes()), typeNames(0, 37));
    const auto& scroll = menu->scrollNode();
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->itemPerLine(), 2);
    EXPECT_EQ(scroll->itemNodes().size(), 37u);
    // 19 rows of 2: the last icon starts the nineteenth row, in the first column.
    const auto& items = scroll->itemNodes();
    EXPECT_EQ(items[36]->position().x, items[0]->position().x);
    EXPECT_EQ(items[1]->position().y, items[0]->position().y);
    // Node coordinates grow upward, so a lower row has the smaller y and the pitch comes out
    // positive. Item 36 is in row 36 / 2 = 18, hence 18 pitches below the first.
    const double row = items[0]->position().y - items[2]->position().y;
    EXPECT_NEAR(items[0]->position().y - items[36]->position().y, 18 * row, 1e-6);
    // Icons of 500 canvas pixels with 60 between the rows, on the phone's 1242-pixel canvas.
    EXPECT_NEAR(items[0]->size().width, 500.0 / 3, 1e-3);
    // 500 for the icon and 60 for the gap make 560 pixels, at 3 pixels a point about 186.67
    // points.
    EXPECT_NEAR(row, 560.0 / 3, 1e-3);
    for (const auto& item : items)
        EXPECT_TRUE(item->texture()) << item->name();

    // The scroll area: centred, from a padding above the first icon down to the banner.
    const CGRect area = menu->scrollBGInfo()->imageRect();
    EXPECT_NEAR(area.origin.x, 32, 1e-6);
    EXPECT_NEAR(area.size.width, 414 - 64, 1e-6);
    EXPECT_NEAR(menu->gameInfo()->imageRect().origin.y, 15, 1e-6);

    show(menu);
    // Outlasts the scroll hint of the first appearance, which takes 0.4 + 0.6 + 0.6 = 1.6 s, so
    // the list is at rest when the icon is tapped.
    runFor(2);
    ASSERT_EQ(items[0]->name(), "14");
    EXPECT_EQ(tapItem(*menu, items[0]), 0);
    // The click effect plays first, then the game comes.
    EXPECT_EQ(view->scene(), menu);
    runFor(0.3);
    ASSERT_TRUE(std::dynamic_pointer_cast<DaroriraRavaScene>(view->scene()));
}

// Three cross-promotion items and 37 games make 40, so four categories hold ten each: the first
// takes the three and games 0 to 6, the second games 7 to 16, the last games 27 to 36. A count of
// 0 shows the whole list.
TEST_F(GameSetMenuSceneTest, CategoriesShowOneSliceOfTheList) {
    store(kStoredOrder, 3);
    struct Row {
        std::int64_t count, current;
        std::vector<std::string> expected;
        std::size_t exItems;
    };
    std::vector<std::string> firstPage = {"0", "1", "2"};
    for (const auto& name : typeNames(0, 7))
        firstPage.push_back(name);
    const Row rows[] = {
        {4, 1, typeNames(7, 17), 0},
        {4, 3, typeNames(27, 37), 0},
        {4, 0, firstPage, 3},
        {0, 0, {}, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.count << "/" << row.current);
        // Static, and read while the menu is built, so it has to be set before makeMenu().
        BaseMenuScene::setCategoryNum(row.count, row.current);
        LogCapture log(true);
        auto menu = makeMenu();
        if (row.count == 0) {
            EXPECT_EQ(menu->itemNodes().size(), 40u);
        } else {
            EXPECT_EQ(names(menu->itemNodes()), row.expected);
        }
        // Cross-promotion icons have no art in this app: reported, and added all the same.
        EXPECT_EQ(log.count("not exists...", LogFlagError), int(row.exItems));
        if (row.exItems) {
            EXPECT_TRUE(log.hasMessage("File[ex-game0.png] not exists..."));
        }

        show(menu);
        // Ends the hint, if this menu started one, and puts the list at the top, so that the taps
        // below do not depend on what an earlier row left behind.
        menu->scrollNode()->scrollLayer()->removeAllActions();
        menu->scrollNode()->setScrollLayerPosition(CGPointZero);
        // Taps on the cross-promotion items go to the host's hook; the first game opens.
        host->calls.clear();
        host->exGames.clear();
        const auto& items = menu->scrollNode()->itemNodes();
        for (std::size_t i = 0; i < row.exItems; ++i) {
            EXPECT_EQ(tapItem(*menu, items[i]), std::int64_t(i));
            // Lets the click effect finish and the hook fire before the next item is tapped.
            runFor(0.3);
        }
        EXPECT_EQ(host->calls, std::vector<std::string>(row.exItems, "onShowExGame"));
        if (row.exItems) {
            EXPECT_EQ(host->exGames.back(), items[row.exItems - 1]);
        }
        EXPECT_EQ(view->scene(), menu);
        // A game icon never goes to the hook; game 14 (on the first page) opens.
        EXPECT_EQ(tapItem(*menu, items[row.exItems]), std::int64_t(row.exItems));
        runFor(0.3);
        // The list was not cleared after the cross-promotion taps, so an unchanged size means the
        // game's tap added no call.
        EXPECT_EQ(host->calls.size(), row.exItems);
        // Holds for the first category and for the whole list; the other two slices begin with
        // "11" and "34".
        if (items[row.exItems]->name() == "14") {
            EXPECT_TRUE(std::dynamic_pointer_cast<DaroriraRavaScene>(view->scene()));
        }
    }
}

TEST_F(GameSetMenuSceneTest, TheNextMenuOpensWhereTheLastWasLeftWithoutTheHint) {
    store(kStoredOrder);
    auto first = makeMenu();
    show(first);
    EXPECT_TRUE(BaseMenuScene::menuHasAppeared());
    // The hint: after 0.4 s to the end in 0.6 s, back in 0.6 s.
    const auto& layer = first->scrollNode()->scrollLayer();
    EXPECT_TRUE(layer->hasActions());
    // 61 frames, the first of them at time 0, so the last falls on 1.0 s: 0.4 s of waiting and 0.6
    // s of scrolling, the moment the list turns back.
    runFor(1.0 + 1.0 / 60);
    EXPECT_EQ(layer->position(), first->scrollNode()->scrollSideB());
    runFor(0.7);
    EXPECT_EQ(layer->position(), CGPointZero);
    EXPECT_FALSE(layer->hasActions());

    first->scrollNode()->setScrollLayerPosition({0, 420});
    // Another scene takes the menu's place before the last reference is dropped. The position must
    // survive in BaseMenuScene's static state, as the next menu is a new object.
    show(SKScene::sceneWithSize(CGSizeMake(414, 736)));
    first.reset();
    EXPECT_EQ(BaseMenuScene::lastScrollLayerPosition(), CGPointMake(0, 420));

    auto second = makeMenu();
    show(second);
    EXPECT_EQ(second->scrollNode()->scrollLayerPosition(), CGPointMake(0, 420));
    EXPECT_FALSE(second->scrollNode()->scrollLayer()->hasActions());
}

TEST_F(GameSetMenuSceneTest, AnEmptySetReportsZeroItemsOnTheFirstAppearance) {
    // No game and no cross-promotion item, so there is nothing to scroll and the hint must stay
    // away.
    store({});
    LogCapture log(true);
    auto menu = makeMenu();
    EXPECT_TRUE(menu->itemNodes().empty());
    show(menu);
    EXPECT_TRUE(log.hasMessage("Zero item...", LogFlagError));
    EXPECT_FALSE(menu->scrollNode()->scrollLayer()->hasActions());
}

TEST_F(GameSetMenuSceneTest, TheHeaderButtonRatesOrGoesBack) {
    store(kStoredOrder);
    struct Row {
        const char* name;
        bool online;
        bool back;
        const char* call; // nullptr: no button
    };
    const Row rows[] = {
        {"offline release: no rate button", false, false, nullptr},
        {"rate button", true, false, "onRate"},
        {"back button", false, true, "backToPortal"},
        {"back mode online", true, true, "backToPortal"},
    };
    for (const auto& row : rows) {
        // Takes back the header mode that needBack() set in an earlier row, so that each row
        // starts from the rate mode.
        GameSetMenuScene::resetForTesting();
        Lauvio::sharedInstance().setOnline(row.online);
        // Has to come before makeMenu(), which picks the header button.
        if (row.back) GameSetSharedObject::needBack();
        auto menu = makeMenu();
        show(menu);
        host->calls.clear();
        const auto& head = menu->headNode();
        if (!row.call) {
            EXPECT_FALSE(head) << row.name;
            continue;
        }
        ASSERT_TRUE(head) << row.name;
        // In the header band, above the scroll area.
        EXPECT_GT(head->position().y, 736 - 100) << row.name;
        if (row.back) {
            menu->onBack(head);
        } else {
            menu->onRate(head);
        }
        // The handler only starts the click effect; the host hears of it when that is over, within
        // the 0.3 s run next.
        EXPECT_TRUE(host->calls.empty()) << row.name;
        runFor(0.3);
        EXPECT_EQ(host->calls, std::vector<std::string>{row.call}) << row.name;
    }
}

TEST_F(GameSetMenuSceneTest, TheCategoryHostAsksForTheBackButtonBeforeItsFirstUse) {
    GameSetMenuScene::resetForTesting();
    // The state to start from, so that the 1 below can come only from constructing the controller;
    // no view is loaded and no menu built. The local host hides the fixture's.
    EXPECT_EQ(GameSetMenuScene::headerMode(), 0);
    auto host = std::make_shared<GameSetCategoryGameViewController>();
    EXPECT_EQ(GameSetMenuScene::headerMode(), 1);
}

TEST_F(GameSetMenuSceneTest, AWantedTitleSitsInTheHeader) {
    store(kStoredOrder);
    // Checked before needTitle(), whose wish is static and would hold for this menu too.
    EXPECT_FALSE(makeMenu()->titleInfo());
    GameSetSharedObject::needTitle();
    auto menu = makeMenu();
    ASSERT_TRUE(menu->titleInfo());
    EXPECT_EQ(menu->titleInfo()->imageName(), std::optional<std::string>("home-title-cn.png"));
    // The header's bottom edge, a third of it as padding, still leaves the grid below the title.
    EXPECT_GT(menu->scrollBGInfo()->imageRect().origin.y, CGRectGetMaxY(menu->titleInfo()->imageRect()));
}

TEST_F(GameSetMenuSceneTest, AGameReadsTheGameSetSectionOfItsConfiguration) {
    store(kStoredOrder);
    ADConfigClient::setIsGame(true);
    GameConfigManager::resetForTesting();
    // Follows the reset and keeps the server out, so that the files written below decide the
    // outcome.
    GameConfigManager::setNeedUpdateFromServer(false);
    std::filesystem::remove_all(FolderConstants::configDirectory());
    FileSystem::createDirectories(FolderConstants::configDirectory());
    // Stores a file encrypted with the key the configuration is read with. A failing ASSERT leaves
    // just this lambda, not the test.
    const auto write = [](const std::string& name, const std::string& json) {
        const Data plain(json.begin(), json.end());
        ASSERT_TRUE(FileSystem::writeFileAtomically(
            AFConfigPuller::itemPath(name),
            PasswordCryptor::encrypt(plain, UIImageEncryption::encryptKey())));
    };
    // The main file maps the section name to the file that holds it, so both are needed before the
    // menu finds its three games.
    write("main.conf", R"({"confs":{"GameSet":"gameset.conf"}})");
    write("gameset.conf", R"({"selectedGames":[5,14,2],"lockedExGames":[]})");
    auto menu = makeMenu();
    EXPECT_EQ(names(menu->itemNodes()), (std::vector<std::string>{"5", "14", "2"}));

    // Without the section, the stored set.
    std::filesystem::remove_all(FolderConstants::configDirectory());
    // Drops the section already loaded; deleting the files alone would not make the manager forget
    // it. The server switch is set again after the reset.
    GameConfigManager::resetForTesting();
    GameConfigManager::setNeedUpdateFromServer(false);
    EXPECT_EQ(makeMenu()->itemNodes().size(), 37u);
    // The directory is on disk and TearDown() does not empty it, so later tests would find what is
    // left there.
    std::filesystem::remove_all(FolderConstants::configDirectory());
}

TEST_F(GameSetMenuSceneTest, EveryIconShowsAPictureOfItsOwn) {
    // Art that tells games apart by colour alone, or shows one symbol on several games, stays far below
    // these (at 0); the games' own figures stay well above them.
    constexpr double kLeastColourDifference = 0.05;
    // Needed beside the colour check: one figure in two colourings passes that one, but its
    // outlines coincide and give a value near 0 here.
    constexpr double kLeastShapeDifference = 0.1;
    store(kStoredOrder);
    const auto menu = makeMenu();
    std::vector<IconPicture> pictures;
    for (const auto& item : menu->itemNodes())
        pictures.push_back(iconPicture(item));
    ASSERT_EQ(pictures.size(), 37u);
    for (const auto& picture : pictures)
        ASSERT_FALSE(picture.rgba.empty()) << "icon " << picture.name << " has no picture";
    // Compares each pair once, 37 * 36 / 2 = 666 pairs, and goes on after a failed EXPECT so that
    // one run names all the icons that are too alike.
    for (std::size_t i = 0; i < pictures.size(); ++i)
        for (std::size_t k = i + 1; k < pictures.size(); ++k) {
            const auto& a = pictures[i];
            const auto& b = pictures[k];
            // Has to stop the test, because both difference functions read b by the size of a.
            ASSERT_EQ(a.rgba.size(), b.rgba.size()) << "icons " << a.name << " and " << b.name;
            EXPECT_GT(colourDifference(a, b), kLeastColourDifference)
                << "icons " << a.name << " and " << b.name;
            EXPECT_GT(shapeDifference(a, b), kLeastShapeDifference)
                << "icons " << a.name << " and " << b.name;
        }
}
