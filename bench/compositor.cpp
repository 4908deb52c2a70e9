// Frame time of the compositor: 300 rotated, scaled, semi-transparent 64x64 images on a 1242x2208 frame
// (an iPhone 6 Plus screen at 3x), the load a busy game scene puts on the software renderer.
#include <GLES2/gl2.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <vector>

#include "platform/gl/Compositor.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLPixelTexture.h"
#include "platform/gl/GLRenderTarget.h"

namespace {

constexpr int kWidth = 1242;
constexpr int kHeight = 2208;
constexpr CGFloat kScale = 3;
constexpr int kSprites = 300;

struct Sprite {
    CGPoint position; // points
    CGFloat rotation, spin, scale, alpha;
    int texture;
};

// A soft-edged disc with a colour gradient, premultiplied.
std::vector<std::uint8_t> spritePixels(int variant) {
    std::vector<std::uint8_t> pixels(std::size_t(64) * 64 * 4);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            double d = std::hypot(x - 31.5, y - 31.5) / 32;
            double a = std::clamp((1 - d) * 4, 0.0, 1.0);
            double r = (x / 63.0 + variant * 0.25), g = y / 63.0, b = 1 - x / 63.0;
            std::uint8_t* p = &pixels[size_t(y * 64 + x) * 4];
            p[0] = std::uint8_t(std::fmod(r, 1.0) * a * 255);
            p[1] = std::uint8_t(g * a * 255);
            p[2] = std::uint8_t(b * a * 255);
            p[3] = std::uint8_t(a * 255);
        }
    }
    return pixels;
}

// An opaque picture whose texels all differ from their neighbours.
std::vector<std::uint8_t> opaquePixels(int width, int height) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 4 == 3 ? 255 : std::uint8_t(i * 7 / 4);
    return pixels;
}

struct Scene {
    std::shared_ptr<GLContext> context;
    std::shared_ptr<GLRenderTarget> target;
    std::shared_ptr<Compositor> compositor;
    std::vector<std::shared_ptr<GLPixelTexture>> textures;
    std::vector<Sprite> sprites;

    bool load(int textureCount) {
        context = GLContext::createHeadless();
        if (!context) return false;
        target = GLRenderTarget::create(kWidth, kHeight);
        compositor = Compositor::create();
        if (!target || !compositor) return false;
        compositor->setProjection(kScale);
        for (int i = 0; i < textureCount; ++i) {
            auto pixels = spritePixels(i);
            textures.push_back(GLPixelTexture::create(64, 64, pixels.data()));
        }
        std::mt19937 random(7);
        std::uniform_real_distribution<CGFloat> unit(0, 1);
        for (int i = 0; i < kSprites; ++i) {
            Sprite s;
            s.position = {unit(random) * kWidth / kScale, unit(random) * kHeight / kScale};
            s.rotation = unit(random) * 2 * M_PI;
            s.spin = (unit(random) - 0.5) * 0.2;
            s.scale = 0.5 + unit(random) * 1.5; // 32...128 pixels wide
            s.alpha = 0.3 + unit(random) * 0.6;
            // Drawn in texture runs, as a renderer that sorts by texture would.
            s.texture = i * textureCount / kSprites;
            sprites.push_back(s);
        }
        return true;
    }

    void drawFrame() {
        compositor->beginFrame(*target, UIColor(0.1, 0.1, 0.2, 1));
        for (auto& s : sprites) {
            s.rotation += s.spin;
            CGFloat side = 64 / kScale * s.scale; // the 64-pixel image at 0.5...2 times its size
            auto t = CGAffineTransformMakeTranslation(s.position.x, s.position.y);
            t = CGAffineTransformRotate(t, s.rotation);
            t = CGAffineTransformTranslate(t, -side / 2, -side / 2);
            compositor->drawQuad(textures[size_t(s.texture)], t, CGSizeMake(side, side), s.alpha);
        }
        compositor->endFrame();
        glFinish(); // the frame is done only when the rasteriser is
    }

    void tearDown() {
        textures.clear();
        compositor.reset();
        target.reset();
        context.reset();
    }
};

// CPU seconds of every thread of the process: the renderer's work, whatever else the machine is doing.
double processCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Times `draw` (the scene's frame when none is given).
void runFrames(benchmark::State& state, Scene& scene, std::function<void()> draw = nullptr) {
    if (!draw) draw = [&] { scene.drawFrame(); };
    std::vector<double> frames;
    double cpuStart = processCPUSeconds();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        draw();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        frames.push_back(seconds);
    }
    double cpu = processCPUSeconds() - cpuStart;
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["median_ms"] = frames[frames.size() / 2] * 1000;
        // On a shared machine the wall time depends on the neighbours; this does not.
        state.counters["cpu_ms_per_frame"] = cpu / double(frames.size()) * 1000;
    }
    state.counters["draw_calls"] = scene.compositor->stats().drawCalls;
}

void BM_Composite300Sprites(benchmark::State& state) {
    Scene scene;
    if (!scene.load(int(state.range(0)))) {
        state.SkipWithError("No OpenGL ES 2 through EGL");
        return;
    }
    scene.drawFrame(); // shaders are compiled on first use
    runFrames(state, scene);
    scene.tearDown();
}
BENCHMARK(BM_Composite300Sprites)->Arg(1)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);

// The frame with nothing on it: clearing 2.7 million pixels.
void BM_ClearFrame(benchmark::State& state) {
    Scene scene;
    if (!scene.load(1)) {
        state.SkipWithError("No OpenGL ES 2 through EGL");
        return;
    }
    scene.sprites.clear();
    runFrames(state, scene);
    scene.tearDown();
}
BENCHMARK(BM_ClearFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// What a quad costs the software rasteriser beyond its fill: squares of a picture (128 points, 384 pixels a
// side) drawn whole or as strips across it, the same pixels either way: blended, opaque (without blending) or
// flat (opaque, as one colour without reading the texture).
void BM_SquaresInStrips(benchmark::State& state) {
    Scene scene;
    if (!scene.load(0)) {
        state.SkipWithError("No OpenGL ES 2 through EGL");
        return;
    }
    const int strips = int(state.range(0));
    enum Fill { kBlended, kOpaque, kFlat };
    const auto fill = Fill(state.range(1));
    const auto pixels = opaquePixels(384, 384);
    auto texture = GLPixelTexture::create(384, 384, pixels.data());
    constexpr CGFloat kSide = 128;
    const auto draw = [&] {
        scene.compositor->beginFrame(*scene.target, UIColor(0.1, 0.1, 0.2, 1));
        scene.compositor->setBlendMode(fill == kBlended ? CompositorBlendMode::Alpha
                                                        : CompositorBlendMode::Opaque);
        for (int square = 0; square < 12; ++square) {
            const CGFloat x = 6 + (square % 3) * (kSide + 6), y = 20 + (square / 3) * (kSide + 40);
            for (int s = 0; s < strips; ++s) {
                const CGFloat top = kSide * s / strips, height = kSide / strips;
                const auto at = CGAffineTransformMakeTranslation(x, y + top);
                const CGRect texels = CGRectMake(0, top / kSide, 1, height / kSide);
                if (fill == kFlat)
                    scene.compositor->drawFlatQuad(texture, at, CGSizeMake(kSide, height), 1,
                                                   UIColor(0.3, 0.5, 0.7, 1), texels);
                else
                    scene.compositor->drawQuad(texture, at, CGSizeMake(kSide, height), 1, UIColor(), 0,
                                               texels);
            }
        }
        scene.compositor->setBlendMode(CompositorBlendMode::Alpha);
        scene.compositor->endFrame();
        glFinish();
    };
    draw(); // shaders are compiled on first use
    runFrames(state, scene, draw);
    texture.reset();
    scene.tearDown();
}
BENCHMARK(BM_SquaresInStrips)
    ->ArgsProduct({{1, 4, 24, 96}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A screenshot: reading the frame back and turning its rows over.
void BM_ReadPixels(benchmark::State& state) {
    Scene scene;
    if (!scene.load(1)) {
        state.SkipWithError("No OpenGL ES 2 through EGL");
        return;
    }
    scene.drawFrame();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.target->readPixels(kScale));
    scene.tearDown();
}
BENCHMARK(BM_ReadPixels)->Unit(benchmark::kMillisecond);

// A picture going up into its texture, as a changed picture does once: a screen's worth or a sprite's.
void BM_UploadPicture(benchmark::State& state) {
    Scene scene;
    if (!scene.load(0)) {
        state.SkipWithError("No OpenGL ES 2 through EGL");
        return;
    }
    const int width = int(state.range(0)), height = int(state.range(1));
    const auto pixels = opaquePixels(width, height);
    auto texture = GLPixelTexture::create(width, height, pixels.data());
    for (auto _ : state) {
        texture->update(width, height, pixels.data());
        glFinish();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels.size()));
    texture.reset();
    scene.tearDown();
}
BENCHMARK(BM_UploadPicture)->Args({kWidth, kHeight})->Args({64, 64})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
