// A scripted run's clock waits for a reversal that goes on, however slowly: the same script reports it on a
// slow machine as on a fast one. The progress hook slows every step of the reversal so that the whole takes
// longer than the run's bound for work that makes no progress, while no single step comes near it.

#include "editing/VideoEditor/VideoEditor.h"

#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/ProcessExit.h"
#include "platform/core/Sandbox.h"
#include "platform/gl/GLContext.h"
#include "platform/host/Host.h"
#include "platform/host/HostOptions.h"
#include "platform/host/HostTestSupport.h"
#include "support/LogCapture.h"
#include "support/MovieClips.h"

#include <chrono>
#include <optional>
#include <thread>

namespace scriptedreversal {

constexpr double kPatience = 300; // seconds of real time the end may wait for the reversal

class VideoEditorScriptedRun : public HostTest {};

TEST_F(VideoEditorScriptedRun, AReversalSlowerThanTheBoundIsReportedWithinTheRun) {
    if (!GLContext::createHeadless()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    movieclips::ClipSpec spec;
    spec.width = 96;
    spec.height = 64;
    spec.seconds = 1;
    const std::string source = FileSystem::joinPath(Sandbox::tmpDirectory(), "scripted-source.mov");
    const std::string output = FileSystem::joinPath(Sandbox::tmpDirectory(), "scripted-reversed.mp4");
    const std::string script = FileSystem::joinPath(Sandbox::tmpDirectory(), "none.txt");
    ASSERT_TRUE(movieclips::writeClip(source, spec));
    ASSERT_TRUE(FileSystem::writeFileAtomically(script, std::string("# nothing\n")));

    // Ninety steps (thirty pictures decoded, appended and encoded) of 20 ms: about 1.8 s against 0.5 s.
    DispatchQueue::setProgressHookForTesting(
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    auto reported = std::make_shared<std::optional<std::pair<double, std::string>>>();
    auto delegate = std::make_shared<BlockAppDelegate>();
    delegate->build = [source, output, reported](UIWindow&) {
        DispatchQueue::global().async([source, output, reported] {
            auto reversed = VideoEditor::assetByReversingAsset(AVURLAsset::URLAssetWithURL(source), output);
            dispatchAsyncToMain([reported, url = reversed ? output : std::string()] {
                *reported = std::pair(RunLoop::main().now(), url);
            });
        });
    };
    HostOptions options;
    options.device = "iphone4";
    options.seconds = 1;
    options.headless = true;
    options.manualClock = true;
    options.heldClockLimit = 0.5;
    options.scriptPath = script;
    HostApp app;
    app.name = "scripted-reversal";
    app.makeDelegate = [delegate] { return delegate; };
    LogCapture log(true);
    ASSERT_EQ(Host::run(options, app), 0);
    // A reversal the run let go of is stopped here, as the process's end stops it.
    EXPECT_TRUE(ProcessExit::finishBackgroundWork(kPatience));
    DispatchQueue::setProgressHookForTesting(nullptr);

    ASSERT_TRUE(*reported) << "the reversal was not reported within the run";
    EXPECT_EQ((*reported)->first, 0) << "reported at the instant of the run's clock it began";
    EXPECT_EQ((*reported)->second, output);
    EXPECT_EQ(log.count("The run's clock", LogFlagWarning), 0) << ::testing::PrintToString(log.messages());
}

} // namespace scriptedreversal
