// The host's whole run (options, launch, run loop, script, screenshot, frames, exit) on the manual clock.
#include "HostTestSupport.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include <time.h>

#include <fmt/format.h>

#include "platform/core/Bundle.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/HTTPClient.h"
#include "platform/core/HTTPTransferEngine.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/gl/GLContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/Host.h"
#include "platform/host/HostBackHandler.h"
#include "platform/host/HostOptions.h"
#include "platform/host/HostScript.h"
#include "platform/host/HostScriptPlayer.h"
#include "platform/host/HostSession.h"
#include "platform/host/Renderer.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKSpriteNode.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITextField.h"
#include "support/LocalHTTPServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

// Counts its draws and notes, at each touch, how many there were.
struct DrawCountingView : UIView {
    int draws = 0;
    // One entry per touch callback, holding the value of draws at that moment. Two touches with no
    // frame drawn between them leave equal entries.
    std::vector<int> drawsAtTouches;
    void drawRect(CGRect) override { ++draws; }
    void touchesBegan(const UITouchSet&, UIEvent*) override { touched(); }
    void touchesMoved(const UITouchSet&, UIEvent*) override { touched(); }
    void touchesEnded(const UITouchSet&, UIEvent*) override { touched(); }
    // The count is noted before the redraw is asked for. Asking at each touch makes the next frame
    // draw the view again, so a touch that comes after that frame finds a higher count.
    void touched() {
        drawsAtTouches.push_back(draws);
        setNeedsDisplay();
    }
};

// Counts the Return keys that reach the field. The answer true lets the field go on with its own
// handling of the key.
struct ReturnRecorder : UITextFieldDelegate {
    int returns = 0;
    bool textFieldShouldReturn(UITextField&) override {
        ++returns;
        return true;
    }
};

struct TouchNode : SKSpriteNode {
    // Borrowed from the test, which must set it before a touch arrives and keep the vector alive
    // for the whole run; the handlers use it without a null check.
    std::vector<std::string>* log = nullptr;
    void touchesBegan(const SKTouchSet&) override { log->push_back("node began"); }
    void touchesEnded(const SKTouchSet&) override { log->push_back("node ended"); }
};

class HostRun : public HostTest {
protected:
    void SetUp() override { HostTest::SetUp(); }
    void TearDown() override { HostTest::TearDown(); }

    // Runs the host headless on the manual clock with these extra options; skips without OpenGL ES.
    int run(HostOptions options, const std::shared_ptr<BlockAppDelegate>& delegate) {
        // Both flags are forced, whatever the caller passed. A test that needs the run to start on
        // the real clock has to call Host::run itself.
        options.headless = true;
        options.manualClock = true;
        HostApp app;
        app.name = "host-test";
        // The lambda holds its own shared pointer, so the test and the host share one delegate and
        // the test can still read its events after the run.
        app.makeDelegate = [delegate] { return delegate; };
        return Host::run(options, app);
    }
    // The usual setup: a screen of 320 by 480 points at 2 pixels a point, and a run of one second.
    // Tests change single fields of the returned copy.
    static HostOptions iphone4() {
        HostOptions options;
        options.device = "iphone4";
        options.seconds = 1;
        return options;
    }
    static bool haveGL() {
        // A trial context, dropped on return, so it is gone before the run makes its own.
        auto context = GLContext::createHeadless();
        return context != nullptr;
    }

    TempDir temp{"tavik-host"};
    // Must stay below temp: members are initialised in the order they are declared, and this one
    // reads temp.
    const std::filesystem::path folder = temp.path();
};

TEST_F(HostRun, HeadlessRunOfOneSecondExitsCleanly) {
    if (!haveGL()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->frame = CGRectMake(0, 0, 320, 480);
    EXPECT_EQ(run(iphone4(), delegate), 0);
    // The exact list also shows that no event came twice or out of order.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"launch", "active", "terminate"}));
    // The main loop's clock keeps its last value after the run. The slack of 0.02 s is a little
    // more than one frame of 1/60 s, about 0.017 s.
    EXPECT_NEAR(RunLoop::main().now(), 1.0, 0.02);
    EXPECT_EQ(UIApplication::sharedApplication().delegate(), nullptr) << "the app is torn down at the end";
}

TEST_F(HostRun, ScreenshotIsThePictureInDevicePixels) {
    if (!haveGL()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->frame = CGRectMake(0, 0, 320, 480);
    delegate->build = [](UIWindow& window) {
        window.setBackgroundColor(UIColor(0, 0, 1, 1));
        // Ten points at the device's scale of 2 cover pixels 0 to 19 in both directions, so pixel
        // 5 is inside the red corner and pixel 25 is past it, on the window's blue.
        auto corner = UIView::create({{0, 0}, {10, 10}});
        corner->setBackgroundColor(UIColor(1, 0, 0, 1));
        window.addSubview(corner);
    };
    HostOptions options = iphone4();
    options.seconds = 0.2;
    options.screenshotPath = (folder / "shot.png").string();
    ASSERT_EQ(run(options, delegate), 0);
    auto image = UIImage::imageWithContentsOfFile(*options.screenshotPath);
    ASSERT_NE(image, nullptr);
    // 320 by 480 points at 2 pixels a point.
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 960);
    EXPECT_TRUE(colorNear(image, 5, 5, {255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(image, 25, 25, {0, 0, 255, 255}));

    // --scale renders below the device's scale.
    options.scale = 1;
    options.screenshotPath = (folder / "small.png").string();
    // The second run happens in the same process, so what the first one left behind is reset
    // before it. The same delegate is used again and its build block fills the new window.
    HostTest::reset();
    ASSERT_EQ(run(options, delegate), 0);
    image = UIImage::imageWithContentsOfFile(*options.screenshotPath);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 320);
    EXPECT_EQ(image->pixelHeight(), 480);
}

TEST_F(HostRun, ScriptedTapsReachAButtonsActionAndASpriteNode) {
    if (!haveGL()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    std::vector<std::string> log;
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->frame = CGRectMake(0, 0, 320, 480);
    delegate->build = [&log](UIWindow& window) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        // Covers x 20 to 120 and y 20 to 64, so the scripted tap at (70, 42) lands in its middle.
        button->setFrame({{20, 20}, {100, 44}});
        button->addTarget(
            nullptr, [&log](UIControl&, UIEvent*) { log.push_back("button"); }, UIControlEventTouchUpInside);
        window.addSubview(button);
        auto view = SKView::viewWithFrame({{0, 200}, {320, 280}});
        auto scene = SKScene::sceneWithSize({320, 280});
        auto node = std::make_shared<TouchNode>();
        node->log = &log;
        // Reaches 30 points to each side of its centre. The scripted tap at window (165, 335) is 5
        // points off centre both ways, so it hits.
        node->setSize({60, 60});
        node->setPosition({160, 140}); // the view's centre: window (160, 340)
        // A sprite node gets no touches of its own until this is set.
        node->setUserInteractionEnabled(true);
        scene->addChild(node);
        view->presentScene(scene);
        window.addSubview(view);
    };
    // The lines are separated by blanks, by commas with blanks, and by tabs on purpose: the player
    // must get the same kind of touch from each form.
    const std::string script = "# a tap on the button, then on the node\n"
                               "0.10 began 70 42\n"
                               "0.15, ended, 70, 42\n"
                               "0.30\tbegan\t165 335\n"
                               "0.35 ended 165 335\n";
    HostOptions options = iphone4();
    options.scriptPath = (folder / "taps.txt").string();
    ASSERT_TRUE(FileSystem::writeFileAtomically(*options.scriptPath, script));
    ASSERT_EQ(run(options, delegate), 0);
    // The button logs once for its pair of lines, since its action waits for the finger to lift
    // inside it; the node logs both phases.
    EXPECT_EQ(log, (std::vector<std::string>{"button", "node began", "node ended"}));
}

TEST_F(HostRun, ScriptedFingersOfOneTimeMoveTogetherAsAPinch) {
    if (!haveGL()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    std::vector<double> scales;
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->frame = CGRectMake(0, 0, 320, 480);
    delegate->build = [&scales](UIWindow& window) {
        auto view = UIView::create({{0, 0}, {320, 480}});
        // Without this the view would be given one finger at a time and the pinch would never see
        // two.
        view->setMultipleTouchEnabled(true);
        auto pinch = std::make_shared<UIPinchGestureRecognizer>();
        pinch->addTarget(view.get(), [&scales](UIGestureRecognizer& r) {
            // The end of the gesture is left out, so the last scale kept is the one of the last
            // movement.
            if (r.state() == UIGestureRecognizerState::Changed)
                scales.push_back(static_cast<UIPinchGestureRecognizer&>(r).scale());
        });
        view->addGestureRecognizer(pinch);
        window.addSubview(view);
    };
    // Two fingers 100 points apart spread to 200 points apart.
    const std::string script = "0.10 began 110 240 0\n0.10 began 210 240 1\n"
                               "0.20 moved 85 240 0\n0.20 moved 235 240 1\n"
                               "0.30 moved 60 240\n0.30 moved 260 240 1\n"
                               "0.40 ended 60 240\n0.40 ended 260 240 1\n";
    HostOptions options = iphone4();
    options.scriptPath = (folder / "pinch.txt").string();
    ASSERT_TRUE(FileSystem::writeFileAtomically(*options.scriptPath, script));
    ASSERT_EQ(run(options, delegate), 0);
    // Stops here when no change was seen, since back() on an empty vector is undefined.
    ASSERT_FALSE(scales.empty());
    EXPECT_NEAR(scales.back(), 2.0, 1e-6);
}

TEST_F(HostRun, ScriptLinesDueTogetherAfterABusySpellReachTheAppAFrameApart) {
    if (!haveGL()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto view = std::make_shared<DrawCountingView>();
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->frame = CGRectMake(0, 0, 320, 480);
    delegate->build = [view](UIWindow& window) {
        // The view was made with make_shared so that the test can keep its own type, and so it has
        // to be given its frame here by hand.
        view->initWithFrame({{0, 0}, {320, 480}});
        window.addSubview(view);
        // The main thread is held for two seconds at the start, as on a loaded machine: every line is due
        // by the time the loop turns again.
        RunLoop::main().post([] { RunLoop::main().advance(2); });
    };
    const std::string script = "0.10 began 100 100\n0.15 moved 120 100\n0.20 ended 140 100\n"
                               "0.50 began 100 300\n0.55 ended 140 300\n";
    HostOptions options = iphone4();
    // The two seconds of the busy spell take the clock past both the last line, at 0.55 s, and the
    // run's own end at 1 s. All five lines are still expected, so the end has to wait for lines
    // that are already due.
    options.seconds = 1;
    options.scriptPath = (folder / "late.txt").string();
    ASSERT_TRUE(FileSystem::writeFileAtomically(*options.scriptPath, script));
    ASSERT_EQ(run(options, delegate), 0);
    // All five, in order, each after the frame that followed the one before.
    ASSERT_EQ(view->drawsAtTouches.size(), 5u);
    // Strictly greater, because an equal count would mean that two lines arrived with no frame
    // drawn between them.
    for (std::size_t i = 1; i < view->drawsAtTouches.size(); ++i)
        EXPECT_GT(view->drawsAtTouches[i], view->drawsAtTouches[i - 1]) << i;
}

// A picture that moves with the clock and with work on another thread: a list a flick sets coasting, a bar
// that slides across over a second, and a square that turns red when a worker's result arrives, `workerDelay`
// seconds of real time after the tap that asked for it.
std::shared_ptr<BlockAppDelegate> movingApp(double workerDelay) {
    // The build block makes fresh views at each launch and takes workerDelay by value, so it does
    // not depend on this call's frame.
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->frame = CGRectMake(0, 0, 320, 480);
    delegate->build = [workerDelay](UIWindow& window) {
        window.setBackgroundColor(UIColor::whiteColor());
        auto list = UIScrollView::create({{0, 0}, {320, 400}});
        list->setContentSize({320, 4000});
        for (int row = 0; row < 100; ++row) {
            auto stripe = UIView::create({{0, 40.0 * row}, {320, 20}});
            // The three remainders repeat together after 3 * 5 * 7 = 105 rows, more than the 100
            // used, so no two stripes share a colour and a list scrolled to a different place
            // gives a different picture.
            stripe->setBackgroundColor(UIColor(row % 3 / 2.0, row % 5 / 4.0, row % 7 / 6.0, 1));
            list->addSubview(stripe);
        }
        window.addSubview(list);
        auto bar = UIView::create({{0, 410}, {20, 20}});
        bar->setBackgroundColor(UIColor(0, 0, 1, 1));
        window.addSubview(bar);
        // The block holds the bar itself. The bar covers 300 points in one second of the run's
        // clock, about 5 points a frame, so the picture changes at nearly every frame of that
        // second.
        UIView::animateWithDuration(1.0, [bar] { bar->setFrame({{300, 410}, {20, 20}}); });
        auto square = UIButton::buttonWithType(UIButtonType::Custom);
        square->setFrame({{0, 440}, {40, 40}});
        square->setBackgroundColor(UIColor(0, 1, 0, 1));
        // The action holds the square weakly: the square owns its action, and a strong pointer
        // back would keep both alive for good. The worker carries the same weak pointer, as the
        // window may be gone before it finishes.
        square->addTarget(
            nullptr,
            [workerDelay, weak = std::weak_ptr<UIView>(square)](UIControl&, UIEvent*) {
                DispatchQueue::global().async([workerDelay, weak] {
                    // Real time, not the run's clock: this is the lateness the test varies.
                    std::this_thread::sleep_for(std::chrono::duration<double>(workerDelay));
                    // Views are changed on the main thread, so the worker hands its result back
                    // instead of setting the colour itself.
                    dispatchAsyncToMain([weak] {
                        if (auto view = weak.lock()) view->setBackgroundColor(UIColor(1, 0, 0, 1));
                    });
                });
            },
            UIControlEventTouchUpInside);
        window.addSubview(square);
    };
    return delegate;
}

// Every file of a folder, by name.
std::map<std::string, Data> folderFiles(const std::filesystem::path& folder) {
    // A file that can't be read is kept as an empty entry, so its name still takes part in the
    // comparison. Subfolders are not entered.
    std::map<std::string, Data> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] =
            FileSystem::readFile(entry.path().string()).value_or(Data());
    return files;
}

// The same script, run with no delay and with every frame and the worker made late, as on a loaded machine:
// the app sees the same times and the same results at the same frames, so every frame is the same.
TEST_F(HostRun, AScriptedRunDrawsTheSameFramesHoweverLateItsFramesAndWorkersCome) {
    if (!haveGL()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    // The flick moves the finger from y 300 to y 120 in 0.15 s, which leaves the list coasting
    // after the finger lifts. The tap at (20, 460) is the centre of the square, which spans 0 to
    // 40 by 440 to 480.
    const std::string script =
        "# a flick up the list, then a tap on the square\n"
        "0.20 began 160 300\n0.25 moved 160 260\n0.30 moved 160 180\n0.35 ended 160 120\n"
        "0.50 began 20 460\n0.55 ended 20 460\n";
    ASSERT_TRUE(FileSystem::writeFileAtomically((folder / "flick.txt").string(), script));
    struct Lateness {
        double frame, worker; // seconds of real time
    };
    std::vector<std::map<std::string, Data>> runs;
    // The first pass has no delay. The second adds 4 ms to each frame and 50 ms to the worker,
    // about three frames of 1/60 s, enough to move the red square to a later frame if the clock
    // did not wait.
    for (const Lateness late : {Lateness{0, 0}, Lateness{0.004, 0.05}}) {
        SCOPED_TRACE(late.frame);
        HostTest::reset();
        // Host::run is called directly below, since the fixture's run() would force the manual
        // clock from the start.
        HostOptions options = iphone4();
        options.headless = true; // on the real clock until the script makes it step
        options.seconds = 1.2;
        options.scriptPath = (folder / "flick.txt").string();
        // The number of finished runs names the folder, frames-0 and then frames-1, so the two
        // sets of pictures don't mix.
        options.framesDirectory = (folder / fmt::format("frames-{}", runs.size())).string();
        options.frameDelayForTesting = late.frame;
        HostApp app;
        app.name = "host-test";
        app.makeDelegate = [delegate = movingApp(late.worker)] { return delegate; };
        ASSERT_EQ(Host::run(options, app), 0);
        runs.push_back(folderFiles(*options.framesDirectory));
    }
    // The bar alone moves for about 60 frames. Without a lower bound, two runs that drew nothing
    // would compare as equal.
    ASSERT_GT(runs[0].size(), 40u) << "the picture moves for most of the run";
    // With equal sizes, finding each name of the first run in the second means the sets of names
    // are the same.
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (const auto& [name, bytes] : runs[0]) {
        SCOPED_TRACE(name);
        // The name is looked up first because at() throws for a missing one. The names hold the
        // frame's time, so a frame drawn at another instant fails here too.
        EXPECT_TRUE(runs[1].count(name) && runs[1].at(name) == bytes) << "a frame differs";
    }
}

TEST_F(HostRun, ScriptedTextAndKeysGoToTheFieldBeingEditedAndEscapeGoesBack) {
    if (!haveGL()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto returns = std::make_shared<ReturnRecorder>();
    auto field = UITextField::create({{20, 20}, {280, 40}});
    field->setDelegate(returns);
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->frame = CGRectMake(0, 0, 320, 480);
    delegate->build = [field](UIWindow& window) {
        window.addSubview(field);
        // Posted so that the field asks for the focus when the loop turns, after build has
        // returned and the window is set up.
        RunLoop::main().post([field] { field->becomeFirstResponder(); });
    };
    int backs = 0;
    HostBackHandler::set([&backs] { ++backs; });
    // The bytes c3 b6 are one letter, o with two dots, in UTF-8. Backspace takes the final d, then
    // the third line adds the exclamation mark, which leaves the text checked below. That third
    // line uses commas in place of blanks.
    const std::string script = "0.1 text Hello, w\xc3\xb6rld\n"
                               "0.2 key Backspace\n"
                               "0.3,text,!\n"
                               "0.4 key Return\n"
                               "0.5 key Escape\n";
    HostOptions options = iphone4();
    options.scriptPath = (folder / "typing.txt").string();
    ASSERT_TRUE(FileSystem::writeFileAtomically(*options.scriptPath, script));
    ASSERT_EQ(run(options, delegate), 0);
    // The handler refers to the local variable backs, so it is taken out once the run is over.
    HostBackHandler::set({});
    EXPECT_EQ(field->text(), "Hello, w\xc3\xb6rl!");
    // The scripted Return goes through the field's delegate, not into its text.
    EXPECT_EQ(returns->returns, 1);
    EXPECT_EQ(backs, 1);
}

TEST_F(HostRun, FramesAreDrawnWhileThePictureChangesAndNotWhenIdle) {
    if (!haveGL()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->frame = CGRectMake(0, 0, 320, 480);
    delegate->build = [](UIWindow& window) {
        auto box = UIView::create({{0, 0}, {50, 50}});
        box->setBackgroundColor(UIColor(1, 0, 0, 1));
        window.addSubview(box);
        // Half a second of movement in a two-second run.
        UIView::animateWithDuration(0.5, [box] { box->setCenter({200, 300}); });
    };
    HostOptions options = iphone4();
    options.seconds = 2;
    // A quarter pixel a point gives pictures of 80 by 120 pixels, which are quick to write.
    options.scale = 0.25; // small frames: this is about how many there are
    options.framesDirectory = (folder / "frames").string();
    ASSERT_EQ(run(options, delegate), 0);
    std::size_t frames = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "frames")) {
        EXPECT_EQ(entry.path().extension(), ".png");
        ++frames;
    }
    // Half a second at 60 frames a second is 30 frames, with five either way for the first and
    // last ones. Drawing through the idle part as well would give about 120.
    EXPECT_GE(frames, 25u);
    EXPECT_LE(frames, 35u);
    // Named by their number and their time on the run's clock: the launch's frame, then the first frame
    // the box moved in, a sixtieth of a second later.
    EXPECT_TRUE(std::filesystem::exists(folder / "frames" / "frame-000001-at-0.000s.png"));
    // 1/60 s is 0.01667 s, written to three places as 0.017.
    EXPECT_TRUE(std::filesystem::exists(folder / "frames" / "frame-000002-at-0.017s.png"));
}

TEST_F(HostRun, TheLaunchDrawsTheFirstFrameBeforeTheRunLoopTurns) {
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [](UIWindow& window) {
        auto label = UILabel::create({{10, 10}, {180, 30}});
        label->setText("Launched");
        window.addSubview(label);
    };
    LAUNCH_OR_SKIP(delegate);
    // Nothing here has turned the run loop, so this one frame can only come from the launch
    // itself.
    EXPECT_EQ(driver->session().framesDrawn(), 1u);
    // Kept as a copy, so the later counts are compared with the values from the launch.
    const auto launched = driver->renderer().stats();
    EXPECT_GE(launched.rasterisations, 1u) << "the label is drawn at launch";
    EXPECT_FALSE(driver->session().drawFrame()) << "the run's first frame has nothing left to draw";
    // Checked besides the return value: a frame that reports nothing drawn must also have done no
    // drawing of text or views and sent nothing to the graphics library.
    EXPECT_EQ(driver->renderer().stats().rasterisations, launched.rasterisations);
    EXPECT_EQ(driver->renderer().stats().uploads, launched.uploads);
}

// Processor time of the calling thread, in seconds.
double threadSeconds() {
    // This clock stands still while the thread sleeps or is pushed aside by other processes, so a
    // loaded machine does not shorten the work done in the loop that measures with it.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

TEST_F(HostRun, WorkAheadRunsABlockAFrameAfterLightFramesOnly) {
    LAUNCH_OR_SKIP(std::make_shared<BlockAppDelegate>());
    std::vector<int> ran;
    // The number is captured by value, so each block keeps its own, while ran is shared and shows
    // the order.
    for (int block : {1, 2})
        RunLoop::main().postWhenIdle([&ran, block] { ran.push_back(block); });
    // The main thread busy for two sixtieths of a second since the launch's frame: no time to spare.
    for (const double start = threadSeconds(); threadSeconds() - start < 2.0 / 60;) {
    }
    // This frame closes the busy spell, so both blocks stay queued.
    driver->session().drawFrame();
    EXPECT_TRUE(ran.empty());
    // Light frames, whether or not the picture changed: one block each, oldest first.
    driver->session().drawFrame(true);
    EXPECT_EQ(ran, std::vector<int>{1});
    // Returns false because the picture did not change, yet the second block runs: spare time
    // counts, not whether something was drawn.
    EXPECT_FALSE(driver->session().drawFrame());
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(RunLoop::main().idleBlockCount(), 0u);
}

// A picture preloaded for a screen about to be shown becomes a texture on a light frame when no block of work
// waits, so that the frame first showing it uploads nothing.
TEST_F(HostRun, APreloadedPictureIsUploadedOnALightFrame) {
    // 40 by 30 pixels at four bytes each, 4800 bytes of opaque white.
    std::vector<std::uint8_t> pixels(size_t(40 * 30 * 4), 255);
    ASSERT_TRUE(FileSystem::writeFileAtomically(
        (folder / "ahead.png").string(), UIImagePNGRepresentation(UIImage::imageWithPixels(40, 30, pixels))));
    // Named images are looked up in the main bundle, so the test's folder stands in for it until
    // the reset at the end. The cache is cleared next, so an image of that name from before can't
    // answer instead.
    Bundle::mainBundle().setBundlePath(folder.string());
    UIImage::clearNamedImageCache();
    auto delegate = std::make_shared<BlockAppDelegate>();
    // In the window from the launch but empty, so the picture can be shown later by adding one
    // view to it.
    auto holder = UIView::create(CGRectMake(0, 0, 200, 200));
    delegate->build = [holder](UIWindow& window) { window.addSubview(holder); };
    LAUNCH_OR_SKIP(delegate);
    UIImage::preloadImagesNamed({"ahead"});
    // The preloading is done off the main thread, so the wait is in real time, at most 5 s. The
    // main loop is not turned meanwhile, which means the image has to reach the cache without it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!UIImage::isNamedImageCached("ahead") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(UIImage::isNamedImageCached("ahead"));

    // Work ahead waits for a light frame (a slow build may make some heavy): a few frames each time.
    bool ran = false;
    RunLoop::main().postWhenIdle([&ran] { ran = true; });
    // The count before any work ahead. The preloaded picture must add exactly one to it, however
    // many frames follow.
    const auto launched = driver->renderer().stats().uploads;
    // At most ten tries: the loop stops at the first light frame, and a machine that has none
    // fails the check instead of hanging.
    for (int i = 0; i < 10 && !ran; ++i)
        driver->session().drawFrame(true);
    EXPECT_TRUE(ran);
    EXPECT_EQ(driver->renderer().stats().uploads, launched) << "a waiting block goes first";
    for (int i = 0; i < 10 && driver->renderer().stats().uploads == launched; ++i)
        driver->session().drawFrame(true);
    // The picture is still not in any view, so this one upload is the work ahead and not a draw
    // that needed it.
    EXPECT_EQ(driver->renderer().stats().uploads, launched + 1);
    auto image = UIImage::imageNamed("ahead");
    EXPECT_FALSE(image->hasPixels()) << "kept once, in its texture";

    auto view = UIImageView::create(CGRectMake(10, 10, 40, 30));
    view->setImage(image);
    // From here the picture is on screen for the first time. The next frame must draw, as the view
    // is new, but the upload count stays where it was because the texture is already there.
    holder->addSubview(view);
    EXPECT_TRUE(driver->session().drawFrame());
    EXPECT_EQ(driver->renderer().stats().uploads, launched + 1);
    // Showing the picture must not bring its pixels back into memory beside the texture.
    EXPECT_FALSE(image->hasPixels());
    // The cache and the bundle path belong to the whole process, so later tests would otherwise
    // find this picture and this folder.
    UIImage::clearNamedImageCache();
    Bundle::mainBundle().resetForTesting();
}

TEST_F(HostRun, BadCommandLinesAndScriptsAreRefusedWithAReason) {
    // No makeDelegate is given: each of these calls has to be refused before an app is asked for.
    // For the same reason the test needs no OpenGL ES and does not skip.
    HostApp app;
    app.name = "host-test";
    const char* badDevice[] = {"gameset", "--device", "pixel"};
    // The first entry is the program's name, as in any argv, and the cast is there because main
    // takes char** while the literals are const. Exit code 2 stands for refused input, 0 for a
    // clean run.
    EXPECT_EQ(Host::main(3, const_cast<char**>(badDevice), app), 2);

    HostOptions options = iphone4();
    options.headless = true;
    options.manualClock = true;
    options.scriptPath = (folder / "bad.txt").string();
    // The first line is good and the second has an unknown phase, so one bad line refuses the
    // whole script.
    ASSERT_TRUE(
        FileSystem::writeFileAtomically(*options.scriptPath, std::string("0.1 began 1 2\n0.2 lifted 1 2\n")));
    EXPECT_EQ(Host::run(options, app), 2);
    // This file is not written at all: a script that can't be read is refused like a malformed
    // one.
    options.scriptPath = (folder / "missing.txt").string();
    EXPECT_EQ(Host::run(options, app), 2);
    options.scriptPath = (folder / "unordered.txt").string();
    // Both lines are good by themselves; their order is what is refused.
    ASSERT_TRUE(
        FileSystem::writeFileAtomically(*options.scriptPath, std::string("0.2 began 1 2\n0.1 ended 1 2\n")));
    EXPECT_EQ(Host::run(options, app), 2);
}

TEST_F(HostRun, ScriptLinesAfterTheRunsEndAreNamedInOneLine) {
    if (!haveGL()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    LogCapture log(true);
    HostOptions options = iphone4();
    options.scriptPath = (folder / "long.txt").string();
    // The pair at 0.5 s is played. The lines at 2, 2.05 and 12 s lie past the one-second end,
    // which makes the three in the message, the earliest of them at 2.00 s.
    ASSERT_TRUE(FileSystem::writeFileAtomically(
        *options.scriptPath,
        std::string("0.5 began 10 10\n0.55 ended 10 10\n2 began 10 10\n2.05 ended 10 10\n"
                    "12 key Return\n")));
    ASSERT_EQ(run(options, std::make_shared<BlockAppDelegate>()), 0);
    EXPECT_EQ(log.count("script: 3 lines after the run's end at 1 s were not played (first at 2.00 s)",
                        LogFlagWarning),
              1)
        << ::testing::PrintToString(log.messages());
}

// A scripted headless run's clock waits for work on other threads, so that results arrive at the same
// instant of the run on any machine.
TEST_F(HostRun, AScriptedRunsClockWaitsForAnHTTPTransfer) {
    if (!haveGL()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    LocalHTTPServer server;
    // The server holds the answer back for 0.3 s of real time, about 18 frames if the run's clock
    // went on meanwhile.
    server.route("/late", 200, "application/json", "{}", 0.3);
    // Three outcomes are kept apart: unset when no answer came, -1 when the transfer failed, and
    // otherwise the run's time at the answer.
    std::optional<double> answered;
    auto client = HTTPClient::create(server.baseURL());
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [&](UIWindow&) {
        client->GET(
            "/late", Value(), [&](const auto&, const Value&) { answered = RunLoop::main().now(); },
            [&](const auto&, const HTTPError&) { answered = -1; });
    };
    HostOptions options = iphone4();
    // A script without a single line still makes this a scripted run, and that is what makes the
    // clock wait for other threads.
    options.scriptPath = (folder / "none.txt").string();
    ASSERT_TRUE(FileSystem::writeFileAtomically(*options.scriptPath, std::string("# nothing\n")));
    ASSERT_EQ(run(options, delegate), 0);
    ASSERT_TRUE(answered);
    // The request starts in build, at time 0, and the clock must not have moved when the answer
    // comes.
    EXPECT_EQ(*answered, 0) << "the answer came at the instant the transfer began, 0.3 s of real time later";
}

// What the held clock's workers wait on, owned by their blocks: a block may still be ending, or queueing its
// next piece, when the run is over.
struct HeldWork {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false; // the run is over: every block ends
    bool marked = false;   // the main thread's timer has fired

    void release() {
        {
            // Setting the flag under the lock means a worker can't test it, find it false and then
            // miss the wake-up before it starts to wait. The lock is given up before the notify,
            // so a woken worker need not wait for it.
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
};

// A worker polling for a main-thread timer's mark: each piece is fresh, queued by the one before, and the
// chain ends with the mark or the release.
void pollForTheMark(const std::shared_ptr<HeldWork>& work) {
    {
        // Held in its own scope, so the mutex is free again before the next piece is queued.
        std::unique_lock lock(work->mutex);
        const auto over = [&] { return work->marked || work->released; };
        // A piece lasts about 5 ms at most. wait_for gives back the state of the two flags, so
        // false means the time ran out with neither set, and the chain goes on.
        if (over() || work->changed.wait_for(lock, std::chrono::milliseconds(5), over)) return;
    }
    // The block's copy of the pointer keeps the struct alive until the last piece has run.
    DispatchQueue::global().async([work] { pollForTheMark(work); });
}

// Work that never ends (or stops making progress), a transfer that trickles a byte a second, or work that
// keeps queueing more, holds the clock only so long: the run goes on without it, one line naming it, and ends
// at its length.
TEST_F(HostRun, AHeldClockGoesOnWithoutWorkPastTheLimit) {
    if (!haveGL()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    LocalHTTPServer server;
    server.routeHandler("/trickle", [](const LocalHTTPServer::Request&) {
        LocalHTTPServer::Response response;
        response.contentType = "application/octet-stream";
        // 600 bytes at one a second take ten minutes, far past the limit of half a second, while
        // bytes keep arriving all along.
        response.streamLength = 600;
        response.streamChunkBytes = 1;
        response.streamPauseSeconds = 1;
        return response;
    });
    auto client = HTTPClient::create(server.baseURL());
    const struct {
        const char* name;
        // Called from build, so the work is already under way before the run's clock first moves.
        std::function<void(const std::shared_ptr<HeldWork>&)> start;
        // The start of the one warning expected, which names the kind of work the clock gave up
        // on.
        std::string says;
    } cases[] = {
        {"a worker that never ends",
         [](const std::shared_ptr<HeldWork>& work) {
             // The wait ends at release(); the 600 s are a last bound for a thread whose release
             // never comes.
             DispatchQueue::global().async([work] {
                 std::unique_lock lock(work->mutex);
                 work->changed.wait_for(lock, std::chrono::seconds(600), [&] { return work->released; });
             });
         },
         "The run's clock goes on without waiting for a block on the global queue"},
        // Progress holds the clock only while it goes on: a worker that stops making it is let go as well.
        {"a worker that made progress, then waits for nothing",
         [](const std::shared_ptr<HeldWork>& work) {
             DispatchQueue::global().async([work] {
                 // One sign of progress at the start and none after it, so the limit has to count
                 // from here and not be put off for good.
                 DispatchQueue::noteProgress();
                 std::unique_lock lock(work->mutex);
                 work->changed.wait_for(lock, std::chrono::seconds(600), [&] { return work->released; });
             });
         },
         "The run's clock goes on without waiting for a block on the global queue"},
        {"a trickling transfer",
         [&client](const std::shared_ptr<HeldWork>&) {
             client->GET(
                 "/trickle", Value(), [](const auto&, const Value&) {}, [](const auto&, const HTTPError&) {});
         },
         "The run's clock goes on without waiting for the HTTP transfer of " + server.baseURL() + "/trickle"},
        {"work that keeps coming",
         [](const std::shared_ptr<HeldWork>& work) {
             // The timer runs on the run's clock and the worker polls until it fires. While the
             // polling holds the clock, 0.2 s is never reached, so this case can only end by the
             // limit. No single block lasts long, hence a message about the clock and not about
             // one block.
             RunLoop::main().after(0.2, [work] {
                 {
                     std::lock_guard lock(work->mutex);
                     work->marked = true;
                 }
                 work->changed.notify_all();
             });
             // Queued from build as well, so the chain of pieces is there from the start.
             DispatchQueue::global().async([work] { pollForTheMark(work); });
         },
         "The run's clock stood"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostTest::reset();
        LogCapture log(true);
        // A fresh one for each case, so the flags set for the last case don't end this one's work
        // early.
        auto work = std::make_shared<HeldWork>();
        auto delegate = std::make_shared<BlockAppDelegate>();
        delegate->build = [&c, work](UIWindow&) { c.start(work); };
        HostOptions options = iphone4();
        // Real seconds the clock may stand, kept short so that the four cases don't take long.
        options.heldClockLimit = 0.5;
        options.scriptPath = (folder / "none.txt").string();
        ASSERT_TRUE(FileSystem::writeFileAtomically(*options.scriptPath, std::string("# nothing\n")));
        ASSERT_EQ(run(options, delegate), 0);
        // Giving up on the work must not cut the run short: the clock still covers its full
        // second.
        EXPECT_NEAR(RunLoop::main().now(), 1.0, 0.02) << "the run's whole length";
        EXPECT_EQ(log.count(c.says, LogFlagWarning), 1) << ::testing::PrintToString(log.messages());
        // The case's work ends before the next case's run, which would otherwise wait on it too.
        client->cancelAllTasks();
        // The transfer is cancelled and the workers are let go first; only then can the wait below
        // succeed. The loop is turned while waiting, for up to 60 s, so results handed back to the
        // main thread are dealt with too.
        work->release();
        ASSERT_TRUE(RunLoop::main().runUntil([] { return !DispatchQueue::hasBackgroundWork(); }, 60));
    }
}

// A data folder that takes no file: one line at launch says nothing will be kept, and the run goes on
// without an error at every change.
TEST_F(HostRun, ADataFolderThatKeepsNothingIsNamedOnceAtLaunch) {
    if (!haveGL()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    // The data folder is set for the whole process and the run changes it, so the old one is kept
    // for the end.
    const std::string before = Sandbox::dataDirectory();
    const auto data = folder / "data";
    // A folder no user, not even root, can make a file in stands for the preferences.
    std::filesystem::create_directories(data / "Library");
    std::filesystem::create_directory_symlink("/proc/self/fdinfo", data / "Library" / "Preferences");
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [](UIWindow&) {
        // Six changes in a row, so an error logged at each failed write would show up in the
        // counts below.
        for (int score = 1; score <= 6; ++score)
            UserDefaults::standardUserDefaults().setInteger("best", score);
    };
    LogCapture log(true);
    HostOptions options = iphone4();
    options.dataDirectory = data.string();
    // EXPECT and not ASSERT, so a failure still reaches the lines at the end that put the shared
    // state back.
    EXPECT_EQ(run(options, delegate), 0);
    // Asking for a write outright reports the failure, while the value itself stays readable from
    // memory.
    EXPECT_FALSE(UserDefaults::standardUserDefaults().synchronize());
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("best"), 6) << "kept for the run";
    EXPECT_EQ(
        log.count("cannot be written: settings and scores of this run will not be kept", LogFlagWarning), 1);
    EXPECT_EQ(log.count("Write file", LogFlagError), 0) << ::testing::PrintToString(log.messages());
    EXPECT_EQ(log.count("UserDefaults", LogFlagError), 0);
    // The stored score and the data folder both outlive this test unless they are put back.
    UserDefaults::standardUserDefaults().resetForTesting();
    Sandbox::setDataDirectory(before);
}

TEST_F(HostRun, AnUnknownSettingIsRefusedNamingTheKnownOnes) {
    Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
    Settings::shared().resetForTesting();
    HostApp app;
    app.name = "host-test";
    HostOptions options = iphone4();
    options.headless = true;
    options.manualClock = true;
    // Misspelt with one s. The refusal has to quote the name as typed and also offer the right
    // spelling.
    options.settings = {"ResourcePasword=x"};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Host::run(options, app), 2);
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("unknown setting \"ResourcePasword\""), std::string::npos) << error;
    EXPECT_NE(error.find("ResourcePassword"), std::string::npos) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << "one line";
    // A refused setting must leave nothing behind in the shared settings.
    EXPECT_FALSE(Settings::shared().contains("ResourcePasword"));
    Settings::shared().resetForTesting();
}

TEST(HostOptions, ParsesEveryOptionInBothForms) {
    std::string error;
    // Options come both as two words and joined by an equals sign. In "--set=Port=1" the first
    // sign ends the option's name and the rest, "Port=1", is the setting.
    auto options =
        HostOptions::parse({"--device", "ipad", "--lang=zh-Hans", "--data-dir", "/tmp/d", "--seed=42",
                            "--seconds", "2.5", "--script", "s.txt", "--screenshot=x.png", "--frames", "out",
                            "--set", "AdHost=example.org", "--set=Port=1", "--scale", "1.5", "--headless"},
                           &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->device, "ipad");
    EXPECT_EQ(options->language, "zh-Hans");
    EXPECT_EQ(options->dataDirectory, "/tmp/d");
    EXPECT_EQ(options->seed, 42u);
    EXPECT_EQ(options->seconds, 2.5);
    EXPECT_EQ(options->scriptPath, "s.txt");
    EXPECT_EQ(options->screenshotPath, "x.png");
    EXPECT_EQ(options->framesDirectory, "out");
    // A repeated --set adds to the list and does not replace it, in the order given.
    EXPECT_EQ(options->settings, (std::vector<std::string>{"AdHost=example.org", "Port=1"}));
    EXPECT_EQ(options->scale, 1.5);
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(HostOptions::parse({"--log-memory", "10"}, &error)->memoryLogSeconds, 10.0);

    // Without arguments the device and the language have defaults, while the length of the run
    // stays unset instead of being some number.
    auto defaults = HostOptions::parse({}, &error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->device, "iphone6plus");
    EXPECT_EQ(defaults->language, "en");
    EXPECT_FALSE(defaults->seconds);
    EXPECT_FALSE(defaults->headless);
}

TEST(HostOptions, RefusesWhatItCannotRead) {
    // The entries cover unknown names, numbers out of range or not numbers, a setting without a
    // value or without a name, an option with its value missing or empty, and a word that belongs
    // to no option.
    const std::vector<std::vector<std::string>> bad = {
        {"--device", "pixel"},
        {"--lang", "fr"},
        {"--seed", "-3"},
        {"--seed", "x"},
        {"--seconds", "-1"},
        {"--seconds", "soon"},
        {"--scale", "0"},
        {"--scale", "9"},
        {"--set", "NOVALUE"},
        {"--set", "=1"},
        {"--frames"},
        {"--unknown"},
        {"stray"},
        {"--data-dir="},
        {"--log-memory", "0"},
    };
    for (const auto& arguments : bad) {
        // Declared inside the loop, so a reason left over from the entry before can't pass for
        // this one's.
        std::string error;
        EXPECT_FALSE(HostOptions::parse(arguments, &error)) << arguments[0];
        EXPECT_FALSE(error.empty()) << arguments[0];
    }
}

TEST(HostScript, ReadsTimedTouchesInTimeOrder) {
    std::string error;
    auto script = HostScript::parse(
        "# comment\n\n0.25,began,1.5,2\r\n0.5 moved 10 20\n0.5 moved 11 20 1\n1 ended 3 4\n", &error);
    ASSERT_TRUE(script) << error;
    // Of the six lines, the comment and the blank one give no entry. The carriage return after the
    // third is not taken as part of its number.
    ASSERT_EQ(script->size(), 4u);
    EXPECT_EQ((*script)[0].time, 0.25);
    EXPECT_EQ((*script)[0].phase, UITouchPhase::Began);
    EXPECT_EQ((*script)[0].location, CGPointMake(1.5, 2));
    EXPECT_EQ((*script)[1].phase, UITouchPhase::Moved);
    EXPECT_EQ((*script)[2].finger, 1) << "lines of one time keep the order written";
    EXPECT_EQ((*script)[3].phase, UITouchPhase::Ended);

    // A line before the one above it is refused, naming both times.
    EXPECT_FALSE(HostScript::parse("# late\n1 began 1 2\n2 moved 1 3\n1.5 ended 1 3\n", &error));
    EXPECT_NE(error.find("line 4: 1.5 s is before the line above it (2 s)"), std::string::npos) << error;

    // Too few or too many fields, a bad or negative time, an unknown phase, a coordinate that is
    // no number, and finger numbers that are negative, fractional, not numbers, or as high as 10.
    for (const char* bad : {"0.1 began 1", "x began 1 2", "-1 began 1 2", "0.1 tapped 1 2", "0.1 began 1 y",
                            "0.1 began 1 2 3 4", "0.1 began 1 2 10", "0.1 began 1 2 -1", "0.1 began 1 2 1.5",
                            "0.1 began 1 2 x"}) {
        EXPECT_FALSE(HostScript::parse(bad, &error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
}

TEST(HostScript, ReadsTextAndKeyLines) {
    std::string error;
    auto script = HostScript::parse("1 key Escape\n1.2 text #7\n1.5\ttext  Hello, world \r\n2 key Return\n"
                                    "3,key,Backspace\n",
                                    &error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->size(), 5u);
    EXPECT_EQ((*script)[0].kind, HostScriptLine::Kind::Key);
    EXPECT_EQ((*script)[0].key, HostScriptKey::Escape);
    EXPECT_EQ((*script)[1].kind, HostScriptLine::Kind::Text);
    // A hash sign starts a comment at the start of a line, not after a time and a word, so this is
    // text.
    EXPECT_EQ((*script)[1].text, "#7");
    // After the one separator, the rest of the line as written.
    EXPECT_EQ((*script)[2].text, " Hello, world ");
    EXPECT_EQ((*script)[3].key, HostScriptKey::Return);
    EXPECT_EQ((*script)[4].key, HostScriptKey::Backspace);

    // The last two show how the reason is picked: "1 type 5 6" has the fields of a touch, so its
    // phase is blamed, while "1 type Hi" fits no form and gets the list of forms.
    const struct {
        const char* line;
        const char* says;
    } bad[] = {
        {"1 key Tab", "\"Tab\" is not a key; the keys are Return, Backspace, Escape"},
        {"1 key return", "\"return\" is not a key"},
        {"1 key", "expected \"seconds key NAME\""},
        {"1 key Return Return", "expected \"seconds key NAME\""},
        {"1 text", "expected \"seconds text WORDS\""},
        {"1 text ", "expected \"seconds text WORDS\""},
        {"1 text \xff\xfe", "not UTF-8"},
        {"soon text Hi", "\"soon\" is not a time in seconds"},
        {"1 type 5 6", "\"type\" is not began, moved, ended or cancelled"},
        {"1 type Hi", "expected \"seconds phase x y [finger]\", \"seconds text WORDS\" or"},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(HostScript::parse(std::string("# typing\n") + c.line, &error)) << c.line;
        EXPECT_NE(error.find("line 2: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(HostScriptPlayer, PlaysEachLineAtItsTimeAndLinesOfDifferentFramesAFrameApart) {
    std::string error;
    auto script =
        HostScript::parse("1.0 began 10 10 0\n1.0 began 50 10 1\n1.005 moved 12 10\n1.05 moved 14 10\n"
                          "1.05 ended 14 10\n1.05 ended 50 10 1\n2 text Hi\n2 key Return\n",
                          &error);
    ASSERT_TRUE(script) << error;
    std::vector<std::string> got;
    // Just the handlers this script can reach are filled in. Each one writes to got, so the order
    // across touches, text and keys is checked as well.
    HostWindowEvents input;
    input.touches = [&got](const std::vector<UITouchInput>& changes) {
        // One entry per call, with finger:phase for each change, so lines joined into one event
        // can be told from separate events. The phase numbers are 0 for began, 1 for moved and 3
        // for ended.
        std::string event = "touches";
        for (const auto& c : changes)
            event += fmt::format(" {}:{}", c.finger, int(c.phase));
        got.push_back(event);
    };
    input.text = [&got](const std::string& text) { got.push_back("text " + text); };
    input.returnKey = [&got] { got.push_back("return"); };
    HostScriptPlayer player(*script, input);

    struct Frame {
        double seconds;
        std::vector<std::string> played;
    };
    // The second entry plays the lines from 1.0 to 1.005 s, which are less than 1/60 s apart. The
    // third is called with the same time and takes the lines at 1.05 s, where finger 0 both moves
    // and ends: its end can't share an event with its move, but it can with the end of finger 1.
    // The lines at 2 s wait for one more call.
    const std::vector<Frame> frames = {
        {0.99, {}},
        // Late: everything is due, but only the first frame's lines go, the two fingers as one event and the
        // move of the same frame interval with them.
        {3.0, {"touches 0:0 1:0", "touches 0:1"}},
        // A finger's second line of one time starts the next event.
        {3.0, {"touches 0:1", "touches 0:3 1:3"}},
        {3.02, {"text Hi", "return"}},
        {4.0, {}},
    };
    for (const auto& frame : frames) {
        // Emptied before each call, so an entry shows what that one call played and an early or
        // repeated line is noticed.
        got.clear();
        player.play(frame.seconds);
        EXPECT_EQ(got, frame.played) << frame.seconds;
    }
    EXPECT_TRUE(player.finished());
}

} // namespace
