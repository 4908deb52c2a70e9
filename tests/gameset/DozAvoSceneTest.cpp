// DozAvo in a window on the manual clock, built through the scene registry: the hint that holds the road,
// the cars' lanes and the touches that change them (one at a time and two at once), the speed rule, circles
// taken, the obstacle crash, the missed circle, and an end that comes once however many things end it.
#include <gtest/gtest.h>

#include <numbers>

#include "GameSetTestSupport.h"
#include "engine/TavikAlertNode.h"
#include "gameset/games/DozAvo/DozAvoScene.h"
#include "platform/sprite/SKEmitterNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/ui/UIScreen.h"

namespace dozavoscenetest {

using namespace gamesettest;

namespace {

// One step of the manual clock, in seconds. At the starting speed of 500 points a second the road
// moves about 8.33 points in it.
constexpr double kFrame = 1.0 / 60;

// Counts its over scenes.
class CountingDozAvoScene : public DozAvoScene {
public:
    int overScenes = 0;
    void showOverScene() override {
        ++overScenes;
        // The base call still brings up the real over scene, so a counting game ends as a registry
        // game does and overScene() can find it.
        DozAvoScene::showOverScene();
    }
};

class DozAvoSceneTest : public GameSetTest {
protected:
    // Sound is switched on explicitly because the tests count sounds by name in the sink; checks
    // that expect none would prove little with the sound off.
    void SetUp() override {
        GameSetTest::SetUp();
        BaseGameSetSharedObject::instance()->setSoundEnabled(true);
        makeView();
    }

    // A new game from the registry, shown.
    void start() {
        // The cast gives null when the registry makes another kind of scene. The ASSERT then
        // leaves this helper but not the test that called it.
        scene = std::dynamic_pointer_cast<DozAvoScene>(BaseMenuScene::getSceneByType(kGameSetGameTypeDozAvo));
        ASSERT_TRUE(scene);
        show();
    }
    // A game that counts its over scenes, shown.
    void startCounting() {
        // The registry would build a plain scene, so the counting subclass is made and sized by
        // hand. Both pointers then hold the same object: scene for the shared helpers, counting
        // for the tally.
        counting = std::make_shared<CountingDozAvoScene>();
        ASSERT_TRUE(counting->initWithSize({kWidth, kHeight}));
        scene = counting;
        show();
    }
    // Presents the scene and runs one frame, so that it is on screen before the test touches it.
    // Sounds played on the way are dropped, and later counts start from zero.
    void show() {
        view->presentScene(scene);
        RunLoop::main().runFor(kFrame);
        sink->played.clear();
    }
    // The hint's play button pressed, and its panel gone.
    void play() {
        auto hint = scene->alertNode();
        ASSERT_TRUE(hint);
        ASSERT_EQ(hint->nodes().size(), 1u);
        // The hint must have exactly one node to press, which the size check before this makes
        // sure of. The half second after the tap lets the panel close, and the road is already
        // moving in that time, so tests begin with the layer scrolled.
        tapNode(hint->nodes().front());
        RunLoop::main().runFor(0.5);
        sink->played.clear();
    }

    // Scene points to window points.
    static CGPoint toWindow(CGPoint p) { return CGPointMake(p.x, kHeight - p.y); }
    // Touch points are in window coordinates with y down, scene points have y up. The halves use
    // their middles, a quarter and three quarters of the width, well away from the dividing line.
    static CGPoint leftHalf() { return toWindow(CGPointMake(kWidth / 4, kHeight / 2)); }
    static CGPoint rightHalf() { return toWindow(CGPointMake(3 * kWidth / 4, kHeight / 2)); }

    // The lane centres of the car record, in the scene.
    CGPoint lane(long index) const {
        // Taken from the same record the scene uses, so the expected positions follow the layout
        // instead of fixed numbers. Lanes 0 and 1 are the red car's, 2 and 3 the blue car's.
        return scene->getPointWithCGRect(DozAvoScene::columnFrame(scene->carInfo(), index));
    }

    // Falling items of the kind (circle or obstacle), drawing pairs until there are `count`.
    std::vector<std::shared_ptr<SKNode>> items(bool award, std::size_t count) {
        // Kinds are drawn at random, so the layer is searched again after every drawn pair until
        // enough of the wanted kind are there. The bound of 50 pairs keeps a broken draw from
        // looping forever.
        std::vector<std::shared_ptr<SKNode>> found;
        for (int pair = 0; pair < 50; ++pair) {
            found.clear();
            for (const auto& child : scene->bgLayer()->children())
                if (child->name() == DozAvoScene::kItemName && DozAvoScene::isAward(*child) == award)
                    found.push_back(child);
            if (found.size() >= count) break;
            scene->drawObstacle();
        }
        // Cuts the list to exactly the number asked for, in the layer's child order. If the draws
        // gave too few, the rest are null pointers.
        found.resize(count);
        return found;
    }
    // Puts an item of the layer at a scene point.
    void place(const std::shared_ptr<SKNode>& item, CGPoint scenePoint) {
        // An item's position is relative to the layer, which scrolls down as the game runs, so a
        // scene point has to be converted at the time of placing.
        item->setPosition(scene->bgLayer()->convertPointFromNode(scenePoint, *scene));
    }
    // Moves an item of the layer so that its top is at the bottom of the red car: it has got past.
    void putPastTheCars(const std::shared_ptr<SKNode>& item) {
        const auto& car = scene->redCar();
        const double bottom = car->position().y - car->size().height / 2;
        // With a car at y 100 and 60 high the bottom is 70; an item 40 high goes to y 49, its top
        // at 69, one point clear. The item's x in the layer is passed as a scene x, which is right
        // because the road moves along y.
        place(item, CGPointMake(item->position().x, bottom - item->frame().size.height / 2 - 1));
    }

    std::shared_ptr<OverSceneV2> overScene() const {
        // Null as long as the view still shows the game.
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }
    int played(const std::string& name) const {
        return int(std::count(sink->played.begin(), sink->played.end(), name));
    }

    std::shared_ptr<DozAvoScene> scene;
    // Set by startCounting() alone; null in tests that use start().
    std::shared_ptr<CountingDozAvoScene> counting;
};

} // namespace

TEST_F(DozAvoSceneTest, TheHintHoldsTheRoadAndTheCarsUntilPlay) {
    start();
    EXPECT_EQ(scene->type(), 29);
    EXPECT_EQ(scene->score(), 0);
    EXPECT_EQ(scene->fontName(), "");
    EXPECT_EQ(scene->scoreLabel()->text(), "0");
    auto hint = scene->alertNode();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->name(), DozAvoScene::kHintName);
    // Raw touches need the multiple touch setting checked next, since both cars can be steered at
    // the same moment.
    EXPECT_TRUE(view->gestureRecognizers().empty()) << "the scene reads raw touches";
    EXPECT_TRUE(view->isMultipleTouchEnabled());

    // Red in lane 0 (its left), blue in lane 3 (its right), each trailing its exhaust.
    EXPECT_EQ(scene->redCar()->position(), lane(0));
    EXPECT_EQ(scene->blueCar()->position(), lane(3));
    EXPECT_TRUE(DozAvoScene::isLeft(*scene->redCar()));
    EXPECT_FALSE(DozAvoScene::isLeft(*scene->blueCar()));
    for (const auto& car : {scene->redCar(), scene->blueCar()}) {
        int emitters = 0;
        // The exhaust hangs on the car itself, so it is looked for among the car's own children.
        for (const auto& child : car->children())
            emitters += std::dynamic_pointer_cast<SKEmitterNode>(child) ? 1 : 0;
        EXPECT_EQ(emitters, 1);
    }

    // Touches on either half, and a second of frames: nothing moves.
    const double lastHeight = scene->lastHeight();
    window->tapAt(leftHalf());
    window->tapAt(rightHalf(), 1);
    RunLoop::main().runFor(1.0);
    EXPECT_EQ(scene->redCar()->position(), lane(0));
    EXPECT_EQ(scene->blueCar()->position(), lane(3));
    EXPECT_EQ(scene->bgLayer()->position(), CGPointZero);
    // An unchanged height means that no new pairs were laid out while the hint was up.
    EXPECT_EQ(scene->lastHeight(), lastHeight);
    EXPECT_FALSE(scene->isGameStart());

    play();
    EXPECT_TRUE(scene->isGameStart());
    EXPECT_FALSE(scene->hasTopNode());
    EXPECT_EQ(hint->parent(), nullptr) << "closed and removed";
    // The layer goes down, to negative y, which brings the items towards the cars. The half second
    // in play() is enough to see it.
    EXPECT_LT(scene->bgLayer()->position().y, 0) << "the road moves";
}

TEST_F(DozAvoSceneTest, TouchesChangeLanesAtTouchDown) {
    struct Row {
        const char* name;
        std::function<void(UIWindow&, const DozAvoScene&)> touch;
        // The lanes expected once the cars have settled: red 0 or 1, blue 2 or 3.
        long red, blue;
    };
    const std::vector<Row> rows = {
        {"one touch on the left half", [](UIWindow& w, const DozAvoScene&) { w.tapAt(leftHalf()); }, 1, 3},
        {"one touch on the right half", [](UIWindow& w, const DozAvoScene&) { w.tapAt(rightHalf()); }, 0, 2},
        {"two touches on the left half bring the red car back",
         [](UIWindow& w, const DozAvoScene&) {
             w.tapAt(leftHalf());
             // A tenth of a second is shorter than a lane change, so the second touch reaches the
             // car while it is still between lanes.
             RunLoop::main().runFor(0.1);
             w.tapAt(leftHalf());
         },
         0, 3},
        {"a touch on the red car itself",
         [](UIWindow& w, const DozAvoScene& s) { w.tapAt(toWindow(s.redCar()->position())); }, 1, 3},
        {"a two-touch set on both halves moves both cars",
         [](UIWindow& w, const DozAvoScene&) {
             // Both touches begin in one delivery, under separate ids. Handling just one touch of
             // a set would leave one of the cars in its lane.
             w.sendTouches({{0, UITouchPhase::Began, leftHalf()}, {1, UITouchPhase::Began, rightHalf()}});
             w.sendTouches({{0, UITouchPhase::Ended, leftHalf()}, {1, UITouchPhase::Ended, rightHalf()}});
         },
         1, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row gets a new game, so the lanes always start from 0 and 3 and no row depends on
        // the one before.
        start();
        play();
        row.touch(*window, *scene);
        RunLoop::main().runFor(0.5);
        EXPECT_EQ(scene->redCar()->position(), lane(row.red));
        EXPECT_EQ(scene->blueCar()->position(), lane(row.blue));
        EXPECT_EQ(DozAvoScene::isLeft(*scene->redCar()), row.red == 0);
        // The left lane of the blue pair is 2, as 0 is for the red pair.
        EXPECT_EQ(DozAvoScene::isLeft(*scene->blueCar()), row.blue == 2);
        EXPECT_NEAR(scene->redCar()->zRotation(), 0, 1e-9) << "the tilt comes back";
    }
}

TEST_F(DozAvoSceneTest, ALaneChangeTiltsTheCarAwayFromItsWay) {
    start();
    play();
    window->sendTouches({{0, UITouchPhase::Began, leftHalf()}});
    // Part of the way through the change: -pi/6 is about -0.524, so a rotation below -0.4 means
    // over three quarters of the full tilt, while x is still strictly between the two lanes.
    RunLoop::main().runFor(0.15);
    // Heading right: tilted clockwise, towards -pi/6, on the way.
    EXPECT_LT(scene->redCar()->zRotation(), -0.4);
    EXPECT_GT(scene->redCar()->position().x, lane(0).x);
    EXPECT_LT(scene->redCar()->position().x, lane(1).x);
    // A touch during the change turns it back at once.
    window->sendTouches({{0, UITouchPhase::Ended, leftHalf()}});
    window->sendTouches({{0, UITouchPhase::Began, leftHalf()}});
    // No frame has run since the touch, so the side is switched by the touch itself and not when
    // the car arrives.
    EXPECT_TRUE(DozAvoScene::isLeft(*scene->redCar()));
    RunLoop::main().runFor(0.5);
    EXPECT_EQ(scene->redCar()->position(), lane(0));
    window->sendTouches({{0, UITouchPhase::Ended, leftHalf()}});
}

TEST_F(DozAvoSceneTest, TheRoadSpeedsUpWithTheScoreAndStopsAt1005) {
    start();
    play();
    struct Row {
        std::int64_t score;
        double speed;
    };
    // The speed is 500 plus 5 for each point, up to 1005. A score of 20 gives 600, and 101 gives
    // 500 + 505 = 1005, exactly the limit; 150 would give 1250 without it.
    for (const Row& row :
         {Row{0, 500}, Row{20, 600}, Row{100, 1000}, Row{101, 1005}, Row{150, 1005}, Row{300, 1005}}) {
        SCOPED_TRACE(row.score);
        scene->setScore(row.score);
        const double before = scene->bgLayer()->position().y;
        RunLoop::main().runFor(kFrame);
        EXPECT_EQ(scene->currentSpeed(), row.speed);
        // The distance covered in one frame has to agree with the reported speed. At 500 that is
        // 8.33 points, with 5 % or about 0.42 allowed either way.
        EXPECT_NEAR(before - scene->bgLayer()->position().y, row.speed * kFrame, row.speed * kFrame * 0.05);
    }
}

TEST_F(DozAvoSceneTest, ItemsAreGeneratedTwoScreensAheadInPairs) {
    start();
    play();
    RunLoop::main().runFor(3);
    const double screen = UIScreen::mainScreen().bounds().size.height;
    // The last height is kept in the layer's coordinates; converted to the scene it tells how far
    // above the scene's bottom the laid-out road reaches now.
    const double ahead =
        scene->convertPointFromNode(CGPointMake(0, scene->lastHeight()), *scene->bgLayer()).y;
    EXPECT_GE(ahead, 2 * screen);
    // On a screen 700 points high the road would have to reach at least 1400 and less than 1830,
    // so the overshoot stays under 430 points.
    EXPECT_LT(ahead, 2 * screen + 430) << "one pair a frame, no more than needed";
    // Every item stands in its half's columns, a circle or an obstacle of its half's colour.
    for (const auto& child : scene->bgLayer()->children()) {
        if (child->name() != DozAvoScene::kItemName) continue;
        const bool right = child->position().x > kWidth / 2;
        const std::string image = child->userData().at(DozAvoScene::kImageNameKey).asString();
        EXPECT_NE(image.find(right ? "blue" : "red"), std::string::npos) << image;
        EXPECT_NE(image.find(DozAvoScene::isAward(*child) ? "circle" : "obstacle"), std::string::npos);
        ASSERT_TRUE(child->physicsBody());
        EXPECT_EQ(child->physicsBody()->categoryBitMask(), DozAvoScene::kItemCategory);
        // Without the car's bit in its collision mask, an item is not pushed by a car it touches;
        // the meeting is handled as a contact.
        EXPECT_EQ(child->physicsBody()->collisionBitMask() & DozAvoScene::kCarCategory, 0u);
    }
}

TEST_F(DozAvoSceneTest, ACircleTakenScoresWithItsSound) {
    start();
    play();
    auto circle = items(true, 1).front();
    // The drawn circle may belong to either half, so it is put on the car of its own colour.
    const bool right = circle->position().x > kWidth / 2;
    place(circle, (right ? scene->blueCar() : scene->redCar())->position());
    // A few frames give the physics step time to find the overlap and report it.
    RunLoop::main().runFor(3 * kFrame);
    EXPECT_EQ(scene->score(), 1);
    EXPECT_EQ(scene->scoreLabel()->text(), "1");
    // The test's own pointer keeps the node alive after it leaves the layer, so its parent can
    // still be asked for.
    EXPECT_EQ(circle->parent(), nullptr);
    EXPECT_EQ(played(DozAvoScene::kScoreSound), 1);
    EXPECT_FALSE(scene->isGameOver());
}

TEST_F(DozAvoSceneTest, AnObstacleEndsTheGameAfterASecondWithABurst) {
    // The stored best is below the 3 points this game will have, so the end must replace it.
    BaseGameSetSharedObject::instance()->setScore(2, "DozAvos");
    startCounting();
    play();
    scene->setScore(3);
    auto obstacle = items(false, 1).front();
    const bool right = obstacle->position().x > kWidth / 2;
    place(obstacle, (right ? scene->blueCar() : scene->redCar())->position());
    RunLoop::main().runFor(3 * kFrame);
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_EQ(obstacle->parent(), nullptr);
    EXPECT_EQ(played(DozAvoScene::kDieSound), 1);
    // The cars' exhausts are children of the cars, so an emitter directly in the layer is the
    // burst.
    int bursts = 0;
    for (const auto& child : scene->bgLayer()->children())
        bursts += std::dynamic_pointer_cast<SKEmitterNode>(child) ? 1 : 0;
    EXPECT_EQ(bursts, 1);

    // The road has stopped and lanes stay.
    const CGPoint layer = scene->bgLayer()->position();
    window->tapAt(leftHalf());
    RunLoop::main().runFor(0.5);
    EXPECT_EQ(scene->bgLayer()->position(), layer);
    EXPECT_EQ(scene->redCar()->position(), lane(0));
    EXPECT_EQ(view->scene(), scene);
    // With the three frames and the half second before, about 1.15 s have passed since the
    // obstacle was placed, just over the one second wait.
    RunLoop::main().runFor(0.6);
    ASSERT_TRUE(overScene());
    EXPECT_EQ(overScene()->score(), 3);
    EXPECT_EQ(BaseGameSetSharedObject::instance()->scoreForKey("DozAvos"), 3);
    EXPECT_EQ(counting->overScenes, 1);
}

TEST_F(DozAvoSceneTest, MissedCirclesBlinkAndEndTheGameOnceWithoutASound) {
    // The stored best is above this game's score of 0, so the end must leave it as it is.
    BaseGameSetSharedObject::instance()->setScore(7, "DozAvos");
    startCounting();
    play();
    // Two circles past the cars in the same frame.
    for (const auto& circle : items(true, 2))
        putPastTheCars(circle);
    // Both circles are found past the cars in this one frame, so the second is met when the first
    // has already ended the game.
    RunLoop::main().runFor(kFrame);
    EXPECT_TRUE(scene->isGameOver());
    int blinking = 0;
    for (const auto& child : scene->bgLayer()->children())
        blinking += child->hasActions() ? 1 : 0;
    EXPECT_EQ(blinking, 1) << "the first missed circle blinks";
    RunLoop::main().runFor(0.3);
    RunLoop::main().runFor(1.1);
    EXPECT_EQ(view->scene(), scene) << "1.5 s of blinking first";
    // The waits so far add up to about 1.42 s, short of the 1.5 s; this brings them to about 1.62
    // s.
    RunLoop::main().runFor(0.2);
    ASSERT_TRUE(overScene());
    EXPECT_EQ(counting->overScenes, 1);
    EXPECT_EQ(BaseGameSetSharedObject::instance()->scoreForKey("DozAvos"), 7) << "not higher: kept";
    // Neither count can be negative, so a sum of zero means that neither sound was played.
    EXPECT_EQ(played(DozAvoScene::kScoreSound) + played(DozAvoScene::kDieSound), 0);
}

TEST_F(DozAvoSceneTest, NothingScoresOrEndsAgainAfterTheEnd) {
    startCounting();
    play();
    // Both items are fetched while the game still runs, since the test needs them in the layer at
    // the end.
    auto obstacle = items(false, 1).front();
    auto circle = items(true, 1).front();
    // Ends the game directly, without waiting for a contact, so that the calls below all come
    // after the end.
    scene->fail(obstacle);
    // What the physics step or the frame loop may still report.
    auto contact = std::make_shared<SKPhysicsContact>(scene->redCar()->physicsBody(), circle->physicsBody(),
                                                      CGPointZero, CGVector{0, 1}, 0);
    // These four calls are the ways to score or to end a game: a contact, a circle taken, a circle
    // missed and the end itself. After the end they must leave the score, the circle and the
    // sounds alone.
    scene->didBeginContact(contact);
    scene->pass(circle);
    scene->fallOutWithNode(circle);
    scene->onGameOver();
    EXPECT_EQ(scene->score(), 0);
    EXPECT_EQ(circle->parent(), scene->bgLayer());
    EXPECT_EQ(played(DozAvoScene::kScoreSound), 0);
    // Two seconds outlast both the one second after a crash and the 1.5 s of blinking, so a second
    // end started by any of the calls would have been counted by now.
    RunLoop::main().runFor(2);
    EXPECT_EQ(counting->overScenes, 1);
}

} // namespace dozavoscenetest
