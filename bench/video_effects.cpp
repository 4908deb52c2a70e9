// The reversal, the WAV conversion, the overlay export and the pixellation, each beside the ffmpeg tool doing
// the same work on the same file with the same encoder settings:
// - a 5 s 1280x720 and a 10 s 640x480 30 fps clip reversed (x264 "veryfast" at the clip's average bit rate,
//   no sound) beside `-vf reverse -an`; the peak resident memory of each (the tool's own process, as
//   `/usr/bin/time -v` reports it) is reported beside the size of the decoded frames;
// - a 3-minute 48 kHz AAC file to 44.1 kHz stereo 16-bit WAV beside `-ar 44100 -ac 2 -c:a pcm_s16le`;
// - the overlay of a picture at half opacity over 10 s at 1280x720 (x264 "faster", quality 18, AAC) beside
//   ffmpeg's overlay filter;
// - 5 s at 1280x720 pixellated (x264 "faster", quality 18, AAC) beside ffmpeg's scale-down-and-up
//   pixellation, on a stepped run-loop clock (the effect plays at the movie's speed on the real one).
// Reported: wall time per run.
#include <benchmark/benchmark.h>

#include "BenchTiming.h"
#include "BenchVideo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "editing/VideoEditor/VideoEditor.h"
#include "editing/VideoEffect/VideoEffect.h"
#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIView.h"

namespace {

namespace fs = std::filesystem;

const fs::path& effectsFolder() {
    static const fs::path folder = benchvideo::makeWorkFolder("bench-effects");
    return folder;
}

std::string madeByTool(const std::string& name, const std::string& arguments) {
    std::string out = (effectsFolder() / name).string();
    std::string command = "ffmpeg -y -v error " + arguments + " '" + out + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot make %s\n", name.c_str());
    return out;
}

// A moving test picture with a tone, `size` (1280x720 by default) at 30 fps, of `seconds`.
const std::string& clip(int seconds, const std::string& size = "1280x720") {
    static std::map<std::string, std::string> made;
    std::string d = std::to_string(seconds);
    std::string name = "clip-" + d + "-" + size + ".mov";
    auto it = made.find(name);
    if (it != made.end()) return it->second;
    return made[name] = madeByTool(
               name, "-f lavfi -i testsrc2=s=" + size + ":r=30:d=" + d + " -f lavfi -i sine=f=440:d=" + d +
                         ":sample_rate=44100 -c:v libx264 -preset veryfast -crf 20 -pix_fmt "
                         "yuv420p -c:a aac -b:a 128k -ac 2 -shortest");
}

// The reversal benches' clips: {seconds, width, height}.
std::string reverseClip(const benchmark::State& state) {
    return clip(int(state.range(0)), std::to_string(state.range(1)) + "x" + std::to_string(state.range(2)));
}

double reverseFramesMB(const benchmark::State& state) {
    // Every frame decoded as 4:2:0: 1.5 bytes a pixel.
    return double(state.range(0) * 30 * state.range(1) * state.range(2)) * 1.5 / (1024 * 1024);
}

// Runs the tool with `arguments` (a shell command line) and gives the peak resident memory of its own
// process in MB: the shell execs it, so the rusage of the waited child is the tool's. -1 when it failed.
double toolPeakMB(const std::string& arguments) {
    std::string command = "exec ffmpeg -y -v error " + arguments;
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return double(usage.ru_maxrss) / 1024; // kilobytes on Linux
}

const std::string& music() {
    static const std::string path =
        madeByTool("music.m4a", "-f lavfi -i sine=f=330:d=180:sample_rate=48000 -ac 1 -c:a aac -b:a 96k");
    return path;
}

// The overlay picture: a 1280x720 PNG, also given to the tool.
const std::string& overlayPicture() {
    static const std::string path =
        madeByTool("overlay.png", "-f lavfi -i testsrc=s=1280x720:d=1 -frames:v 1");
    return path;
}

void runTool(benchmark::State& state, const std::string& arguments, const std::string& out) {
    benchvideo::runTool(state,
                        "ffmpeg -y -v error " + arguments + " '" + (effectsFolder() / out).string() + "'");
}

using benchvideo::waitFor;

void BM_Reverse_VideoEditor(benchmark::State& state) {
    auto asset = AVURLAsset::URLAssetWithURL(reverseClip(state));
    std::string out = (effectsFolder() / "reversed.mp4").string();
    double peak = 0;
    for (auto _ : state) {
        fs::remove(out);
        benchtiming::resetPeakMemory();
        if (!VideoEditor::assetByReversingAsset(asset, out)) state.SkipWithError("nothing written");
        peak = std::max(peak, benchtiming::peakMemoryMB());
    }
    state.counters["peak_MB"] = peak;
    state.counters["frames_MB"] = reverseFramesMB(state);
}

void BM_Reverse_ffmpeg(benchmark::State& state) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
        state.SkipWithError("no ffmpeg to compare with");
        return;
    }
    const std::string source = reverseClip(state);
    auto asset = AVURLAsset::URLAssetWithURL(source);
    auto rate =
        std::to_string(long(asset->tracksWithMediaType(AVMediaTypeVideo).back()->estimatedDataRate()));
    std::string out = (effectsFolder() / "reversed-ffmpeg.mp4").string();
    double peak = 0;
    for (auto _ : state) {
        double used = toolPeakMB("-i '" + source + "' -vf reverse -an -c:v libx264 -preset veryfast -b:v " +
                                 rate + " -g 60 -pix_fmt yuv420p '" + out + "'");
        if (used < 0) state.SkipWithError("ffmpeg failed");
        peak = std::max(peak, used);
    }
    state.counters["peak_MB"] = peak;
    state.counters["frames_MB"] = reverseFramesMB(state);
}

void BM_ToWav_VideoEditor(benchmark::State& state) {
    // The source is made before the clock starts, as the other runs' are: made inside the loop, the
    // tool's encoding of three minutes of AAC was counted in the first run.
    const std::string& source = music();
    for (auto _ : state) {
        bool done = false;
        std::string url;
        VideoEditor::convertAudioFileTypeToWavWithFile(source, [&](const std::string& written) {
            // The callback comes on the writer's thread: the main queue hears of it.
            DispatchQueue::main().async([&, written] {
                url = written;
                done = true;
            });
        });
        waitFor(state, url, done);
    }
}

void BM_ToWav_ffmpeg(benchmark::State& state) {
    runTool(state, "-i '" + music() + "' -ar 44100 -ac 2 -c:a pcm_s16le", "music-ffmpeg.wav");
}

void BM_Overlay_VideoEffect(benchmark::State& state) {
    auto asset = AVURLAsset::URLAssetWithURL(clip(10));
    auto picture = UIImage::imageWithContentsOfFile(overlayPicture());
    for (auto _ : state) {
        bool done = false;
        std::string url;
        VideoEffect::applyOverlayEffectToVideoAsset(asset, picture, 0.5, [&](const std::string& written) {
            DispatchQueue::main().async([&, written] {
                url = written;
                done = true;
            });
        });
        waitFor(state, url, done);
    }
}

void BM_Overlay_ffmpeg(benchmark::State& state) {
    runTool(state,
            "-i '" + clip(10) + "' -i '" + overlayPicture() +
                "' -filter_complex "
                "\"[1:v]format=rgba,colorchannelmixer=aa=0.5[o];[0:v][o]overlay=0:0,format=yuv420p\" -r 30 "
                "-c:v libx264 -preset faster -crf 18 -g 60 -c:a aac -b:a 128k -ar 44100 -ac 2 -movflags "
                "+faststart -f mov",
            "overlay-ffmpeg.mov");
}

void BM_Pixellate_VideoEffect(benchmark::State& state) {
    auto asset = AVURLAsset::URLAssetWithURL(clip(5));
    auto host = std::make_shared<UIView>();
    host->setFrame({0, 0, 320, 180});
    // The effect plays the movie at its own speed on the run loop's clock: on a stepped clock, as in a
    // scripted run, it goes as fast as the work allows, which is what is measured beside the tool.
    RunLoop::main().useManualClock();
    for (auto _ : state) {
        bool done = false;
        std::string url;
        VideoEffect::videoAddFilterEffect(0, asset, host, [&](const std::string& written) {
            url = written;
            done = true;
        });
        for (int step = 0; !done && step < 600 * 30; ++step)
            RunLoop::main().runFor(1.0 / 30);
        waitFor(state, url, done);
    }
    RunLoop::main().resetForTesting();
}

void BM_Pixellate_ffmpeg(benchmark::State& state) {
    // Blocks of 5 % of the width, as the pixellate filter's default.
    runTool(
        state,
        "-i '" + clip(5) +
            "' -vf scale=20:12:flags=area,scale=1280:720:flags=neighbor -c:v libx264 -preset faster -crf 18 "
            "-g 60 -pix_fmt yuv420p -c:a aac -b:a 128k -ar 44100 -ac 2 -f mov",
        "pixellate-ffmpeg.mov");
}

BENCHMARK(BM_Reverse_VideoEditor)
    ->Args({5, 1280, 720})
    ->Args({10, 640, 480})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_Reverse_ffmpeg)
    ->Args({5, 1280, 720})
    ->Args({10, 640, 480})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_ToWav_VideoEditor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ToWav_ffmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Overlay_VideoEffect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Overlay_ffmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Pixellate_VideoEffect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Pixellate_ffmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RunLoop::main();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(effectsFolder(), ec);
    return 0;
}
