#pragma once
// The switches of one time-stretch run, parsed from its argument vector ("soundstretch", input, output,
// switches...) and clamped. Parsing ends with a std::runtime_error carrying the text the run writes to the
// standard error stream: the usage, an illegal parameter, or the library's licence notice.
//
//   auto switches = StretchSwitches::parse({"soundstretch", "in.wav", "out.wav", "-pitch=+7", "-speech"});

#include <optional>
#include <string>
#include <vector>

struct StretchSwitches {
    std::string inFileName;                 // "stdin": the standard input stream
    std::optional<std::string> outFileName; // "stdout": the standard output stream; none: nothing written
    float tempoDelta = 0;                   // percent, -95 … 5000
    float pitchDelta = 0;                   // semitones, -60 … 60
    float rateDelta = 0;                    // percent, -95 … 5000
    int quick = 0;                          // 1: the quicker tempo algorithm
    int noAntiAlias = 0;                    // 1: the anti-alias filter off
    float goalBPM = 0;                      // beats per minute to convert to; 0: detect only
    bool detectBPM = false;
    bool speech = false;

    static StretchSwitches parse(const std::vector<std::string>& arguments);

    static const std::string& usage();
    static const std::string& licenseText();
};
