#pragma once
// One time-stretch run: reads a WAV file, changes its tempo, pitch and playback rate with the SoundTouch
// library (optionally detecting its beats per minute first to reach a goal tempo) and writes a new WAV file.
// It is driven like a small command-line tool: an input path, an output path and a switch string such as
// "-pitch=+7 -speech" (see StretchSwitches), with its progress and errors written as text to the standard
// error stream. The run works synchronously on the caller's thread.
//
//   SoundStretchWrapper().processOriginalAudio("/tmp/in.wav", "/tmp/out.wav", "-tempo=+50");

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class SoundStretchWrapper {
public:
    // Samples per block of the stream: whole sample frames of every channel count up to 16 fit it.
    static constexpr int BUFF_SIZE = 6720;

    // The standard streams a run uses; tests pass files in their place.
    struct Streams {
        std::FILE* input = stdin;   // for the input path "stdin"
        std::FILE* output = stdout; // for the output path "stdout"
        std::FILE* error = stderr;  // progress and error texts
    };

    // Returns when the run has ended: true when it ran to its end (the output, if any, written), false when
    // it ended with a message (usage, illegal switch, licence, a WAV error).
    bool processOriginalAudio(const std::string& originalPath, const std::string& modifiedPath,
                              const std::optional<std::string>& param);

    // "soundstretch", the input, the output, then the switch string split at every single blank.
    static std::vector<std::string> argumentVector(const std::string& originalPath,
                                                   const std::string& modifiedPath,
                                                   const std::optional<std::string>& param);
    static bool run(const std::vector<std::string>& arguments, const Streams& streams);
};
