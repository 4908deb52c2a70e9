// The sliding staircase on the manual clock: short and long jumps by the screen half, the staircase's speed
// steps, the holes it adds, the landing test, overlapping jumps, the end by the saw or a hole, the best
// score, the music switch, the class-wide spin and custom skin, and a seeded game played to its over scene.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "GameSetTestSupport.h"
#include "RavavuRevPlayer.h"
#include "engine/QTNAudio.h"
#include "gameset/games/RavavuRev/RavavuRevScene.h"
#include "platform/core/DeviceProfile.h"
#include "platform/media/AVAudioPlayer.h"
#include "platform/sprite/SKEmitterNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/ui/UIScreen.h"

namespace ravavurevscenetest {

using namespace gamesettest;

namespace {

// One frame of the manual clock. Waits in these tests are whole frames, so 12 frames are 0.2 s and
// 30 are 0.5 s.
constexpr double kFrame = 1.0 / 60;

// Fixture that has a view after SetUp but no scene: each test calls start() itself, because skin,
// device, stored best and music switch have to be in place before the scene is built.
class RavavuRevSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
    }

    // Builds a new scene through the registry, shows it and runs one frame. The skin is chosen
    // before getSceneByType, since the choice is class-wide state rather than an argument. Calling
    // it again replaces `scene`, so a test that still needs the old one must keep its own pointer.
    void start(bool stickMan = true) {
        BaseMenuScene::setUseStickManSkin(stickMan);
        scene = std::dynamic_pointer_cast<RavavuRevScene>(BaseMenuScene::getSceneByType(17));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
        frames(1);
    }

    // A touch at scene x (the height does not matter).
    void tapAtX(double x) { window->tapAt(CGPointMake(x, kHeight / 2)); }
    // Taps the half of the screen that stands for `steps`, going from scene to view to window
    // coordinates. The clock does not move here: callers run frames afterwards, about 12 for a
    // short jump to land and a few more for a long one.
    void jump(std::int64_t steps) {
        const CGPoint p = scene->convertPointToView(ravavurevplayer::tapPoint(*scene, steps));
        window->tapAt(view->convertPointToWindow(p));
    }
    // Advances frame by frame rather than in one long run, so the scene updates at its normal
    // rate.
    static void frames(int n) {
        for (int i = 0; i < n; ++i)
            RunLoop::main().runFor(kFrame);
    }
    // The staircase's speed along its slope, from its move over a tenth of a second.
    double sinkSpeed() {
        // Measuring moves the game on by six frames (0.1 s). At a speed of width / 1.75 the layer
        // shifts by width / 17.5 in that time, and dividing by 0.1 gives the speed back.
        const CGPoint a = scene->blockLayer()->position();
        frames(6);
        const CGPoint b = scene->blockLayer()->position();
        return std::hypot(b.x - a.x, b.y - a.y) / (6 * kFrame);
    }
    // Plays with the seeded player until the score reaches `score` or more.
    void playTo(std::int64_t score) {
        // The limit of 1800 frames is 30 s of play. Running out of time or losing ends the loop
        // quietly, so callers check the score or isGameOver() themselves.
        for (int i = 0; i < 60 * 30 && scene->currentScore() < score && !scene->isGameOver(); ++i) {
            // The player is asked before each frame and declines while a jump is in flight, so
            // jumps do not overlap here. The last one may be long: asked for 19, the run can stop
            // at 20.
            if (auto steps = ravavurevplayer::stepsToJump(*scene, score)) jump(*steps);
            frames(1);
        }
    }
    static double screenWidth() { return UIScreen::mainScreen().bounds().size.width; }

    // Shared ownership keeps the scene readable after the view has moved on to the over scene.
    std::shared_ptr<RavavuRevScene> scene;
};

TEST_F(RavavuRevSceneTest, BuildsTheStaircaseUnderTheCharacterAndTheSawAtTheLeftEdge) {
    start();
    EXPECT_EQ(scene->type(), 17);
    EXPECT_EQ(scene->skinType(), 1);
    EXPECT_EQ(scene->fontName(), "RittswoodRedStar_Regular_8");
    EXPECT_EQ(scene->lastScore(), -1);
    const CGVector step = scene->blockInterval();
    ASSERT_GT(step.dx, 0);
    ASSERT_GT(step.dy, 0);
    // Enough blocks to cover the zoomed-out screen, each one step up and right of the last.
    const auto& blocks = scene->blocks();
    // The division by 0.75 allows for the zoom that the first touch brings. With a width of 300
    // and a step of 30, 300 / 0.75 = 400 points need 13.33 steps, so 14 blocks.
    ASSERT_EQ(blocks.size(), std::size_t(std::ceil(kWidth / 0.75 / step.dx)));
    for (std::size_t i = 1; i < blocks.size(); ++i) {
        // std::get throws if the step is a hole, so this loop also proves that the starting
        // staircase has none. Tests rely on that when they jump one or two steps right after
        // start().
        const CGPoint a = std::get<std::shared_ptr<SKSpriteNode>>(blocks[i - 1])->position();
        const CGPoint b = std::get<std::shared_ptr<SKSpriteNode>>(blocks[i])->position();
        EXPECT_NEAR(b.x - a.x, step.dx, 1e-9);
        EXPECT_NEAR(b.y - a.y, step.dy, 1e-9);
    }
    EXPECT_EQ(ravavurevplayer::standingIndex(*scene), 0u) << "the character stands within block 0";
    EXPECT_TRUE(scene->checkIfJumpOK());
    // The saw hangs from the top left corner and shows its record's extra width.
    const auto& saw = *scene->sawtooth();
    EXPECT_NEAR(CGRectGetMaxX(saw.frame()), scene->sawtoothInfo()->imageAdditionalInfo(), 1e-6);
    EXPECT_NEAR(CGRectGetMaxY(saw.frame()), kHeight, 1e-6);
    // The shadow label is black, beneath and below the score.
    EXPECT_EQ(scene->scoreLabel(0)->text(), "0");
    EXPECT_EQ(scene->scoreLabel(1)->fontColor(), UIColor::blackColor());
    EXPECT_LT(scene->scoreLabel(1)->position().y, scene->scoreLabel(0)->position().y);
    EXPECT_EQ(scene->bestScoreLabel()->text(), "0");
    EXPECT_TRUE(scene->longJumpNode()->parent());
    EXPECT_FALSE(scene->isGameStarted());
}

// Six runs: three devices with two skins each, all with the same seed.
TEST_F(RavavuRevSceneTest, EveryCanvasPutsTheCharacterOnBlockZeroAndPlaysThrough) {
    for (const char* device : {"iphone6plus", "ipad", "iphone4"}) {
        for (const bool stickMan : {true, false}) {
            SCOPED_TRACE(std::string(device) + (stickMan ? " stick-man" : " box"));
            DeviceProfile::setCurrent(*DeviceProfile::named(device));
            // Reseeded before each build, so a run does not depend on how many random numbers the
            // runs before it drew.
            Random::seed(41);
            start(stickMan);
            EXPECT_EQ(ravavurevplayer::standingIndex(*scene), 0u);
            // Block 0 and the character share the staircase layer as parent, so their frames
            // compare directly without conversion.
            const CGRect block = std::get<std::shared_ptr<SKSpriteNode>>(scene->blocks().front())->frame();
            EXPECT_NEAR(CGRectGetMinY(scene->character()->frame()), CGRectGetMaxY(block), 0.5)
                << "standing on it";
            // Within the screen: the saw's teeth, the staircase's upper end beyond the right edge.
            EXPECT_GT(CGRectGetMaxX(scene->sawtooth()->frame()), 0);
            EXPECT_GT(scene->blocks().size() * scene->blockInterval().dx, scene->size().width / 0.75);
            playTo(15);
            EXPECT_GE(scene->currentScore(), 15);
            EXPECT_FALSE(scene->isGameOver());
            view->presentScene(nullptr);
        }
    }
}

TEST_F(RavavuRevSceneTest, TheMiddleLineIsAShortJump) {
    // The middle itself belongs to the short half; a tap must lie strictly to its right to jump
    // two steps. Half a point past the middle is already enough.
    const struct {
        double x;
        std::int64_t steps;
    } cases[] = {{kWidth / 2, 1}, {kWidth / 2 - 1, 1}, {10, 1}, {kWidth / 2 + 0.5, 2}, {kWidth - 10, 2}};
    for (const auto& c : cases) {
        // A fresh scene for each case, because the expected position counts from block 0 and the
        // first tap both starts the game and jumps.
        start();
        tapAtX(c.x);
        frames(20);
        EXPECT_EQ(scene->currentScore(), c.steps) << "x = " << c.x;
        EXPECT_NEAR(scene->character()->position().x, double(c.steps) * scene->blockInterval().dx, 1e-6);
        view->presentScene(nullptr);
    }
}

// The zoom has to keep the character's place on the screen fixed, otherwise the first touch would
// make the picture leap sideways.
TEST_F(RavavuRevSceneTest, TheFirstTouchStartsAndZoomsAboutTheCharacter) {
    start();
    const CGPoint before = scene->convertPointFromNode(scene->character()->position(), *scene->blockLayer());
    jump(1);
    EXPECT_TRUE(scene->isGameStarted());
    EXPECT_FALSE(scene->longJumpNode()->parent());
    EXPECT_FALSE(scene->shortJumpNode()->parent());
    // The layer's origin is where the character stood before the tap. Using it instead of the
    // character's present position keeps the jump's own movement out of the comparison. No frame
    // has run yet, so this checks the touch handling alone.
    const CGPoint after = scene->convertPointFromNode(CGPointZero, *scene->blockLayer());
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    frames(30);
    EXPECT_DOUBLE_EQ(scene->blockLayer()->xScale(), 0.75);
    EXPECT_DOUBLE_EQ(scene->sawtooth()->xScale(), 0.75);
    EXPECT_TRUE(scene->bgLayer()->hasActions()) << "the background scrolls";
}

// sinkDivisor gives the new divisor of the screen width, or nothing when the speed stays as it is.
// The rows fit one rule for the thresholds 0, 20 and 60: a change comes when from <= threshold <
// to. So 18 to 20 changes nothing, while 19 to 21 and 20 to 21 both give 1.5.
TEST_F(RavavuRevSceneTest, TheStaircaseSpeedsUpAsTheScorePassesItsThresholds) {
    const struct {
        std::int64_t from, to;
        std::optional<double> divisor;
    } cases[] = {{0, 1, 1.75},   {0, 2, 1.75},           {1, 2, std::nullopt},   {19, 21, 1.5},
                 {20, 21, 1.5},  {18, 20, std::nullopt}, {21, 23, std::nullopt}, {59, 61, 1.35},
                 {60, 61, 1.35}, {58, 60, std::nullopt}, {61, 63, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(RavavuRevScene::sinkDivisor(c.from, c.to), c.divisor) << c.from << " to " << c.to;

    start();
    jump(1);
    // The staircase stands still until the first landing takes the score from 0 to 1, which passes
    // the threshold 0.
    EXPECT_FALSE(scene->blockLayer()->actionForKey(RavavuRevScene::kSinkActionKey)) << "still before landing";
    frames(12);
    ASSERT_EQ(scene->currentScore(), 1);
    ASSERT_TRUE(scene->blockLayer()->actionForKey(RavavuRevScene::kSinkActionKey));
    EXPECT_NEAR(sinkSpeed(), screenWidth() / 1.75, 0.5);

    // Stops at 19 or 20. Neither has passed 20 yet, so the first speed must still hold.
    playTo(19);
    ASSERT_FALSE(scene->isGameOver());
    frames(12);
    const std::int64_t before = scene->currentScore();
    // From 19 or 20 the next landing passes 20.
    EXPECT_NEAR(sinkSpeed(), screenWidth() / 1.75, 0.5) << "score " << before;
    // A long jump passes 20 from either score: 19 to 21 or 20 to 22.
    jump(2);
    frames(14);
    ASSERT_EQ(scene->currentScore(), before + 2);
    EXPECT_NEAR(sinkSpeed(), screenWidth() / 1.5, 0.5);
}

TEST_F(RavavuRevSceneTest, HolesNeverFollowEachOther) {
    start();
    // Grows the staircase directly, without play, to get a sample large enough for the hole rate.
    for (int i = 0; i < 10000; ++i)
        scene->addNewBlock();
    const auto& steps = scene->blocks();
    int holes = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!ravavurevplayer::isHole(*scene, i)) continue;
        ++holes;
        // isHole is false past the end, so the last step needs no special case.
        ASSERT_FALSE(ravavurevplayer::isHole(*scene, i + 1)) << "two holes at " << i;
    }
    // After a block, a hole half the time: about a third of the new steps.
    EXPECT_NEAR(holes, 10000 / 3, 300);
    // Each new step is one step up and right of the last, hole or block.
    for (std::size_t i = 1; i < steps.size(); ++i) {
        // A hole has no node, only the point where its block would stand, so both kinds of step
        // yield a position that can be compared.
        auto at = [&](std::size_t k) {
            const auto* block = std::get_if<std::shared_ptr<SKSpriteNode>>(&steps[k]);
            return block ? (*block)->position() : std::get<CGPoint>(steps[k]);
        };
        // Looser than the 1e-9 used for the starting blocks: after thousands of additions the
        // coordinates are large and rounding shows.
        ASSERT_NEAR(at(i).x - at(i - 1).x, scene->blockInterval().dx, 1e-6);
    }
}

TEST_F(RavavuRevSceneTest, LandingOnABlocksEdgeCounts) {
    // The rectangle spans x from 10 to 30 and both ends count, unlike CGRectContainsPoint, which
    // leaves out the right edge. The points lie at y = 100, far above it, to show that height is
    // ignored.
    const CGRect r = CGRectMake(10, 0, 20, 5);
    const struct {
        double x;
        bool in;
    } cases[] = {{10, true}, {30, true}, {20, true}, {9.999, false}, {30.001, false}};
    for (const auto& c : cases)
        EXPECT_EQ(RavavuRevScene::isPointHorizontalInRect(CGPointMake(c.x, 100), r), c.in) << c.x;

    start();
    const auto& blocks = scene->blocks();
    const CGRect first = std::get<std::shared_ptr<SKSpriteNode>>(blocks.front())->frame();
    const CGRect last = std::get<std::shared_ptr<SKSpriteNode>>(blocks.back())->frame();
    auto& character = *scene->character();
    // The character is placed by hand, so only the landing test is at work. The outer ends of the
    // whole staircase are used because no neighbouring block can catch a point just beyond them.
    for (const auto& [x, ok] :
         {std::pair{CGRectGetMinX(first), true}, std::pair{CGRectGetMinX(first) - 0.01, false},
          std::pair{CGRectGetMaxX(last), true}, std::pair{CGRectGetMaxX(last) + 0.01, false}}) {
        character.setPosition(CGPointMake(x, -500)); // heights play no part
        EXPECT_EQ(scene->checkIfJumpOK(), ok) << x;
    }
}

// The second tap comes 0.05 s after the first, while that jump is still in the air. Both must
// count in full: 1 + 2 = 3 steps and 3 points. The scripted player waits for each landing, so it
// does not cover this case.
TEST_F(RavavuRevSceneTest, OverlappingJumpsEachLandAndScore) {
    start();
    jump(1);
    frames(3);
    jump(2);
    ASSERT_EQ(scene->currentScore(), 0);
    frames(20);
    EXPECT_EQ(scene->currentScore(), 3);
    EXPECT_NEAR(scene->character()->position().x, 3 * scene->blockInterval().dx, 1e-6);
    EXPECT_FALSE(scene->isGameOver());
}

TEST_F(RavavuRevSceneTest, TheLandingDustIsKeptForReuseInItsOwnScene) {
    start();
    jump(1);
    frames(12);
    // The emitter belongs to the class, not to one scene. Holding it here keeps it alive, so the
    // later comparisons are between two living nodes.
    const auto dust = RavavuRevScene::jumpEmitter();
    ASSERT_TRUE(dust);
    EXPECT_EQ(dust->parent(), scene->blockLayer());
    EXPECT_EQ(dust->numParticlesToEmit(), 15u);
    EXPECT_DOUBLE_EQ(dust->particleLifetime(), 2);
    const CGPoint first = dust->position();
    jump(1);
    frames(12);
    EXPECT_EQ(RavavuRevScene::jumpEmitter(), dust) << "moved and restarted, not rebuilt";
    // Both positions are in the staircase layer, so the sinking of the layer between the two
    // landings does not enter into the difference.
    EXPECT_NEAR(dust->position().x - first.x, scene->blockInterval().dx, 1e-6);

    // A new scene while the old one still lives: its landings raise dust in its own staircase.
    const auto old = scene;
    // The fixture now points to the new scene while `old` keeps the first one and its layer alive.
    // The class-wide emitter must then be replaced rather than taken out of the old layer.
    start();
    jump(1);
    frames(12);
    ASSERT_TRUE(RavavuRevScene::jumpEmitter());
    EXPECT_NE(RavavuRevScene::jumpEmitter(), dust);
    EXPECT_EQ(RavavuRevScene::jumpEmitter()->parent(), scene->blockLayer());
    EXPECT_EQ(dust->parent(), old->blockLayer());
}

TEST_F(RavavuRevSceneTest, ALandingAfterTheRunEndedChangesNothing) {
    for (const bool saw : {true, false}) {
        start();
        jump(1);
        frames(12);
        ASSERT_EQ(scene->currentScore(), 1);
        // Two frames leave this jump unfinished, so its landing falls due after the run has ended.
        // Such a landing must neither score nor set the staircase moving again.
        jump(2);
        frames(2);
        // The run ends while the jump is in the air.
        if (saw) {
            scene->killBySawtooth();
        } else {
            scene->jumpIntoHole();
        }
        // Taken after the end of the run, as the place where the layer has to remain.
        const CGPoint layer = scene->blockLayer()->position();
        // Half a second is longer than the jump takes.
        frames(30);
        EXPECT_EQ(scene->currentScore(), 1) << (saw ? "saw" : "hole");
        EXPECT_EQ(scene->scoreLabel(0)->text(), "1");
        EXPECT_FALSE(scene->blockLayer()->hasActions()) << "the staircase stays stopped";
        EXPECT_EQ(scene->blockLayer()->position(), layer);
        // The next touch does nothing.
        jump(1);
        frames(12);
        EXPECT_EQ(scene->currentScore(), 1);
        view->presentScene(nullptr);
    }
}

TEST_F(RavavuRevSceneTest, TheBestIsStoredAndShownOnlyWhenStrictlyHigher) {
    auto shared = GameSetSharedObject::instance();
    // The run scores 1. Against a best of 0 it is a record, against 1 only a tie. Stored value and
    // text end up the same in both cases, so only the label's animation tells them apart.
    for (const std::int64_t best : {0, 1}) {
        shared->setScore(best, "RavavuRev");
        start();
        jump(1);
        frames(12);
        ASSERT_EQ(scene->currentScore(), 1);
        scene->killBySawtooth();
        EXPECT_EQ(scene->score(), 1);
        EXPECT_EQ(shared->scoreForKey("RavavuRev"), 1);
        EXPECT_EQ(scene->bestScoreLabel()->text(), "1");
        // An equal score leaves the label still.
        EXPECT_EQ(scene->bestScoreLabel()->hasActions(), best == 0) << "best " << best;
        view->presentScene(nullptr);
    }
}

TEST_F(RavavuRevSceneTest, TheSawCutsACharacterLeftStandingAndTheOverSceneFollows) {
    start();
    // One landing is needed first: until then the staircase does not sink and would not carry the
    // character to the saw.
    jump(1);
    int frame = 0;
    for (; frame < 60 * 5 && !scene->isGameOver(); ++frame)
        frames(1);
    ASSERT_TRUE(scene->isGameOver());
    // The character's left edge is converted from the staircase layer to the scene, where the
    // saw's frame lies. At the end of the run it must have reached the saw's right edge.
    EXPECT_LE(scene
                  ->convertPointFromNode(CGPointMake(CGRectGetMinX(scene->character()->frame()), 0),
                                         *scene->blockLayer())
                  .x,
              CGRectGetMaxX(scene->sawtooth()->frame()) + 1e-9);
    EXPECT_EQ(std::count(sink->played.begin(), sink->played.end(), "dead.wav"), 1);
    // The burst: 200 particles of the blood colour, kept for reuse.
    auto burst = RavavuRevScene::sawEmitter();
    ASSERT_TRUE(burst);
    EXPECT_EQ(burst->parent(), scene->blockLayer());
    EXPECT_EQ(burst->numParticlesToEmit(), 200u);
    // The burst and the dust are separate emitters, so the 200 particles of one must not overwrite
    // the 15 of the other.
    EXPECT_EQ(RavavuRevScene::jumpEmitter()->numParticlesToEmit(), 15u);
    // 40 frames are 0.67 s, short of the one-second wait; the 30 that follow make 1.17 s, which is
    // past it.
    frames(40);
    EXPECT_EQ(view->scene(), scene) << "the over scene waits a second";
    frames(30);
    EXPECT_TRUE(std::dynamic_pointer_cast<OverSceneV2>(view->scene()));
}

TEST_F(RavavuRevSceneTest, WithTheMusicSwitchOffTheMusicStaysPaused) {
    for (const bool music : {true, false}) {
        GameSetSharedObject::instance()->setMusicEnabled(music);
        // The flag also picks the skin, so the two passes cover both tracks: the stick-man's with
        // music on, the box's with music off.
        start(music);
        auto& audio = QTNAudio::sharedInstance();
        // A player with the right track exists even when the switch is off; it just does not play.
        ASSERT_TRUE(audio.backgroundMusicPlayer());
        EXPECT_TRUE(audio.backgroundMusicPlayer()->url().ends_with(music ? RavavuRevScene::kStickMusic
                                                                         : RavavuRevScene::kMusic));
        EXPECT_EQ(audio.backgroundPlaying(), music);
        jump(1);
        frames(20);
        // Neither the first touch nor a landing may start music that is switched off.
        EXPECT_EQ(audio.backgroundPlaying(), music);
        scene->killBySawtooth();
        EXPECT_FALSE(audio.backgroundPlaying());
        view->presentScene(nullptr);
    }
}

// The order of the three scenes is the point of this test: box, stick-man, box. Building the
// stick-man clears a class-wide flag that the next box does not set again, so the same jump turns
// it by 2 pi instead of pi / 2.
TEST_F(RavavuRevSceneTest, AfterAStickManSceneTheBoxSpinsAFullTurn) {
    // A quarter turn until a stick-man scene is built.
    start(false);
    EXPECT_EQ(scene->skinType(), 0);
    jump(1);
    frames(12);
    EXPECT_NEAR(scene->character()->zRotation(), -std::numbers::pi / 2, 1e-6);

    start(true);
    EXPECT_FALSE(RavavuRevScene::rotateWhenJumped());
    jump(1);
    frames(2);
    // The stick-man flips with its jumping picture, then stands upright with its own.
    EXPECT_EQ(scene->character()->texture()->imageName(), RavavuRevScene::kStickJump);
    // Positive is counterclockwise in SpriteKit, so the stick-man flips the opposite way to the
    // box, whose angles are negative.
    EXPECT_GT(scene->character()->zRotation(), 0);
    frames(12);
    // Compared exactly: after landing the angle has to be zero itself, not a sum of turns that
    // comes close to it.
    EXPECT_EQ(scene->character()->zRotation(), 0);
    EXPECT_EQ(scene->character()->texture()->imageName(), *scene->characterInfo()->imageName());

    start(false);
    jump(1);
    frames(12);
    EXPECT_NEAR(scene->character()->zRotation(), -2 * std::numbers::pi, 1e-6);
}

TEST_F(RavavuRevSceneTest, ACustomSkinKeepsTheBoxAndItsPictures) {
    EXPECT_FALSE(RavavuRevScene::hasCustomSkin());
    RavavuRevScene::setSkinType(1);
    EXPECT_EQ(RavavuRevScene::skinTypeOfClass(), 1);
    RavavuRevScene::setChangeCharacterImageName("steppy-box-best.png");
    EXPECT_TRUE(RavavuRevScene::hasCustomSkin());
    // The same call that gave 1 above now gives 0, because a custom picture rules out the
    // stick-man skin.
    RavavuRevScene::setSkinType(1);
    EXPECT_EQ(RavavuRevScene::skinTypeOfClass(), 0);

    // Through the registry: the box, with the custom picture in the layout's place and the saw's colour
    // theme left alone.
    start(true);
    EXPECT_EQ(scene->skinType(), 0);
    EXPECT_EQ(scene->characterInfo()->imageName(), "steppy-box-best.png");
    EXPECT_EQ(scene->sawtoothInfo()->imageName(), "ravavuRev-sawtooth-red.png");
}

TEST_F(RavavuRevSceneTest, TheBoxSkinDrawsOneOfTheTwoSawColours) {
    std::set<std::string> saws;
    // If both colours are equally likely, twelve scenes show just one of them with a chance of 2 /
    // 4096.
    for (int i = 0; i < 12; ++i) {
        start(false);
        // A missing image name becomes an empty string, which would be an extra member of the set
        // and fail the comparison below.
        saws.insert(scene->sawtoothInfo()->imageName().value_or(""));
        EXPECT_EQ(scene->blockInfo(1)->imageName(), "block-yellow.png");
        EXPECT_EQ(scene->currentBlockInfo(), scene->blockInfo(0));
        view->presentScene(nullptr);
    }
    EXPECT_EQ(saws, (std::set<std::string>{RavavuRevScene::kRedSaw, RavavuRevScene::kYellowSaw}));
}

// A host that keeps what it is asked to share.
struct SharingHost : HomeHost {
    // Texts are kept in the order received, so comparing the whole list also shows that nothing
    // was shared twice.
    std::vector<std::string> texts;
    int rates = 0;
    void onShare(const std::shared_ptr<UIImage>& /*image*/, const std::string& text) override {
        texts.push_back(text);
    }
    void onRate() override { ++rates; }
};

TEST_F(RavavuRevSceneTest, TheShareAndTheRatingGoToTheHost) {
    auto host = std::make_shared<SharingHost>();
    GameSetSharedObject::instance()->setDelegate(host);
    // Stored before the scene is built; this best score is the 12 in the expected text, as no game
    // is played here.
    GameSetSharedObject::instance()->setScore(12, "RavavuRev");
    start();
    const std::string expected =
        "I got 12 points in #" + *BaseGameSetSharedObject::gameLocalizedNameByType(17);
    EXPECT_EQ(scene->shareText(), expected);
    scene->onShare(scene->bestNode());
    scene->onRate(scene->bestNode());
    frames(30);
    EXPECT_EQ(host->texts, std::vector<std::string>{expected});
    EXPECT_EQ(host->rates, 1);
    // The shared object outlives this test, so the host is detached from it before the test ends.
    GameSetSharedObject::instance()->setDelegate(nullptr);
}

TEST_F(RavavuRevSceneTest, ASeededGameClimbsOverHolesUntilTheSawCuts) {
    start();
    // Once the wanted score is reached the player stops tapping, and the sinking staircase then
    // takes the character to the saw without further help.
    playTo(15);
    // One more than 15 is possible when the last jump is a long one, so the later checks compare
    // with the scene's own score and not with 15.
    EXPECT_GE(scene->currentScore(), 15);
    // The staircase keeps its length while blocks fall away below.
    EXPECT_EQ(scene->blocks().size(), std::size_t(std::ceil(kWidth / 0.75 / scene->blockInterval().dx)));
    // Waits for the over scene rather than for isGameOver(), since the scene changes about a
    // second after the cut.
    for (int i = 0; i < 60 * 5 && !std::dynamic_pointer_cast<OverSceneV2>(view->scene()); ++i)
        frames(1);
    auto over = std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    ASSERT_TRUE(over);
    EXPECT_EQ(over->score(), scene->currentScore());
    EXPECT_EQ(GameSetSharedObject::instance()->scoreForKey("RavavuRev"), scene->currentScore());
}

} // namespace

} // namespace ravavurevscenetest
