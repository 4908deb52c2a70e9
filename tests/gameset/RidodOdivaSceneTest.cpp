// The arrow swipe on the manual clock, built through the scene registry and swiped through the window's
// real gesture recognizers: the swipe directions, the kinds, the queue and its shift, the countdown, the
// game-over sequence, the one-time hint, and whole games played by the seeded player to the over scene and
// replay.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GameSetTestSupport.h"
#include "RidodOdivaPlayer.h"
#include "engine/BasePanel.h"
#include "foundation/UIInfo.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/RidodOdiva/RidodOdivaScene.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKTexture.h"
#include "support/LogCapture.h"

using namespace gamesettest;
using ridodplayer::RidodOdivaPlayer;

namespace {

constexpr double kRidodOdivaFrame = 1.0 / 60;
constexpr double kRidodOdivaPi = std::numbers::pi;

class RidodOdivaSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
        finger = RidodOdivaPlayer::windowFinger(*window);
    }

    // A new game, shown; with `hintSeen` the hint is taken as shown before.
    void start(bool hintSeen = true) {
        defaults().setBool(RidodOdivaScene::kHintShownKey, hintSeen);
        view->presentScene(nullptr);
        scene = std::dynamic_pointer_cast<RidodOdivaScene>(BaseMenuScene::getSceneByType(30));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
        RunLoop::main().runFor(0.1);
    }

    // One finger from a to b (scene points) in a few moves, then lifted.
    void drag(CGPoint a, CGPoint b, int moves = 4) {
        finger.touch(UITouchPhase::Began, RidodOdivaPlayer::windowPoint(*scene, a));
        for (int i = 1; i <= moves; ++i) {
            const double t = double(i) / moves;
            finger.touch(UITouchPhase::Moved,
                         RidodOdivaPlayer::windowPoint(
                             *scene, CGPointMake(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t)));
        }
        finger.touch(UITouchPhase::Ended, RidodOdivaPlayer::windowPoint(*scene, b));
        RunLoop::main().runFor(kRidodOdivaFrame);
    }
    // A swipe of 60 points from the middle the given way (0 right, 1 down, 2 left, 3 up).
    void swipe(std::int64_t direction) {
        const CGPoint c = CGPointMake(kWidth / 2, kHeight / 2);
        const double dx[4] = {60, 0, -60, 0};
        const double dy[4] = {0, -60, 0, 60};
        drag(c, CGPointMake(c.x + dx[direction], c.y + dy[direction]));
    }
    static std::int64_t asked(const std::shared_ptr<SKSpriteNode>& arrow) {
        return arrow->userData().at(RidodOdivaScene::kDirectionKey).asInt();
    }
    static std::int64_t kind(const std::shared_ptr<SKSpriteNode>& arrow) {
        return arrow->userData().at(RidodOdivaScene::kTypeKey).asInt();
    }
    // The direction the picture shows, from its rotation.
    static std::int64_t shown(const std::shared_ptr<SKSpriteNode>& arrow) {
        return std::llround(-arrow->zRotation() / (kRidodOdivaPi / 2));
    }
    void swipeRight() { swipe(asked(scene->currentArrow())); }

    bool countingDown() const {
        auto arrow = scene->currentArrow();
        return arrow && arrow->actionForKey(RidodOdivaScene::kCountDownKey);
    }
    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }
    std::size_t played(const std::string& name) const {
        return std::size_t(std::count(sink->played.begin(), sink->played.end(), name));
    }

    ridodplayer::Finger finger;
    std::shared_ptr<RidodOdivaScene> scene;
};

} // namespace

TEST_F(RidodOdivaSceneTest, TheLargerComponentDecidesTheSwipe) {
    struct Row {
        CGPoint end;
        std::int64_t direction;
    };
    // From (100, 100); scene points, y up.
    const Row rows[] = {
        {{100, 100}, RidodOdivaScene::kNoDirection}, {{130, 130}, RidodOdivaScene::kNoDirection},
        {{70, 130}, RidodOdivaScene::kNoDirection},  {{99, 99}, RidodOdivaScene::kNoDirection},
        {{101, 100}, RidodOdivaScene::kRight},       {{99, 100}, RidodOdivaScene::kLeft},
        {{100, 101}, RidodOdivaScene::kUp},          {{100, 99}, RidodOdivaScene::kDown},
        {{140, 61}, RidodOdivaScene::kRight},        {{102, 40}, RidodOdivaScene::kDown},
        {{40, 159}, RidodOdivaScene::kLeft},         {{99.5, 101}, RidodOdivaScene::kUp},
    };
    for (const auto& row : rows)
        EXPECT_EQ(RidodOdivaScene::getTheDirection(CGPointMake(100, 100), row.end), row.direction)
            << row.end.x << ", " << row.end.y;
}

TEST_F(RidodOdivaSceneTest, KindsAndTheOppositeTable) {
    struct Row {
        std::int64_t kind, shown, asked;
    };
    const Row rows[] = {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 3, 3},
                        {1, 0, 2}, {1, 1, 3}, {1, 2, 0}, {1, 3, 1}};
    for (const auto& row : rows)
        EXPECT_EQ(RidodOdivaScene::getDirection(row.kind, row.shown), row.asked)
            << row.kind << " " << row.shown;

    LogCapture log(true);
    EXPECT_EQ(RidodOdivaScene::getOppositeDirection(7), 0);
    EXPECT_TRUE(log.hasMessage("get opposite direction for 7 error", LogFlagError));
    EXPECT_EQ(RidodOdivaScene::getOppositeDirection(-1), 0);
}

// The queue: four arrows at Y0 ... Y3 from the record and its grid, slot 0 hidden, each slot's alpha and
// scale, pictures and user data that agree, and the current arrow waiting without a countdown.
TEST_F(RidodOdivaSceneTest, TheQueueStandsInItsFourSlots) {
    start();
    const auto& info = *scene->blockInfo();
    const CGRect r = info.imageRect();
    const double g = info.imageAdditionalInfo1();
    const double h = scene->size().height;
    const std::vector<CGFloat> ys{h - (r.origin.y + r.size.height + g) - r.size.height / 2,
                                  h - r.origin.y - r.size.height / 2,
                                  r.origin.y + r.size.height + g - r.size.height / 2,
                                  r.origin.y + 2 * (r.size.height + g) - r.size.height};
    ASSERT_EQ(scene->positionYArray().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(scene->positionYArray()[i], ys[i], 1e-9) << i;
    // The authored layout puts them bottom to top, none over the next nor off the screen.
    const auto& arrows = scene->arrowArray();
    ASSERT_EQ(arrows.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& arrow = arrows[i];
        EXPECT_NEAR(arrow->position().x, CGRectGetMidX(r), 1e-9);
        EXPECT_NEAR(arrow->position().y, ys[i], 1e-9);
        EXPECT_DOUBLE_EQ(arrow->alpha(), RidodOdivaScene::kSlots[i].alpha);
        EXPECT_DOUBLE_EQ(arrow->xScale(), RidodOdivaScene::kSlots[i].scale);
        EXPECT_EQ(arrow->isHidden(), i == 0);
        EXPECT_EQ(arrow->texture()->imageName(), "arrow-block" + std::to_string(kind(arrow)) + ".png");
        EXPECT_EQ(asked(arrow), RidodOdivaScene::getDirection(kind(arrow), shown(arrow)));
        const CGRect frame = arrow->frame();
        EXPECT_GE(CGRectGetMinY(frame), 0);
        EXPECT_LE(CGRectGetMaxY(frame), h);
        if (i > 0) {
            EXPECT_LT(CGRectGetMaxY(arrows[i - 1]->frame()), CGRectGetMinY(frame));
        }
    }
    EXPECT_LT(CGRectGetMaxY(arrows[3]->frame()), CGRectGetMinY(scene->scoreLabel()->frame()));
    EXPECT_EQ(scene->scoreLabel()->text(), "0");
    EXPECT_EQ(scene->fontName(), "Heiti SC");
    EXPECT_EQ(scene->type(), 30);
    EXPECT_DOUBLE_EQ(scene->countDownTime(), 2.0);
    EXPECT_TRUE(scene->canTouch());
    EXPECT_FALSE(scene->hintNode());

    // The first arrow has all the time in the world.
    RunLoop::main().runFor(20);
    EXPECT_FALSE(countingDown());
    EXPECT_TRUE(scene->canTouch());
    EXPECT_DOUBLE_EQ(scene->currentArrow()->alpha(), 1);
}

// Through the recognizers: no movement and exact diagonals are ignored; one point, judged when the tap
// recognizer cancels the touch at lift-off, counts.
TEST_F(RidodOdivaSceneTest, TouchesThatDoNotMoveOrMoveDiagonallyAreIgnored) {
    start();
    const CGPoint c = CGPointMake(200, 300);
    window->tapAt(RidodOdivaPlayer::windowPoint(*scene, c));
    RunLoop::main().runFor(1.0);
    for (double d : {30.0, -30.0}) {
        drag(c, CGPointMake(c.x + d, c.y + d));
        drag(c, CGPointMake(c.x + d, c.y - d));
    }
    EXPECT_EQ(scene->score(), 0);
    EXPECT_TRUE(scene->canTouch());
    EXPECT_FALSE(countingDown());

    const double step[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    const auto d = std::size_t(asked(scene->currentArrow()));
    drag(c, CGPointMake(c.x + step[d][0], c.y + step[d][1]), 1);
    EXPECT_EQ(scene->score(), 1);
    EXPECT_NEAR(scene->beginTouchPosition().x, c.x, 1e-9);
    EXPECT_NEAR(scene->beginTouchPosition().y, c.y, 1e-9);
}

// A kind-1 arrow pointing up wants a down swipe: up ends the game, down scores.
TEST_F(RidodOdivaSceneTest, AKindOneArrowPointingUpNeedsADownSwipe) {
    std::uint32_t seed = 0;
    for (; seed < 200; ++seed) {
        Random::seed(seed);
        start();
        if (kind(scene->currentArrow()) == 1 && shown(scene->currentArrow()) == RidodOdivaScene::kUp) break;
    }
    ASSERT_LT(seed, 200u);
    EXPECT_EQ(asked(scene->currentArrow()), RidodOdivaScene::kDown);
    swipe(RidodOdivaScene::kUp);
    EXPECT_FALSE(scene->canTouch());
    EXPECT_EQ(scene->score(), 0);

    Random::seed(seed);
    start();
    swipe(RidodOdivaScene::kDown);
    EXPECT_EQ(scene->score(), 1);
    EXPECT_TRUE(scene->canTouch());
}

// A correct swipe: the sound, slot 0 gone, the others moving one slot down in 0.2 s, a new arrow at slot
// 3, the score with its struggle, then the countdown on the new current arrow.
TEST_F(RidodOdivaSceneTest, ACorrectSwipeMovesTheQueueOn) {
    GameSetSharedObject::instance()->setSoundEnabled(true);
    start();
    auto before = scene->arrowArray();
    sink->played.clear();
    swipeRight();
    EXPECT_EQ(sink->played, std::vector<std::string>{"dovodeDove-jump.wav"});
    EXPECT_FALSE(before[0]->parent());
    const auto& after = scene->arrowArray();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0], before[1]);
    EXPECT_EQ(after[1], before[2]);
    EXPECT_EQ(after[2], before[3]);
    EXPECT_NE(after[3], before[3]);
    EXPECT_EQ(after[3]->position().y, scene->positionYArray()[3]);
    EXPECT_EQ(scene->score(), 1);
    EXPECT_EQ(scene->scoreLabel()->text(), "1");
    EXPECT_NE(scene->scoreLabel()->xScale(), 1);
    EXPECT_FALSE(countingDown());

    RunLoop::main().runFor(RidodOdivaScene::kShiftDuration);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(after[i]->position().y, scene->positionYArray()[i], 1e-6);
        EXPECT_NEAR(after[i]->xScale(), RidodOdivaScene::kSlots[i].scale, 1e-6);
    }
    EXPECT_TRUE(countingDown());
    RunLoop::main().runFor(2 * kRidodOdivaFrame);
    EXPECT_LT(scene->currentArrow()->alpha(), 1);
}

// The time allowed, measured: 2.0 s after the 1st to 19th right swipe, 1.5 s from the 20th, 1.0 s from the
// 40th, 0.5 s from the 60th on. The arrow fades the whole time and the game ends when it has faded.
TEST_F(RidodOdivaSceneTest, TheCountdownShrinksEveryTwentyPoints) {
    struct Row {
        int swipes;
        double seconds;
    };
    const Row rows[] = {{0, 2.0}, {1, 2.0}, {19, 2.0}, {20, 1.5}, {39, 1.5}, {40, 1.0}, {60, 0.5}, {75, 0.5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.swipes);
        start();
        for (int i = 0; i < row.swipes; ++i)
            swipeRight();
        ASSERT_EQ(scene->score(), row.swipes);
        EXPECT_DOUBLE_EQ(scene->countDownTime(), row.seconds);
        if (row.swipes == 0) continue;
        RunLoop::main().runFor(RidodOdivaScene::kShiftDuration);
        ASSERT_TRUE(countingDown());
        RunLoop::main().runFor(row.seconds / 2);
        EXPECT_NEAR(scene->currentArrow()->alpha(), 0.5, 0.05);
        RunLoop::main().runFor(row.seconds / 2 - 2 * kRidodOdivaFrame);
        EXPECT_TRUE(scene->canTouch());
        RunLoop::main().runFor(3 * kRidodOdivaFrame);
        EXPECT_FALSE(scene->canTouch());
    }
}

// A swipe in the 0.2 s shift is judged against the arrow moving into slot 1, not the one leaving it.
TEST_F(RidodOdivaSceneTest, ASwipeDuringTheShiftIsJudgedAgainstTheArrowMovingIn) {
    std::uint32_t seed = 0;
    for (; seed < 200; ++seed) {
        Random::seed(seed);
        start();
        if (asked(scene->arrowArray()[1]) != asked(scene->arrowArray()[2])) break;
    }
    ASSERT_LT(seed, 200u);
    const auto leaving = asked(scene->arrowArray()[1]);
    swipeRight();
    swipeRight();
    EXPECT_EQ(scene->score(), 2);
    EXPECT_TRUE(scene->canTouch());
    // The second shift's end starts the countdown, as the first's did.
    RunLoop::main().runFor(RidodOdivaScene::kShiftDuration);
    EXPECT_TRUE(countingDown());

    Random::seed(seed);
    start();
    swipeRight();
    swipe(leaving);
    EXPECT_EQ(scene->score(), 1);
    EXPECT_FALSE(scene->canTouch());
}

// A wrong swipe: the lose sound, alpha 1, the kind's "-wrong" picture, three pulses, and after 1.8 s one
// over scene, also when the wrong swipe comes during the shift (whose end must not start a countdown).
TEST_F(RidodOdivaSceneTest, AWrongSwipeRunsTheGameOverSequenceOnce) {
    GameSetSharedObject::instance()->setSoundEnabled(true);
    for (bool duringShift : {false, true}) {
        SCOPED_TRACE(duringShift ? "during the shift" : "waiting");
        start();
        swipeRight();
        if (!duringShift) RunLoop::main().runFor(0.5);
        auto arrow = scene->currentArrow();
        sink->played.clear();
        swipe((asked(arrow) + 2) % 4);
        EXPECT_FALSE(scene->canTouch());
        RunLoop::main().runFor(kRidodOdivaFrame);
        EXPECT_EQ(sink->played, std::vector<std::string>{"dovodeDove-lose.wav"});
        EXPECT_EQ(arrow->texture()->imageName(), "arrow-block" + std::to_string(kind(arrow)) + "-wrong.png");
        EXPECT_FALSE(countingDown());
        RunLoop::main().runFor(0.3);
        // Full alpha at once (during the shift, by the shift's end).
        EXPECT_DOUBLE_EQ(arrow->alpha(), 1);
        EXPECT_NEAR(arrow->xScale(), 1.1, 0.02);
        RunLoop::main().runFor(1.4);
        EXPECT_EQ(view->scene(), scene);
        RunLoop::main().runFor(0.2);
        auto over = overScene();
        ASSERT_TRUE(over);
        EXPECT_EQ(over->score(), 1);
        RunLoop::main().runFor(2.5);
        EXPECT_EQ(view->scene(), over);
        EXPECT_EQ(played("dovodeDove-lose.wav"), 1u);
    }
}

// The hint: shown in the first game only (the key set at once), swipes ignored until it is closed; its
// hands swipe each kind's way across the arrow; a game left with it open does not bring it back.
TEST_F(RidodOdivaSceneTest, TheHintShowsInTheFirstGameOnly) {
    defaults().setBool(RidodOdivaScene::kHintShownKey, false);
    scene = std::dynamic_pointer_cast<RidodOdivaScene>(BaseMenuScene::getSceneByType(30));
    ASSERT_TRUE(scene);
    EXPECT_TRUE(defaults().boolForKey(RidodOdivaScene::kHintShownKey));
    auto hint = std::dynamic_pointer_cast<BasePanel>(scene->hintNode());
    ASSERT_TRUE(hint);
    EXPECT_EQ(scene->panel(), hint);
    EXPECT_FALSE(scene->canTouch());

    // The hands: the first moves right by its arrow's width in 1.0 s, the second left; then both blink back.
    std::vector<std::shared_ptr<SKSpriteNode>> sprites;
    for (const auto& child : hint->children())
        if (auto sprite = std::dynamic_pointer_cast<SKSpriteNode>(child)) sprites.push_back(sprite);
    ASSERT_EQ(sprites.size(), 5u); // close, two arrows, two hands
    const auto& hand0 = sprites[3];
    const auto& hand1 = sprites[4];
    const CGPoint start0 = hand0->position(), start1 = hand1->position();
    view->presentScene(scene);
    RunLoop::main().runFor(1.0);
    const double width0 = sprites[1]->size().width, width1 = sprites[2]->size().width;
    EXPECT_NEAR(hand0->position().x - start0.x, width0, width0 / 20);
    EXPECT_NEAR(hand1->position().x - start1.x, -width1, width1 / 20);
    RunLoop::main().runFor(0.17);
    EXPECT_NEAR(hand0->position().x, start0.x, width0 / 20);
    EXPECT_NEAR(hand1->position().x, start1.x, width1 / 20);

    swipeRight();
    EXPECT_EQ(scene->score(), 0);
    RunLoop::main().runFor(3);
    EXPECT_FALSE(countingDown());

    RidodOdivaPlayer::closeHint(finger, *scene);
    EXPECT_FALSE(scene->hintNode());
    EXPECT_FALSE(scene->hasTopNode());
    EXPECT_TRUE(scene->canTouch());
    swipeRight();
    EXPECT_EQ(scene->score(), 1);

    // Shown, left open: never again.
    defaults().setBool(RidodOdivaScene::kHintShownKey, false);
    view->presentScene(nullptr);
    scene = std::dynamic_pointer_cast<RidodOdivaScene>(BaseMenuScene::getSceneByType(30));
    ASSERT_TRUE(scene && scene->hintNode());
    for (int game = 0; game < 2; ++game) {
        scene = std::dynamic_pointer_cast<RidodOdivaScene>(BaseMenuScene::getSceneByType(30));
        ASSERT_TRUE(scene);
        EXPECT_FALSE(scene->hintNode());
        EXPECT_TRUE(scene->canTouch());
    }
}

// Whole games by the seeded player: 25 right swipes then a wrong one, and a game where an arrow fades; the
// label, the best stored under "RidodOdiva" only when beaten, the sounds with sound on and off, the over
// scene's score, and replay without the hint.
TEST_F(RidodOdivaSceneTest, ScriptedGamesToTheOverSceneAndReplay) {
    struct Row {
        bool letItFade;
        bool sound;
        std::int64_t storedBest;
        std::uint32_t seed;
    };
    const Row rows[] = {{false, true, 0, 1}, {false, false, 99, 2}, {true, true, 30, 3}, {true, false, 3, 4}};
    auto shared = GameSetSharedObject::instance();
    bool first = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.letItFade ? "fade" : "wrong")
                                        << (row.sound ? " sound on" : " off") << " best " << row.storedBest);
        defaults().setInteger("RidodOdiva_score", row.storedBest);
        shared->setSoundEnabled(row.sound);
        const auto played = shared->gamePlayedCount();
        start(!first);
        EXPECT_EQ(bool(scene->hintNode()), first);
        first = false;
        sink->played.clear();

        RidodOdivaPlayer player(row.seed);
        ASSERT_TRUE(player.playToTheOverScene(finger, *scene, 25, row.letItFade));
        EXPECT_EQ(scene->scoreLabel()->text(), "25");
        EXPECT_EQ(shared->gamePlayedCount(), played);

        std::vector<std::string> heard;
        if (row.sound) {
            heard.assign(25, "dovodeDove-jump.wav");
            heard.push_back("dovodeDove-lose.wav");
        }
        std::erase(sink->played, "click.wav");
        EXPECT_EQ(sink->played, heard);

        auto over = overScene();
        ASSERT_TRUE(over);
        EXPECT_EQ(over->score(), 25);
        EXPECT_EQ(over->type(), 30);
        const std::int64_t best = std::max<std::int64_t>(row.storedBest, 25);
        EXPECT_EQ(defaults().integerForKey("RidodOdiva_score"), best);
        EXPECT_EQ(over->bestLabel()->text(), "Best " + std::to_string(best));

        tapNode(over->buttonNamed("replay"));
        RunLoop::main().runFor(0.3);
        auto again = std::dynamic_pointer_cast<RidodOdivaScene>(view->scene());
        ASSERT_TRUE(again);
        EXPECT_NE(again, scene);
        EXPECT_EQ(again->score(), 0);
        EXPECT_FALSE(again->hintNode());
        EXPECT_TRUE(again->canTouch());
    }
}
