// The Santa tower on the manual clock: the rows its patterns build at two screen heights, the jump and the
// level it counts, the background's first two steps, landing or crash by the contact normal, the fall, the
// wrap at the screen edge, and games played through the registry by the seeded scripted player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "GameSetTestSupport.h"
#include "RuvuvIvidPlayer.h"
#include "engine/Probability.h"
#include "foundation/UIInfo.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/RuvuvIvid/RuvuvIvidScene.h"
#include "platform/sprite/SKEmitterNode.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKSpriteNode.h"

namespace ruvuvividscenetest {

using namespace gamesettest;

namespace {

constexpr double kFrame = 1.0 / 60;
const std::vector<std::vector<double>> kPatterns = {
    {30, 200}, {30, 160, 210, 260}, {30, 160, 210}, {30, 220, 70, 250}, {30, 80}};

class RuvuvIvidSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
        start();
    }

    void start() {
        scene = std::dynamic_pointer_cast<RuvuvIvidScene>(BaseMenuScene::getSceneByType(32));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
    }
    void restart() {
        view->presentScene(nullptr);
        start();
    }

    void tap() { window->tapAt(CGPointMake(200, 300)); }
    // Clears the sky above Santa: the rows built so far go (the highest row stays counted).
    void clearRows() {
        for (const auto& block : scene->blocks())
            block->removeFromParent();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i)
            RunLoop::main().runFor(kFrame);
    }
    std::shared_ptr<SKSpriteNode> santa() const {
        auto all = scene->santas();
        return all.empty() ? nullptr : all.front();
    }
    // The gap x of every row, bottom up: the right edge of each row's left block.
    std::vector<double> gaps() const {
        std::vector<double> xs;
        for (const auto& row : ruvuvividplayer::rowsOf(*scene)) {
            const auto left = std::min_element(row.blocks.begin(), row.blocks.end(),
                                               [](auto& a, auto& b) { return a.origin.x < b.origin.x; });
            xs.push_back(CGRectGetMaxX(*left));
        }
        return xs;
    }
    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }

    std::shared_ptr<RuvuvIvidScene> scene;
};

} // namespace

TEST_F(RuvuvIvidSceneTest, BuildsSantaTheRowsAndTheBodiesOfItsTable) {
    EXPECT_EQ(scene->type(), 32);
    EXPECT_EQ(scene->fontName(), "Heiti SC");
    EXPECT_DOUBLE_EQ(scene->screenRate(), 736.0 / 667);
    EXPECT_GT(scene->blockXInterval(), 0);
    EXPECT_GT(scene->blockYInterval(), 0);
    EXPECT_EQ(scene->scoreLabel()->text(), "0");
    EXPECT_EQ(scene->scoreLabel()->fontName(), "Heiti SC");
    // Drawn in the order added: background, world, score.
    ASSERT_EQ(scene->children().size(), 3u);
    EXPECT_EQ(scene->children()[0], scene->bgNode());
    EXPECT_EQ(scene->children()[1], scene->worldNode());
    EXPECT_EQ(scene->children()[2], scene->scoreLabel());
    EXPECT_NEAR(scene->physicsWorld().gravity().dy, -10 * scene->screenRate(), 1e-6); // single precision
    EXPECT_EQ(scene->physicsWorld().contactDelegate().get(),
              static_cast<SKPhysicsContactDelegate*>(scene.get()));

    ASSERT_EQ(scene->santas().size(), 1u);
    const auto& body = *santa()->physicsBody();
    EXPECT_TRUE(body.isDynamic());
    EXPECT_FALSE(body.allowsRotation());
    EXPECT_NEAR(body.mass(), 0.1, 1e-9);
    EXPECT_EQ(body.categoryBitMask(), 1u);
    EXPECT_EQ(body.collisionBitMask(), 6u);
    EXPECT_EQ(body.contactTestBitMask(), 0u);
    ASSERT_EQ(body.shapes().size(), 1u);
    double minX = 1e9, maxX = -1e9;
    for (const CGPoint& p : body.shapes().front().points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    EXPECT_NEAR(maxX - minX, 0.8 * santa()->size().width, 1e-6);
    EXPECT_TRUE(santa()->actionForKey("SANTA_MOVE_KEY"));
    auto emitter = std::dynamic_pointer_cast<SKEmitterNode>(santa()->childNodeWithName("SANTA_EMITTER"));
    ASSERT_TRUE(emitter);
    EXPECT_DOUBLE_EQ(emitter->position().y, -santa()->size().height / 2);
    EXPECT_DOUBLE_EQ(emitter->particleSpeed(), 150 * scene->screenRate());
    EXPECT_DOUBLE_EQ(scene->maxSantaPositionY(), santa()->position().y + scene->blockYInterval());

    ASSERT_GE(scene->blocks().size(), 2u * 7); // groups 0 to 3, the first without its first row
    for (const auto& block : scene->blocks()) {
        const auto& b = *block->physicsBody();
        EXPECT_FALSE(b.isDynamic());
        EXPECT_EQ(b.categoryBitMask(), 2u);
        EXPECT_EQ(b.collisionBitMask(), 0u);
        EXPECT_EQ(b.contactTestBitMask(), 1u);
    }
    // The ground: under Santa, reporting nothing.
    auto ground = std::dynamic_pointer_cast<SKSpriteNode>(scene->worldNode()->children().front());
    ASSERT_TRUE(ground && ground->physicsBody());
    EXPECT_EQ(ground->physicsBody()->categoryBitMask(), 4u);
    EXPECT_EQ(ground->physicsBody()->contactTestBitMask(), 0u);
    // Santa stands on the ground: running 3.7 × screenRate a frame, it neither sinks nor reports a contact.
    frames(1);
    const CGPoint start = santa()->position();
    frames(30);
    EXPECT_FALSE(scene->isGameOver());
    EXPECT_NEAR(santa()->position().y, start.y, 1.0);
    EXPECT_NEAR(santa()->position().x - start.x, 30 * 3.7 * scene->screenRate(), 1e-6);
}

TEST_F(RuvuvIvidSceneTest, RowPatternsAndGapsScaleWithTheScreenHeight) {
    struct Row {
        const char* name;
        double width, height;
    };
    for (const Row row : {Row{"iPhone 6", 375, 667}, Row{"iPhone 6 Plus", 414, 736}}) {
        SCOPED_TRACE(row.name);
        DeviceProfile profile = DeviceProfile::current();
        profile.pointWidth = row.width;
        profile.pointHeight = row.height;
        DeviceProfile::setCurrent(profile);
        RuvuvIvidScene::resetForTesting();
        restart();
        const double r = row.height / 667;
        EXPECT_DOUBLE_EQ(scene->screenRate(), r);
        ASSERT_EQ(scene->blockXPositions().size(), kPatterns.size());
        for (std::size_t p = 0; p < kPatterns.size(); ++p) {
            ASSERT_EQ(scene->blockXPositions()[p].size(), kPatterns[p].size());
            for (std::size_t i = 0; i < kPatterns[p].size(); ++i)
                EXPECT_DOUBLE_EQ(scene->blockXPositions()[p][i], kPatterns[p][i] * r);
        }
        // Every row: the left block ends at its gap x, the right one starts a gap width later, one row step
        // above the row before.
        const auto rows = ruvuvividplayer::rowsOf(*scene);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].blocks.size(), 2u);
            const CGRect a = rows[i].blocks[0], b = rows[i].blocks[1];
            const CGRect& left = a.origin.x < b.origin.x ? a : b;
            const CGRect& right = a.origin.x < b.origin.x ? b : a;
            EXPECT_NEAR(right.origin.x - CGRectGetMaxX(left), scene->blockXInterval(), 1e-6);
            if (i > 0) {
                EXPECT_NEAR(rows[i].y - rows[i - 1].y, scene->blockYInterval(), 1e-6);
            }
            const double x = CGRectGetMaxX(left) / r;
            EXPECT_TRUE(std::any_of(kPatterns.begin(), kPatterns.end(), [&](auto& p) {
                return std::any_of(p.begin(), p.end(), [&](double v) { return std::fabs(v - x) < 1e-6; });
            })) << x;
        }
    }
}

TEST_F(RuvuvIvidSceneTest, TheFirstGroupLeavesOutItsFirstRow) {
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u}) {
        SCOPED_TRACE(seed);
        view->presentScene(nullptr);
        Random::seed(seed);
        restart();
        // The same draws again: the patterns of groups 0 to 3.
        Random::seed(seed);
        std::vector<double> expected;
        for (int group = 0; group < 4; ++group) {
            const auto& pattern = kPatterns[std::size_t(Probability::randomIntegerWithMin(0, 5))];
            for (std::size_t i = group == 0 ? 1 : 0; i < pattern.size(); ++i)
                expected.push_back(pattern[i] * scene->screenRate());
        }
        const auto got = gaps();
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-6) << i;
        // The first row stands at the middle of the "play-block" rectangle.
        const CGRect rect = scene->blockInfo()->imageRect();
        EXPECT_NEAR(ruvuvividplayer::rowsOf(*scene).front().y,
                    scene->size().height - rect.origin.y - rect.size.height / 2, 1e-9);
    }
}

TEST_F(RuvuvIvidSceneTest, ALevelCountsOnceArmedAndOncePerTap) {
    frames(2);
    clearRows();
    const double line = scene->maxSantaPositionY(), step = scene->blockYInterval();
    tap();
    EXPECT_FALSE(santa()->actionForKey("SANTA_MOVE_KEY")); // the running stops for the jump
    // Held above the level line from the tap on: nothing counts until the jump is armed 0.2 s later.
    int frame = 0, armed = -1;
    for (; frame < 40 && scene->score() == 0; ++frame) {
        santa()->setPosition(CGPointMake(santa()->position().x, line + 5));
        santa()->physicsBody()->setVelocity(CGVector{0, 0});
        if (scene->isJump() && armed < 0) armed = frame;
        frames(1);
    }
    EXPECT_EQ(scene->score(), 1);
    EXPECT_NEAR(armed * kFrame, 0.2, kFrame + 1e-9);
    EXPECT_EQ(frame, armed + 1); // counted in the first update after the arming
    EXPECT_FALSE(scene->isJump());
    EXPECT_DOUBLE_EQ(scene->maxSantaPositionY(), line + step);
    EXPECT_DOUBLE_EQ(scene->worldPositionY(), -step);
    EXPECT_EQ(scene->scoreLabel()->text(), "1");
    // Still above the new line a while later: no second level without a second tap.
    for (int i = 0; i < 20; ++i) {
        santa()->setPosition(CGPointMake(santa()->position().x, line + step + 5));
        santa()->physicsBody()->setVelocity(CGVector{0, 0});
        frames(1);
    }
    EXPECT_EQ(scene->score(), 1);
    EXPECT_NEAR(scene->worldNode()->position().y, -step, 1e-9); // the world scrolled one row in 0.2 s
}

TEST_F(RuvuvIvidSceneTest, TwoTapsATenthApartJumpTwiceAndAddTwoGroups) {
    GameSetSharedObject::instance()->setSoundEnabled(true);
    restart();
    frames(2);
    clearRows();
    const double v = 64 * scene->screenRate() / 0.1;
    sink->played.clear();
    // Frames (since the first tap) at which a group of rows was added.
    std::vector<int> groups;
    double highest = scene->maxBlockPositionY();
    for (int frame = 0; frame < 30; ++frame) {
        if (frame == 0 || frame == 6) {
            if (frame == 6) {
                EXPECT_LT(santa()->physicsBody()->velocity().dy, v - 50); // gravity at work
            }
            tap();
            // The same jump, from the ground or from the air.
            EXPECT_NEAR(santa()->physicsBody()->velocity().dy, v, 1e-3) << frame;
        }
        frames(1);
        if (scene->maxBlockPositionY() > highest) {
            // A whole pattern: two rows at least.
            EXPECT_GE(scene->maxBlockPositionY() - highest, 2 * scene->blockYInterval() - 1e-6);
            highest = scene->maxBlockPositionY();
            groups.push_back(frame + 1);
        }
    }
    EXPECT_EQ(sink->played, (std::vector<std::string>{"jump.wav", "jump.wav"}));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_NEAR(groups[0] * kFrame, 0.2, kFrame + 1e-9);
    EXPECT_EQ(groups[1] - groups[0], 6);
}

TEST_F(RuvuvIvidSceneTest, TheBackgroundFollowsScoresOneAndTwoOnly) {
    const double step = scene->blockYInterval();
    const double bg0 = scene->bgNode()->position().y;
    const struct {
        std::int64_t score;
        double bgDrop, worldY;
    } rows[] = {
        {1, step, -step}, {2, 2 * step, -2 * step}, {3, 2 * step, -3 * step}, {4, 2 * step, -4 * step}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.score);
        scene->passBlock();
        frames(13);
        EXPECT_EQ(scene->score(), row.score);
        EXPECT_NEAR(bg0 - scene->bgNode()->position().y, row.bgDrop, 1e-9);
        EXPECT_NEAR(scene->worldNode()->position().y, row.worldY, 1e-9);
    }
}

TEST_F(RuvuvIvidSceneTest, TheContactNormalDecidesLandingOrCrash) {
    struct Row {
        const char* name;
        bool blockFirst;
        CGVector normal;
        bool crash;
        double spinDirection; // sign of the sideways push after a crash
    };
    const Row rows[] = {
        {"block A, normal up", true, {0, 1}, false, 0},
        {"Santa A, normal down", false, {0, -1}, false, 0},
        {"block A, normal down", true, {0, -1}, true, 1},
        {"Santa A, normal up", false, {0, 1}, true, 1},
        {"side hit, normal right", true, {1, 0}, true, 1},
        {"side hit, normal left", false, {-1, 0}, true, -1},
        {"slanted from below", true, {0.6, -0.8}, true, 1},
    };
    GameSetSharedObject::instance()->setSoundEnabled(true);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        frames(1);
        auto s = santa();
        s->removeAllActions(); // as a jump stops the running
        auto block = scene->blocks().front();
        sink->played.clear();
        auto contact = row.blockFirst
                           ? std::make_shared<SKPhysicsContact>(block->physicsBody(), s->physicsBody(),
                                                                CGPointZero, row.normal, 1.0)
                           : std::make_shared<SKPhysicsContact>(s->physicsBody(), block->physicsBody(),
                                                                CGPointZero, row.normal, 1.0);
        scene->didBeginContact(contact);
        EXPECT_EQ(scene->isGameOver(), row.crash);
        if (!row.crash) {
            EXPECT_TRUE(s->actionForKey("SANTA_MOVE_KEY")); // running again
            frames(1);
            EXPECT_TRUE(sink->played.empty());
            continue;
        }
        EXPECT_FALSE(s->childNodeWithName("SANTA_EMITTER"));
        EXPECT_TRUE(s->physicsBody()->allowsRotation());
        const double dx = row.normal.dx != 0 ? row.normal.dx : 1;
        EXPECT_NEAR(s->physicsBody()->velocity().dx, 20 * scene->screenRate() * dx / 0.1, 1e-3);
        EXPECT_NEAR(s->physicsBody()->velocity().dy, 0, 1e-9);
        frames(1); // the sound action runs with the frame's actions
        EXPECT_EQ(sink->played, (std::vector<std::string>{"一千块一夜失败音效.mp3"}));
        // The spin: 3π in 1.0 s; then the over scene.
        frames(29);
        EXPECT_EQ(view->scene(), scene);
        frames(31);
        ASSERT_TRUE(overScene());
        EXPECT_EQ(overScene()->type(), 32);
    }
}

TEST_F(RuvuvIvidSceneTest, ContactsEndAndBeginDoNothingWhileRunningThenFreeSantaOnceOver) {
    frames(1);
    auto s = santa();
    auto block = scene->blocks().front();
    auto contact = std::make_shared<SKPhysicsContact>(block->physicsBody(), s->physicsBody(), CGPointZero,
                                                      CGVector{0, 1}, 1.0);
    scene->didEndContact(contact);
    EXPECT_EQ(s->physicsBody()->categoryBitMask(), 1u);
    EXPECT_EQ(s->physicsBody()->collisionBitMask(), 6u);
    scene->didBeginContact(std::make_shared<SKPhysicsContact>(block->physicsBody(), s->physicsBody(),
                                                              CGPointZero, CGVector{1, 0}, 1.0));
    ASSERT_TRUE(scene->isGameOver());
    // Over: a contact start or a tap does nothing more; a contact end frees every Santa.
    const auto blocks = scene->maxBlockPositionY();
    tap();
    frames(15);
    EXPECT_DOUBLE_EQ(scene->maxBlockPositionY(), blocks);
    scene->didEndContact(contact);
    EXPECT_EQ(s->physicsBody()->categoryBitMask(), 0u);
    EXPECT_EQ(s->physicsBody()->collisionBitMask(), 0u);
    EXPECT_EQ(s->physicsBody()->contactTestBitMask(), 0u);
}

TEST_F(RuvuvIvidSceneTest, AFallThroughAGapEndsWithoutSpinAndStoresABetterBest) {
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        GameSetSharedObject::instance()->setSoundEnabled(sound);
        defaults().setInteger("RuvuvIvid_score", 1);
        restart();
        frames(1);
        scene->setScore(2);
        sink->played.clear();
        // Santa drops below the row it should stand on.
        auto s = santa();
        const double limit = scene->maxSantaPositionY() - scene->blockYInterval() - s->size().height / 2;
        s->setPosition(CGPointMake(s->position().x, limit - 1));
        frames(1);
        ASSERT_TRUE(scene->isGameOver());
        EXPECT_EQ(s->physicsBody()->collisionBitMask(), 0u);
        EXPECT_EQ(s->physicsBody()->contactTestBitMask(), 0u);
        EXPECT_FALSE(s->childNodeWithName("SANTA_EMITTER"));
        frames(1);
        EXPECT_EQ(sink->played,
                  sound ? std::vector<std::string>{"一千块一夜失败音效.mp3"} : std::vector<std::string>{});
        EXPECT_EQ(defaults().integerForKey("RuvuvIvid_score"), 2);
        frames(19);
        EXPECT_LT(s->position().y, limit - 20); // falling through everything
        EXPECT_DOUBLE_EQ(s->zRotation(), 0);
        frames(40);
        ASSERT_TRUE(overScene());
        EXPECT_EQ(overScene()->score(), 2);
    }
}

TEST_F(RuvuvIvidSceneTest, TwoSantasDroppingTogetherEndTheGameOnce) {
    GameSetSharedObject::instance()->setSoundEnabled(true);
    restart();
    frames(1);
    const double W = scene->size().width, run = 3.7 * scene->screenRate();
    auto first = santa();
    first->setPosition(CGPointMake(W - first->size().width / 2 - run / 2, first->position().y));
    frames(1);
    ASSERT_EQ(scene->santas().size(), 2u);
    sink->played.clear();
    const double limit = scene->maxSantaPositionY() - scene->blockYInterval() - first->size().height / 2;
    for (const auto& s : scene->santas())
        s->setPosition(CGPointMake(s->position().x, limit - 1));
    frames(2);
    ASSERT_TRUE(scene->isGameOver());
    EXPECT_EQ(sink->played, std::vector<std::string>{"一千块一夜失败音效.mp3"});
    // The one over scene comes 1.0 s later; nothing is left to present another.
    frames(60);
    auto over = overScene();
    ASSERT_TRUE(over);
    frames(30);
    EXPECT_EQ(view->scene(), over);
}

TEST_F(RuvuvIvidSceneTest, TheSecondSantaEntersAtTheLeftEdgeAtRestAndTheFirstLeaves) {
    frames(1);
    const double W = scene->size().width, run = 3.7 * scene->screenRate();
    auto first = santa();
    const double w = first->size().width;
    // Running on the ground, one frame short of the edge.
    first->setPosition(CGPointMake(W - w / 2 - run / 2, first->position().y));
    frames(1);
    auto all = scene->santas();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], first);
    auto second = all[1];
    EXPECT_NEAR(second->position().x, first->position().x - W, 1e-3);
    EXPECT_NEAR(second->position().y, first->position().y, 1.0); // settled on the ground by one step
    EXPECT_TRUE(second->actionForKey("SANTA_MOVE_KEY"));
    EXPECT_TRUE(second->childNodeWithName("SANTA_EMITTER"));
    // No third one; the first leaves once x - width reaches the edge.
    int frame = 1;
    while (first->parent() && frame < 60) {
        EXPECT_EQ(scene->santas().size(), 2u);
        frames(1);
        ++frame;
    }
    EXPECT_FALSE(first->parent());
    EXPECT_EQ(first->name(), "");
    EXPECT_EQ(frame, int(std::ceil((1.5 * w + run / 2) / run - 1e-9)));
    ASSERT_EQ(scene->santas().size(), 1u);
    EXPECT_EQ(scene->santas().front(), second);
    EXPECT_FALSE(scene->isGameOver());

    // Mid-jump, the new one still starts at rest where the first one is.
    restart();
    frames(1);
    clearRows();
    first = santa();
    tap();
    frames(3);
    first->setPosition(CGPointMake(W - w / 2 - run / 2, first->position().y));
    const double rising = first->physicsBody()->velocity().dy;
    ASSERT_GT(rising, 300);
    frames(1);
    all = scene->santas();
    ASSERT_EQ(all.size(), 2u);
    second = all[1];
    EXPECT_NEAR(second->position().x, first->position().x - W, 1e-3);
    // One physics step of gravity on it, while the first one still rises.
    EXPECT_LE(second->physicsBody()->velocity().dy, 0);
    EXPECT_GT(second->physicsBody()->velocity().dy, -30 * scene->screenRate());
    EXPECT_GT(first->physicsBody()->velocity().dy, rising - 30 * scene->screenRate());
}

TEST_F(RuvuvIvidSceneTest, ASeededPlayerClimbsTenLevelsThroughTheRegistryThenStops) {
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        GameSetSharedObject::instance()->setSoundEnabled(sound);
        defaults().setInteger("RuvuvIvid_score", 4);
        Random::seed(sound ? 21 : 22);
        restart();
        sink->played.clear();
        int taps = 0, frame = 0;
        for (; frame < 60 * 120 && !scene->isGameOver(); ++frame) {
            taps += ruvuvividplayer::playFrame(*scene, [&] { tap(); });
            frames(1);
        }
        ASSERT_TRUE(scene->isGameOver()) << "score " << scene->score();
        const auto score = scene->score();
        ASSERT_EQ(score, 10) << "taps " << taps;
        EXPECT_EQ(scene->scoreLabel()->text(), "10");
        EXPECT_EQ(defaults().integerForKey("RuvuvIvid_score"), 10);
        const auto jumps = std::count(sink->played.begin(), sink->played.end(), "jump.wav");
        const auto fails = std::count(sink->played.begin(), sink->played.end(), "一千块一夜失败音效.mp3");
        EXPECT_EQ(jumps, sound ? taps : 0);
        EXPECT_EQ(fails, sound ? 1 : 0);
        // The over scene 1.0 s after the end, not before.
        frames(59);
        EXPECT_EQ(view->scene(), scene);
        frames(2);
        auto over = overScene();
        ASSERT_TRUE(over);
        EXPECT_EQ(over->score(), 10);
        EXPECT_EQ(over->scoreLabel()->text(), "10");
        EXPECT_EQ(over->bestLabel()->text(), "Best 10");
        EXPECT_FALSE(over->bestLabel()->hasActions()); // the game stored it first

        // Replay: a new game of the same type from the registry.
        tapNode(over->buttonNamed("replay"));
        RunLoop::main().runFor(0.5);
        auto again = std::dynamic_pointer_cast<RuvuvIvidScene>(view->scene());
        ASSERT_TRUE(again);
        EXPECT_NE(again, scene);
        EXPECT_EQ(again->score(), 0);
    }
}

TEST_F(RuvuvIvidSceneTest, ALowerScoreLeavesTheBest) {
    defaults().setInteger("RuvuvIvid_score", 50);
    frames(1);
    scene->passBlock();
    scene->didBeginContact(std::make_shared<SKPhysicsContact>(
        scene->blocks().front()->physicsBody(), santa()->physicsBody(), CGPointZero, CGVector{0, -1}, 1.0));
    frames(62);
    ASSERT_TRUE(overScene());
    EXPECT_EQ(defaults().integerForKey("RuvuvIvid_score"), 50);
    EXPECT_EQ(overScene()->bestLabel()->text(), "Best 50");
}

TEST_F(RuvuvIvidSceneTest, TheTextureCacheServesEveryScene) {
    auto first = RuvuvIvidScene::textureForName("santa-jump-play-santa-run1");
    ASSERT_TRUE(first);
    EXPECT_EQ(RuvuvIvidScene::textureForName("santa-jump-play-santa-run1"), first);
    restart();
    EXPECT_EQ(santa()->texture(), scene->santaInfo()->texture());
    EXPECT_EQ(RuvuvIvidScene::textureForName(*scene->santaInfo()->imageName()),
              scene->santaInfo()->texture());
    EXPECT_FALSE(RuvuvIvidScene::textureForName("no-such-picture"));
}

TEST_F(RuvuvIvidSceneTest, TheScriptedPlayerClimbsTenLevelsOnEveryProfile) {
    // The layout lists give every canvas a row step one jump clears and a gap Santa passes.
    for (const char* device : {"iphone6plus", "ipad", "iphone4"}) {
        for (std::uint32_t seed : {31u, 32u, 33u}) {
            SCOPED_TRACE(std::string(device) + " seed " + std::to_string(seed));
            DeviceProfile::setCurrent(*DeviceProfile::named(device));
            RuvuvIvidScene::resetForTesting();
            Random::seed(seed);
            restart();
            for (int frame = 0; frame < 60 * 120 && !scene->isGameOver() && scene->score() < 10; ++frame) {
                if (ruvuvividplayer::wantsJump(*scene, 10)) tap();
                frames(1);
            }
            EXPECT_EQ(scene->score(), 10);
            EXPECT_FALSE(scene->isGameOver());
        }
    }
}

} // namespace ruvuvividscenetest
