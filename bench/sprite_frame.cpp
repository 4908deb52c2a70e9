// One SpriteKit frame without drawing: update, 300 sprites moving and turning by actions, 50 of them
// physics bodies bouncing in an edge loop, contacts delivered. Target: under 0.5 ms per frame.

#include <benchmark/benchmark.h>

#include <numbers>

#include "platform/core/Random.h"
#include "platform/sprite/SKAction.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsContactDelegate.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKView.h"

namespace {
struct BenchScene : SKScene, SKPhysicsContactDelegate {
    int contacts = 0;
    void didBeginContact(const std::shared_ptr<SKPhysicsContact>&) override { ++contacts; }
};

std::shared_ptr<SKView> buildScene(int sprites, int bodies) {
    Random::seed(42);
    auto scene = std::make_shared<BenchScene>();
    scene->initWithSize({414, 736});
    scene->physicsWorld().setContactDelegate(scene);
    scene->setPhysicsBody(SKPhysicsBody::bodyWithEdgeLoopFromRect(scene->frame()));
    for (int i = 0; i < sprites; ++i) {
        auto sprite = SKSpriteNode::spriteNodeWithColor(
            UIColor::colorWithHue(i / double(sprites), 0.8, 0.9, 1), {24, 24});
        sprite->setPosition({20 + Random::uniformReal() * 374, 20 + Random::uniformReal() * 696});
        sprite->setZPosition(i % 5);
        if (i < bodies) {
            auto body = SKPhysicsBody::bodyWithCircleOfRadius(12);
            body->setRestitution(0.8);
            body->setCategoryBitMask(1);
            body->setContactTestBitMask(1);
            body->setVelocity({Random::uniformReal() * 300 - 150, Random::uniformReal() * 300});
            sprite->setPhysicsBody(body);
            sprite->runAction(SKAction::repeatActionForever(SKAction::rotateByAngle(std::numbers::pi, 1)));
        } else {
            const CGFloat dx = Random::uniformReal() * 80 - 40;
            auto move = SKAction::moveByX(dx, 30, 1.0);
            move->setTimingMode(SKActionTimingMode::EaseInEaseOut);
            sprite->runAction(SKAction::repeatActionForever(SKAction::group({
                SKAction::sequence({move, move->reversedAction()}),
                SKAction::rotateByAngle(2 * std::numbers::pi, 2.0),
                SKAction::sequence({SKAction::fadeAlphaTo(0.5, 0.5), SKAction::fadeAlphaTo(1, 0.5)}),
            })));
        }
        scene->addChild(sprite);
    }
    auto view = SKView::viewWithFrame({{0, 0}, {414, 736}});
    view->presentScene(scene);
    return view;
}

void BM_SpriteFrameWithoutDrawing(benchmark::State& state) {
    auto view = buildScene(300, 50);
    int frame = 0;
    for (int i = 0; i < 60; ++i) { // settle: bodies attached, contacts under way
        view->stepFrame(frame++ / 60.0);
    }
    for (auto _ : state) {
        view->stepFrame(frame++ / 60.0);
    }
    state.counters["contacts"] = static_cast<BenchScene&>(*view->scene()).contacts;
}
BENCHMARK(BM_SpriteFrameWithoutDrawing)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
