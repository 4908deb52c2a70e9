// The road crossing on the manual clock: its font, the roads that fill the screen before the walk, their
// lanes, cars and trees over many seeded roads, the cars driving and wrapping, the walking speeds of a hold
// and a release, which gestures make a hold, the score, the crash, and one game played through the registry
// by the seeded player to the over scene and replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "AcrossRoadsPlayer.h"
#include "GameSetTestSupport.h"
#include "foundation/UIFont+Tavik.h"
#include "foundation/UIInfo.h"
#include "gameset/games/AcrossRoads/AcrossRoadsScene.h"
#include "platform/core/Log.h"
#include "platform/graphics/UIFont.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UIScreen.h"
#include "support/LogCapture.h"

namespace acrossroadsscenetest {

using namespace gamesettest;

namespace {

constexpr double kFrame = 1.0 / 60;
const CGPoint kMiddle = CGPointMake(207, 368);

// One road of the world layer, read back from its sprites.
struct Road {
    std::shared_ptr<SKSpriteNode> lower, upper;
    std::vector<std::shared_ptr<SKSpriteNode>> dashed, cars;
};

class AcrossRoadsSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
        start();
    }

    void start() {
        scene = std::dynamic_pointer_cast<AcrossRoadsScene>(BaseMenuScene::getSceneByType(24));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
        frames(6);
    }

    static void frames(int count) { RunLoop::main().runFor(count * kFrame); }
    void touch(UITouchPhase phase, CGPoint point = kMiddle) {
        window->sendTouches({UITouchInput{0, phase, point}});
    }
    // The first touch: a tap, which starts the walk and makes no hold.
    void startWalk() {
        touch(UITouchPhase::Began);
        touch(UITouchPhase::Ended);
    }
    static double W() { return UIScreen::mainScreen().bounds().size.width; }
    double sceneY(const SKNode& node) const {
        return scene->convertPointFromNode(node.position(), *node.parent()).y;
    }
    std::int64_t played(const char* name) const {
        return std::count(sink->played.begin(), sink->played.end(), name);
    }
    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }

    static std::string imageOf(const SKSpriteNode& sprite) {
        return sprite.texture() ? sprite.texture()->imageName() : "";
    }
    // The roads of the world layer in the order drawn; the figure comes first and is left out.
    std::vector<Road> roads() const {
        std::vector<Road> list;
        for (const auto& child : scene->bgLayer()->children()) {
            auto sprite = std::dynamic_pointer_cast<SKSpriteNode>(child);
            if (!sprite || sprite == scene->characterNode()) continue;
            if (sprite->name() == "-1" || sprite->name() == "1") {
                if (!list.empty()) list.back().cars.push_back(sprite);
            } else if (imageOf(*sprite) == "play-crossy-road-dashed.png") {
                if (!list.empty()) list.back().dashed.push_back(sprite);
            } else if (list.empty() || list.back().upper) {
                list.push_back(Road{sprite, nullptr, {}, {}});
            } else {
                list.back().upper = sprite;
            }
        }
        return list;
    }

    std::shared_ptr<AcrossRoadsScene> scene;
};

} // namespace

TEST_F(AcrossRoadsSceneTest, BeforeTheFirstTouchRoadsFillTheScreenAndOnlyTheCarsMove) {
    EXPECT_EQ(scene->type(), 24);
    EXPECT_EQ(scene->fontName(), "ARBONN");
    ASSERT_TRUE(scene->scoreLabel());
    EXPECT_EQ(scene->scoreLabel()->text(), "0");
    EXPECT_EQ(scene->scoreLabel()->zPosition(), 2);
    const auto& figure = scene->characterNode();
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->zPosition(), 2);
    EXPECT_EQ(figure->anchorPoint().y, 0.4);
    const auto& body = *figure->physicsBody();
    EXPECT_EQ(body.categoryBitMask(), 2u);
    EXPECT_EQ(body.collisionBitMask(), 2u);
    EXPECT_EQ(body.contactTestBitMask(), 1u);
    EXPECT_TRUE(body.isDynamic());
    EXPECT_FALSE(body.affectedByGravity());
    const CGSize figureHalf = acrossroads::halfExtent(body);
    EXPECT_NEAR(2 * figureHalf.width, figure->size().width - 30.0 / 768 * W(), 1e-6);
    EXPECT_NEAR(2 * figureHalf.height, figure->size().height - 60.0 / 768 * W(), 1e-6);
    // The layout's distances: a car in its lane's lower part, lanes wider than a car's body.
    EXPECT_GT(scene->driveInterval(), 0);
    EXPECT_GT(scene->driveWayInterval(), scene->driveInterval());
    EXPECT_GT(scene->roadSideInterval(), 0);

    // Within the first frames, roads up to above the screen's top, one a frame.
    const auto& cars = scene->itemNodeArray();
    ASSERT_FALSE(cars.empty());
    EXPECT_GE(sceneY(*cars.back()), UIScreen::mainScreen().bounds().size.height);
    const auto count = cars.size();
    frames(60);
    EXPECT_EQ(cars.size(), count);

    // Cars drive at a third to the whole of the scene width a second; the figure and the world stay.
    const double y0 = figure->position().y;
    std::vector<double> x0;
    for (const auto& car : cars)
        x0.push_back(car->position().x);
    frames(6);
    for (std::size_t i = 0; i < cars.size(); ++i) {
        SCOPED_TRACE(i);
        const double speed = (cars[i]->position().x - x0[i]) / (6 * kFrame);
        const double direction = std::stod(cars[i]->name());
        EXPECT_EQ(cars[i]->xScale(), -direction);
        // A car that wrapped in these frames is checked by the next test.
        if (speed * direction < 0) continue;
        EXPECT_GE(std::fabs(speed), scene->size().width / 3 - 1e-6);
        EXPECT_LE(std::fabs(speed), scene->size().width + 1e-6);
    }
    EXPECT_EQ(figure->position().y, y0);
    EXPECT_EQ(scene->bgLayer()->position().y, 0);
    EXPECT_FALSE(scene->isGameStart());
    EXPECT_EQ(scene->score(), 0);
}

TEST_F(AcrossRoadsSceneTest, ItsFontIsTheBundledDisplayFaceFoundWithoutAWord) {
    // The app's fonts as the program registers them at launch, then a game opened as the menu opens it.
    UIFontTavik::registerAppFonts();
    LogCapture log(true);
    start();
    Log::flush();
    EXPECT_FALSE(log.contains("not found", LogFlagError));
    auto font = UIFont::fontWithName(scene->fontName(), 30);
    auto sibling = UIFont::fontWithName("ARBONNIE", 30);
    ASSERT_TRUE(font && sibling);
    EXPECT_EQ(font->familyName(), sibling->familyName()) << "the face of the games that name it in full";
}

TEST_F(AcrossRoadsSceneTest, ACarLeavingOneSideComesBackAtTheOtherInItsLaneAtItsSpeed) {
    const double w = scene->carInfo()->imageRect().size.width;
    const double right = scene->size().width + w / 2;
    std::map<SKNode*, CGPoint> last;
    std::map<SKNode*, double> step;
    std::set<SKNode*> wrapped;
    for (int f = 0; f < 4 * 60; ++f) {
        for (const auto& car : scene->itemNodeArray()) {
            const CGPoint p = car->position();
            // Never seen beyond the sides after a frame: wrapped back before the picture is drawn.
            EXPECT_GT(p.x, -w / 2 - scene->size().width / 60);
            EXPECT_LT(p.x, right + scene->size().width / 60);
            if (last.contains(car.get())) {
                const double dx = p.x - last[car.get()].x;
                EXPECT_EQ(p.y, last[car.get()].y);
                if (std::fabs(dx) > scene->size().width / 2) {
                    // Came in at the other side, driving on the same way at the same pace.
                    wrapped.insert(car.get());
                    EXPECT_EQ(dx > 0, car->name() == "-1");
                } else if (step.contains(car.get())) {
                    EXPECT_NEAR(dx, step[car.get()], 1e-6);
                }
                if (std::fabs(dx) <= scene->size().width / 2) step[car.get()] = dx;
            }
            last[car.get()] = p;
        }
        frames(1);
    }
    EXPECT_GE(wrapped.size(), scene->itemNodeArray().size() / 2);
}

TEST_F(AcrossRoadsSceneTest, EachRoadHasTwoOrThreeLanesOfOneCarAndOneToThreeTrees) {
    Random::seed(3);
    for (int i = 0; i < 300; ++i)
        scene->drawOneLevelWithDashNum(AcrossRoadsScene::randomDashNum());
    const auto list = roads();
    ASSERT_GT(list.size(), 300u);

    const auto& tree = *scene->treeInfo();
    const double slotStep = tree.imageRect().size.width + tree.imageAdditionalInfo();
    std::map<std::size_t, int> lanes, trees;
    std::set<std::string> treeImages;
    double lower = scene->size().height / 2;
    for (std::size_t r = 0; r < list.size(); ++r) {
        SCOPED_TRACE(r);
        const Road& road = list[r];
        ASSERT_TRUE(road.lower && road.upper);
        ++lanes[road.cars.size()];
        ASSERT_EQ(road.cars.size(), road.dashed.size() + 1);
        EXPECT_TRUE(road.lower->children().empty());
        // The first road's lower line at half the scene height, the others a road-side interval up.
        EXPECT_NEAR(road.lower->position().y, lower, 1e-6);
        for (std::size_t lane = 0; lane < road.cars.size(); ++lane) {
            const double edge = road.lower->position().y + double(lane) * scene->driveWayInterval();
            if (lane > 0) {
                EXPECT_NEAR(road.dashed[lane - 1]->position().y, edge, 1e-6);
            }
            EXPECT_NEAR(road.cars[lane]->position().y, edge + scene->driveInterval(), 1e-6);
        }
        EXPECT_NEAR(road.upper->position().y - road.lower->position().y,
                    double(road.cars.size()) * scene->driveWayInterval(), 1e-6);
        lower = road.upper->position().y + scene->roadSideInterval();

        std::set<long> slots;
        for (const auto& child : road.upper->children()) {
            auto sprite = std::dynamic_pointer_cast<SKSpriteNode>(child);
            ASSERT_TRUE(sprite);
            EXPECT_EQ(sprite->zPosition(), 1);
            treeImages.insert(imageOf(*sprite));
            // The slot from the tree's left edge, in the line's space from its left end.
            const double left =
                sprite->position().x - sprite->size().width / 2 + road.upper->size().width / 2;
            const double slot = (left - tree.imageRect().origin.x) / slotStep;
            EXPECT_NEAR(slot, std::round(slot), 1e-6);
            slots.insert(std::lround(slot));
        }
        ++trees[slots.size()];
        ASSERT_EQ(slots.size(), road.upper->children().size()) << "two trees in one slot";
        ASSERT_GE(slots.size(), 1u);
        ASSERT_LE(slots.size(), 3u);
        EXPECT_GE(*slots.begin(), 0);
        EXPECT_LE(*slots.rbegin(), 3);
        if (slots.size() == 3) {
            EXPECT_TRUE(slots.contains(0) && slots.contains(3)) << "the empty slot is 1 or 2";
        }
        if (slots.size() == 2) {
            EXPECT_FALSE(slots.contains(1) && slots.contains(2)) << "never both middle slots";
        }
    }
    EXPECT_EQ(lanes.size(), 2u);
    EXPECT_GT(lanes[2], 100);
    EXPECT_GT(lanes[3], 100);
    EXPECT_EQ(trees.size(), 3u);
    EXPECT_EQ(treeImages,
              (std::set<std::string>{"play-crossy-road-tree0.png", "play-crossy-road-tree1.png"}));
    // Every car's body, kind and lane.
    for (const auto& car : scene->itemNodeArray()) {
        const auto& body = *car->physicsBody();
        EXPECT_EQ(body.categoryBitMask(), 1u);
        EXPECT_EQ(body.collisionBitMask(), 1u);
        EXPECT_EQ(body.contactTestBitMask(), 2u);
        EXPECT_FALSE(body.isDynamic());
        EXPECT_EQ(car->zPosition(), 1);
        const CGSize half = acrossroads::halfExtent(body);
        EXPECT_NEAR(2 * half.width, car->size().width - 10.0 / 768 * W(), 1e-6);
        EXPECT_NEAR(2 * half.height, car->size().height - 65.0 / 768 * W(), 1e-6);
    }
}

TEST_F(AcrossRoadsSceneTest, TheWalkIsSlowFastAtOnceDuringAHoldAndStepsBackAfterIt) {
    const double layer0 = scene->bgLayer()->position().y;
    const double figureScreenY = sceneY(*scene->characterNode());
    startWalk();
    EXPECT_TRUE(scene->isGameStart());
    EXPECT_TRUE(scene->characterNode()->hasActions());
    frames(1); // the walk's first frame, of no length
    const struct {
        const char* what;
        std::function<void()> act;
        double speed768;
        bool walkSound;
    } steps[] = {
        {"slow by itself", [] {}, 180, false},
        {"a press held past 0.08 s",
         [&] {
             touch(UITouchPhase::Began);
             frames(6);
         },
         680, true},
        {"still held", [] {}, 680, true},
        {"released: back down at once", [&] { touch(UITouchPhase::Ended); }, 180, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        sink->played.clear();
        const double y = scene->characterNode()->position().y;
        frames(1);
        EXPECT_NEAR(scene->currentMoveSpeed(), step.speed768 / 768 * W(), 1e-9);
        EXPECT_NEAR(scene->characterNode()->position().y - y, step.speed768 / 768 * W() * kFrame, 1e-6);
        EXPECT_EQ(played(AcrossRoadsScene::kWalkSound), step.walkSound ? 1 : 0);
        // The figure keeps its place on the screen; the world slides under it.
        EXPECT_NEAR(sceneY(*scene->characterNode()), figureScreenY, 1e-6);
        EXPECT_NEAR(layer0 - scene->bgLayer()->position().y,
                    scene->characterNode()->position().y - scene->characterInitHeight(), 1e-6);
    }
}

TEST_F(AcrossRoadsSceneTest, AShortTapMakesNoHoldAPressOrAPanDoesAndACancelledHoldEnds) {
    std::shared_ptr<UILongPressGestureRecognizer> longPress;
    for (const auto& recognizer : view->gestureRecognizers())
        if ((longPress = std::dynamic_pointer_cast<UILongPressGestureRecognizer>(recognizer))) break;
    ASSERT_TRUE(longPress);
    EXPECT_EQ(longPress->minimumPressDuration(), 0.08);

    const CGPoint moved = CGPointMake(kMiddle.x + 40, kMiddle.y - 60);
    // A finger resting for a number of frames, or moving away at once.
    const auto rest = [this](int count) {
        return [this, count] {
            touch(UITouchPhase::Began);
            frames(count);
        };
    };
    const auto pan = [this, moved] {
        touch(UITouchPhase::Began);
        touch(UITouchPhase::Moved, moved);
        frames(1);
    };
    const struct {
        const char* what;
        std::function<void()> begin;
        bool holds;
        UITouchPhase end;
    } cases[] = {
        {"a tap of 0.05 s", rest(3), false, UITouchPhase::Ended},
        {"a press of 0.1 s", rest(6), true, UITouchPhase::Ended},
        {"a pan", pan, true, UITouchPhase::Ended},
        {"a press taken away", rest(6), true, UITouchPhase::Cancelled},
        {"a pan taken away", pan, true, UITouchPhase::Cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view->presentScene(nullptr);
        start();
        c.begin();
        EXPECT_TRUE(scene->isGameStart()) << "any first touch starts the walk";
        EXPECT_EQ(scene->isLongPress(), c.holds);
        touch(c.end, c.end == UITouchPhase::Ended ? kMiddle : moved);
        frames(1);
        EXPECT_FALSE(scene->isLongPress());
        EXPECT_NEAR(scene->currentMoveSpeed(), 180.0 / 768 * W(), 1e-9);
    }
}

TEST_F(AcrossRoadsSceneTest, TheScoreIsTheWalkedDistanceInWholeHundredsOfPoints) {
    const struct {
        double walked;
        std::int64_t score;
    } cases[] = {{0, 0}, {99, 0}, {99.99, 0}, {100, 1}, {250, 2}, {1234, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.walked);
        view->presentScene(nullptr);
        start();
        scene->moveWithSpeed(c.walked);
        scene->refreshScore();
        EXPECT_EQ(scene->score(), c.score);
        EXPECT_EQ(scene->scoreLabel()->text(), std::to_string(c.score));
    }
}

TEST_F(AcrossRoadsSceneTest, RoadsScrolledAThirdOfTheSceneBelowLeaveWithTheirCarsAndTrees) {
    // No car meets the figure here, whatever lies on its way.
    scene->characterNode()->physicsBody()->setCategoryBitMask(0);
    scene->characterNode()->physicsBody()->setContactTestBitMask(0);
    startWalk();
    frames(1);
    const double H = scene->size().height;
    scene->moveWithSpeed(H);
    frames(1);
    for (const auto& child : scene->bgLayer()->children())
        EXPECT_GE(sceneY(*child), -H / 3);
    for (const auto& car : scene->itemNodeArray())
        EXPECT_EQ(car->parent(), scene->bgLayer());
    // Roads were added above in the same frames: the last car is above the screen again within a few.
    frames(10);
    EXPECT_GE(sceneY(*scene->itemNodeArray().back()), UIScreen::mainScreen().bounds().size.height);
}

TEST_F(AcrossRoadsSceneTest, TwoCarsOnTheFigureEndTheGameOnceAndTheOverSceneFollows) {
    const struct { std::int64_t storedBest, bestAfter; } cases[] = {{2, 3}, {9, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedBest);
        defaults().setInteger("RovuzuRava_score", c.storedBest);
        view->presentScene(nullptr);
        start();
        startWalk();
        frames(1);
        // 350 points up, then two cars onto the figure in the same moment.
        scene->moveWithSpeed(350);
        sink->played.clear();
        const auto& figure = scene->characterNode();
        for (std::size_t i = 0; i < 2; ++i)
            scene->itemNodeArray()[i]->setPosition(figure->position());
        frames(1);
        ASSERT_TRUE(scene->isGameOver());
        EXPECT_EQ(scene->score(), 3);
        EXPECT_EQ(defaults().integerForKey("RovuzuRava_score"), c.bestAfter);
        for (const auto& car : scene->itemNodeArray())
            EXPECT_FALSE(car->hasActions());
        EXPECT_TRUE(figure->hasActions()); // still walking on the spot
        const double y = figure->position().y;
        std::vector<double> x;
        for (const auto& car : scene->itemNodeArray())
            x.push_back(car->position().x);

        // Nothing moves and nothing answers while the over scene waits its 0.4 s.
        touch(UITouchPhase::Began);
        frames(12);
        touch(UITouchPhase::Ended);
        frames(8);
        EXPECT_EQ(figure->position().y, y);
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_EQ(scene->itemNodeArray()[i]->position().x, x[i]);
        EXPECT_EQ(scene->score(), 3);
        EXPECT_FALSE(overScene());
        frames(6);
        auto over = overScene();
        ASSERT_TRUE(over);
        EXPECT_EQ(over->score(), 3);
        EXPECT_EQ(over->type(), 24);
        frames(30);
        EXPECT_EQ(view->scene(), over);
        EXPECT_EQ(played(AcrossRoadsScene::kCrashSound), 1);
    }
}

TEST_F(AcrossRoadsSceneTest, ASeededPlayerCrossesRoadsThroughTheRegistryThenTheOverSceneAndReplay) {
    for (const bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        GameSetSharedObject::instance()->setSoundEnabled(sound);
        defaults().setInteger("RovuzuRava_score", 0);
        view->presentScene(nullptr);
        start();
        sink->played.clear();

        acrossroads::Player player(7);
        startWalk();
        bool down = false;
        int held = 0;
        for (int f = 0; f < 10 * 60; ++f) {
            const bool hold = player.wantsHold(*scene);
            if (hold != down) touch(hold ? UITouchPhase::Began : UITouchPhase::Ended);
            down = hold;
            frames(1);
            held += scene->isLongPress() ? 1 : 0;
            ASSERT_FALSE(scene->isGameOver()) << "hit after " << f << " frames at score " << scene->score();
        }
        EXPECT_GT(scene->score(), 10);
        EXPECT_GT(held, 30) << "the player held now and then";
        // Both sounds play whatever the switch says.
        EXPECT_EQ(played(AcrossRoadsScene::kWalkSound), held);
        // Only a few screens of roads are kept.
        EXPECT_LT(scene->itemNodeArray().size(), 40u);

        // Let go: the slow walk meets a car.
        if (down) touch(UITouchPhase::Ended);
        int idle = 0;
        while (!scene->isGameOver()) {
            frames(1);
            ASSERT_LT(++idle, 60 * 60) << "no car ever met the figure";
        }
        const std::int64_t score = scene->score();
        EXPECT_EQ(defaults().integerForKey("RovuzuRava_score"), score);
        frames(25);
        EXPECT_EQ(played(AcrossRoadsScene::kCrashSound), 1);
        auto over = overScene();
        ASSERT_TRUE(over);
        EXPECT_EQ(over->score(), score);
        EXPECT_EQ(over->bestLabel()->text(), "Best " + std::to_string(score));

        tapNode(over->buttonNamed("replay"));
        RunLoop::main().runFor(0.3);
        auto again = std::dynamic_pointer_cast<AcrossRoadsScene>(view->scene());
        ASSERT_TRUE(again);
        EXPECT_NE(again, scene);
        EXPECT_FALSE(again->isGameStart());
        EXPECT_EQ(again->score(), 0);
    }
}

} // namespace acrossroadsscenetest
