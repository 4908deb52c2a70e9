// The pixel runner on the manual clock: the character table, the scene as built (its size, start screen,
// floor, tiles and bodies), the sound label, the start and the jump, the obstacle and ornament timing, the
// landing scores, the spacing distribution, the moving world, and each character played by the seeded
// player through the registry to its death and the over scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "DozerOduzPlayer.h"
#include "GameSetTestSupport.h"
#include "foundation/UIInfo.h"
#include "gameset/games/DozerOduz/DozerOduzConfig.h"
#include "gameset/games/DozerOduz/DozerOduzScene.h"
#include "platform/core/PropertyList.h"
#include "platform/graphics/Geometry.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"

namespace dozeroduzscenetest {

using namespace gamesettest;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr const char* kBestKey = "DozerOduz";

class DozerOduzSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
    }

    // A scene of the character through the registry (the seed that draws it), shown.
    void start(std::int64_t character = -1) {
        for (std::uint64_t seed = 1; seed < 100; ++seed) {
            Random::seed(seed);
            scene = std::dynamic_pointer_cast<DozerOduzScene>(BaseMenuScene::getSceneByType(19));
            ASSERT_TRUE(scene);
            if (character < 0 || scene->currentCharacterIndex() == character) break;
        }
        ASSERT_TRUE(character < 0 || scene->currentCharacterIndex() == character);
        view->presentScene(scene);
        RunLoop::main().runFor(0.5);
    }

    // A touch down and up at a scene point (y up).
    void touchAt(CGPoint point) {
        const CGPoint window = CGPointMake(point.x, kHeight - point.y);
        this->window->sendTouches({UITouchInput{0, UITouchPhase::Began, window}});
        this->window->sendTouches({UITouchInput{0, UITouchPhase::Ended, window}});
    }
    // A touch on the ground, away from every label.
    void touch() { touchAt(CGPointMake(kWidth / 2, 20)); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            RunLoop::main().runFor(kFrame);
    }
    // Frames until the figure lands from its jump (at most two seconds).
    void untilLanded() {
        for (int i = 0; i < 120 && scene->isInJump(); ++i)
            frames(1);
        ASSERT_FALSE(scene->isInJump());
    }
    double floorTop() const { return scene->size().height - scene->floorInfo()->imageRect().origin.y; }
    // The bottom of the figure's body, in scene points.
    double bodyBottom() const {
        const auto& man = scene->man();
        return man->position().y - 0.45 * man->size().height * man->yScale();
    }
    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }
    // A bodiless obstacle in the barrier layer at scene x, standing still.
    void placeObstacle(const char* name, double x) {
        auto node = SKSpriteNode::spriteNodeWithColor(UIColor::redColor(), CGSizeMake(10, 6));
        node->setName(name);
        node->setPosition(CGPointMake(x, floorTop() + 40));
        scene->barrierLayer()->addChild(node);
    }

    std::shared_ptr<DozerOduzScene> scene;
};

} // namespace

TEST(DozerOduzConfigTest, FourCharactersAsTheTableGivesThem) {
    const Value& data = DozerOduzConfig::data();
    EXPECT_EQ(&data, &DozerOduzConfig::data()) << "built once";
    ASSERT_EQ(data.size(), 4u);
    const struct {
        const char* name;
        const char* standby;
        std::size_t standbyFrames;
        const char* firstRun;
        std::size_t jumpFrames;
        const char* runContact;
        const char* sceneImage;
        const char* weapon;
        const char* weaponImage;
        const char* sewer;
        std::size_t others;
        const char* cloud;
    } rows[] = {
        {"ninja_gray", "play-ninja-standby", 1, "pixel-rush-ninja-run0-gray.png", 1, nullptr,
         "pixel-rush-ninja-scene-gray.png", "play-ninja-dart", "pixel-rush-dart-gray.png", "play-ninja-sewer",
         5, "play-ninja-cloud"},
        {"ninja", "play-ninja-standby", 1, "pixel-rush-ninja-run0.png", 1, nullptr,
         "pixel-rush-ninja-scene.png", "play-ninja-dart", nullptr, "play-ninja-sewer", 5, "play-ninja-cloud"},
        {"batman", "play-batman-standby", 2, "pixel-rush-batman-run0.png", 3, "play-batman-run-contact-area",
         "pixel-rush-batman-scene.png", "play-batman-bullet", nullptr, "play-batman-sewer", 8,
         "play-batman-cloud"},
        {"mummy", "play-mummy-standby", 1, "pixel-rush-mummy-run0.png", 1, nullptr,
         "pixel-rush-ninja-scene.png", "play-mummy-fireball", nullptr, "play-mummy-sewer", 5,
         "play-mummy-cloud"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const Value& c = data.at(i);
        EXPECT_EQ(c["name"].asString(), rows[i].name);
        EXPECT_EQ(c["standby"]["resource_name"].asString(), rows[i].standby);
        EXPECT_EQ(c["standby"]["images"].size(), rows[i].standbyFrames);
        ASSERT_EQ(c["run"]["images"].size(), 8u);
        EXPECT_EQ(c["run"]["images"].at(0).asString(), rows[i].firstRun);
        EXPECT_EQ(c["jump"]["images"].size(), rows[i].jumpFrames);
        EXPECT_EQ(c["run"].contains("contact_area_resource_name"), rows[i].runContact != nullptr);
        if (rows[i].runContact) {
            EXPECT_EQ(c["run"]["contact_area_resource_name"].asString(), rows[i].runContact);
        }
        EXPECT_EQ(c["scene"]["resource_name"].asString(), "play-scene");
        EXPECT_EQ(c["scene"]["image"].asString(), rows[i].sceneImage);
        EXPECT_EQ(c["weapon"]["resource_name"].asString(), rows[i].weapon);
        EXPECT_EQ(c["weapon"].contains("image"), rows[i].weaponImage != nullptr);
        if (rows[i].weaponImage) {
            EXPECT_EQ(c["weapon"]["image"].asString(), rows[i].weaponImage);
        }
        EXPECT_EQ(c["sewer"]["resource_name"].asString(), rows[i].sewer);
        EXPECT_EQ(c["weapon"]["max_num"].asInt(), 3);
        EXPECT_EQ(c["sewer"]["max_num"].asInt(), 3);
        EXPECT_DOUBLE_EQ(c["weapon"]["probability"].at(0).asDouble(), 0.4);
        EXPECT_DOUBLE_EQ(c["sewer"]["probability"].at(1).asDouble(), 0.5);
        ASSERT_EQ(c["others"].size(), rows[i].others);
        EXPECT_EQ(c["others"].at(0)["resource_name"].asString(), rows[i].cloud);
    }
    EXPECT_EQ(data.at(2)["jump"]["contact_area_resource_name"].asString(), "play-batman-jump-contact-area");
    EXPECT_EQ(data.at(0)["run"]["images"].at(7).asString(), "pixel-rush-ninja-run7-gray.png");
    EXPECT_EQ(data.at(0)["others"].at(4)["image"].asString(), "pixel-rush-torii-gray.png");
}

// The start texts take their font size from their records' heights: on the iPad they keep the phone's size
// in proportion to the screen's width, as the boxes around them do, rather than its point size.
TEST(DozerOduzLayoutTest, TheStartTextsOnTheIPadScaleWithTheScreensWidth) {
    const auto layout = PropertyList::readFile(std::string(TAVIK_BUNDLE_DIR) + "/pixel-rush_resource.plist");
    ASSERT_TRUE(layout && layout->isDictionary());
    const auto rect = [&layout](const std::string& key) {
        const auto& entries = layout->dictionary();
        const auto entry = entries.find(key);
        if (entry == entries.end() || !entry->second.isDictionary()) return CGRectZero;
        const auto found = entry->second.dictionary().find("rect");
        return found == entry->second.dictionary().end() ? CGRectZero
                                                         : CGRectFromString(found->second.asString());
    };
    // Canvas widths in pixels: the iPhone 6 Plus's and the iPad's.
    constexpr double kPhoneWidth = 1242, kPadWidth = 1536;
    for (const char* prefix : {"score", "score-num", "sound", "play-text", "over-text"}) {
        SCOPED_TRACE(prefix);
        const CGRect phone = rect(std::string(prefix) + "-i6plus");
        const CGRect pad = rect(std::string(prefix) + "-pad");
        ASSERT_GT(phone.size.height, 0);
        EXPECT_NEAR(pad.size.height / kPadWidth, phone.size.height / kPhoneWidth, 0.002);
        EXPECT_NEAR(pad.size.width / kPadWidth, phone.size.width / kPhoneWidth, 0.002);
    }
    // The play text stays centred in its button.
    EXPECT_NEAR(CGRectGetMidY(rect("play-text-pad")), CGRectGetMidY(rect("play-button-bg-pad")), 1);
}

TEST_F(DozerOduzSceneTest, TheSceneIsThePlayBackgroundsSizeWhateverItIsGiven) {
    const CGRect frame = DozerOduzScene::sceneFrame();
    ASSERT_GT(frame.size.width, 0);
    auto small = std::make_shared<DozerOduzScene>();
    ASSERT_TRUE(small->initWithSize(CGSizeMake(100, 50)));
    EXPECT_EQ(small->size().width, frame.size.width);
    EXPECT_EQ(small->size().height, frame.size.height);
    EXPECT_EQ(small->scaleMode(), SKSceneScaleMode::AspectFit);

    start();
    EXPECT_EQ(scene->size().width, frame.size.width);
    EXPECT_EQ(scene->type(), 19);
    EXPECT_EQ(scene->fontName(), "Press Start 2P");
}

TEST_F(DozerOduzSceneTest, TheStartScreenAsBuilt) {
    BaseGameSetSharedObject::instance()->setScore(42, kBestKey);
    start();
    const CGSize size = scene->size();
    EXPECT_FALSE(scene->isGameStart());
    EXPECT_EQ(scene->scoreLabel()->text(), "HI");
    EXPECT_EQ(scene->scoreNumLabel()->text(), "42");
    EXPECT_EQ(scene->gameLabel()->text(), "TAP TO PLAY");
    EXPECT_EQ(scene->soundLabel()->text(), "SOUND ON");
    for (const auto& label :
         {scene->scoreLabel(), scene->scoreNumLabel(), scene->gameLabel(), scene->soundLabel()})
        EXPECT_EQ(label->fontName(), "Press Start 2P");
    EXPECT_TRUE(scene->gameNode()->parent());
    EXPECT_TRUE(scene->barrierLayer()->children().empty());
    EXPECT_TRUE(scene->contentLayer()->children().empty());

    // Speeds and the jump's gravity.
    EXPECT_DOUBLE_EQ(scene->barrierSpeed(), scene->weaponInfo()->imageRect().size.width * 20);
    EXPECT_DOUBLE_EQ(scene->lifeTimeForBarrier(), size.width / scene->barrierSpeed());
    EXPECT_DOUBLE_EQ(scene->lifeTimeForOrnament(), size.width / 200);
    EXPECT_NEAR(scene->gravity(), 2 * 90.0 / 150 / (0.22 * 0.22), 1e-9);
    EXPECT_NEAR(scene->physicsWorld().gravity().dy, -scene->gravity(), 1e-6);

    // The floor from the stand-by figure's feet down, two points short of the width.
    const CGRect floor = scene->floorInfo()->imageRect();
    EXPECT_EQ(floor.origin.y, CGRectGetMaxY(scene->manStandByInfo()->imageRect()));
    EXPECT_EQ(floor.size.width, size.width - 2);
    EXPECT_EQ(floor.size.height, size.height - floor.origin.y);
    const auto& floorBody = *scene->floor()->physicsBody();
    EXPECT_FALSE(floorBody.isDynamic());
    EXPECT_EQ(floorBody.categoryBitMask(), 8u);
    EXPECT_EQ(floorBody.contactTestBitMask(), 1u);
    EXPECT_EQ(scene->physicsBody()->categoryBitMask(), 16u);

    // The figure: standing on the floor in its stand-by pose, started one point up.
    const auto& man = scene->man();
    EXPECT_NEAR(man->position().x, scene->manInitPosition().x, 1e-3);
    EXPECT_NEAR(bodyBottom(), floorTop(), 1.5);
    const auto& body = *man->physicsBody();
    EXPECT_TRUE(body.isDynamic());
    EXPECT_FALSE(body.allowsRotation());
    EXPECT_EQ(body.categoryBitMask(), 1u);
    EXPECT_EQ(body.collisionBitMask(), 24u);
    EXPECT_EQ(body.contactTestBitMask(), 14u);
    EXPECT_NEAR(body.mass(), 1, 1e-6);
    EXPECT_TRUE(man->actionForKey(DozerOduzScene::kAnimateActionKey));
    EXPECT_EQ(scene->textureActions().size(), 1u);
    EXPECT_TRUE(scene->textureActions().count("standby"));

    // Tiles overlapping by two points from x 0, enough to cover the width and one more.
    const auto& tiles = scene->tileScenes();
    const double w = scene->singleBGInfo()->imageRect().size.width;
    ASSERT_EQ(tiles.size(), std::size_t(std::ceil((size.width - 1) / (w - 2))) + 1);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i]->name(), "scene index = " + std::to_string(i));
        EXPECT_NEAR(tiles[i]->frame().origin.x, double(i) * (w - 2), 1e-3);
    }
    // Ornaments in table order; textures made once per record.
    EXPECT_EQ(scene->ornamentInfos().size(), scene->characterData()["others"].size());
    EXPECT_TRUE(scene->weaponInfo()->texture());
    EXPECT_EQ(scene->weaponInfo()->texture()->filteringMode(), SKTextureFilteringMode::Nearest);
}

TEST_F(DozerOduzSceneTest, TheSoundLabelTogglesTheSwitchOnTheStartScreenOnly) {
    start();
    auto shared = BaseGameSetSharedObject::instance();
    const CGRect frame = scene->soundLabel()->frame();
    const CGPoint label = CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    touchAt(label);
    EXPECT_FALSE(shared->soundEnabled());
    EXPECT_FALSE(defaults().boolForKey("SOUND_SWITCH"));
    EXPECT_EQ(scene->soundLabel()->text(), "SOUND OFF");
    EXPECT_FALSE(scene->isGameStart());
    EXPECT_FALSE(scene->isInJump());
    touchAt(label);
    EXPECT_TRUE(shared->soundEnabled());
    EXPECT_EQ(scene->soundLabel()->text(), "SOUND ON");

    // A new scene's label follows the switch.
    shared->setSoundEnabled(false);
    start();
    EXPECT_EQ(scene->soundLabel()->text(), "SOUND OFF");

    // Once the game runs, the label's old place is ground like any other.
    touch();
    untilLanded();
    touchAt(label);
    EXPECT_FALSE(shared->soundEnabled());
    EXPECT_TRUE(scene->isInJump());
}

TEST_F(DozerOduzSceneTest, TheFirstTouchStartsAndJumpsATouchInTheAirDoesNot) {
    start();
    const double ground = bodyBottom();
    touch();
    EXPECT_TRUE(scene->isGameStart());
    EXPECT_TRUE(scene->isInJump());
    EXPECT_FALSE(scene->soundLabel()->parent());
    EXPECT_FALSE(scene->gameLabel()->parent());
    EXPECT_FALSE(scene->gameNode()->parent());
    EXPECT_EQ(scene->scoreLabel()->text(), "SCORE");
    EXPECT_EQ(scene->scoreNumLabel()->text(), "0");
    EXPECT_EQ(scene->jumpStartTime(), scene->currentTime());
    EXPECT_DOUBLE_EQ(scene->nextBarrierTime(), scene->currentTime() + 1.5 * scene->lifeTimeForBarrier());
    // Every pose has its own body; the jump's starts with the impulse's speed.
    EXPECT_NEAR(scene->man()->physicsBody()->velocity().dy, scene->gravity() * 150 * 0.22, 1e-3);

    // It rises 90 points in 0.22 s; a touch on the way changes nothing.
    double top = ground;
    const double started = scene->jumpStartTime();
    for (int i = 0; i < 20; ++i) {
        frames(1);
        top = std::max(top, bodyBottom());
        if (i == 5) {
            const CGFloat before = scene->man()->physicsBody()->velocity().dy;
            touch();
            EXPECT_EQ(scene->man()->physicsBody()->velocity().dy, before);
            EXPECT_EQ(scene->jumpStartTime(), started);
        }
    }
    EXPECT_NEAR(top - ground, 90, 4);
    untilLanded();
    EXPECT_NEAR(bodyBottom(), ground, 1.5);
    EXPECT_TRUE(scene->textureActions().count("run")) << "the run pose at the first landing";
    // Back on the ground a touch jumps again.
    touch();
    EXPECT_TRUE(scene->isInJump());
}

TEST_F(DozerOduzSceneTest, TheFirstObstaclesComeAfterOneAndAHalfCrossingsTheFirstOrnamentAtOnce) {
    start();
    touch();
    const double started = scene->currentTime();
    frames(1);
    EXPECT_EQ(scene->contentLayer()->children().size(), 1u) << "an ornament on the first frame";
    const double first = started + 1.5 * scene->lifeTimeForBarrier();
    while (scene->currentTime() + kFrame < first - 1e-9) {
        ASSERT_TRUE(scene->barrierLayer()->children().empty()) << "at " << scene->currentTime() - started;
        frames(1);
    }
    frames(2);
    const auto& group = scene->barrierLayer()->children();
    ASSERT_FALSE(group.empty());
    EXPECT_LE(group.size(), 3u);
    const std::string kind = group.front()->name();
    for (const auto& node : group) {
        EXPECT_EQ(node->name(), kind);
        EXPECT_FALSE(node->physicsBody()->isDynamic());
        EXPECT_EQ(node->physicsBody()->categoryBitMask(), kind == "weapon" ? 2u : 4u);
    }
    const double gap = scene->nextBarrierTime() - scene->currentTime();
    EXPECT_GE(gap, 0.6 * scene->lifeTimeForBarrier() - 2 * kFrame);
    EXPECT_LE(gap, 1.2 * scene->lifeTimeForBarrier());
}

TEST_F(DozerOduzSceneTest, ObstaclesAndTheWorldMoveAtTwoHundredPointsASecond) {
    start();
    ASSERT_NEAR(scene->weaponInfo()->imageRect().size.width, 10, 1e-5);
    EXPECT_NEAR(scene->barrierSpeed(), 200, 1e-4);
    touch();
    scene->drawWeapon();
    scene->drawSewer();
    const auto& nodes = scene->barrierLayer()->children();
    ASSERT_GE(nodes.size(), 2u);
    // The first of a group just beyond the right edge.
    EXPECT_NEAR(nodes.front()->position().x, scene->size().width + 5, 1e-3);
    // Moves start with the next frame; from then on, half a second.
    frames(1);
    std::vector<double> before;
    for (const auto& node : nodes)
        before.push_back(node->position().x);
    const double layer = scene->contentLayer()->position().x;
    const double tile = scene->tileScenes().front()->position().x;
    frames(30);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        EXPECT_NEAR(before[i] - nodes[i]->position().x, 100, 1e-3);
    EXPECT_NEAR(layer - scene->contentLayer()->position().x, 100, 1e-3);
    EXPECT_NEAR(tile - scene->tileScenes().front()->position().x, 100, 1e-3);
}

TEST_F(DozerOduzSceneTest, LandingScoresTheClearedGroupOfOneKind) {
    const struct {
        int weapons;
        int sewers;
        std::int64_t maxNum;
        std::int64_t score;
    } rows[] = {
        {0, 0, 3, 0}, {1, 0, 3, 1}, {2, 0, 3, 3}, {3, 0, 3, 5},
        {0, 1, 3, 1}, {0, 2, 3, 3}, {0, 3, 3, 5}, {1, 1, 3, 0}, // a weapon and a sewer in one jump
        {4, 0, 3, 0},                                           // more than the kind's largest group
        {4, 0, 5, 0},                                           // a largest group beyond the score table
        {2, 0, 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.weapons << " weapons, " << row.sewers << " sewers, max " << row.maxNum);
        start();
        scene->setMaxNums(row.maxNum, row.maxNum);
        touch();
        // Standing obstacles just behind the figure: passed, as the jump's distance tells.
        const double x = scene->man()->position().x - 10;
        for (int i = 0; i < row.weapons; ++i)
            placeObstacle("weapon", x - i);
        for (int i = 0; i < row.sewers; ++i)
            placeObstacle("sewer", x - i);
        // One ahead of the figure is not cleared.
        placeObstacle("weapon", scene->man()->position().x + 5);
        untilLanded();
        EXPECT_EQ(scene->score(), row.score);
        EXPECT_EQ(scene->scoreNumLabel()->text(), row.score ? std::to_string(row.score) : "0");
    }
}

TEST_F(DozerOduzSceneTest, LandingOnAnObstacleRestoresNoPoseScoresNothingAndEnds) {
    start();
    touch();
    placeObstacle("weapon", scene->man()->position().x - 10);
    // A sewer with its body right under the figure's landing place.
    auto sewer = SKSpriteNode::spriteNodeWithColor(UIColor::blackColor(), CGSizeMake(40, 8));
    sewer->setName("sewer");
    sewer->setPosition(CGPointMake(scene->man()->position().x, floorTop() + 1));
    auto body = SKPhysicsBody::bodyWithRectangleOfSize(sewer->size());
    body->setDynamic(false);
    body->setCategoryBitMask(4);
    sewer->setPhysicsBody(body);
    scene->barrierLayer()->addChild(sewer);
    for (int i = 0; i < 60 && !scene->isGameOver(); ++i)
        frames(1);
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_FALSE(scene->isInJump());
    EXPECT_EQ(scene->score(), 0);
    EXPECT_FALSE(scene->textureActions().count("run"));
    EXPECT_FALSE(scene->man()->actionForKey(DozerOduzScene::kAnimateActionKey));
}

TEST_F(DozerOduzSceneTest, TheSpacingDistributionFavoursOne) {
    Random::seed(3);
    constexpr int kDraws = 100000;
    double sum = 0;
    int low = 0, middle = 0;
    for (int i = 0; i < kDraws; ++i) {
        const double x = DozerOduzScene::floatWithMin(0.6, 1.2);
        ASSERT_GE(x, 0.6);
        ASSERT_LT(x, 1.2);
        sum += x;
        if (x < 0.7) ++low;
        if (x >= 0.9 && x < 1.0) ++middle;
    }
    EXPECT_NEAR(sum / kDraws, 0.907, 0.003);
    // Density cos((x - 1) π/2): 14.9 % of the draws in [0.6, 0.7), 17.4 % in [0.9, 1.0).
    EXPECT_NEAR(double(low) / kDraws, 0.149, 0.005);
    EXPECT_NEAR(double(middle) / kDraws, 0.174, 0.005);
    EXPECT_NEAR(DozerOduzScene::getX(DozerOduzScene::getY(0.3)), 0.3, 1e-12);
}

TEST_F(DozerOduzSceneTest, TheWorldKeepsCoveringTheScreenAndSweepsWhatLeftIt) {
    start();
    touch();
    const double w = scene->size().width;
    for (int second = 0; second < 12; ++second) {
        for (int frame = 0; frame < 60; ++frame) {
            frames(1);
            // Keep the figure alive: obstacles that come near it are taken away.
            for (const auto& node : std::vector<std::shared_ptr<SKNode>>(scene->barrierLayer()->children()))
                if (node->position().x < scene->man()->position().x + 60) node->removeFromParent();
        }
        ASSERT_FALSE(scene->isGameOver());
        double left = 1e9, right = -1e9;
        for (const auto& tile : scene->tileScenes()) {
            left = std::min(left, double(tile->frame().origin.x));
            right = std::max(right, double(CGRectGetMaxX(tile->frame())));
        }
        EXPECT_LE(left, 0);
        EXPECT_GE(right, w);
        // Nothing more than a scene width beyond the left edge stays.
        for (const auto& node : scene->contentLayer()->children())
            EXPECT_GE(scene->contentLayer()->position().x + node->position().x + node->frame().size.width / 2,
                      -w - 200 * kFrame);
    }
    EXPECT_LE(scene->contentLayer()->children().size(), 12u);
}

TEST_F(DozerOduzSceneTest, OnlyTheCloudFliesAtARandomHeight) {
    start();
    touch();
    std::set<long> cloudHeights;
    for (int i = 0; i < 60; ++i) {
        scene->drawOrnament();
        const auto& node = scene->contentLayer()->children().back();
        const auto& info = scene->ornamentInfos();
        const double recordY = scene->size().height - CGRectGetMidY(info.front()->imageRect());
        // Which record: the one of this sprite's size.
        const bool cloud = std::abs(node->frame().size.width - info.front()->imageRect().size.width) < 1e-6 &&
                           std::abs(node->frame().size.height - info.front()->imageRect().size.height) < 1e-6;
        if (cloud) {
            EXPECT_GE(node->position().y, 0.75 * recordY - 1e-6);
            EXPECT_LT(node->position().y, 0.95 * recordY);
            cloudHeights.insert(std::lround(node->position().y * 100));
        } else {
            bool onRecord = false;
            for (std::size_t k = 1; k < info.size(); ++k)
                onRecord |= std::abs(node->position().y -
                                     (scene->size().height - CGRectGetMidY(info[k]->imageRect()))) < 1e-6;
            EXPECT_TRUE(onRecord);
        }
    }
    EXPECT_GT(cloudHeights.size(), 2u);
}

TEST_F(DozerOduzSceneTest, ChangeCharacterBringsBackAStartScreenAndTheOverVariantOfItsElements) {
    start();
    touch();
    frames(200);
    ASSERT_TRUE(scene->isGameStart());
    scene->changeCharacter();
    EXPECT_FALSE(scene->isGameStart());
    EXPECT_FALSE(scene->isGameOver());
    EXPECT_FALSE(scene->isInJump());
    EXPECT_EQ(scene->score(), 0);
    EXPECT_EQ(scene->scoreLabel()->text(), "HI");
    EXPECT_TRUE(scene->gameNode()->parent());
    EXPECT_TRUE(scene->contentLayer()->children().empty());
    EXPECT_TRUE(scene->barrierLayer()->children().empty());
    EXPECT_EQ(scene->textureActions().size(), 1u) << "the animations are made anew";
    // One figure, one floor, one set of tiles: nothing of the old screen is left.
    std::size_t tiles = 0;
    for (const auto& child : scene->children())
        tiles += child->name().rfind("scene index = ", 0) == 0;
    EXPECT_EQ(tiles, scene->tileScenes().size());
    EXPECT_TRUE(scene->man()->parent());
    EXPECT_NEAR(scene->physicsWorld().gravity().dy, -scene->gravity(), 1e-6);
    // The new screen plays.
    touch();
    EXPECT_TRUE(scene->isGameStart());
    EXPECT_TRUE(scene->isInJump());

    // The game-over variant: a button from "restart" and "GAME OVER" in the scene.
    scene->prepareForPlay(true);
    EXPECT_EQ(scene->gameLabel()->text(), "GAME OVER");
    EXPECT_EQ(scene->gameLabel()->parent().get(), scene.get());
    auto layout = BaseGameSetSharedObject::instance()->resources(DozerOduzScene::kLayoutName);
    ASSERT_TRUE(layout);
    EXPECT_EQ(scene->gameNode()->size().width,
              UIInfo::infoWithData(*layout, "restart")->imageRect().size.width);
}

// Each character, played by the seeded player for a few jumps and then left alone, dies on an obstacle:
// its best is stored at once, it blinks, and the over scene comes 1.2 s later, once.
class DozerOduzCharacterTest : public DozerOduzSceneTest, public testing::WithParamInterface<std::int64_t> {};

TEST_P(DozerOduzCharacterTest, PlaysToItsDeathAndTheOverScene) {
    start(GetParam());
    dozeroduz::Player player(std::uint32_t(GetParam()) + 1, 6);
    int frame = 0;
    for (; frame < 60 * 60 && !scene->isGameOver(); ++frame) {
        if (player.wantsTouch(*scene)) touch();
        frames(1);
    }
    ASSERT_TRUE(scene->isGameOver()) << "died within a minute";
    EXPECT_EQ(player.jumped(), 6);
    EXPECT_GE(scene->score(), 3) << "the player's jumps cleared their groups";
    const std::int64_t score = scene->score();
    EXPECT_EQ(BaseGameSetSharedObject::instance()->scoreForKey(kBestKey), score)
        << "stored before the over scene";
    EXPECT_FALSE(scene->isGameStart());
    EXPECT_FALSE(scene->man()->physicsBody()->isDynamic());
    EXPECT_FALSE(scene->contentLayer()->hasActions());
    const std::size_t obstacles = scene->barrierLayer()->children().size();

    // Touches and frames change nothing now.
    touch();
    EXPECT_FALSE(scene->isInJump());
    const double died = RunLoop::main().now();
    std::shared_ptr<SKScene> over;
    double overAt = 0;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        if (view->scene() == scene) {
            EXPECT_EQ(scene->barrierLayer()->children().size(), obstacles);
            continue;
        }
        if (!over) {
            over = view->scene();
            overAt = RunLoop::main().now();
        }
        EXPECT_EQ(view->scene(), over) << "one over scene";
    }
    ASSERT_TRUE(overScene());
    EXPECT_EQ(overScene()->score(), score);
    EXPECT_NEAR(overAt - died, 1.2, 2.5 * kFrame);
    EXPECT_TRUE(scene->man()->isHidden()) << "the blink ends hidden";
}

std::string characterName(const testing::TestParamInfo<std::int64_t>& info) {
    static const char* const kNames[] = {"NinjaGray", "Ninja", "Batman", "Mummy"};
    return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Characters, DozerOduzCharacterTest, testing::Values(0, 1, 2, 3), characterName);

} // namespace dozeroduzscenetest
