// The process's end during an export, a reversal or a sound conversion: the work stops at its next step,
// the end's wait for it returns, the file it would have replaced is byte for byte what it was, and no
// temporary or spill file is left. The work is stopped at a chosen step by the progress hook, which holds it
// there until the end has begun: a reversal that went on regardless would replace the file, and one that
// waited for a handler the queues dropped would hang the test.

#include "editing/VideoEditor/VideoEditor.h"

#include "editing/VideoEditor/ReversalFrames.h"
#include "foundation/FolderUtility.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/ProcessExit.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "support/MovieClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

// Named, as the test files of a unity batch share their anonymous namespace.
namespace exitwork {

constexpr double kPatience = 300; // seconds of real time an export may take on a loaded machine

// The steps the work under test reports, and the one it is held at until the process's end begins.
struct Steps {
    std::atomic<int> count{0};
    std::atomic<int> holdAt{0}; // 0: none
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;

    void step() {
        if (++count != holdAt.load()) return;
        {
            std::lock_guard lock(mutex);
            held = true;
        }
        changed.notify_all();
        while (!ProcessExit::isEnding())
            std::this_thread::yield();
    }
    void waitUntilHeld() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return held; });
    }
};

// One operation's answer, from whichever thread calls back.
struct Answer {
    std::atomic<bool> called{false};
    std::mutex mutex;
    std::string url;
};

using Done = std::function<void(const std::string& url)>;

struct Operation {
    const char* name;
    std::string output;
    // Runs the operation on source `variant` (0 or 1, of different lengths) into `output`.
    std::function<void(int variant, const std::string& output, Done done)> run;
};

std::string exitTestPath(const std::string& name) {
    return FileSystem::joinPath(Sandbox::tmpDirectory(), name);
}

void writeSources() {
    for (int variant : {0, 1}) {
        movieclips::ClipSpec spec;
        spec.width = 96;
        spec.height = 64;
        spec.seconds = 1 + variant;
        const std::string n = std::to_string(variant);
        ASSERT_TRUE(movieclips::writeClip(exitTestPath("movie-" + n + ".mov"), spec));
        spec.videoTracks = 0;
        ASSERT_TRUE(movieclips::writeClip(exitTestPath("tone-" + n + ".mov"), spec));
    }
}

std::shared_ptr<AVAsset> sourceMovie(int variant) {
    return AVURLAsset::URLAssetWithURL(exitTestPath("movie-" + std::to_string(variant) + ".mov"));
}

std::vector<Operation> operations() {
    const std::string wav =
        FileSystem::joinPath(FolderUtility::applicationTavikDataDirectory(), VideoEditor::kWavFileName);
    return {
        {"reverse", exitTestPath("saved-reversed.mp4"),
         [](int variant, const std::string& output, Done done) {
             DispatchQueue::global().async([source = sourceMovie(variant), output, done] {
                 done(VideoEditor::assetByReversingAsset(source, output) ? output : "");
             });
         }},
        {"cut", exitTestPath("saved-cut.mov"),
         [](int variant, const std::string& output, Done done) {
             auto source = sourceMovie(variant);
             VideoEditor::cutAndSaveSingleAvasset(source, kCMTimeZero, source->duration(), 0, {96, 96},
                                                  output, 1, done);
         }},
        {"wav", wav,
         [](int variant, const std::string&, Done done) {
             VideoEditor::convertAudioFileTypeToWavWithFile(
                 exitTestPath("tone-" + std::to_string(variant) + ".mov"), done);
         }},
    };
}

// Runs the operation and waits for its answer: the written path, or empty.
std::string runAndWait(const Operation& operation, int variant, const std::string& output) {
    auto answer = std::make_shared<Answer>();
    operation.run(variant, output, [answer](const std::string& url) {
        {
            std::lock_guard lock(answer->mutex);
            answer->url = url;
        }
        answer->called = true;
    });
    if (!RunLoop::main().runUntil([&] { return answer->called.load(); }, kPatience)) return "";
    std::lock_guard lock(answer->mutex);
    return answer->url;
}

// The files in the output's folder whose names start as its temporaries' do, and the reversal's spill files.
std::vector<std::string> leftBehind(const std::string& output) {
    std::vector<std::string> found;
    const std::string prefixes[] = {
        std::filesystem::path(output).filename().string() + ".tmp-",
        std::filesystem::path(ReversalFrames::spillBasePath()).filename().string()};
    const std::set<std::string> folders{std::filesystem::path(output).parent_path().string(),
                                        Sandbox::tmpDirectory()};
    for (const std::string& folder : folders) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            std::string name = entry.path().filename().string();
            for (const auto& prefix : prefixes)
                if (name.compare(0, prefix.size(), prefix) == 0) found.push_back(name);
        }
    }
    return found;
}

TEST(VideoEditorExit, TheProcesssEndStopsTheWorkAndLeavesTheSavedFileAsItWas) {
    ASSERT_NO_FATAL_FAILURE(writeSources());
    // Every reversed picture but the newest goes through the spill file.
    ReversalFrames::setMemoryBudgetForTesting(1);
    auto steps = std::make_shared<Steps>();
    DispatchQueue::setProgressHookForTesting([steps] { steps->step(); });
    // Where the work is held, as a share of its steps: the first, the middle, or the last (for the reversal,
    // the last picture out of the encoder, as the writer finishes and queues its completion handler).
    const struct {
        const char* operation;
        const char* when;
        double share;
    } cases[] = {
        {"reverse", "while decoding", 0}, {"reverse", "while encoding", 0.5},
        {"reverse", "as it finishes", 1}, {"cut", "midway", 0.5},
        {"wav", "midway", 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.when);
        const auto all = operations();
        const Operation& operation = *std::find_if(
            all.begin(), all.end(), [&](const Operation& o) { return o.name == std::string(c.operation); });
        // The steps of the whole operation on the longer source, then the file the end must leave.
        steps->holdAt = 0;
        steps->count = 0;
        const std::string scratch = operation.output + ".scratch";
        ASSERT_FALSE(runAndWait(operation, 1, scratch).empty());
        const int total = steps->count.load();
        ASSERT_GT(total, 2);
        ASSERT_EQ(runAndWait(operation, 0, operation.output), operation.output);
        const auto saved = FileSystem::readFile(operation.output);
        ASSERT_TRUE(saved);

        steps->count = 0;
        {
            std::lock_guard lock(steps->mutex);
            steps->held = false;
        }
        steps->holdAt = std::max(1, int(c.share * total));
        operation.run(1, operation.output, [](const std::string&) {});
        steps->waitUntilHeld();
        EXPECT_TRUE(ProcessExit::finishBackgroundWork(kPatience)) << "the work was left running";

        EXPECT_TRUE(FileSystem::readFile(operation.output) == saved) << "the saved file changed";
        EXPECT_EQ(leftBehind(operation.output), std::vector<std::string>{});
        // Answers the work posted to the main queue go before the next case.
        RunLoop::main().runPending();
        ProcessExit::resetForTesting();
    }
    DispatchQueue::setProgressHookForTesting(nullptr);
    ReversalFrames::setMemoryBudgetForTesting(0);
}

} // namespace exitwork
