// ZovorIvi on the manual clock, built through the scene registry at the stored level: the first level, the
// clamped level, firing and the blue circle, white and black hits, the pass rule of the stored level, the
// balls and rings halting at a level's end, the last level's message and the way home, the turning
// directions, the layout of the largest level on every canvas, and a bundle without the level file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>

#include "GameSetTestSupport.h"
#include "ZovorIviPlayer.h"
#include "engine/TavikSectorNode.h"
#include "engine/TavikTextAreaNode.h"
#include "foundation/UIDeviceHardware.h"
#include "gameset/games/ZovorIvi/ZovorIviConfig.h"
#include "gameset/games/ZovorIvi/ZovorIviScene.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/ui/UIScreen.h"
#include "support/LogCapture.h"

namespace zovoriviscenetest {

using namespace gamesettest;

namespace {

constexpr double kPi = std::numbers::pi;
// One frame of the manual clock. The helpers run it after presenting a scene or tapping, so the
// scene has taken in the change before a test looks at it.
constexpr double kFrame = 1.0 / 60;
constexpr const char* kName = "ZovorIvi";

class ZovorIviSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
    }

    // The score kept under the game's name is a level index counted from 0, so it is one less than
    // the number on the label.
    std::int64_t storedLevel() const { return BaseGameSetSharedObject::instance()->scoreForKey(kName); }

    // A new game through the registry at the stored best, shown.
    void start(std::int64_t stored) {
        // The stored score has to be set before the registry builds the scene, because that scene
        // opens at the level it finds stored.
        BaseGameSetSharedObject::instance()->setScore(stored, kName);
        scene =
            std::dynamic_pointer_cast<ZovorIviScene>(BaseMenuScene::getSceneByType(kGameSetGameTypeZovorIvi));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
        RunLoop::main().runFor(kFrame);
    }

    // A scene of that level shown, whatever the stored best.
    void startAtLevel(std::int64_t level) {
        // Going round the registry lets the level differ from the stored best, which is needed to
        // replay a level below it.
        scene = std::make_shared<ZovorIviScene>();
        ASSERT_TRUE(scene->initWithSize(UIScreen::mainScreen().bounds().size, level));
        view->presentScene(scene);
        RunLoop::main().runFor(kFrame);
    }

    void touchAt(CGPoint scenePoint) {
        // Scene y runs upwards and window y downwards, so the point is flipped before the tap.
        window->tapAt(CGPointMake(scenePoint.x, kHeight - scenePoint.y));
        RunLoop::main().runFor(kFrame);
    }

    // A point just outside the blue circle's frame (below or above it) on the line from the centre at
    // `angle`, which must point downwards or upwards enough to stay on the screen.
    CGPoint pointAtAngle(double angle) const {
        // The height is fixed 10 points outside the frame, and x follows from the slope as (y -
        // centre.y) * cot(angle). At -60 degrees with y 200 below the centre, x lies about 115
        // points to the right; at -90 degrees it is the centre's own x. Near 0 or 180 degrees the
        // sine nears zero and x runs off the screen.
        const CGRect blue = scene->blueCircle()->calculateAccumulatedFrame();
        const CGPoint centre = scene->centre();
        const double y = std::sin(angle) < 0 ? CGRectGetMinY(blue) - 10 : CGRectGetMaxY(blue) + 10;
        return CGPointMake(centre.x + (y - centre.y) * std::cos(angle) / std::sin(angle), y);
    }

    // Knocks out every segment of the board (or every white one), as earlier balls would have.
    void clearBoard(bool keepBlack = false) {
        for (const auto& segment : scene->segments())
            if (!keepBlack || segment->physicsBody()->categoryBitMask() != ZovorIviScene::kBlackCategory)
                segment->removeFromParent();
    }

    static bool isBlack(const SKNode& segment) {
        return segment.physicsBody()->categoryBitMask() == ZovorIviScene::kBlackCategory;
    }

    // The segment's angles in the scene, from its start edge to its end edge.
    double startAngle(const SKNode& segment) const { return double(segment.zRotation()); }
    // Takes the segment count of the first listed ring, so it fits other rings only if they have
    // as many. Six segments give 60 degrees.
    double arc() const { return 2 * kPi / double(scene->segmentsData().front().numOfSegment); }

    // A segment of the stopped board whose middle points down or up within 40 degrees, white or black.
    std::shared_ptr<TavikSectorNode> segmentBelow(bool black) const {
        // The remainder brings the middle into -180 to 180 degrees, so the inner absolute value
        // treats up and down alike. With arcs of 60 degrees, a start of 240 has its middle at 270,
        // which becomes -90 and is taken; a start of 0 has its middle at 30, which is 60 away from
        // 90 and is passed over. The limit keeps pointAtAngle on the screen.
        for (const auto& segment : scene->segments()) {
            const double middle = std::remainder(startAngle(*segment) + arc() / 2, 2 * kPi);
            if (isBlack(*segment) == black && std::fabs(std::fabs(middle) - kPi / 2) < kPi * 40 / 180)
                return segment;
        }
        // Null when no segment of that colour points steeply enough, so callers assert the result
        // before aiming at it.
        return nullptr;
    }

    // Searches the whole list of played sounds, so it tells that a sound was played at some time,
    // not when or how often.
    bool played(const std::string& sound) const {
        return std::find(sink->played.begin(), sink->played.end(), sound) != sink->played.end();
    }

    // Keeps the started scene alive after the view has moved on, so a test can still question it
    // or compare it with the scene that followed.
    std::shared_ptr<ZovorIviScene> scene;
};

TEST_F(ZovorIviSceneTest, ANewPlayerStartsAtLevelZeroLabelledOne) {
    start(0);
    EXPECT_EQ(scene->type(), kGameSetGameTypeZovorIvi);
    EXPECT_EQ(scene->score(), 0);
    EXPECT_EQ(scene->currentLevel(), 0);
    EXPECT_EQ(scene->fontName(), "ARBONNIE");
    ASSERT_TRUE(scene->scoreLabel());
    EXPECT_EQ(scene->scoreLabel()->text(), "1");
    EXPECT_EQ(scene->scoreLabel()->verticalAlignmentMode(), SKLabelVerticalAlignmentMode::Top);
    // A lower bound rather than an exact count, so levels can be added to the file without
    // breaking this test.
    EXPECT_GE(scene->totalLevel(), 30);
    // Level 1: one ring of six, one of them black.
    ASSERT_EQ(scene->segmentsData().size(), 1u);
    const auto segments = scene->segments();
    ASSERT_EQ(segments.size(), 6u);
    // isBlack is static, which is why the lambda needs no capture.
    EXPECT_EQ(std::count_if(segments.begin(), segments.end(), [](const auto& s) { return isBlack(*s); }), 1);
    for (const auto& segment : segments) {
        // Segments share the centre as their position, so zRotation alone says where one lies. The
        // angle helpers rest on this.
        EXPECT_EQ(segment->position(), scene->centre());
        // The contact mask makes a meeting with a ball reported, while the zero collision mask
        // keeps the physics from pushing the segment.
        EXPECT_EQ(segment->physicsBody()->contactTestBitMask(), ZovorIviScene::kShootCategory);
        EXPECT_EQ(segment->physicsBody()->collisionBitMask(), 0u);
    }
    EXPECT_TRUE(view->isMultipleTouchEnabled());
    EXPECT_TRUE(view->gestureRecognizers().empty()) << "the scene installs no recognizers";
}

TEST_F(ZovorIviSceneTest, AStoredLevelOutsideTheFileClampsWithAWarning) {
    struct Case {
        std::int64_t stored, level;
    };
    // Read from the file, so the upper case lies beyond the end however many levels there are.
    const std::int64_t last = ZovorIviConfig::totalLevel() - 1;
    for (const Case& c : {Case{last + 5, last}, Case{-2, 0}}) {
        SCOPED_TRACE(c.stored);
        // A fresh capture for each case, so the warning of the first cannot satisfy the check of
        // the second.
        LogCapture log;
        start(c.stored);
        EXPECT_EQ(scene->score(), c.level);
        EXPECT_EQ(scene->scoreLabel()->text(), std::to_string(c.level + 1));
        EXPECT_TRUE(log.contains("is outside 0...", LogFlagWarning));
        EXPECT_FALSE(scene->segments().empty());
    }
}

TEST_F(ZovorIviSceneTest, ATouchInsideTheBlueCircleFiresNothingAndOneOutsideFiresAt300PointsASecond) {
    start(0);
    const CGRect blue = scene->blueCircle()->calculateAccumulatedFrame();
    // The frame's corner lies outside the circle but inside its frame.
    touchAt(CGPointMake(CGRectGetMinX(blue) + 4, CGRectGetMinY(blue) + 4));
    // The frame decides, not the disc. With a radius of 100 the touched corner is 96 points away
    // on both axes, about 136 from the centre and so outside the circle, yet it must not fire.
    EXPECT_TRUE(scene->shootCircles().empty());
    EXPECT_FALSE(played("jump.wav"));

    const CGPoint from = pointAtAngle(-kPi / 2);
    touchAt(from);
    ASSERT_EQ(scene->shootCircles().size(), 1u);
    EXPECT_TRUE(played("jump.wav"));
    const auto ball = scene->shootCircles().front();
    // Measured after the frame that touchAt runs, so the start of the flight does not enter the
    // speed.
    const double before =
        std::hypot(ball->position().x - scene->centre().x, ball->position().y - scene->centre().y);
    RunLoop::main().runFor(0.25);
    const double after =
        std::hypot(ball->position().x - scene->centre().x, ball->position().y - scene->centre().y);
    // 300 points a second for 0.25 s is 75 points. One frame covers 5 points, so the tolerance of
    // 0.5 would show a single frame too many or too few.
    EXPECT_NEAR(before - after, 75, 0.5);
    EXPECT_NEAR(ball->position().x, scene->centre().x, 1e-6) << "straight at the centre";
}

TEST_F(ZovorIviSceneTest, ABallOnAWhiteSegmentRemovesExactlyItAndItselfAndTheGapLetsTheNextThrough) {
    start(0);
    // The rings must stand still before a target is picked, since the aim is worked out once and
    // used for both balls.
    scene->removeChildrenActions();
    auto target = segmentBelow(false);
    ASSERT_TRUE(target);
    // zRotation is the start edge, so half an arc more is the middle, the farthest a ball can be
    // from both neighbours.
    const double aim = startAngle(*target) + arc() / 2;
    touchAt(pointAtAngle(aim));
    RunLoop::main().runFor(1.5);
    EXPECT_FALSE(target->parent());
    EXPECT_EQ(scene->segments().size(), 5u);
    EXPECT_TRUE(scene->shootCircles().empty()) << "the ball is spent";
    EXPECT_TRUE(played("get.wav"));
    EXPECT_FALSE(scene->isGameOver());

    // Through the gap to the red disc: the level is passed.
    touchAt(pointAtAngle(aim));
    RunLoop::main().runFor(1.5);
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_EQ(scene->segments().size(), 5u);
    // Despite its name this sound goes with passing the level; the black segment's sound is
    // dead.wav.
    EXPECT_TRUE(played("dovodeDove-lose.wav"));
}

TEST_F(ZovorIviSceneTest, ABallOnTheEdgeBetweenTwoWhiteSegmentsRemovesOneOfThem) {
    start(0);
    scene->removeChildrenActions();
    // The edge between two white segments pointing down: both bodies meet the ball in the same step.
    std::shared_ptr<TavikSectorNode> edge;
    // Looks for a white segment whose end edge is within 45 degrees of straight down. With arcs of
    // 60 degrees, a start of 210 ends at 270, which becomes -90 and fits exactly. The neighbour is
    // the segment whose start equals that end; comparing through the remainder also matches angles
    // that differ by a full turn.
    for (const auto& segment : scene->segments()) {
        const double end = std::remainder(startAngle(*segment) + arc(), 2 * kPi);
        if (!isBlack(*segment) && std::fabs(end + kPi / 2) < kPi / 4) {
            bool nextWhite = true;
            for (const auto& other : scene->segments())
                if (std::fabs(std::remainder(startAngle(*other) - (end), 2 * kPi)) < 1e-6)
                    nextWhite = !isBlack(*other);
            if (nextWhite) edge = segment;
        }
    }
    ASSERT_TRUE(edge);
    touchAt(pointAtAngle(startAngle(*edge) + arc()));
    RunLoop::main().runFor(1.5);
    // Five and not four: the first contact spends the ball, so the second contact of the same step
    // must find nothing left to do.
    EXPECT_EQ(scene->segments().size(), 5u);
    EXPECT_TRUE(scene->shootCircles().empty());
    EXPECT_FALSE(scene->isGameOver());
}

TEST_F(ZovorIviSceneTest, ContactsOfRemovedNodesOtherPairsAndContactsAfterTheEndChangeNothing) {
    start(0);
    scene->removeChildrenActions();
    // Contacts are built by hand and passed straight to didBeginContact, which lets the test
    // choose orders that a real flight would seldom give. The clock stands still from the first of
    // them to the last, so the flying ball meets nothing by itself in between.
    const auto contact = [](const std::shared_ptr<SKNode>& a, const std::shared_ptr<SKNode>& b) {
        return std::make_shared<SKPhysicsContact>(a->physicsBody(), b->physicsBody(), a->position(),
                                                  CGVectorMake(0, 1), 0);
    };
    auto black = segmentBelow(true);
    auto white = segmentBelow(false);
    ASSERT_TRUE(black && white);
    touchAt(pointAtAngle(-kPi / 2));
    ASSERT_EQ(scene->shootCircles().size(), 1u);
    const auto ball = scene->shootCircles().front();

    LogCapture log;
    // Neither node is a ball, so the pair is only logged. The text must match the scene's own
    // spelling.
    scene->didBeginContact(contact(white, scene->redCircle()));
    EXPECT_TRUE(log.contains("Unknow collision", LogFlagInfo));
    // A segment an earlier contact of the step knocked out takes no second ball.
    white->removeFromParent();
    scene->didBeginContact(contact(ball, white));
    EXPECT_TRUE(ball->parent());
    // A spent ball ends nothing.
    auto spent = scene->drawShootCircle();
    spent->removeFromParent();
    scene->didBeginContact(contact(spent, black));
    EXPECT_FALSE(scene->isGameOver());
    // The one missing segment is the white one taken out by hand above; the contacts removed none.
    EXPECT_EQ(scene->segments().size(), 5u);

    // Once the ball has reached the red disc, a black contact is too late.
    scene->didBeginContact(contact(ball, scene->redCircle()));
    ASSERT_TRUE(scene->isGameOver());
    scene->didBeginContact(contact(ball, black));
    // The over scene comes less than a second after a black hit, so this wait is long enough for
    // it to appear if the late contact had counted.
    RunLoop::main().runFor(1.0);
    EXPECT_FALSE(played("dead.wav"));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZovorIviScene>(view->scene()))
        << "the next level, not the over scene";
}

TEST_F(ZovorIviSceneTest, PassingStoresTheNextLevelOnlyFromTheStoredBestAndOpensTheNextLevel) {
    struct Case {
        std::int64_t best, level, storedAfter;
    };
    // The first two cases pass the stored best and move it up by one. The third replays level 2
    // under a best of 5, which must neither rise nor fall to 3.
    for (const Case& c : {Case{0, 0, 1}, Case{3, 3, 4}, Case{5, 2, 5}}) {
        SCOPED_TRACE(c.level);
        BaseGameSetSharedObject::instance()->setScore(c.best, kName);
        startAtLevel(c.level);
        clearBoard();
        touchAt(pointAtAngle(-kPi / 2));
        RunLoop::main().runFor(1.0);
        ASSERT_TRUE(scene->isGameOver());
        EXPECT_EQ(storedLevel(), c.storedAfter);
        EXPECT_TRUE(scene->blueCircle()->hasActions()) << "the blue circle grows";
        EXPECT_EQ(view->scene(), scene);
        RunLoop::main().runFor(0.8);
        auto next = std::dynamic_pointer_cast<ZovorIviScene>(view->scene());
        // The finished scene has the same type as the next one, so the cast alone proves nothing
        // and the pointers are compared too.
        ASSERT_TRUE(next && next != scene);
        // The next level follows the one played, not the stored best: after level 2 with a best of
        // 5 comes index 3, labelled 4.
        EXPECT_EQ(next->score(), c.level + 1);
        EXPECT_EQ(next->scoreLabel()->text(), std::to_string(c.level + 2));
        EXPECT_FALSE(next->isGameOver());
        // A leaving scene switches multiple touch off and an arriving one switches it on, so this
        // fails if the old scene has the last word in the hand-over.
        EXPECT_TRUE(view->isMultipleTouchEnabled());
    }
}

TEST_F(ZovorIviSceneTest, BallsInFlightAndRingsHaltWhenALevelEnds) {
    start(0);
    // The black segment is kept so that a ring is left whose halt can be measured below.
    clearBoard(true);
    const CGPoint below = pointAtAngle(-kPi / 2);
    const CGPoint above = pointAtAngle(kPi / 2);
    // Both paths clear of the black segment for the whole flight.
    for (int frame = 0; frame < 60 * 10; ++frame) {
        // The rings are left turning, as their halt is under test, so the shots wait for a moment
        // when both are predicted to pass. The margin of 4 points widens the ball in the
        // prediction to cover small differences in timing.
        if (zovoriviplayer::outcomeOfShot(*scene, below, 4) == zovoriviplayer::Outcome::Pass &&
            zovoriviplayer::outcomeOfShot(*scene, above, 4) == zovoriviplayer::Outcome::Pass)
            break;
        RunLoop::main().runFor(kFrame);
    }
    touchAt(below);
    // touchAt runs a frame, so this ball starts one frame after the first and is still flying when
    // the first reaches the disc.
    touchAt(above);
    ASSERT_EQ(scene->shootCircles().size(), 2u);
    // Stepping frame by frame stops at the very frame in which the level ends, so the positions
    // read next are those at the halt. The limit of 120 frames is 2 seconds.
    for (int frame = 0; frame < 120 && !scene->isGameOver(); ++frame)
        RunLoop::main().runFor(kFrame);
    ASSERT_TRUE(scene->isGameOver());
    const auto late = scene->shootCircles().back();
    const CGPoint halted = late->position();
    const double turned = scene->segments().front()->zRotation();
    RunLoop::main().runFor(0.5);
    // Compared without a tolerance, because a halted ball must not move at all.
    EXPECT_EQ(late->position(), halted);
    EXPECT_EQ(scene->segments().front()->zRotation(), turned);
    EXPECT_GT(std::hypot(halted.x - scene->centre().x, halted.y - scene->centre().y), scene->redRadius());
    touchAt(below);
    // The count stays at two because passing leaves the balls in the scene, unlike a hit on a
    // segment, which removes the ball.
    EXPECT_EQ(scene->shootCircles().size(), 2u) << "nothing fires once the level has ended";
}

TEST_F(ZovorIviSceneTest, ABlackSegmentEndsTheGameWithTheOverSceneAtTheLevelIndex) {
    start(2);
    scene->removeChildrenActions();
    auto black = segmentBelow(true);
    ASSERT_TRUE(black) << "level 3's black segment points up at rest";
    touchAt(pointAtAngle(startAngle(*black) + arc() / 2));
    for (int frame = 0; frame < 120 && !scene->isGameOver(); ++frame)
        RunLoop::main().runFor(kFrame);
    ASSERT_TRUE(scene->isGameOver());
    EXPECT_TRUE(scene->shootCircles().empty()) << "the ball is removed";
    EXPECT_TRUE(black->parent()) << "the black segment stays";
    // Delays count from the frame in which the game ended: the growth is checked at 0.4 s and the
    // over scene at 0.85 s.
    RunLoop::main().runFor(0.4);
    EXPECT_TRUE(played("dead.wav"));
    EXPECT_GT(scene->redCircle()->xScale(), 10) << "the red disc grows over the screen";
    RunLoop::main().runFor(0.45);
    auto over = std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    ASSERT_TRUE(over);
    // The over scene receives the index 2, not the label's 3, and losing leaves the stored level
    // as it was.
    EXPECT_EQ(over->score(), 2);
    EXPECT_EQ(storedLevel(), 2);
    EXPECT_FALSE(view->isMultipleTouchEnabled()) << "off again when the scene leaves";
}

TEST_F(ZovorIviSceneTest, PassingTheLastLevelShowsTheMessageThenGoesHomeWithoutTheOverScene) {
    auto host = std::make_shared<HomeHost>();
    BaseGameSetSharedObject::instance()->setDelegate(host);
    const std::int64_t last = ZovorIviConfig::totalLevel() - 1;
    // At the stored best, and replayed below a stored best from a longer file: nothing is stored either way.
    for (const std::int64_t best : {last, last + 8}) {
        SCOPED_TRACE(best);
        host->homes = 0;
        start(best);
        ASSERT_EQ(scene->score(), last);
        clearBoard();
        touchAt(pointAtAngle(-kPi / 2));
        for (int frame = 0; frame < 120 && !scene->isGameOver(); ++frame)
            RunLoop::main().runFor(kFrame);
        ASSERT_TRUE(scene->isGameOver());
        EXPECT_TRUE(scene->hasTopNode()) << "the message";
        EXPECT_EQ(storedLevel(), best);
        // Together with the next wait this places the way home between 4.3 and 4.6 s after the
        // level ended.
        RunLoop::main().runFor(4.3);
        EXPECT_EQ(host->homes, 0);
        RunLoop::main().runFor(0.3);
        EXPECT_EQ(host->homes, 1);
        EXPECT_FALSE(std::dynamic_pointer_cast<OverSceneV2>(view->scene()));
        EXPECT_EQ(storedLevel(), best);
    }
    // The shared object outlives the test, so the host is taken off it before it goes out of
    // scope.
    BaseGameSetSharedObject::instance()->setDelegate(nullptr);
}

TEST_F(ZovorIviSceneTest, EvenRingsTurnCounterClockwiseAndOddRingsClockwise) {
    start(3);
    ASSERT_EQ(scene->segmentsData().size(), 2u);
    std::map<std::size_t, std::pair<std::shared_ptr<SKNode>, double>> rings;
    // emplace ignores a key that is already there, so the map keeps the first segment met of each
    // ring together with its angle before the turn.
    for (const auto& segment : scene->segments())
        rings.emplace(ZovorIviScene::ringOfSegment(*segment), std::make_pair(segment, segment->zRotation()));
    ASSERT_EQ(rings.size(), 2u);
    RunLoop::main().runFor(0.5);
    for (const ZovorIviRing& ring : scene->segmentsData()) {
        SCOPED_TRACE(ring.index);
        const auto& [segment, before] = rings.at(ring.index);
        const double sign = ring.index % 2 == 0 ? 1 : -1;
        // A ring makes half a turn in its duration, so 0.5 s turns it by pi / duration * 0.5. A
        // duration of 3 would give about 0.52 radians, or 30 degrees; a positive angle is
        // counter-clockwise.
        EXPECT_NEAR(segment->zRotation() - before, sign * kPi / ring.duration * 0.5, 0.01);
    }
}

TEST_F(ZovorIviSceneTest, TheLargestLevelFitsInsideTheBlueCircleWithGapsForTheBallOnEveryCanvas) {
    // The level with the most rings.
    std::int64_t largest = 0;
    std::size_t most = 0;
    for (std::int64_t level = 0; level < ZovorIviConfig::totalLevel(); ++level) {
        const auto rings =
            ZovorIviConfig::ringsOfLevel(ZovorIviConfig::levelData()->array()[std::size_t(level)]);
        // The comma joins both assignments under the one condition. The strict comparison keeps
        // the first of several levels with equally many rings.
        if (rings.size() > most) most = rings.size(), largest = level;
    }
    for (const char* device : {"iphone6plus", "ipad", "iphone4"}) {
        SCOPED_TRACE(device);
        // The device has to change before startAtLevel, which takes the scene's size from the
        // screen.
        DeviceProfile::setCurrent(*DeviceProfile::named(device));
        UIDeviceHardware::resetForTesting();
        startAtLevel(largest);
        const CGRect blue = scene->blueCircle()->calculateAccumulatedFrame();
        // The node's own frame gives the circle's radius, while the accumulated frame above also
        // takes in its children and is the one touches are measured against.
        const double blueRadius = scene->blueCircle()->frame().size.width / 2;
        EXPECT_TRUE(CGRectContainsRect(CGRectMake(0, 0, scene->size().width, scene->size().height), blue));
        for (const ZovorIviRing& ring : scene->segmentsData()) {
            SCOPED_TRACE(ring.index);
            const double inner = scene->innerRadius(ring.index);
            EXPECT_LT(inner + scene->ringThickness(), blueRadius);
            // A knocked-out segment leaves room for the ball at the ring's inner edge.
            EXPECT_GT(2 * kPi * inner / double(ring.numOfSegment), 2 * scene->shootRadius() + 2);
        }
        // Room below and above the blue circle to touch.
        EXPECT_GT(CGRectGetMinY(blue), 20);
        // The 20 points leave space for the touches of pointAtAngle, 10 points outside the frame,
        // and of the scripted player, 12 points outside.
        EXPECT_LT(CGRectGetMaxY(blue), scene->size().height - 20);
    }
}

TEST_F(ZovorIviSceneTest, WithoutALevelFileTheSceneHasNoRingsAndTheFirstBallShowsTheFinishMessage) {
    // A bundle with everything but the level file, read before anything asks for the levels.
    const std::string bundle = root + "/bundle";
    // Works on a copy under the test's own root, so the real bundle keeps its level file for other
    // tests.
    std::filesystem::copy(TAVIK_BUNDLE_DIR, bundle, std::filesystem::copy_options::recursive);
    std::filesystem::remove(bundle + "/zovorIvi_level.plist");
    Bundle::mainBundle().setBundlePath(bundle);
    auto host = std::make_shared<HomeHost>();
    BaseGameSetSharedObject::instance()->setDelegate(host);
    // Opened before start, because the error is logged while the scene is being built.
    LogCapture log;
    start(0);
    EXPECT_TRUE(log.contains("No level file", LogFlagError));
    EXPECT_EQ(ZovorIviConfig::levelData(), nullptr);
    EXPECT_EQ(scene->totalLevel(), 0);
    EXPECT_TRUE(scene->segments().empty());
    // With no rings in the way the ball flies straight to the red disc, and as no level follows,
    // the scene ends as it does after the last level.
    touchAt(pointAtAngle(-kPi / 2));
    RunLoop::main().runFor(1.0);
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_TRUE(scene->hasTopNode());
    RunLoop::main().runFor(4.5);
    EXPECT_EQ(host->homes, 1);
    // Nothing may be stored here, since there is no level 1 to go on to.
    EXPECT_EQ(storedLevel(), 0);
    BaseGameSetSharedObject::instance()->setDelegate(nullptr);
}

} // namespace

} // namespace zovoriviscenetest
