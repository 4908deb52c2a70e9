// Clips of the kind a phone records (H.264 + AAC, 30 fps, 10 s, 1920x1080 and 3840x2160) through what the
// video screen does with them, each beside the ffmpeg tool doing the same work in the same run:
// - open: the movie's asset and its picture at 0.5 s fitted within the preview (1194x928 pixels, the
//   iPhone 6 Plus's), beside the tool decoding that picture scaled to the same size;
// - cut: the middle half rendered at the screen's size (414x736), beside the tool cutting and scaling it;
// - reverse: the whole picture track reversed at its own size, beside `-vf reverse`;
// - pixellate: the whole movie through the pixellate filter, beside the tool's scale-down-and-up.
// Each run is a child process (this program again, or the tool), measured by wait4: the wall time and the
// peak resident memory. Ours runs with the app's allocator settings and on a stepped clock, as a scripted
// run does, so that nothing paces the pixellation to the movie's own length. "above idle" subtracts the peak
// of a child that sets up the same libraries and opens nothing (ours) or of the tool decoding one small
// picture (ffmpeg's). Usage:
//     bench_video_clips [--sizes 1920x1080,3840x2160] [--only open,cut,reverse,pixellate]
#include "BenchTiming.h"

#include "editing/VideoEditor/VideoEditor.h"
#include "editing/VideoEffect/VideoEffect.h"
#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/host/Host.h"
#include "platform/media/AVAsset.h"
#include "platform/media/MovieFrameDecoder.h"
#include "platform/ui/UIView.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The preview of the video screen on the default profile, in pixels, and the screen in points.
constexpr double kClipsPreviewWidth = 1194, kClipsPreviewHeight = 928;
constexpr double kClipsScreenWidth = 414, kClipsScreenHeight = 736;
constexpr double kClipsSeconds = 10;

struct Measured {
    bool ok = false;
    double seconds = 0;
    double peakMB = 0;
};

// Runs `argv` as a child and waits for it: its wall time and its own peak resident memory.
Measured runChild(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Measured measured;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return measured;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return measured;
    measured.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measured.peakMB = double(usage.ru_maxrss) / 1024; // kilobytes on Linux
    measured.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return measured;
}

std::vector<std::string> ffmpeg(const std::string& arguments) {
    return {"/bin/sh", "-c", "exec ffmpeg -y -nostdin -v error " + arguments};
}

// --- The child's side: one operation, then exit (0 when it wrote its result).

// How long a child waits for its operation, in real seconds, before it gives up.
constexpr double kClipsChildLimit = 900;
// The real time a turn waits for work posted from other threads before the clock steps.
constexpr double kClipsTurnWait = 0.001;

// Runs the main queue on a clock stepped a sixtieth of a second a turn, as a scripted run's is, until the
// operation calls back: nothing holds the work to the movie's pace, so the time measured is its cost.
bool waitForCallBack(const std::string& operation, std::function<void(VideoEditor::CallBack)> start) {
    bool done = false;
    std::string url;
    start([&](const std::string& written) {
        DispatchQueue::main().async([&, written] {
            url = written;
            done = true;
        });
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kClipsChildLimit);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        // What workers post runs as it comes (the wait sleeps rather than spins); then the clock moves on.
        RunLoop::main().runUntil([&] { return done; }, kClipsTurnWait);
        RunLoop::main().runFor(1.0 / 60);
    }
    if (!done) std::fprintf(stderr, "%s: no callback\n", operation.c_str());
    return !url.empty();
}

int runOperation(const std::string& operation, const std::string& clip, const std::string& out) {
    if (operation == "idle") return 0;
    auto asset = AVURLAsset::URLAssetWithURL(clip);
    if (!asset->isReadable()) return 1;
    if (operation == "open") {
        auto decoder = MovieFrameDecoder::open(clip, -1);
        if (!decoder) return 1;
        decoder->fitPicturesWithin(CGSizeMake(kClipsPreviewWidth, kClipsPreviewHeight));
        return decoder->pictureAtTime(0.5) ? 0 : 1;
    }
    if (operation == "reverse") return VideoEditor::assetByReversingAsset(asset, out) ? 0 : 1;
    if (operation == "cut") {
        CMTime d = asset->duration();
        return waitForCallBack(operation,
                               [&](VideoEditor::CallBack done) {
                                   VideoEditor::cutAndSaveSingleAvasset(
                                       asset, CMTimeMultiplyByFloat64(d, 0.25),
                                       CMTimeMultiplyByFloat64(d, 0.75), 0,
                                       CGSizeMake(kClipsScreenWidth, kClipsScreenHeight), out, 0, done);
                               })
                   ? 0
                   : 1;
    }
    if (operation == "pixellate") {
        auto host = std::make_shared<UIView>();
        host->setFrame({0, 0, 320, 180});
        return waitForCallBack(operation,
                               [&](VideoEditor::CallBack done) {
                                   VideoEffect::videoAddFilterEffect(0, asset, host, done);
                               })
                   ? 0
                   : 1;
    }
    return 2;
}

// --- The parent's side.

struct Clip {
    int width = 0, height = 0;
    std::string path;
    long bitRate = 0; // of its pictures, which the reversal encodes at
};

std::string ffmpegCommandFor(const std::string& operation, const Clip& clip, const std::string& out) {
    const std::string in = "-i '" + clip.path + "' ";
    if (operation == "open")
        return "-ss 0.5 " + in + "-frames:v 1 -vf scale=" + std::to_string(int(kClipsPreviewWidth)) + ":" +
               std::to_string(int(kClipsPreviewHeight)) +
               ":force_original_aspect_ratio=decrease -f rawvideo -pix_fmt bgra '" + out + "'";
    if (operation == "cut")
        return "-ss 2.5 -to 7.5 " + in + "-vf scale=" + std::to_string(int(kClipsScreenWidth)) + ":" +
               std::to_string(int(kClipsScreenHeight)) +
               ":force_original_aspect_ratio=decrease,pad=" + std::to_string(int(kClipsScreenWidth)) + ":" +
               std::to_string(int(kClipsScreenHeight)) +
               ":-1:-1 -c:v libx264 -preset faster -crf 18 -c:a aac '" + out + "'";
    // As the reversal writes: x264 "veryfast" at the clip's average bit rate, without sound.
    if (operation == "reverse")
        return in + "-vf reverse -an -c:v libx264 -preset veryfast -b:v " + std::to_string(clip.bitRate) +
               " '" + out + "'";
    // Blocks of 5 % of the width, as the pixellate filter's default.
    return in + "-vf scale=20:" + std::to_string(clip.height * 20 / clip.width) +
           ":flags=area,scale=" + std::to_string(clip.width) + ":" + std::to_string(clip.height) +
           ":flags=neighbor -c:v libx264 -preset faster -crf 18 -pix_fmt yuv420p -c:a aac '" + out + "'";
}

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, ',');)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

double loadAverage() {
    double load[1] = {0};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 5 && args[0] == "--child") {
        // Our side allocates as the app does (the tool keeps its own environment).
        benchtiming::useAppAllocator(argv);
        Host::tuneAllocator();
        Sandbox::setDataDirectory(args[4]);
        RunLoop::main().useManualClock();
        return runOperation(args[1], args[2], args[3]);
    }
    std::string sizes = "1920x1080,3840x2160", only = "open,cut,reverse,pixellate";
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--sizes") sizes = args[i + 1];
        if (args[i] == "--only") only = args[i + 1];
    }
    const fs::path work = fs::temp_directory_path() / ("bench-clips-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    auto ours = [&](const std::string& operation, const std::string& clip, const std::string& out) {
        return runChild({self, "--child", operation, clip, out, (work / "sandbox").string()});
    };

    std::vector<Clip> clips;
    for (const auto& size : split(sizes)) {
        Clip clip;
        if (std::sscanf(size.c_str(), "%dx%d", &clip.width, &clip.height) != 2) continue;
        clip.path = (work / ("clip-" + size + ".mp4")).string();
        // As a phone records: the command of the report that asked for these figures.
        if (!runChild(ffmpeg("-f lavfi -i testsrc2=size=" + size + ":rate=30 -f lavfi -i sine -t " +
                             std::to_string(int(kClipsSeconds)) +
                             " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac '" + clip.path + "'"))
                 .ok) {
            std::fprintf(stderr, "cannot make the %s clip\n", size.c_str());
            return 1;
        }
        auto video = AVURLAsset::URLAssetWithURL(clip.path)->tracksWithMediaType(AVMediaTypeVideo);
        clip.bitRate = video.empty() ? 0 : long(video.front()->estimatedDataRate());
        clips.push_back(clip);
    }
    const Measured ourIdle = ours("idle", "", "");
    const std::string small = (work / "small.mp4").string();
    runChild(ffmpeg("-f lavfi -i testsrc2=size=64x48:rate=30 -t 1 -c:v libx264 '" + small + "'"));
    const Measured toolIdle = runChild(ffmpeg("-i '" + small + "' -frames:v 1 -f null -"));
    std::printf("idle peak: ours %.0f MB, ffmpeg %.0f MB; load average %.2f\n", ourIdle.peakMB,
                toolIdle.peakMB, loadAverage());
    std::printf("%-10s %-10s | %12s %8s | %12s %8s\n", "clip", "operation", "ours MB", "ours s", "ffmpeg MB",
                "ffmpeg s");
    for (const Clip& clip : clips) {
        const std::string size = std::to_string(clip.width) + "x" + std::to_string(clip.height);
        for (const auto& operation : split(only)) {
            const std::string out =
                (work / (operation + "-" + size + (operation == "reverse" ? ".mp4" : ".mov"))).string();
            const std::string toolOut = (work / (operation + "-" + size + "-ffmpeg.mov")).string();
            const Measured a = ours(operation, clip.path, out);
            const Measured b = runChild(ffmpeg(ffmpegCommandFor(operation, clip, toolOut)));
            std::printf("%-10s %-10s | %12.0f %8.1f | %12.0f %8.1f%s  (load %.2f)\n", size.c_str(),
                        operation.c_str(), a.peakMB - ourIdle.peakMB, a.seconds, b.peakMB - toolIdle.peakMB,
                        b.seconds, a.ok && b.ok ? "" : (a.ok ? "  ffmpeg failed" : "  ours failed"),
                        loadAverage());
            std::fflush(stdout);
        }
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
