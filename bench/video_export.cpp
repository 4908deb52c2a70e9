// The video editor's export beside the ffmpeg tool doing the same work: a 10 s window of a 1280x720 30 fps
// H.264 and AAC movie cut and saved at 1280x720 (x264 "faster", quality 18, AAC 128 kbit/s, index at the
// front), and the movie's sound extracted to M4A. Reported: wall time per run and the export's peak memory
// (the process's resident high-water mark, reset before each run).
#include <benchmark/benchmark.h>

#include "BenchTiming.h"
#include "BenchVideo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "editing/VideoEditor/VideoEditor.h"
#include "foundation/FolderUtility.h"
#include "platform/core/RunLoop.h"

namespace {

namespace fs = std::filesystem;

const fs::path& workFolder() {
    static const fs::path folder = benchvideo::makeWorkFolder("bench-video");
    return folder;
}

// Twelve seconds of a moving test picture and a tone, made once by the ffmpeg tool.
const std::string& sourceMovie() {
    static const std::string path = [] {
        std::string out = (workFolder() / "source.mov").string();
        std::string command =
            "ffmpeg -y -v error -f lavfi -i testsrc2=s=1280x720:r=30:d=12 -f lavfi -i "
            "sine=f=440:d=12:sample_rate=44100 -c:v libx264 -preset veryfast -crf 20 -pix_fmt "
            "yuv420p -c:a aac -b:a 128k -ac 2 -shortest '" +
            out + "'";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot make the source movie\n");
        return out;
    }();
    return path;
}

using benchvideo::runTool;
using benchvideo::waitFor;

// One export an iteration, started by `start` with the callback it must be given; reports the process's
// resident size before the last run and its peak during the runs.
template <class Start> void measureExport(benchmark::State& state, Start start) {
    double peak = 0, before = 0;
    for (auto _ : state) {
        before = benchtiming::residentMemoryMB();
        benchtiming::resetPeakMemory();
        bool done = false;
        std::string url;
        start([&](const std::string& written) {
            url = written;
            done = true;
        });
        waitFor(state, url, done);
        peak = std::max(peak, benchtiming::peakMemoryMB());
    }
    state.counters["peak_MB"] = peak;
    state.counters["before_MB"] = before;
}

void BM_CutAndSave_VideoEditor(benchmark::State& state) {
    auto asset = AVURLAsset::URLAssetWithURL(sourceMovie());
    std::string out = (workFolder() / "cut.mov").string();
    measureExport(state, [&](VideoEditor::CallBack finished) {
        VideoEditor::cutAndSaveSingleAvasset(asset, CMTimeMake(1, 1), CMTimeMake(11, 1), 0, {1280, 720}, out,
                                             1, std::move(finished));
    });
}

void BM_CutAndSave_ffmpeg(benchmark::State& state) {
    std::string out = (workFolder() / "cut-ffmpeg.mov").string();
    runTool(state,
            "ffmpeg -y -v error -ss 1 -t 10 -i '" + sourceMovie() +
                "' -vf scale=1280:720 -r 30 -c:v libx264 -preset faster -crf 18 -g 60 -pix_fmt yuv420p "
                "-c:a aac -b:a 128k -ar 44100 -ac 2 -movflags +faststart '" +
                out + "'");
}

void BM_SoundToM4A_VideoEditor(benchmark::State& state) {
    auto asset = AVURLAsset::URLAssetWithURL(sourceMovie());
    measureExport(state, [&](VideoEditor::CallBack finished) {
        VideoEditor::saveVideoAudioWithAvasset(asset, std::move(finished));
    });
}

void BM_SoundToM4A_ffmpeg(benchmark::State& state) {
    std::string out = (workFolder() / "sound-ffmpeg.m4a").string();
    runTool(state, "ffmpeg -y -v error -i '" + sourceMovie() +
                       "' -vn -c:a aac -b:a 128k -ar 44100 -ac 2 -movflags +faststart '" + out + "'");
}

BENCHMARK(BM_CutAndSave_VideoEditor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CutAndSave_ffmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SoundToM4A_VideoEditor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SoundToM4A_ffmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RunLoop::main();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(workFolder(), ec);
    return 0;
}
