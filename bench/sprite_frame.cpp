// One SpriteKit frame without drawing: update, 300 sprites moving and turning by actions, 50 of them
// physics bodies bouncing in an edge loop, contacts delivered. Target: under 0.5 ms per frame.

#include <benchmark/benchmark.h>

#include "BenchSprites.h"

#include "platform/core/Random.h"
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
        benchsprites::setUpSprite(*sprite, i, bodies, true);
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
