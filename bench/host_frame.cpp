// One whole sprite frame as the host runs it: the scene's cycle (update, 300 sprites moving and turning by
// actions, 50 of them physics bodies bouncing in an edge loop), then the frame built and composited with
// OpenGL ES at 1242 x 2208 pixels (an iPhone 6 Plus screen at 3x) and waited for. Target: median under 8 ms.
// The counters split the median into the scene's cycle, building the render list and drawing.

#include <benchmark/benchmark.h>

#include "BenchSprites.h"
#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/core/Random.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLRenderTarget.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/Renderer.h"
#include "platform/sprite/SKPhysicsBody.h"
#include "platform/sprite/SKPhysicsWorld.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKTexture.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UIWindow.h"

namespace {

// Screen sizes here are in points; times this scale, 414 x 736 gives the 1242 x 2208 pixels of the
// render target.
constexpr CGFloat kScale = 3;
const CGSize kScreen = CGSizeMake(414, 736);

using benchtiming::Clock;
using benchtiming::median;
using benchtiming::milliseconds;

// A soft disc in one of four tints, 24 points at 3x.
std::shared_ptr<SKTexture> discTexture(int variant) {
    const int size = 72;
    std::vector<std::uint8_t> pixels(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // 35.5 is the middle of pixels 0 to 71, so the distance is 0 at the centre and 1 at 36
            // pixels out.
            const double d = std::hypot(x - 35.5, y - 35.5) / 36;
            // Opaque up to three quarters of the radius (27 pixels), then fading evenly to nothing
            // at the rim: a distance of 0.9 gives 0.4. The clamp keeps the corners, which lie
            // beyond 1, at zero.
            const double a = std::clamp((1 - d) * 4, 0.0, 1.0);
            std::uint8_t* p = &pixels[std::size_t(y * size + x) * 4];
            // Colours are already multiplied by alpha. Variant 0 in its opaque part is 255, 76,
            // 102; variant 3 has both red and green full.
            p[0] = std::uint8_t(a * 255 * (variant == 0 || variant == 3 ? 1 : 0.3));
            p[1] = std::uint8_t(a * 255 * (variant == 1 || variant == 3 ? 1 : 0.3));
            p[2] = std::uint8_t(a * 255 * (variant == 2 ? 1 : 0.4));
            p[3] = std::uint8_t(a * 255);
        }
    }
    return SKTexture::textureWithImage(UIImage::imageWithPixels(size, size, std::move(pixels), kScale));
}

// Seeded before the sprites are set up, so anything their setup takes from Random is the same in
// each run.
std::shared_ptr<SKScene> buildScene(int sprites, int bodies) {
    Random::seed(42);
    auto scene = SKScene::sceneWithSize(kScreen);
    scene->setPhysicsBody(SKPhysicsBody::bodyWithEdgeLoopFromRect(scene->frame()));
    std::vector<std::shared_ptr<SKTexture>> textures;
    for (int v = 0; v < 4; ++v)
        textures.push_back(discTexture(v));
    // The sprites share four textures in turn: sprites 0, 4 and 8 use the first, so 300 sprites
    // make 75 of each.
    for (int i = 0; i < sprites; ++i) {
        auto sprite = SKSpriteNode::spriteNodeWithTexture(textures[std::size_t(i % 4)], {24, 24});
        benchsprites::setUpSprite(*sprite, i, bodies, false);
        scene->addChild(sprite);
    }
    return scene;
}

void BM_HostSpriteFrame(benchmark::State& state) {
    auto context = GLContext::createHeadless();
    if (!context) {
        state.SkipWithError("no OpenGL ES 2 through EGL");
        return;
    }
    {
        // This block closes before the context goes out of scope, so the renderer and the target
        // are released while OpenGL ES is still there.
        auto renderer = Renderer::create();
        auto target = GLRenderTarget::create(int(kScreen.width * kScale), int(kScreen.height * kScale));
        auto window = UIWindow::create({CGPointZero, kScreen});
        auto view = SKView::viewWithFrame({CGPointZero, kScreen});
        view->presentScene(buildScene(300, 50));
        window->addSubview(view);
        window->makeKeyAndVisible();
        const std::vector<std::shared_ptr<UIWindow>> windows{window};

        int frame = 0;
        // Null pointers mean the caller wants no times, as in the settling frames.
        auto runFrame = [&](double* cycle, double* build, double* draw) {
            const auto t0 = Clock::now();
            // Scene time moves a sixtieth of a second a frame however long the frame really took,
            // so a slow machine plays the same motion as a fast one.
            view->stepFrame(frame++ / 60.0);
            const auto t1 = Clock::now();
            renderer->buildFrame(windows, kScreen, kScale);
            const auto t2 = Clock::now();
            renderer->drawFrame(*target);
            // Inside the draw time on purpose: GL calls may return before their work is done, and
            // without the wait the cost would slip into the next frame.
            renderer->finish();
            const auto t3 = Clock::now();
            if (cycle) *cycle = milliseconds(t1 - t0);
            if (build) *build = milliseconds(t2 - t1);
            if (draw) *draw = milliseconds(t3 - t2);
        };
        // One second of scene time; the timed frames carry on from the same frame counter, so the
        // clock never jumps back.
        for (int i = 0; i < 60; ++i) // settle: textures uploaded, bodies in motion
            runFrame(nullptr, nullptr, nullptr);

        std::vector<double> totals, cycles, builds, draws;
        for (auto _ : state) {
            double cycle = 0, build = 0, draw = 0;
            runFrame(&cycle, &build, &draw);
            cycles.push_back(cycle);
            builds.push_back(build);
            draws.push_back(draw);
            totals.push_back(cycle + build + draw);
        }
        // Each median is taken over its own list, so the three parts need not add up exactly to
        // median_ms.
        state.counters["median_ms"] = median(totals);
        state.counters["cycle_ms"] = median(cycles);
        state.counters["build_ms"] = median(builds);
        state.counters["draw_ms"] = median(draws);
        const RendererStats stats = renderer->stats();
        state.counters["draw_calls"] = stats.drawCalls;
        state.counters["quads"] = stats.quads;
    }
}
// The library may call the function several times while it looks for an iteration count that fills
// three seconds; each call builds the scene and settles it anew.
BENCHMARK(BM_HostSpriteFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

BENCHMARK_MAIN();
