// A saved export survives the next one being killed. A child process runs an export over a path that holds an
// earlier result and is killed with SIGKILL at once, midway, or right before the new file would be moved into
// place; the saved file is then byte for byte what it was, and the next export in this process replaces it
// and leaves no temporary of the killed one behind.

#include "editing/VideoEditor/VideoEditor.h"

#include "editing/VideoEditor/ReplacedOutput.h"
#include "foundation/FolderUtility.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "support/MovieClips.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>

// Named, as the test files of a unity batch share their anonymous namespace.
namespace killedexport {

// The death tests' children start afresh, each in a sandbox of its own: this names the parent's, which they
// work in.
constexpr const char* kParentSandboxVariable = "TAVIK_KILLED_EXPORT_SANDBOX";
constexpr double kPatience = 300; // seconds of real time an export may take on a loaded machine

enum class KillMoment { AtOnce, Midway, BeforeRename };

// One export's answer, from whichever thread calls back.
struct Answer {
    std::atomic<bool> called{false};
    std::mutex mutex;
    std::string url;
};

using Done = std::function<void(const std::string& url)>;

struct Operation {
    const char* name;
    std::string output;
    // Runs the export; `variant` 0 or 1 gives two different results.
    std::function<void(int variant, Done done)> run;
};

std::string killTestPath(const std::string& name) {
    return FileSystem::joinPath(Sandbox::tmpDirectory(), name);
}

movieclips::ClipSpec killTestClip(double seconds, bool pictures) {
    movieclips::ClipSpec spec;
    spec.width = 96;
    spec.height = 64;
    spec.seconds = seconds;
    spec.videoTracks = pictures ? 1 : 0;
    return spec;
}

// The source files the operations read, written once by the parent.
void writeSources() {
    for (int variant : {0, 1}) {
        std::string n = std::to_string(variant);
        ASSERT_TRUE(
            movieclips::writeClip(killTestPath("movie-" + n + ".mov"), killTestClip(1 + variant, true)));
        ASSERT_TRUE(
            movieclips::writeClip(killTestPath("tone-" + n + ".mov"), killTestClip(1 + variant, false)));
    }
}

std::vector<Operation> operations() {
    auto movie = [](int variant) {
        return AVURLAsset::URLAssetWithURL(killTestPath("movie-" + std::to_string(variant) + ".mov"));
    };
    std::string cut = killTestPath("saved-cut.mov");
    std::string reversed = killTestPath("saved-reversed.mp4");
    std::string wav =
        FileSystem::joinPath(FolderUtility::applicationTavikDataDirectory(), VideoEditor::kWavFileName);
    return {
        {"cut", cut,
         [=](int variant, Done done) {
             auto source = movie(variant);
             VideoEditor::cutAndSaveSingleAvasset(source, kCMTimeZero, source->duration(), 0, {96, 96}, cut,
                                                  1, done);
         }},
        {"reverse", reversed,
         [=](int variant, Done done) {
             DispatchQueue::global().async([source = movie(variant), reversed, done] {
                 done(VideoEditor::assetByReversingAsset(source, reversed) ? reversed : "");
             });
         }},
        {"wav", wav,
         [](int variant, Done done) {
             VideoEditor::convertAudioFileTypeToWavWithFile(
                 killTestPath("tone-" + std::to_string(variant) + ".mov"), done);
         }},
    };
}

Done answerInto(const std::shared_ptr<Answer>& answer) {
    return [answer](const std::string& url) {
        {
            std::lock_guard lock(answer->mutex);
            answer->url = url;
        }
        answer->called = true;
    };
}

// Runs the export here and waits for its answer: the written path, or empty.
std::string exportAndWait(const Operation& operation, int variant) {
    auto answer = std::make_shared<Answer>();
    operation.run(variant, answerInto(answer));
    if (!RunLoop::main().runUntil([&] { return answer->called.load(); }, kPatience)) return "";
    std::lock_guard lock(answer->mutex);
    return answer->url;
}

// The files beside an output whose names start as its temporaries' do.
std::vector<std::string> temporariesOf(const std::string& output) {
    std::vector<std::string> found;
    const std::string prefix = std::filesystem::path(output).filename().string() + ".tmp-";
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(output).parent_path(), ec)) {
        std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0) found.push_back(name);
    }
    return found;
}

bool hasWrittenTemporary(const std::string& output) {
    std::string folder = std::filesystem::path(output).parent_path().string();
    for (const auto& name : temporariesOf(output)) {
        std::error_code ec;
        if (std::filesystem::file_size(FileSystem::joinPath(folder, name), ec) > 0 && !ec) return true;
    }
    return false;
}

// The child's part: start the export and be killed at the moment. It reaches its end only when the export
// gave up, which the parent sees as an exit code instead of the signal.
[[noreturn]] void exportUntilKilled(const Operation& operation, KillMoment moment) {
    // Whatever moment is asked for, the rename is never reached alive.
    ReplacedOutput::setWillCommitForTesting([](const ReplacedOutput&) { ::kill(::getpid(), SIGKILL); });
    auto answer = std::make_shared<Answer>();
    operation.run(1, answerInto(answer));
    if (moment == KillMoment::AtOnce) ::kill(::getpid(), SIGKILL);
    RunLoop::main().runUntil(
        [&] {
            return answer->called.load() ||
                   (moment == KillMoment::Midway && hasWrittenTemporary(operation.output));
        },
        kPatience);
    if (!answer->called) ::kill(::getpid(), SIGKILL);
    std::_Exit(3);
}

TEST(VideoEditorKilledExport, LeavesTheSavedFileAsItWasAndNoTemporaryAfterTheNext) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* parentSandbox = std::getenv(kParentSandboxVariable);
    const bool child = parentSandbox != nullptr;
    if (child) {
        ASSERT_TRUE(Sandbox::setDataDirectory(parentSandbox));
    } else {
        ASSERT_EQ(::setenv(kParentSandboxVariable, Sandbox::dataDirectory().c_str(), 1), 0);
        ASSERT_NO_FATAL_FAILURE(writeSources());
    }
    const std::pair<KillMoment, const char*> moments[] = {{KillMoment::AtOnce, "at once"},
                                                          {KillMoment::Midway, "midway"},
                                                          {KillMoment::BeforeRename, "before the rename"}};
    for (const auto& operation : operations()) {
        SCOPED_TRACE(operation.name);
        if (!child) ASSERT_EQ(exportAndWait(operation, 0), operation.output);
        auto saved = FileSystem::readFile(operation.output);
        ASSERT_TRUE(saved);
        for (const auto& [moment, when] : moments) {
            SCOPED_TRACE(when);
            EXPECT_EXIT(exportUntilKilled(operation, moment), ::testing::KilledBySignal(SIGKILL), "");
            EXPECT_TRUE(FileSystem::readFile(operation.output) == saved) << "the saved file changed";
            // Killed before the rename, the whole new file is left as a temporary.
            if (moment == KillMoment::BeforeRename) EXPECT_FALSE(temporariesOf(operation.output).empty());
        }
        if (child) continue;
        ASSERT_EQ(exportAndWait(operation, 1), operation.output);
        EXPECT_FALSE(FileSystem::readFile(operation.output) == saved) << "the saved file was not replaced";
        EXPECT_TRUE(temporariesOf(operation.output).empty());
    }
    ::unsetenv(kParentSandboxVariable);
}

} // namespace killedexport
