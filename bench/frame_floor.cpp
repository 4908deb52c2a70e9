// A DaroriraRava frame at the device's full size (1242 x 2208 pixels on the iPhone 6 Plus at 3x) beside the
// floor any renderer has on this GL: a raw batched-GL program that fills the same visible pixels, with one
// clear and the same quads (one draw call a texture run, blending on, no state of ours). Both are drawn
// and waited for (glFinish); the median, the 90th percentile and our frame over the floor are printed.
// Targets: median under 4 ms, p90 under 6 ms, within 1.2x of the floor (8 rasteriser threads); at
// `--scale 2 --threads 2`, under 12 ms.
//
//   bench_frame_floor [--scale S] [--threads N] [benchmark flags]
// BM_FullScreenLayer prices one full-screen layer by kind: the clear, and a picture blended or opaque,
// filtered or nearest.
// --threads sets llvmpipe's rasteriser threads (LP_NUM_THREADS) before the context is made; without it, the
// environment's LP_NUM_THREADS holds, else 8.

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <GLES2/gl2.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/TavikSKView.h"
#include "gameset/BaseMenuScene.h"
#include "gameset/games/DaroriraRava/DaroriraRavaScene.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/gl/Compositor.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLPixelTexture.h"
#include "platform/gl/GLProgram.h"
#include "platform/gl/GLRenderTarget.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/RenderList.h"
#include "platform/host/Renderer.h"
#include "platform/ui/UIWindow.h"
#include "support/TestPaths.h"

namespace {

using Clock = std::chrono::steady_clock;

// main() sets this before any benchmark runs. Game::start() sizes the render target from it once,
// so a later change would leave the target and the frames built for it at different scales.
CGFloat gScale = 3;
// The last run's frame times in milliseconds, kept past the benchmarks so that main() can compare
// the two medians. A list stays empty when a benchmark flag filters its benchmark out.
std::vector<double> gOurs, gFloor;

// Takes the list by value, so sorting leaves the caller's times in the order they were measured.
// No interpolation: the index is p times the count, cut down to a whole number. Of 4 values, p =
// 0.5 picks index 2, the upper of the middle pair; of 10, p = 0.9 picks index 9, the largest. The
// min keeps p = 1 inside the list.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The game as the app shows it: the quick-maths scene in the games' view, on the manual clock.
struct Game {
    std::shared_ptr<GLContext> context;
    std::shared_ptr<Renderer> renderer;
    std::shared_ptr<GLRenderTarget> target;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<TavikSKView> view;
    // Holds the same window again, in the form buildFrame() takes, so that no list is made inside
    // the timed frame.
    std::vector<std::shared_ptr<UIWindow>> windows;
    CGSize points;
    std::string root;
    double now = 0;

    // The order matters: the data folder, bundle, device, clock and random seed are set before the
    // scene that may read them is made, and the GL context exists before the renderer and target.
    // False on any failure, which shared() turns into a null game.
    bool start() {
        Log::setConsoleEnabled(false);
        // mkdtemp replaces the six X's in place, so it needs this writable string, and afterwards
        // the string is the new folder's path.
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-frame-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return false;
        root = pattern;
        Sandbox::setDataDirectory(root + "/data");
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        DeviceProfile::setCurrent(*DeviceProfile::named("iphone6plus"));
        RunLoop::main().useManualClock();
        Random::seed(1); // the same question every run
        context = GLContext::createHeadless();
        if (!context) return false;
        renderer = Renderer::create();
        points = CGSizeMake(414, 736);
        // Rounded rather than cut, so a fractional scale gives the nearest whole pixel: 414 x 736
        // points become 1242 x 2208 at 3 and 828 x 1472 at 2.
        target = GLRenderTarget::create(int(std::lround(points.width * gScale)),
                                        int(std::lround(points.height * gScale)));
        if (!renderer || !target) return false;
        window = UIWindow::create({CGPointZero, points});
        window->makeKeyAndVisible();
        view = TavikSKView::viewWithFrame({CGPointZero, points});
        window->addSubview(view);
        windows = {window};
        auto scene = BaseMenuScene::getSceneByType(kGameSetGameTypeDaroriraRava);
        if (!scene) return false;
        view->presentScene(scene);
        for (int i = 0; i < 30; ++i) // settled: pictures rasterised and uploaded
            frame();
        return true;
    }

    // The unit BM_DaroriraRavaFrame times. The manual clock moves a sixtieth of a second however
    // long the drawing takes, so a slow machine sees the same animation steps as a fast one.
    // finish() brings the rasterising into the measured time.
    void frame() {
        now += 1.0 / 60;
        RunLoop::main().runFor(1.0 / 60);
        renderer->buildFrame(windows, points, gScale);
        renderer->drawFrame(*target);
        renderer->finish();
    }

    ~Game() {
        view.reset();
        window.reset();
        windows.clear();
        renderer.reset();
        target.reset();
        context.reset();
        if (!root.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        }
    }

    // The static is filled once, by the first benchmark to ask, before its timing loop. A failed
    // start is remembered as null, so the later benchmarks skip too instead of trying again.
    static Game* shared() {
        static Game* game = [] {
            auto* g = new Game; // lives to the end of the process, with its context
            return g->start() ? g : nullptr;
        }();
        return game;
    }
};

// The frame's quads as a plain GL program would send them: pixel positions, texture coordinates, alpha.
struct RawFrame {
    struct Run {
        // Only the GL name, not a reference: the texture has to outlive the draws. BM_RawBatchedGL
        // neither steps the game nor builds another frame while it draws these runs.
        unsigned int texture;
        std::size_t first, count; // quads
    };
    std::vector<float> vertices; // x, y, u, v, alpha; 6 a quad
    std::vector<Run> runs;
    // Opaque black unless the render list has a background; build() then replaces the colour and
    // leaves alpha at 1.
    float clear[4] = {0, 0, 0, 1};
    std::shared_ptr<GLProgram> program;
    // Bound for quads that have no texture, so they go through the same program and vertex layout
    // as the pictures.
    std::shared_ptr<GLPixelTexture> white;
    unsigned int buffer = 0;

    // Does the conversion once, outside the timed loop; draw() then only sends the result.
    // Commands other than quads are skipped. False when the program or the white texture could not
    // be made.
    bool build(const RenderList& list, CGFloat scale, int width, int height) {
        const char* vs = "attribute vec2 a_position; attribute vec2 a_texCoord; attribute float a_alpha;"
                         "varying vec2 v_texCoord; varying float v_alpha;"
                         "void main() { v_texCoord = a_texCoord; v_alpha = a_alpha;"
                         " gl_Position = vec4(a_position, 0.0, 1.0); }";
        const char* fs = "precision mediump float; uniform sampler2D u_texture;"
                         "varying vec2 v_texCoord; varying float v_alpha;"
                         "void main() { gl_FragColor = texture2D(u_texture, v_texCoord) * v_alpha; }";
        // draw() addresses the attributes by number, 0 for position, 1 for texture coordinates and
        // 2 for alpha, so the order of this list and those numbers have to agree.
        program = GLProgram::create(vs, fs, {"a_position", "a_texCoord", "a_alpha"});
        const std::uint8_t whitePixel[4] = {255, 255, 255, 255};
        white = GLPixelTexture::create(1, 1, whitePixel);
        if (!program || !white) return false;
        if (const auto& background = list.background()) {
            clear[0] = float(background->red());
            clear[1] = float(background->green());
            clear[2] = float(background->blue());
        }
        for (const RenderCommand& c : list.commands()) {
            if (c.kind != RenderCommand::Kind::Quad) continue;
            const unsigned int texture = c.texture ? c.texture->name() : white->name();
            // Only neighbours with the same texture are merged, because blended quads must keep
            // their painting order. Textures A, A, B, A give three runs, {A, 0, 2}, {B, 2, 1} and
            // {A, 3, 1}, and so three draw calls.
            if (runs.empty() || runs.back().texture != texture)
                runs.push_back({texture, vertices.size() / 30, 0});
            ++runs.back().count;
            // Two triangles that share the diagonal from top right to bottom left, as fractions of
            // the quad's width and height. The same fractions pick the place in textureRect below.
            static constexpr int corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
            for (const auto& corner : corners) {
                const CGPoint p = CGPointApplyAffineTransform(
                    CGPointMake(corner[0] * c.size.width, corner[1] * c.size.height), c.transform);
                // From points to pixels to GL's -1 to 1. At scale 3 and width 1242, x = 0 gives
                // -1, 207 gives 0 and 414 gives 1. The y line is turned over because GL's y grows
                // upwards: 0 gives 1 and 736 gives -1.
                vertices.push_back(float(p.x * scale / width * 2 - 1));
                vertices.push_back(float(1 - p.y * scale / height * 2));
                vertices.push_back(float(c.textureRect.origin.x + corner[0] * c.textureRect.size.width));
                vertices.push_back(float(c.textureRect.origin.y + corner[1] * c.textureRect.size.height));
                vertices.push_back(float(c.alpha));
            }
        }
        glGenBuffers(1, &buffer);
        return true;
    }

    // Sets the state it relies on every time, since the game's renderer draws to the same target
    // and may have left other settings behind.
    void draw(const GLRenderTarget& target) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
        glViewport(0, 0, target.pixelWidth(), target.pixelHeight());
        // A scissor left on would cut the glClear below as well as the quads.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        // For colours already multiplied by alpha, which fits the shader's scaling of all four
        // channels by v_alpha. A white texel at alpha 0.5 adds 0.5 to half of what is already
        // there.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        program->use();
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // Sent again on every draw, so the floor includes a frame's vertex upload as well as its
        // fill.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STREAM_DRAW);
        // 20 bytes a vertex: x and y at byte 0, u and v at 8, alpha at 16. The pointers are
        // offsets into the buffer bound above, so that binding must come first.
        const GLsizei stride = 5 * sizeof(float);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
        for (GLuint a = 0; a < 3; ++a)
            glEnableVertexAttribArray(a);
        glActiveTexture(GL_TEXTURE0);
        for (const Run& run : runs) {
            glBindTexture(GL_TEXTURE_2D, run.texture);
            // Runs count quads and GL counts vertices: a run with first 2 and count 3 draws 18
            // vertices from vertex 12.
            glDrawArrays(GL_TRIANGLES, GLint(run.first * 6), GLsizei(run.count * 6));
        }
        // Without the wait the caller would time only the sending of the commands.
        glFinish();
    }
};

// The library may call a benchmark several times with more iterations each time; assigning rather
// than appending leaves only the last run's times in the store.
void report(benchmark::State& state, std::vector<double>& store, const std::vector<double>& times) {
    store = times;
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p90_ms"] = percentile(times, 0.9);
}

void BM_DaroriraRavaFrame(benchmark::State& state) {
    Game* game = Game::shared();
    if (!game) {
        state.SkipWithError("no OpenGL ES 2 through EGL, or no game");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        game->frame();
        times.push_back(millisecondsSince(start));
    }
    report(state, gOurs, times);
    const RendererStats stats = game->renderer->stats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["quads"] = stats.quads;
    // Written after the timing loop, so reading the pixels back and encoding them is in no frame's
    // time.
    if (const char* png = std::getenv("TAVIK_FRAME_FLOOR_PNG")) game->target->writePNG(png, gScale);
}
BENCHMARK(BM_DaroriraRavaFrame)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_RawBatchedGL(benchmark::State& state) {
    Game* game = Game::shared();
    if (!game) {
        state.SkipWithError("no OpenGL ES 2 through EGL, or no game");
        return;
    }
    // Builds the list from the scene as it stands, without stepping the clock. When this benchmark
    // runs alone, the settling frames in start() have already prepared the scene.
    game->renderer->buildFrame(game->windows, game->points, gScale);
    RawFrame raw;
    if (!raw.build(game->renderer->renderList(), gScale, game->target->pixelWidth(),
                   game->target->pixelHeight())) {
        state.SkipWithError("raw GL program failed");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        raw.draw(*game->target);
        times.push_back(millisecondsSince(start));
    }
    report(state, gFloor, times);
    state.counters["draw_calls"] = double(raw.runs.size());
    state.counters["quads"] = double(raw.vertices.size() / 30);
}
BENCHMARK(BM_RawBatchedGL)->Unit(benchmark::kMillisecond)->MinTime(2);

// One full-screen layer alone, at the frame's size: what each kind of fill costs on this GL. A picture
// half a pixel off the grid is sampled linearly (filtered), one on it nearest; an opaque one is written
// with blending off. Each iteration draws the layer once and waits for it.
void BM_FullScreenLayer(benchmark::State& state) {
    // The values are the benchmark's argument and the index into kNames, so the enum, the names
    // and DenseRange(0, 4) have to change together.
    enum Layer { kClear, kBlendedFiltered, kBlendedNearest, kOpaqueFiltered, kOpaqueNearest };
    static const char* const kNames[] = {"clear", "blended, filtered", "blended, nearest", "opaque, filtered",
                                         "opaque, nearest"};
    const auto layer = Layer(state.range(0));
    Game* game = Game::shared();
    if (!game) {
        state.SkipWithError("no OpenGL ES 2 through EGL, or no game");
        return;
    }
    // The texture below is created in whichever context is current, so the renderer's must be made
    // current first.
    game->renderer->makeContextCurrent();
    const int width = game->target->pixelWidth(), height = game->target->pixelHeight();
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    // A grey ramp that starts again every 251 pixels: pixel 250 is 250 and pixel 251 is 0. Alpha
    // is 255 throughout, so blending on or off changes the cost of a layer and not its picture.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        const auto v = std::uint8_t((i / 4) % 251);
        pixels[i] = pixels[i + 1] = pixels[i + 2] = v;
        pixels[i + 3] = 255;
    }
    auto texture = GLPixelTexture::create(width, height, pixels.data());
    if (!texture) {
        state.SkipWithError("no texture");
        return;
    }
    Compositor& compositor = game->renderer->compositor();
    const bool opaque = layer == kOpaqueFiltered || layer == kOpaqueNearest;
    const bool filtered = layer == kBlendedFiltered || layer == kOpaqueFiltered;
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        // A clear colour is passed for the clear layer alone; the picture layers pass none, so
        // that they are priced without it.
        compositor.beginFrame(*game->target,
                              layer == kClear ? std::optional<UIColor>(UIColor::blackColor()) : std::nullopt);
        // At scale 1 a unit is a pixel, so a quad of width x height covers the target and the 0.5
        // shift below is half a pixel.
        compositor.setProjection(1);
        if (layer != kClear) {
            compositor.setBlendMode(opaque ? CompositorBlendMode::Opaque : CompositorBlendMode::Alpha);
            compositor.drawQuad(texture, CGAffineTransformMakeTranslation(filtered ? 0.5 : 0, 0),
                                CGSizeMake(width, height), 1);
        }
        compositor.endFrame();
        game->renderer->finish();
        times.push_back(millisecondsSince(start));
    }
    state.SetLabel(kNames[layer]);
    // Set here rather than through report(), because these times belong to neither list that
    // main() compares.
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p90_ms"] = percentile(times, 0.9);
}
// UseRealTime lets wall time decide the number of iterations; the calling thread's processor time
// would leave out the work of the rasteriser threads.
BENCHMARK(BM_FullScreenLayer)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

} // namespace

int main(int argc, char** argv) {
    const std::string threads = benchtiming::takeRasteriserThreads(argc, argv);
    // Arguments for the benchmark library: the program's name first, as it expects, then whatever
    // is not ours. From "--scale 2 --benchmark_filter=Raw" only the filter is passed on. A last
    // "--scale" with no value after it is passed on too.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc)
            gScale = std::strtod(argv[++i], nullptr);
        else
            rest.push_back(argv[i]);
    }
    // Written as a negation so that NaN is caught along with zero, negative numbers and text that
    // strtod reads as 0.
    if (!(gScale > 0)) gScale = 3;
    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The comparison needs both benchmarks to have run. It divides the medians: 3.6 ms over a
    // floor of 3.0 ms prints 1.20x.
    if (!gOurs.empty() && !gFloor.empty()) {
        const double ours = percentile(gOurs, 0.5), floor = percentile(gFloor, 0.5);
        std::printf("scale %.2g, %s threads: frame median %.2f ms (p90 %.2f), raw GL %.2f ms: %.2fx\n",
                    gScale, threads.c_str(), ours, percentile(gOurs, 0.9), floor, ours / floor);
    }
    return 0;
}
