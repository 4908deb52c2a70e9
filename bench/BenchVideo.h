#pragma once
// What the video benches share: a work folder of the run with the sandbox inside it, the ffmpeg tool run once
// an iteration, and waiting on the main queue for an export's callback.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"

namespace benchvideo {

// A new folder "<prefix>-<pid>" under the temporary folder, made the sandbox's parent; the caller keeps it
// and removes it at the end.
inline std::filesystem::path makeWorkFolder(const std::string& prefix) {
    std::filesystem::path made =
        std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    Sandbox::setDataDirectory((made / "sandbox").string());
    return made;
}

// The command once an iteration; a failure skips the bench with an error.
inline void runTool(benchmark::State& state, const std::string& command) {
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
}

// Turns the main queue until the callback came.
inline void waitFor(benchmark::State& state, const std::string& url, bool& done) {
    if (!RunLoop::main().runUntil([&] { return done; }, 600)) state.SkipWithError("no callback");
    if (url.empty()) state.SkipWithError("nothing written");
}

} // namespace benchvideo
