// The colour wheel on the manual clock, built through the scene registry: the mode-and-skin table, the
// speed curve, the sector under the needle, the wheel's geometry, the first touch, scoring, both ways a
// game ends, and whole games played by a seeded scripted player to the over scene and replay.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GameSetTestSupport.h"
#include "engine/TavikSectorNode.h"
#include "foundation/UIInfo.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/RududAduvozEduze/RududAduvozEduzeScene.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKTexture.h"
#include "support/LogCapture.h"

namespace rududaduvozeduzescenetest {

using namespace gamesettest;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFrame = 1.0 / 60;

// Each test builds its scene with start() and then drives it by hand: touch() and runFor() move
// the clock, and offTarget() tells where the needle stands relative to the sector to hit. The view
// is made once per test, while start() may be called again for another type or skin.
class RududAduvozEduzeSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
    }

    // A new game of the type in the skin, shown.
    void start(GameSetGameType type, bool stickMan) {
        // The skin must be set before the registry is asked, since the scene takes its skin when
        // it is built and keeps it.
        BaseMenuScene::setUseStickManSkin(stickMan);
        // Presenting nothing first takes the previous game off the view, so a loop over several
        // games begins each one from an empty view.
        view->presentScene(nullptr);
        scene = std::dynamic_pointer_cast<RududAduvozEduzeScene>(BaseMenuScene::getSceneByType(type));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
        RunLoop::main().runFor(0.1);
    }

    void touch() {
        window->tapAt(CGPointMake(kWidth / 2, kHeight - 40));
        // One frame passes after the tap, so callers see the scene after it has handled the touch
        // and updated once.
        RunLoop::main().runFor(kFrame);
    }

    // How far the needle is from the middle of the target sector, in radians (−π ... π).
    double offTarget() const {
        const double centre = double(scene->colorIndex()) * scene->anglePerRotation();
        // Needle rotations grow without limit and may be negative, so whole turns are folded away.
        // With five sectors and target 4 the centre is 288°; a needle at −72° is −360° off, which
        // folds to 0.
        return std::remainder(scene->needle()->zRotation() - centre, 2 * kPi);
    }

    // Frames until the needle is within a quarter sector of the target's middle, then a tap there.
    ::testing::AssertionResult tapMidTarget() {
        // Gives up after ten seconds of game time. A target that passes untapped ends the game,
        // which is reported at once with its frame instead of as a timeout.
        for (int frame = 0; frame < 600; ++frame) {
            if (scene->isGameOver()) return ::testing::AssertionFailure() << "game over at frame " << frame;
            // A sector reaches half its angle to each side, so a quarter leaves room for the frame
            // that touch() runs. With five sectors the window is 36° wide, while 1.8π a second
            // moves the needle 5.4° a frame, so it cannot jump over the window.
            if (std::fabs(offTarget()) < scene->anglePerRotation() / 4) {
                const auto before = scene->score();
                touch();
                if (scene->score() != before + 1)
                    return ::testing::AssertionFailure() << "the tap did not score";
                return ::testing::AssertionSuccess();
            }
            RunLoop::main().runFor(kFrame);
        }
        return ::testing::AssertionFailure() << "the needle never reached the target";
    }

    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }

    // Keeps the order in which the sectors hang on the world node. The geometry test relies on
    // that order being the sector index.
    std::vector<std::shared_ptr<TavikSectorNode>> sectors() const {
        std::vector<std::shared_ptr<TavikSectorNode>> found;
        for (const auto& child : scene->worldNode()->children())
            if (auto sector = std::dynamic_pointer_cast<TavikSectorNode>(child)) found.push_back(sector);
        return found;
    }

    std::shared_ptr<RududAduvozEduzeScene> scene;
};

} // namespace

// Checks each pairing of type and skin against its row: the scene's own values first, then the
// speed at the start, just under the top-speed score, at it and well past it.
TEST_F(RududAduvozEduzeSceneTest, ModeAndSkinTable) {
    struct Row {
        GameSetGameType type;
        bool stickMan;
        std::int64_t sectors;
        double start, top; // multiples of π
        std::int64_t topScore;
        const char* background;
        const char* needle;
    };
    // The sector count depends on both columns: type 2 has five sectors with the needle but four
    // with the stick man.
    const Row rows[] = {
        {1, true, 4, 1.2, 2.0, 30, "play-stick-bg", "play-stick-matchman"},
        {1, false, 4, 1.3, 2.0, 30, "play-bg", "play-color-needle"},
        {2, true, 4, 1.3, 1.8, 40, "play-stick-bg", "play-stick-matchman"},
        {2, false, 5, 1.2, 1.8, 40, "play-bg", "play-color-needle"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << (row.stickMan ? " stick man" : " needle"));
        start(row.type, row.stickMan);
        EXPECT_EQ(scene->type(), row.type);
        EXPECT_EQ(scene->hard(), row.type == 2);
        EXPECT_EQ(scene->skinType(), row.stickMan ? 1 : 0);
        EXPECT_EQ(scene->colorNum(), row.sectors);
        EXPECT_DOUBLE_EQ(scene->anglePerRotation(), 2 * kPi / double(row.sectors));
        EXPECT_EQ(sectors().size(), std::size_t(row.sectors));
        EXPECT_EQ(scene->fontName(), "Khmer UI Bold");
        const auto& setting = RududAduvozEduzeScene::settingFor(row.type == 2, scene->skinType());
        EXPECT_STREQ(setting.background, row.background);
        EXPECT_STREQ(setting.needle, row.needle);
        EXPECT_EQ(setting.topSpeedScore, row.topScore);

        // The rotation speed carries the direction as its sign. Multiplying by the direction, 1 or
        // −1, leaves the plain speed to compare with the row.
        const double sign = double(scene->antiClockwise());
        EXPECT_TRUE(sign == 1 || sign == -1);
        EXPECT_NEAR(scene->rotateSpeed() * sign, row.start * kPi, 1e-6);
        scene->setScore(row.topScore - 1);
        EXPECT_LT(scene->rotateSpeed() * sign, row.top * kPi);
        // The speed stays at its top value from this score on. The second score, 25 higher, would
        // show a curve that went on climbing or turned down again.
        for (std::int64_t s : {row.topScore, row.topScore + 25}) {
            scene->setScore(s);
            EXPECT_DOUBLE_EQ(scene->rotateSpeed() * sign, row.top * kPi);
        }
    }
    // Halfway to the top speed score the quadratic ease is three quarters of the way.
    start(1, true);
    // Half of 30 is 15, where the ease gives 1 − 0.5² = 0.75. The speed is then 1.2π + 0.75 × 0.8π
    // = 1.8π.
    scene->setScore(15);
    EXPECT_NEAR(scene->rotateSpeed() * double(scene->antiClockwise()), 1.8 * kPi, 1e-6);
}

// A sector reaches from half an angle before its middle up to, but not including, half an angle
// after it. The lower edge −a/2 thus belongs to sector 0 and the upper edge a/2 to sector 1. The
// skins give four and five sectors, so 7a falls in sector 3 or 2.
TEST_F(RududAduvozEduzeSceneTest, SectorUnderTheNeedleCountsNegativeRotations) {
    for (bool stickMan : {true, false}) {
        start(2, stickMan);
        const std::int64_t n = scene->colorNum();
        const double a = scene->anglePerRotation();
        SCOPED_TRACE(n);
        struct Row {
            double rotation;
            std::int64_t sector;
        };
        const Row rows[] = {{0, 0},
                            {-a / 2, 0},
                            {-a, n - 1},
                            {a / 2, 1},
                            {a / 2 - 1e-9, 0},
                            {2 * kPi, 0},
                            {-2 * kPi - a, n - 1},
                            {7 * a, 7 % n},
                            {-40 * kPi + 2 * a, 2}};
        for (const auto& row : rows)
            EXPECT_EQ(scene->colorIndexByRotation(row.rotation), row.sector) << row.rotation;
    }
}

TEST_F(RududAduvozEduzeSceneTest, TheWheelStandsAroundTheNeedleWithSectorZeroUp) {
    start(2, false);
    const double a = scene->anglePerRotation();
    const CGPoint centre = scene->wheelCentre();
    const CGRect wheel = scene->circleInfo()->imageRect();
    EXPECT_DOUBLE_EQ(centre.x, CGRectGetMidX(wheel));
    // The layout record measures y downwards from the top and the scene measures it upwards from
    // the bottom, hence the subtraction from the height.
    EXPECT_DOUBLE_EQ(centre.y, kHeight - CGRectGetMidY(wheel));
    const auto all = sectors();
    ASSERT_EQ(all.size(), 5u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i]->position(), centre);
        // Turning back half a sector from straight up puts the middle of sector 0 at the top. With
        // five sectors of 72° the rotations run 54°, 126°, 198° and so on.
        EXPECT_NEAR(all[i]->zRotation(), (double(i) - 0.5) * a + kPi / 2, 1e-12);
        EXPECT_EQ(all[i]->fillColor(), scene->needleColors()[i]);
        EXPECT_EQ(all[i]->strokeColor(), scene->needleColors()[i]);
        EXPECT_DOUBLE_EQ(all[i]->lineWidth(), 2);
        EXPECT_EQ(all[i]->path(), TavikSectorNode::pathWithInnerRadius(
                                      scene->circleInfo()->imageAdditionalInfo(), wheel.size.width / 2, a));
    }
    // The colour needle: tinted with the target, pivot at its record's point, pointing up from the centre.
    auto needle = scene->needle();
    ASSERT_TRUE(needle);
    EXPECT_EQ(needle->position(), centre);
    EXPECT_EQ(needle->zRotation(), 0);
    EXPECT_EQ(needle->color(), scene->needleColors()[std::size_t(scene->colorIndex())]);
    EXPECT_DOUBLE_EQ(needle->colorBlendFactor(), 1);
    EXPECT_EQ(scene->scoreLabel()->text(), "0");
    EXPECT_TRUE(scene->tip());

    // The stick man stands on the rim above the pivot, facing his way round.
    start(1, true);
    needle = scene->needle();
    ASSERT_TRUE(needle && needle->texture());
    EXPECT_EQ(needle->texture()->imageName(),
              "color-stick-matchman" + std::to_string(scene->colorIndex()) + ".png");
    // An anchor is counted in sprite heights, so a negative one lies below the picture. A wheel
    // radius of twice the height gives −2: the node sits at the wheel's centre and turning it
    // carries the figure along the rim.
    EXPECT_DOUBLE_EQ(needle->anchorPoint().y,
                     -(scene->circleInfo()->imageRect().size.width / 2) / needle->size().height);
    // The figure is mirrored when the direction is 1 and drawn as it is when the direction is −1.
    EXPECT_DOUBLE_EQ(needle->xScale(), -double(scene->antiClockwise()));
}

TEST_F(RududAduvozEduzeSceneTest, FirstTouchOnlyStartsTheNeedleAndTheTargetIsNeverItsSector) {
    for (int game = 0; game < 12; ++game) {
        // The two conditions step through the four pairings of type and skin, so twelve games meet
        // each pairing three times.
        start(game % 2 ? 1 : 2, game % 4 < 2);
        // The needle starts at rotation 0, inside sector 0. A target there would be under the
        // needle before the player had done anything.
        EXPECT_NE(scene->colorIndex(), 0);
        RunLoop::main().runFor(1.0);
        EXPECT_EQ(scene->needle()->zRotation(), 0);
        EXPECT_FALSE(scene->isGameOver());
    }
    // Goes to the last game of the loop, which is still shown and still waiting for its first
    // touch.
    touch();
    EXPECT_FALSE(scene->tip());
    EXPECT_EQ(scene->score(), 0);
    EXPECT_FALSE(scene->isGameOver());
    RunLoop::main().runFor(0.1);
    EXPECT_NE(scene->needle()->zRotation(), 0);
    EXPECT_GT(scene->needle()->zRotation() * double(scene->antiClockwise()), 0);
}

TEST_F(RududAduvozEduzeSceneTest, ACorrectTapScoresReversesAndPicksAnotherColour) {
    // The score sound is heard only with the switch on, and the test counts it after each tap.
    GameSetSharedObject::instance()->setSoundEnabled(true);
    start(1, true);
    touch();
    for (int tap = 1; tap <= 6; ++tap) {
        SCOPED_TRACE(tap);
        const auto direction = scene->antiClockwise();
        const auto target = scene->colorIndex();
        // Cleared before each tap, so the comparison below sees the sound of this tap alone.
        sink->played.clear();
        ASSERT_TRUE(tapMidTarget());
        const double angle = scene->needle()->zRotation();
        EXPECT_EQ(scene->score(), tap);
        EXPECT_EQ(scene->scoreLabel()->text(), std::to_string(tap));
        EXPECT_EQ(scene->antiClockwise(), -direction);
        EXPECT_NE(scene->colorIndex(), target);
        // The flag must be down again after a score. The needle now stands outside the new target,
        // and leaving a target it has entered is what ends a game.
        EXPECT_FALSE(scene->crossTargetColor());
        // Running in the new colour from the next frame on.
        EXPECT_EQ(scene->needle()->texture()->imageName().rfind(
                      "color-stick-tchman" + std::to_string(scene->colorIndex()) + "-run", 0),
                  0u);
        EXPECT_EQ(sink->played, std::vector<std::string>{"get.wav"});
        // It turns back the other way from where it stood.
        RunLoop::main().runFor(kFrame);
        // The product is negative when the needle moved against its old direction. With direction
        // 1, a move from 1.50 to 1.42 gives −0.08.
        EXPECT_LT((scene->needle()->zRotation() - angle) * double(direction), 0);
    }
}

TEST_F(RududAduvozEduzeSceneTest, TappingOutsideTheTargetOrLettingItPassEndsTheGame) {
    auto shared = GameSetSharedObject::instance();
    for (bool passThrough : {false, true}) {
        SCOPED_TRACE(passThrough ? "pass through" : "tap outside");
        start(2, false);
        const auto played = shared->gamePlayedCount();
        touch();
        if (passThrough) {
            // Into the target, then on until the frame it leaves.
            int frames = 0;
            // The counter runs on into the second loop. A needle that never arrives or never
            // leaves therefore stops the test after a bounded number of frames.
            while (!scene->hitTheRightColor() && frames++ < 600)
                RunLoop::main().runFor(kFrame);
            ASSERT_TRUE(scene->hitTheRightColor());
            // The last pass is the frame that carries the needle out, and the game is still
            // running after it. The end comes on the next frame, which is run separately below.
            while (scene->hitTheRightColor() && frames++ < 1200) {
                RunLoop::main().runFor(kFrame);
                EXPECT_FALSE(scene->isGameOver());
            }
            RunLoop::main().runFor(kFrame);
            EXPECT_FALSE(scene->hitTheRightColor());
        } else {
            // A tap inside the target would score, so the needle has to be outside it before the
            // losing tap.
            while (scene->hitTheRightColor())
                RunLoop::main().runFor(kFrame);
            touch();
        }
        EXPECT_TRUE(scene->isGameOver());
        EXPECT_EQ(shared->gamePlayedCount(), played + 1);
        // The needle stops; later touches change nothing.
        const double angle = scene->needle()->zRotation();
        touch();
        RunLoop::main().runFor(0.5);
        EXPECT_EQ(scene->needle()->zRotation(), angle);
        // The game is counted once, when it ends. A touch on the finished game must not count it
        // again.
        EXPECT_EQ(shared->gamePlayedCount(), played + 1);
        // Half a second after the end the game scene is still shown, with its world node moved off
        // its place. The over scene has taken over by about 1.1 s.
        EXPECT_EQ(view->scene(), scene);
        EXPECT_NE(scene->worldNode()->position(), CGPointZero);
        RunLoop::main().runFor(0.6);
        ASSERT_TRUE(overScene());
    }
}

TEST_F(RududAduvozEduzeSceneTest, TheRegistryHandsTheSkinOnBeforeLookingAtTheType) {
    LogCapture log(true);
    BaseMenuScene::setUseStickManSkin(false);
    // Set to the opposite of what the registry holds, so the value read below can only come from
    // the registry's hand-over, even though the type is unknown and no scene is built.
    RududAduvozEduzeScene::setSkinType(1);
    EXPECT_FALSE(BaseMenuScene::getSceneByType(37));
    EXPECT_TRUE(log.hasMessage("Unknown type: 37", LogFlagError));
    EXPECT_EQ(RududAduvozEduzeScene::classSkinType(), 0);
    BaseMenuScene::setUseStickManSkin(true);
    EXPECT_FALSE(BaseMenuScene::getSceneByType(-1));
    EXPECT_EQ(RududAduvozEduzeScene::classSkinType(), 1);
    // A scene keeps the skin it was built with.
    auto built = std::dynamic_pointer_cast<RududAduvozEduzeScene>(BaseMenuScene::getSceneByType(2));
    ASSERT_TRUE(built);
    EXPECT_TRUE(built->hard());
    RududAduvozEduzeScene::setSkinType(0);
    EXPECT_EQ(built->skinType(), 1);
    EXPECT_EQ(built->size(), CGSizeMake(kWidth, kHeight));
}

// Whole games: mid-target taps past the top-speed score, then the needle left to pass; the over scene, the
// best score stored only when beaten, the games-played counter, the sounds, and replay through the registry.
TEST_F(RududAduvozEduzeSceneTest, ScriptedGamesToTheOverSceneAndReplay) {
    struct Row {
        GameSetGameType type;
        bool stickMan;
        bool sound;
        std::int64_t storedBest;
    };
    // The rows have 32, 32, 42 and 42 taps to come. The stored best is beaten, kept at 99, beaten,
    // and in the last row exactly equalled.
    const Row rows[] = {{1, true, true, 0}, {1, false, false, 99}, {2, true, false, 5}, {2, false, true, 42}};
    auto shared = GameSetSharedObject::instance();
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << (row.stickMan ? " stick man" : " needle")
                                        << (row.sound ? " sound on" : " sound off"));
        // Each type keeps its best score under its own key, so one mode's record leaves the
        // other's alone.
        const std::string key = row.type == 1 ? "RadorEdidaz_score" : "RadorEdidaz+_score";
        defaults().setInteger(key, row.storedBest);
        shared->setSoundEnabled(row.sound);
        start(row.type, row.stickMan);
        const auto played = shared->gamePlayedCount();
        // Two taps past the top-speed score, 32 or 42, so the last rounds are played at full
        // speed.
        const std::int64_t taps =
            RududAduvozEduzeScene::settingFor(row.type == 2, scene->skinType()).topSpeedScore + 2;
        sink->played.clear();

        touch();
        for (std::int64_t i = 0; i < taps; ++i)
            ASSERT_TRUE(tapMidTarget()) << "tap " << i + 1;
        EXPECT_DOUBLE_EQ(std::fabs(scene->rotateSpeed()), (row.type == 2 ? 1.8 : 2.0) * kPi);
        EXPECT_EQ(scene->scoreLabel()->text(), std::to_string(taps));
        for (int frame = 0; frame < 300 && !scene->isGameOver(); ++frame)
            RunLoop::main().runFor(kFrame);
        ASSERT_TRUE(scene->isGameOver());
        EXPECT_EQ(shared->gamePlayedCount(), played + 1);

        std::vector<std::string> heard(row.sound ? std::size_t(taps) : 0, "get.wav");
        // The losing sound is expected in every row: the sound switch silences the score sounds
        // but not this one.
        heard.push_back("dead.wav");
        EXPECT_EQ(sink->played, heard);

        RunLoop::main().runFor(1.1);
        auto over = overScene();
        ASSERT_TRUE(over);
        EXPECT_EQ(over->score(), taps);
        EXPECT_EQ(over->type(), row.type);
        const std::int64_t best = std::max(row.storedBest, taps);
        EXPECT_EQ(defaults().integerForKey(key), best);
        EXPECT_EQ(over->bestLabel()->text(), "Best " + std::to_string(best));

        tapNode(over->buttonNamed("replay"));
        RunLoop::main().runFor(0.3);
        auto again = std::dynamic_pointer_cast<RududAduvozEduzeScene>(view->scene());
        ASSERT_TRUE(again);
        EXPECT_NE(again, scene);
        EXPECT_EQ(again->type(), row.type);
        // Replay has to carry type and skin over to a new scene object, which starts at 0 and
        // waits for its first touch.
        EXPECT_EQ(again->skinType(), scene->skinType());
        EXPECT_EQ(again->score(), 0);
        EXPECT_TRUE(again->tip());
    }
}

} // namespace rududaduvozeduzescenetest
