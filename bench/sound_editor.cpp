// The sound editor on a 60 s, 44.1 kHz stereo 16-bit file: the voice presets 2 (pitch +7), 6 (tempo +70 %)
// and 3 (rate +50 %) through the time-stretch run, side by side with
//   - the bare library: the same samples through SoundTouch with the same settings, from memory to memory
//     (the floor: the run should stay within 1.15x of it), and
//   - the ffmpeg command line's atempo / asetrate filters on the same file (what a user would pick instead);
// and the looper taking 30 s of music to 10 minutes (target under 0.5 s), with its peak memory.

#include "editing/SoundEditor/SoundEditor.h"
#include "editing/SoundEditor/SoundStretch/SoundStretchWrapper.h"
#include "editing/SoundEditor/SoundStretch/WavInFile.h"
#include "editing/SoundEditor/SoundStretch/WavOutFile.h"
#include "platform/core/Log.h"

#include <benchmark/benchmark.h>
#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string& benchFolder() {
    static const std::string folder = [] {
        auto path =
            std::filesystem::temp_directory_path() / ("bench-sound-editor-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

// A chord with a slow tremolo, so that the processor has something to match: `seconds` long.
std::string writeMusic(const std::string& name, int seconds) {
    std::string path = benchFolder() + "/" + name;
    if (std::filesystem::exists(path)) return path;
    const int rate = 44100;
    std::vector<float> samples;
    samples.reserve(std::size_t(rate) * std::size_t(seconds) * 2);
    for (int i = 0; i < rate * seconds; ++i) {
        double t = double(i) / rate;
        double tremolo = 0.6 + 0.4 * std::sin(2 * std::numbers::pi * 3 * t);
        double left =
            0.2 * (std::sin(2 * std::numbers::pi * 220 * t) + std::sin(2 * std::numbers::pi * 277.2 * t));
        double right =
            0.2 * (std::sin(2 * std::numbers::pi * 330 * t) + std::sin(2 * std::numbers::pi * 440 * t));
        samples.push_back(float(left * tremolo));
        samples.push_back(float(right * tremolo));
    }
    WavOutFile out(path, rate, 16, 2);
    out.write(samples.data(), int(samples.size()));
    out.close();
    return path;
}

const std::string& sixtySeconds() {
    static const std::string path = writeMusic("sixty.wav", 60);
    return path;
}

void BM_VoicePresetRun(benchmark::State& state) {
    int preset = int(state.range(0));
    std::string output = benchFolder() + "/SoundEffect.wav";
    auto arguments =
        SoundStretchWrapper::argumentVector(sixtySeconds(), output, SoundEditor::presetSwitches(preset));
    std::FILE* quiet = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        if (!SoundStretchWrapper::run(arguments, {stdin, stdout, quiet}))
            state.SkipWithError("the run failed");
    }
    std::fclose(quiet);
}
BENCHMARK(BM_VoicePresetRun)->Arg(2)->Arg(6)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VoicePresetBareLibrary(benchmark::State& state) {
    int preset = int(state.range(0));
    static const std::vector<float> input = [] {
        WavInFile in(sixtySeconds());
        std::vector<float> all(in.dataSizeInBytes() / 2);
        all.resize(std::size_t(in.read(all.data(), int(all.size()))));
        return all;
    }();
    const int channels = 2, frames = SoundStretchWrapper::BUFF_SIZE / channels;
    std::vector<float> received(std::size_t{SoundStretchWrapper::BUFF_SIZE});
    for (auto _ : state) {
        soundtouch::SoundTouch processor;
        processor.setSampleRate(44100);
        processor.setChannels(channels);
        processor.setTempoChange(preset == 6 ? 70 : 0);
        processor.setPitchSemiTones(preset == 2 ? 7 : 0);
        processor.setRateChange(preset == 3 ? 50 : 0);
        processor.setSetting(SETTING_USE_QUICKSEEK, 0);
        processor.setSetting(SETTING_USE_AA_FILTER, 1);
        processor.setSetting(SETTING_SEQUENCE_MS, 40);
        processor.setSetting(SETTING_SEEKWINDOW_MS, 15);
        processor.setSetting(SETTING_OVERLAP_MS, 8);
        std::size_t out = 0;
        auto drain = [&] {
            while (unsigned got = processor.receiveSamples(received.data(), unsigned(frames)))
                out += got;
        };
        for (std::size_t at = 0; at < input.size(); at += std::size_t(SoundStretchWrapper::BUFF_SIZE)) {
            std::size_t n = std::min(input.size() - at, std::size_t(SoundStretchWrapper::BUFF_SIZE));
            processor.putSamples(input.data() + at, unsigned(n / channels));
            drain();
        }
        processor.flush();
        drain();
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_VoicePresetBareLibrary)->Arg(2)->Arg(6)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VoicePresetFfmpeg(benchmark::State& state) {
    // The same changes as ffmpeg filters: pitch by a faster rate then the tempo back, tempo alone, rate
    // alone.
    static const char* filters[] = {"",
                                    "",
                                    "asetrate=44100*1.4983,aresample=44100,atempo=0.66742",
                                    "asetrate=66150,aresample=44100",
                                    "",
                                    "",
                                    "atempo=1.7"};
    int preset = int(state.range(0));
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
        state.SkipWithError("no ffmpeg command");
        return;
    }
    std::string command = "ffmpeg -nostdin -v error -y -i '" + sixtySeconds() + "' -af '" + filters[preset] +
                          "' '" + benchFolder() + "/ffmpeg.wav'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
    }
}
BENCHMARK(BM_VoicePresetFfmpeg)->Arg(2)->Arg(6)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peak resident memory of one loop to 10 minutes, in a child process so that later work does not count:
// the peak of the child (which starts with what the bench process already holds) and how far one loop raised
// it (the child's exit status, in megabytes).
std::pair<double, double> loopPeakMegabytes(const std::string& music, const std::string& output) {
    pid_t child = ::fork();
    if (child == 0) {
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        SoundEditor::getRunloopBackgroundMusicWithOriginMusicTimeLength(600, music, output);
        ::getrusage(RUSAGE_SELF, &after);
        ::_exit(int(std::min<long>(255, (after.ru_maxrss - before.ru_maxrss) / 1024)));
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return {-1, -1};
    return {double(usage.ru_maxrss) / 1024.0, WIFEXITED(status) ? double(WEXITSTATUS(status)) : -1};
}

void BM_LoopThirtySecondsToTenMinutes(benchmark::State& state) {
    std::string music = writeMusic("thirty.wav", 30);
    std::string output = benchFolder() + "/loop.wav";
    for (auto _ : state) {
        SoundEditor::getRunloopBackgroundMusicWithOriginMusicTimeLength(600, music, output);
    }
    auto [peak, growth] = loopPeakMegabytes(music, output);
    state.counters["peak_MB"] = peak;
    state.counters["loop_raised_peak_MB"] = growth;
    state.counters["output_MB"] = double(std::filesystem::file_size(output)) / 1e6;
}
BENCHMARK(BM_LoopThirtySecondsToTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The looper writes a system-log line a call.
    Log::setConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(benchFolder());
    return 0;
}
