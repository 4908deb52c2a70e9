// The game host drawn headless at the device's full size (414 x 736 points at 3x, 1242 x 2208 pixels): a
// BaseGameViewController showing a TavikScene with 200 tap targets, an alert with buttons over its dark
// layer and a timed message on top. Measures one frame (the run loop's sixtieth of a second, then the
// frame built, drawn whether or not it changed, and waited for) and one tap routed through the targets.
// With TAVIK_ENGINE_SCENE_PNG set, the first frame is also written there.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/BaseGameViewController.h"
#include "engine/BaseSharedObject.h"
#include "engine/TavikAlertNode.h"
#include "engine/TavikSKView.h"
#include "engine/TavikScene.h"
#include "engine/TavikSpriteNode.h"
#include "engine/TavikTextAreaNode.h"
#include "foundation/UIInfo.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HostSession.h"
#include "platform/host/HostTestDriver.h"
#include "platform/host/Renderer.h"
#include "platform/sprite/SKLabelNode.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/UIWindow.h"

namespace {

const CGSize kScreen = CGSizeMake(414, 736);
constexpr CGFloat kScale = 3;

std::shared_ptr<UIInfo> record(CGRect rect, UIColor color) {
    auto info = std::make_shared<UIInfo>();
    info->setImageRect(rect);
    info->setColor(color);
    return info;
}

class BenchScene : public TavikScene {
public:
    int taps = 0;
    void onTarget(const Node&) { ++taps; }

    void build() {
        setBackgroundColor(UIColor::colorWithRed(0.2, 0.45, 0.6, 1));
        const CGSize s = size();
        for (int i = 0; i < 200; ++i) {
            auto sprite = SKSpriteNode::spriteNodeWithColor(
                UIColor::colorWithHue((i % 20) / 20.0, 0.6, 0.95, 1), CGSizeMake(14, 14));
            sprite->setPosition(CGPointMake(12 + (i % 20) * 17, 40 + (i / 20) * 17));
            addChild(sprite);
            addTarget(sprite, TavikSceneSelector(&BenchScene::onTarget, "onTarget:"));
        }
        auto title = SKLabelNode::labelNodeWithText("Tavik");
        title->setFontName("DejaVu Sans");
        title->setFontSize(36);
        title->setPosition(CGPointMake(s.width / 2, s.height - 60));
        addChild(title);

        auto self = std::static_pointer_cast<BenchScene>(shared_from_this());
        auto alert = TavikAlertNode::alertWithBGInfo(
            record({30, 150, s.width - 60, 200}, UIColor::colorWithRed(0.98, 0.95, 0.85, 1)), self, self);
        alert->addButtonWithInfo(record({20, 130, 110, 44}, UIColor::colorWithRed(0.85, 0.3, 0.3, 1)));
        alert->addButtonWithInfo(
            record({s.width - 60 - 130, 130, 110, 44}, UIColor::colorWithRed(0.3, 0.7, 0.35, 1)));
        alert->addLabelWithInfo(record({20, 40, s.width - 100, 20}, UIColor::darkGrayColor()),
                                "Watch a video to go on?", "DejaVu Sans");
        addTopTarget(alert);
        showAlertWithBGInfo(record({40, 380, s.width - 80, 70}, UIColor::colorWithWhite(0.1, 0.9)),
                            record({10, 10, s.width - 100, 50}, UIColor::whiteColor()),
                            "New best score!\nWell done", 22, "DejaVu Sans", 0.1, 60, nullptr);
    }
};

class BenchHost : public BaseGameViewController {
public:
    std::shared_ptr<BenchScene> scene;
    void layoutScene() override {
        scene = std::make_shared<BenchScene>();
        // A scene that cannot start leaves nothing to time.
        if (!scene->initWithSize(skView()->bounds().size)) std::abort();
        skView()->presentScene(scene);
        scene->build();
    }
};

class BenchDelegate : public UIApplicationDelegate {
public:
    std::shared_ptr<BenchHost> host;
    bool applicationDidFinishLaunchingWithOptions(UIApplication&, const Value&) override {
        window_ = UIWindow::create(CGRectMake(0, 0, kScreen.width, kScreen.height));
        host = std::make_shared<BenchHost>();
        host->setNeedGameCenter(false);
        window_->setRootViewController(host);
        window_->makeKeyAndVisible();
        return true;
    }
    std::shared_ptr<UIWindow> window() const override { return window_; }

private:
    std::shared_ptr<UIWindow> window_;
};

// The app on an iPhone 6 Plus screen; null, with the bench skipped, without OpenGL ES.
std::unique_ptr<HostTestDriver> launchPhone(benchmark::State& state,
                                            const std::shared_ptr<BenchDelegate>& delegate) {
    HostTestDriver::Options options;
    options.device = "iphone6plus";
    options.pointSize = kScreen;
    options.scale = kScale;
    auto driver = HostTestDriver::launch(delegate, options);
    if (!driver) state.SkipWithError("no OpenGL ES");
    return driver;
}

void BM_HostFrameWithAlerts(benchmark::State& state) {
    auto delegate = std::make_shared<BenchDelegate>();
    auto driver = launchPhone(state, delegate);
    if (!driver) return;
    driver->step(0.5); // the popups have settled
    if (const char* png = std::getenv("TAVIK_ENGINE_SCENE_PNG")) {
        FileSystem::writeFileAtomically(png, UIImagePNGRepresentation(driver->screenshot()));
    }
    for (auto _ : state) {
        driver->step(1.0 / 60);
        driver->session().drawFrame(true);
        driver->renderer().finish();
    }
}
BENCHMARK(BM_HostFrameWithAlerts)->Unit(benchmark::kMillisecond);

void BM_TapThroughTargets(benchmark::State& state) {
    auto delegate = std::make_shared<BenchDelegate>();
    auto driver = launchPhone(state, delegate);
    if (!driver) return;
    auto scene = delegate->host->scene;
    // Without the top nodes every tap searches the targets; the oldest one is hit last.
    while (scene->hasTopNode())
        scene->removeTopTarget(scene->topNodes().front());
    for (auto _ : state) {
        driver->tap(12, kScreen.height - 40);
    }
    state.counters["taps"] = scene->taps;
}
BENCHMARK(BM_TapThroughTargets)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
