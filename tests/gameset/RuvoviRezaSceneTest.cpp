// The colour dot on the manual clock, built through the scene registry: its figures on several screens, the
// bars and their belts, the wait for the first touch, the columns, the contact rules in either body order,
// the lower bar, touches after the end, the 500-dot burst, and whole games played by the scripted player to
// the over scene and replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "GameSetTestSupport.h"
#include "RuvoviRezaPlayer.h"
#include "gameset/GameSetSharedObject.h"
#include "gameset/games/RuvoviReza/RuvoviRezaScene.h"
#include "platform/core/DeviceProfile.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContact.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKShapeNode.h"
#include "platform/sprite/SKSpriteNode.h"

namespace ruvovirezascenetest {

using namespace gamesettest;

namespace {

constexpr double kFrame = 1.0 / 60;

class RuvoviRezaSceneTest : public GameSetTest {
protected:
    void SetUp() override {
        GameSetTest::SetUp();
        makeView();
    }

    // The device's screen in points; the scene and the window follow it.
    void useScreen(CGFloat width, CGFloat height) {
        DeviceProfile profile = DeviceProfile::current();
        profile.pointWidth = width;
        profile.pointHeight = height;
        DeviceProfile::setCurrent(profile);
        view->presentScene(nullptr);
        window = UIWindow::create({{0, 0}, {width, height}});
        window->makeKeyAndVisible();
        view = TavikSKView::viewWithFrame({{0, 0}, {width, height}});
        window->addSubview(view);
    }

    // A new game, shown, waiting for its first touch.
    void start() {
        view->presentScene(nullptr);
        scene = std::dynamic_pointer_cast<RuvoviRezaScene>(BaseMenuScene::getSceneByType(26));
        ASSERT_TRUE(scene);
        view->presentScene(scene);
        RunLoop::main().runFor(kFrame);
    }

    void touch() { window->tapAt(CGPointMake(scene->size().width / 2, scene->size().height / 2)); }

    std::vector<std::shared_ptr<SKSpriteNode>> tiles() const {
        std::vector<std::shared_ptr<SKSpriteNode>> found;
        for (const auto& child : scene->worldNode()->children())
            if (auto tile = std::dynamic_pointer_cast<SKSpriteNode>(child)) found.push_back(tile);
        return found;
    }

    // Effect dots, the circles with a body that passes through everything: a touch's fall under gravity,
    // the game-over burst's float.
    std::size_t effectDots(bool touchDots) const {
        std::size_t count = 0;
        for (const auto& child : scene->children()) {
            const auto& body = child->physicsBody();
            if (body && body->categoryBitMask() == RuvoviRezaScene::kEffectDotCategory &&
                body->affectedByGravity() == touchDots)
                ++count;
        }
        return count;
    }
    std::size_t touchDots() const { return effectDots(true); }
    std::size_t burstDots() const { return effectDots(false); }

    // The scripted player on the manual clock until the game ends; false when it never does.
    bool playToTheEnd(const RuvoviRezaPlayer& player, int* touches = nullptr) {
        for (int frame = 0; frame < 60 * 120; ++frame) {
            if (scene->isGameOver()) return true;
            if (player.wantsTouch(*scene)) {
                touch();
                if (touches) ++*touches;
            }
            RunLoop::main().runFor(kFrame);
        }
        return scene->isGameOver();
    }

    std::shared_ptr<SKPhysicsContact> contact(const std::shared_ptr<SKNode>& a,
                                              const std::shared_ptr<SKNode>& b) {
        return std::make_shared<SKPhysicsContact>(a->physicsBody(), b->physicsBody(), a->position(),
                                                  CGVectorMake(0, 1), 0);
    }

    std::shared_ptr<OverSceneV2> overScene() const {
        return std::dynamic_pointer_cast<OverSceneV2>(view->scene());
    }

    std::shared_ptr<RuvoviRezaScene> scene;
};

} // namespace

TEST_F(RuvoviRezaSceneTest, FiguresScaleWithTheScreenWidth) {
    struct Row {
        CGFloat width, height;
        double r;
    };
    const Row rows[] = {
        {375, 667, 1}, {414, 736, 414.0 / 375}, {320, 480, 320.0 / 375}, {768, 1024, 768.0 / 375}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.height);
        useScreen(row.width, row.height);
        start();
        const double r = row.r;
        EXPECT_EQ(scene->size(), CGSizeMake(row.width, row.height));
        EXPECT_EQ(scene->type(), 26);
        EXPECT_EQ(scene->fontName(), "RittswoodRedStar_Regular_8");
        EXPECT_DOUBLE_EQ(scene->rate(), r);
        EXPECT_DOUBLE_EQ(scene->dotCircleOfRadius(), 12 * r);
        EXPECT_DOUBLE_EQ(scene->worldMoveSpeed() / RuvoviRezaScene::kMoveStep, -240 * r);
        EXPECT_DOUBLE_EQ(scene->columnInterval(), 1.5625);
        EXPECT_DOUBLE_EQ(scene->touchImpulse(), 22 * r);
        EXPECT_DOUBLE_EQ(scene->dotXPosition(), 100 * r);
        EXPECT_EQ(scene->spaceSize(), CGSizeMake(row.width, 1.1 * row.width));
        EXPECT_NEAR(scene->physicsWorld().gravity().dy, -12.5 * r, 1e-5) << "single precision in the world";

        // The bars, the corridor between them and the cover under the lower one.
        const auto& top = scene->topEdgeNode();
        const auto& bottom = scene->bottomEdgeNode();
        EXPECT_EQ(top->position(), CGPointMake(0, row.height));
        EXPECT_DOUBLE_EQ(bottom->position().y, row.height - 1.1 * row.width - 3 * r);
        for (const auto& bar : {top, bottom}) {
            EXPECT_DOUBLE_EQ(bar->size().height, 3 * r);
            EXPECT_EQ(bar->anchorPoint(), CGPointMake(0, 1));
            EXPECT_EQ(bar->zPosition(), 100);
            ASSERT_TRUE(bar->physicsBody());
            EXPECT_FALSE(bar->physicsBody()->isDynamic());
            EXPECT_EQ(bar->children().size(), 4u);
        }
        EXPECT_EQ(top->physicsBody()->categoryBitMask(), 16u);
        EXPECT_EQ(bottom->physicsBody()->categoryBitMask(), 8u);
        const auto& cover = scene->coverNode();
        EXPECT_EQ(cover->color(), UIColor::blackColor());
        EXPECT_DOUBLE_EQ(cover->position().y, bottom->position().y - 3 * r);
        EXPECT_LE(cover->position().y - cover->size().height, 0) << "the cover reaches the screen's bottom";
        EXPECT_DOUBLE_EQ(scene->scoreLabel()->position().y, bottom->position().y - 100);
        EXPECT_EQ(scene->scoreLabel()->text(), "0");

        // The dot hangs without a body until the first touch.
        const auto& dot = scene->dotNode();
        EXPECT_EQ(dot->position(), CGPointMake(100 * r, row.height - 160 * r));
        EXPECT_EQ(dot->fillColor(), UIColor::redColor());
        EXPECT_FALSE(dot->physicsBody());
        EXPECT_EQ(dot->zPosition(), 0);
        EXPECT_DOUBLE_EQ(scene->colorNode()->alpha(), 0.05);
        EXPECT_EQ(scene->colorNode()->fillColor(), UIColor::clearColor());
    }
}

TEST_F(RuvoviRezaSceneTest, AtWidth375TheWorldMoves240PointsASecondAndAColumnComesEvery1_5625Seconds) {
    useScreen(375, 667);
    start();
    touch();
    ASSERT_TRUE(scene->isPlaying());
    const auto& body = scene->dotNode()->physicsBody();
    ASSERT_TRUE(body);
    EXPECT_DOUBLE_EQ(body->mass(), 0.05);
    EXPECT_EQ(body->categoryBitMask(), 2u);
    EXPECT_EQ(body->collisionBitMask(), 16u);
    EXPECT_EQ(body->contactTestBitMask(), 12u);
    // The impulse of 22 on a mass of 0.05: 440 points a second upwards, from rest.
    EXPECT_NEAR(body->velocity().dy, 440, 1e-6);
    EXPECT_EQ(scene->dotNode()->zPosition(), 10);
    ASSERT_TRUE(scene->worldNode()->actionForKey("moveAction"));

    // The dot is parked out of the columns' way, weightless: only the clock matters here.
    scene->physicsWorld().setGravity(CGVectorMake(0, 0));
    body->setVelocity(CGVectorMake(0, 0));
    scene->dotNode()->setPosition(CGPointMake(-100, 300));

    // The world's actions start at the next frame's evaluation, as a running action's always do.
    RunLoop::main().runFor(kFrame);
    EXPECT_EQ(scene->worldNode()->position().x, 0);
    RunLoop::main().runFor(1.0);
    EXPECT_NEAR(scene->worldNode()->position().x, -240, 1e-6);
    // Columns at 1.5625 s and 3.125 s of the world's time.
    double elapsed = 1.0;
    const auto runTo = [&elapsed](double time) {
        RunLoop::main().runFor(time - elapsed);
        elapsed = time;
    };
    runTo(1.5625 - 0.01);
    EXPECT_TRUE(tiles().empty());
    runTo(1.5625 + 0.01);
    const auto first = tiles();
    ASSERT_EQ(first.size(), 4u);
    runTo(3.125 - 0.01);
    EXPECT_EQ(tiles().size(), 4u);
    runTo(3.125 + 0.01);
    ASSERT_EQ(tiles().size(), 8u);
    // One screen width apart, as near as whole frames allow.
    EXPECT_NEAR(tiles()[4]->position().x - first[0]->position().x, 375, 240.0 / 60)
        << "within a frame's move";
    EXPECT_FALSE(scene->isGameOver());
}

TEST_F(RuvoviRezaSceneTest, AColumnFillsTheCorridorWithEachColourOnce) {
    start();
    const double r = scene->rate();
    scene->spawnTiles();
    const auto column = tiles();
    ASSERT_EQ(column.size(), 4u);
    const double corridorTop = kHeight - 3 * r;
    const double slot = 1.1 * kWidth / 4;
    std::set<std::string> names;
    for (std::size_t i = 0; i < column.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& tile = column[i];
        names.insert(tile->name());
        const auto k = RuvoviRezaScene::tileColorIndex(tile);
        EXPECT_EQ(tile->color(), scene->colorArray()[std::size_t(k)]);
        EXPECT_EQ(tile->size(), CGSizeMake(24 * r, slot));
        EXPECT_DOUBLE_EQ(tile->position().x, kWidth + 100 * r);
        EXPECT_NEAR(tile->position().y, corridorTop - slot / 2 - double(i) * slot, 1e-9);
        const auto& body = tile->physicsBody();
        ASSERT_TRUE(body);
        EXPECT_FALSE(body->isDynamic());
        EXPECT_FALSE(body->affectedByGravity());
        EXPECT_EQ(body->categoryBitMask(), 4u);
        EXPECT_NEAR(body->mass(), 100, 1e-9);
    }
    EXPECT_EQ(names, (std::set<std::string>{"0", "1", "2", "3"}));

    // 1,000 seeded columns: every one a permutation, and every colour at every slot about equally often.
    std::array<std::array<int, 4>, 4> atSlot{};
    for (int c = 0; c < 1000; ++c) {
        const auto order = scene->randomIndexs();
        ASSERT_EQ(order.size(), 4u);
        auto sorted = order;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<std::int64_t>{0, 1, 2, 3})) << "column " << c;
        for (std::size_t slotIndex = 0; slotIndex < 4; ++slotIndex)
            ++atSlot[slotIndex][std::size_t(order[slotIndex])];
    }
    for (const auto& slotCounts : atSlot)
        for (int count : slotCounts)
            EXPECT_NEAR(count, 250, 60);

    // A tile goes 3.0 s after it has left the screen; the world is still here (the game has not started).
    RunLoop::main().runFor((kWidth + 100 * r + 24 * r) / (240 * r) + 3.0 - 0.05);
    EXPECT_EQ(tiles().size(), 4u);
    RunLoop::main().runFor(0.1);
    EXPECT_TRUE(tiles().empty());
}

TEST_F(RuvoviRezaSceneTest, BeforeTheFirstTouchNothingComesButTheBeltsRun) {
    start();
    const CGPoint dotAt = scene->dotNode()->position();
    std::vector<double> topX, bottomX;
    for (const auto& strip : scene->topEdgeNode()->children())
        topX.push_back(strip->position().x);
    for (const auto& strip : scene->bottomEdgeNode()->children())
        bottomX.push_back(strip->position().x);
    RunLoop::main().runFor(5);
    EXPECT_FALSE(scene->isPlaying());
    EXPECT_TRUE(tiles().empty());
    EXPECT_EQ(scene->worldNode()->position(), CGPointZero);
    EXPECT_EQ(scene->dotNode()->position(), dotAt);
    EXPECT_EQ(touchDots() + burstDots(), 0u);
    // The belts: upper strips run left, lower ones right, 10 r a frame, and wrap round within their bar.
    const double r = scene->rate();
    const double w = 1.1 * kWidth / 3;
    for (const auto& strip : scene->topEdgeNode()->children()) {
        EXPECT_EQ(strip->name(), "topColor");
        EXPECT_GE(strip->position().x, -10 * r);
        EXPECT_LE(strip->position().x, 4 * w);
    }
    for (const auto& strip : scene->bottomEdgeNode()->children()) {
        EXPECT_EQ(strip->name(), "bottomColor");
        EXPECT_LE(strip->position().x, kWidth + 10 * r);
        EXPECT_GE(strip->position().x, kWidth - 4 * w);
    }
    // Every point of each bar stays covered by some strip.
    for (double x = 0; x < kWidth; x += 3) {
        const auto covers = [&](const std::shared_ptr<SKSpriteNode>& bar) {
            for (const auto& child : bar->children()) {
                const CGRect frame = child->frame();
                if (x >= CGRectGetMinX(frame) && x <= CGRectGetMaxX(frame)) return true;
            }
            return false;
        };
        EXPECT_TRUE(covers(scene->topEdgeNode())) << x;
        EXPECT_TRUE(covers(scene->bottomEdgeNode())) << x;
    }
    const auto& top = scene->topEdgeNode()->children();
    RunLoop::main().runFor(kFrame);
    const double before = top[1]->position().x;
    RunLoop::main().runFor(kFrame);
    // A strip that did not wrap in this frame moved 10 r left.
    if (top[1]->position().x < before) {
        EXPECT_NEAR(top[1]->position().x, before - 10 * r, 1e-9);
    }

    // The first touch starts the world and kicks the dot in the same touch, with five small dots.
    touch();
    EXPECT_TRUE(scene->isPlaying());
    ASSERT_TRUE(scene->dotNode()->physicsBody());
    EXPECT_GT(scene->dotNode()->physicsBody()->velocity().dy, 0);
    EXPECT_EQ(touchDots(), 5u);
    RunLoop::main().runFor(0.1);
    EXPECT_GT(scene->dotNode()->position().y, dotAt.y);
    EXPECT_LT(scene->worldNode()->position().x, 0);
    EXPECT_NE(scene->colorNode()->fillColor(), UIColor::clearColor());
    // The touch dots drift left and go after 2.0 s (the dot has fallen onto the lower bar meanwhile).
    RunLoop::main().runFor(1.85);
    EXPECT_EQ(touchDots(), 5u);
    RunLoop::main().runFor(0.1);
    EXPECT_EQ(touchDots(), 0u);
}

TEST_F(RuvoviRezaSceneTest, TheUpperBarHoldsTheDotDown) {
    start();
    const double r = scene->rate();
    double highest = 0;
    for (int frame = 0; frame < 80; ++frame) {
        if (frame % 4 == 0) touch();
        RunLoop::main().runFor(kFrame);
        highest = std::max(highest, double(scene->dotNode()->position().y));
    }
    ASSERT_FALSE(scene->isGameOver());
    EXPECT_TRUE(tiles().empty());
    // The bar's body is centred on its top edge: the dot stops 1.5 r into the drawn bar, and no higher.
    EXPECT_NEAR(highest + scene->dotCircleOfRadius(), kHeight - 1.5 * r, 1.5);
}

TEST_F(RuvoviRezaSceneTest, ContactRulesInEitherBodyOrder) {
    struct Row {
        bool tileFirst;
        bool sameColour;
        bool over;
    };
    const Row rows[] = {{false, true, false}, {true, true, false}, {false, false, true}, {true, false, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.tileFirst ? "tile, dot" : "dot, tile")
                                        << (row.sameColour ? " same colour" : " other colour"));
        start();
        touch();
        scene->spawnTiles();
        std::shared_ptr<SKNode> tile;
        for (const auto& t : tiles())
            if ((RuvoviRezaScene::tileColorIndex(t) == scene->currentColorIndex()) == row.sameColour)
                tile = t;
        ASSERT_TRUE(tile);
        const auto& dot = scene->dotNode();
        auto c = row.tileFirst ? contact(tile, dot) : contact(dot, tile);
        scene->didBeginContact(c);
        EXPECT_EQ(scene->isGameOver(), row.over);
        EXPECT_EQ(scene->score(), 0);
        scene->didEndContact(c);
        // Leaving a tile of its own colour scores; after the end nothing counts.
        EXPECT_EQ(scene->score(), row.over ? 0 : 1);
        EXPECT_EQ(scene->scoreLabel()->text(), row.over ? "0" : "1");
        EXPECT_EQ(dot->fillColor(), scene->colorArray()[std::size_t(scene->currentColorIndex())]);
    }
    // The lower bar, in either order.
    for (bool barFirst : {false, true}) {
        start();
        touch();
        const auto& dot = scene->dotNode();
        const auto& bar = scene->bottomEdgeNode();
        scene->didBeginContact(barFirst ? contact(bar, dot) : contact(dot, bar));
        EXPECT_TRUE(scene->isGameOver());
    }
}

TEST_F(RuvoviRezaSceneTest, RealContactsScoreTheOwnColourAndEndOnAnother) {
    GameSetSharedObject::instance()->setSoundEnabled(true);
    for (bool own : {true, false}) {
        SCOPED_TRACE(own ? "own colour" : "other colour");
        start();
        touch();
        RunLoop::main().runFor(kFrame);
        // Hold the dot at the middle of the chosen tile's slot while the column passes.
        scene->physicsWorld().setGravity(CGVectorMake(0, 0));
        scene->dotNode()->physicsBody()->setVelocity(CGVectorMake(0, 0));
        scene->spawnTiles();
        std::shared_ptr<SKSpriteNode> tile;
        for (const auto& t : tiles())
            if ((RuvoviRezaScene::tileColorIndex(t) == scene->currentColorIndex()) == own) tile = t;
        ASSERT_TRUE(tile);
        scene->dotNode()->setPosition(CGPointMake(scene->dotXPosition(), tile->position().y));
        sink->played.clear();
        const double crossing = (tile->position().x + scene->worldNode()->position().x -
                                 scene->dotXPosition() + 2 * scene->dotCircleOfRadius() + 10) /
                                240 / scene->rate();
        for (int frame = 0; frame < int(crossing * 60) && !scene->isGameOver(); ++frame)
            RunLoop::main().runFor(kFrame);
        EXPECT_EQ(scene->isGameOver(), !own);
        EXPECT_EQ(scene->score(), own ? 1 : 0);
        // Sounds are actions: heard at the next frame.
        RunLoop::main().runFor(kFrame);
        EXPECT_EQ(sink->played, std::vector<std::string>{own ? "zavizOzezor_correct.mp3" : "miss.wav"});
    }
}

TEST_F(RuvoviRezaSceneTest, FallingOntoTheLowerBarEndsWithTheBurstAndTheOverScene3SecondsLater) {
    GameSetSharedObject::instance()->setSoundEnabled(true);
    start();
    touch();
    int frames = 0;
    while (!scene->isGameOver() && frames++ < 300)
        RunLoop::main().runFor(kFrame);
    ASSERT_TRUE(scene->isGameOver());
    // Up 52 r, then down about 290 r under 1875 r points a second squared: 0.8 s. (The frame bench's
    // burst case starts timing at frame 64 on this screen, counting on it.)
    EXPECT_NEAR(frames, 48, 3);
    // The dot met the lower bar, no tile: it fell from where it hung.
    EXPECT_TRUE(tiles().empty());
    // Its body is centred on the bar's top-left corner, so the dot meets it 1.5 r above the drawn bar.
    const double dotBottom = scene->dotNode()->position().y - scene->dotCircleOfRadius();
    const double barY = scene->bottomEdgeNode()->position().y;
    EXPECT_LT(dotBottom, barY + 1.5 * scene->rate() + 2);
    EXPECT_GT(dotBottom, barY + 1.5 * scene->rate() - 20) << "at most one frame's fall into it";
    EXPECT_TRUE(scene->dotNode()->isHidden());
    EXPECT_GT(scene->dotNode()->physicsBody()->velocity().dx, 0) << "the sideways kick";
    EXPECT_FALSE(scene->worldNode()->hasActions());
    RunLoop::main().runFor(kFrame);
    EXPECT_EQ(sink->played.back(), "miss.wav");
    const double worldX = scene->worldNode()->position().x;

    // 500 dots over about a second, then they stay; the over scene comes at 3.0 s.
    RunLoop::main().runFor(0.5 - kFrame);
    const auto halfway = burstDots();
    EXPECT_GT(halfway, 150u);
    EXPECT_LT(halfway, 350u);
    RunLoop::main().runFor(0.6);
    EXPECT_EQ(burstDots(), 500u);
    for (const auto& child : scene->children())
        if (const auto& body = child->physicsBody(); body && body->categoryBitMask() == 32) {
            EXPECT_EQ(body->collisionBitMask(), 1u);
            EXPECT_EQ(body->contactTestBitMask(), 1u);
        }
    EXPECT_EQ(scene->worldNode()->position().x, worldX);
    RunLoop::main().runFor(3.0 - 1.1 - 0.05);
    EXPECT_EQ(view->scene(), scene);
    EXPECT_EQ(burstDots(), 500u) << "burst dots stay";
    RunLoop::main().runFor(0.1);
    auto over = overScene();
    ASSERT_TRUE(over);
    EXPECT_EQ(over->score(), 0);
    EXPECT_EQ(over->type(), 26);
}

TEST_F(RuvoviRezaSceneTest, TouchesAfterTheEndOnlyClick) {
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        GameSetSharedObject::instance()->setSoundEnabled(sound);
        start();
        touch();
        scene->onGameOver();
        RunLoop::main().runFor(0.2);
        const auto dots = touchDots();
        const CGVector velocity = scene->dotNode()->physicsBody()->velocity();
        sink->played.clear();
        touch();
        touch();
        EXPECT_EQ(scene->dotNode()->physicsBody()->velocity(), velocity);
        EXPECT_EQ(touchDots(), dots);
        RunLoop::main().runFor(kFrame);
        const std::vector<std::string> clicks{"click.wav", "click.wav"};
        EXPECT_EQ(sink->played, sound ? clicks : std::vector<std::string>());
        EXPECT_TRUE(scene->isPlaying());
        EXPECT_TRUE(scene->isGameOver());
        EXPECT_EQ(scene->score(), 0);
    }
}

// Whole games: the scripted player reads the colour ahead to 10 points, then stops and the dot falls; the
// labels, the sounds with sound on and off, the best score stored only when beaten, the over scene's score
// and delay, and replay through the registry.
TEST_F(RuvoviRezaSceneTest, ScriptedGamesToTheOverSceneAndReplay) {
    struct Row {
        bool sound;
        std::int64_t storedBest;
        std::uint64_t seed;
    };
    const Row rows[] = {{true, 0, 1}, {false, 4, 2}, {true, 25, 3}};
    auto shared = GameSetSharedObject::instance();
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << (row.sound ? "sound on" : "sound off") << ", best " << row.storedBest);
        Random::seed(row.seed);
        defaults().setInteger("RuvoviReza_score", row.storedBest);
        shared->setSoundEnabled(row.sound);
        start();
        const auto played = shared->gamePlayedCount();
        sink->played.clear();

        RuvoviRezaPlayer player(10);
        std::map<std::int64_t, int> colours;
        int touches = 0;
        for (int frame = 0; frame < 60 * 60 && !scene->isGameOver(); ++frame) {
            if (scene->score() < 10) ++colours[scene->currentColorIndex()];
            if (player.wantsTouch(*scene)) {
                touch();
                ++touches;
            }
            RunLoop::main().runFor(kFrame);
        }
        ASSERT_TRUE(scene->isGameOver());
        EXPECT_EQ(scene->score(), 10);
        EXPECT_EQ(scene->scoreLabel()->text(), "10");
        EXPECT_GT(colours.size(), 1u) << "the dot changed colour";
        EXPECT_EQ(shared->gamePlayedCount(), played) << "this game leaves the counter alone";

        const std::int64_t best = std::max<std::int64_t>(row.storedBest, 10);
        EXPECT_EQ(defaults().integerForKey("RuvoviReza_score"), best);
        RunLoop::main().runFor(2.95);
        EXPECT_EQ(view->scene(), scene);
        std::vector<std::string> heard;
        if (row.sound) {
            heard.assign(std::size_t(touches), "click.wav");
            heard.insert(heard.end(), 10, "zavizOzezor_correct.mp3");
            heard.push_back("miss.wav");
        }
        auto sorted = sink->played;
        std::sort(sorted.begin(), sorted.end());
        std::sort(heard.begin(), heard.end());
        EXPECT_EQ(sorted, heard);
        if (row.sound) {
            EXPECT_EQ(sink->played.back(), "miss.wav");
        }

        RunLoop::main().runFor(0.1);
        auto over = overScene();
        ASSERT_TRUE(over);
        EXPECT_EQ(over->score(), 10);
        EXPECT_EQ(over->type(), 26);
        EXPECT_EQ(over->bestLabel()->text(), "Best " + std::to_string(best));

        tapNode(over->buttonNamed("replay"));
        RunLoop::main().runFor(0.3);
        auto again = std::dynamic_pointer_cast<RuvoviRezaScene>(view->scene());
        ASSERT_TRUE(again);
        EXPECT_NE(again, scene);
        EXPECT_EQ(again->score(), 0);
        EXPECT_FALSE(again->isPlaying());
        EXPECT_TRUE(again->worldNode()->children().empty());
    }
}

} // namespace ruvovirezascenetest
