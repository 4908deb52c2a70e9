/*
 * Runs one stretch as a chain of steps that share a StretchRun: parse the arguments, open the
 * files, detect the beat if asked, set up the processor, then pass the sound through it block by
 * block. The input is opened first because the output takes its rate, bits and channels from it.
 * Beat detection comes before the setup because it can replace the tempo change. An exception from
 * any step ends in the one catch in run, which prints its text and returns false.
 */
#include "editing/SoundEditor/SoundStretch/SoundStretchWrapper.h"

#include "editing/SoundEditor/SoundStretch/StretchSwitches.h"
#include "editing/SoundEditor/SoundStretch/WavInFile.h"
#include "editing/SoundEditor/SoundStretch/WavOutFile.h"

#include <soundtouch/BPMDetect.h>
#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

constexpr const char* kStretchCorruptText = "Input file is corrupt or not a WAV file";
// Above any real recording's rate; the processor's buffers grow with the rate, so a header's word is not
// taken for more.
constexpr int kStretchMaxSampleRate = 768000;

// The resources of one run, closed on every path: the output's header is completed even after an error.
struct StretchRun {
    // Held by reference, so the caller's Streams must outlive the run; the temporary in
    // processOriginalAudio lasts until run returns.
    const SoundStretchWrapper::Streams& streams;
    std::unique_ptr<WavInFile> input;
    std::unique_ptr<WavOutFile> output;
    soundtouch::SoundTouch processor;

    // Whole sample frames of every channel: a block never splits a frame.
    int framesPerBlock() const { return std::max(1, SoundStretchWrapper::BUFF_SIZE / input->numChannels()); }

    void say(const char* text) { std::fputs(text, streams.error); }
};

void openStretchFiles(StretchRun& run, const StretchSwitches& switches) {
    if (switches.inFileName == "stdin") {
        run.input = std::make_unique<WavInFile>(run.streams.input, false);
    } else {
        run.input = std::make_unique<WavInFile>(switches.inFileName);
    }
    // Neither a frame of no channels nor a rate of none can be processed.
    int rate = run.input->sampleRate();
    // Checked before the output is created, so a refused input leaves an existing output file
    // alone. The channel count must also be above zero because framesPerBlock divides by it.
    if (run.input->numChannels() < 1 || rate < 1 || rate > kStretchMaxSampleRate)
        throw std::runtime_error(kStretchCorruptText);
    // A missing output name is allowed: output stays null and run skips the processing, while beat
    // detection still works.
    if (!switches.outFileName) return;
    int bits = run.input->numBits();
    int channels = run.input->numChannels();
    if (*switches.outFileName == "stdout") {
        run.output = std::make_unique<WavOutFile>(run.streams.output, rate, bits, channels, false);
    } else {
        run.output = std::make_unique<WavOutFile>(*switches.outFileName, rate, bits, channels);
    }
}

void detectStretchBPM(StretchRun& run, StretchSwitches& switches) {
    int channels = run.input->numChannels();
    soundtouch::BPMDetect detector(channels, run.input->sampleRate());
    run.say("Detecting BPM rate...");
    std::fflush(run.streams.error);
    // Sized in whole frames: 11 channels give 6720 / 11 = 610 frames, so 6710 samples.
    std::vector<float> block(static_cast<std::size_t>(run.framesPerBlock() * channels));
    while (!run.input->eof()) {
        int samples = run.input->read(block.data(), static_cast<int>(block.size()));
        // An empty read ends the loop even when eof is not reported, which would otherwise repeat
        // for ever.
        if (samples == 0) break;
        // The reader counts samples over all channels, the detector counts frames: 6720 stereo
        // samples are 3360 frames.
        detector.inputSamples(block.data(), samples / channels);
    }
    float bpm = detector.getBpm();
    run.say("Done!\n");
    // Detection has read the input to its end; without this the processing would find nothing
    // left.
    run.input->rewind();
    if (bpm > 0) {
        std::fprintf(run.streams.error, "Detected BPM rate %.1f\n\n", bpm);
        if (switches.goalBPM > 0) {
            // Replaces a tempo change given by the switches. A goal of 120 at a detected 100 gives
            // (1.2 - 1) * 100 = 20 percent.
            switches.tempoDelta = (switches.goalBPM / bpm - 1.0f) * 100.0f;
            std::fprintf(run.streams.error, "The file will be converted to %.1f BPM\n\n", switches.goalBPM);
        }
    } else {
        run.say("Couldn't detect BPM rate.\n\n");
    }
}

void setUpStretchProcessor(StretchRun& run, const StretchSwitches& switches) {
    auto& processor = run.processor;
    processor.setSampleRate(static_cast<unsigned>(run.input->sampleRate()));
    processor.setChannels(static_cast<unsigned>(run.input->numChannels()));
    processor.setTempoChange(switches.tempoDelta);
    processor.setPitchSemiTones(switches.pitchDelta);
    processor.setRateChange(switches.rateDelta);
    processor.setSetting(SETTING_USE_QUICKSEEK, switches.quick);
    // The switch turns the filter off, so its value is reversed here.
    processor.setSetting(SETTING_USE_AA_FILTER, switches.noAntiAlias == 0 ? 1 : 0);
    if (switches.speech) {
        // Shorter sequences, seek window and overlap suit a voice's short syllables (milliseconds).
        processor.setSetting(SETTING_SEQUENCE_MS, 40);
        processor.setSetting(SETTING_SEEKWINDOW_MS, 15);
        processor.setSetting(SETTING_OVERLAP_MS, 8);
        run.say("Tune processing parameters for speech processing.\n");
    }
    if (run.output) {
        run.say("Uses 32bit floating point sample type in processing.\n\n");
        run.say("Processing the file with the following changes:\n");
        // Printed after detection, so it shows the tempo change worked out from a goal, if there
        // was one.
        std::fprintf(run.streams.error, "  tempo change = %+g %%\n", double(switches.tempoDelta));
        std::fprintf(run.streams.error, "  pitch change = %+g semitones\n", double(switches.pitchDelta));
        std::fprintf(run.streams.error, "  rate change  = %+g %%\n\n", double(switches.rateDelta));
        run.say("Working...");
    } else {
        run.say("Warning: output file name missing, won't output anything.\n\n");
    }
    std::fflush(run.streams.error);
}

void processStretch(StretchRun& run) {
    int channels = run.input->numChannels();
    int frames = run.framesPerBlock();
    std::vector<float> block(static_cast<std::size_t>(frames * channels));
    // Empties the processor after each block, in a loop because a slower tempo gives more frames
    // than went in: half tempo turns 3360 into about 6720. It reuses the input block, which works
    // because putSamples has already copied the samples. It writes to output unchecked, so
    // processStretch needs one.
    auto drain = [&] {
        for (;;) {
            unsigned received = run.processor.receiveSamples(block.data(), static_cast<unsigned>(frames));
            if (received == 0) return;
            run.output->write(block.data(), static_cast<int>(received) * channels);
        }
    };
    while (!run.input->eof()) {
        int samples = run.input->read(block.data(), static_cast<int>(block.size()));
        if (samples == 0) break;
        run.processor.putSamples(block.data(), static_cast<unsigned>(samples / channels));
        drain();
    }
    // The processor still holds back samples when the input ends; without the flush and a last
    // drain the end of the sound would be lost.
    run.processor.flush();
    drain();
}

} // namespace

bool SoundStretchWrapper::processOriginalAudio(const std::string& originalPath,
                                               const std::string& modifiedPath,
                                               const std::optional<std::string>& param) {
    return run(argumentVector(originalPath, modifiedPath, param), Streams());
}

std::vector<std::string> SoundStretchWrapper::argumentVector(const std::string& originalPath,
                                                             const std::string& modifiedPath,
                                                             const std::optional<std::string>& param) {
    std::vector<std::string> arguments{"soundstretch", originalPath, modifiedPath};
    if (!param) return arguments;
    std::size_t start = 0;
    for (;;) {
        // "-pitch=+7 -speech" adds two arguments to the first three. An empty string still adds
        // one empty argument, while nullopt adds none.
        auto blank = param->find(' ', start);
        arguments.push_back(
            param->substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos) return arguments;
        start = blank + 1;
    }
}

bool SoundStretchWrapper::run(const std::vector<std::string>& arguments, const Streams& streams) {
    // Declared outside the try, so the files outlive the catch block and are released on return.
    StretchRun run{streams, nullptr, nullptr, {}};
    try {
        auto switches = StretchSwitches::parse(arguments);
        openStretchFiles(run, switches);
        if (switches.detectBPM) detectStretchBPM(run, switches);
        setUpStretchProcessor(run, switches);
        if (run.output) processStretch(run);
        run.input.reset();
        // Closed inside the try, so an exception thrown while finishing the file would be reported
        // and make the result false.
        if (run.output) run.output->close();
        run.output.reset();
        run.say("Done!\n");
        return true;
    } catch (const std::exception& error) {
        std::fprintf(streams.error, "%s\n", error.what());
        std::fflush(streams.error);
        // An output begun before the error is not removed, so a partly written file can remain.
        return false;
    }
}
