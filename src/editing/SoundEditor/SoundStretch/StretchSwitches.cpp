/*
 * Turns an argument vector into a StretchSwitches record, or ends with a std::runtime_error whose
 * message is the whole text to show. parse takes the file names by position and hands the
 * remaining arguments, in order, to parseStretchSwitch, which picks a switch by the letter after
 * the dash and reads values through stretchSwitchNumber. A later switch overwrites an earlier one
 * of the same letter, and the percent and semitone ranges are applied once all are read. The
 * helpers keep no state between calls.
 */
#include "editing/SoundEditor/SoundStretch/StretchSwitches.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace {

const std::string kStretchHelloText =
    "This application processes WAV audio files by modifying the sound tempo,\n"
    "pitch and playback rate properties independently from each other.\n\n";

// A decimal number at the start of `text` after blanks (sign, digits, point, exponent); no number reads as 0.
// Only decimal text reaches strtod, so "inf", "nan" and hexadecimal read as no number too.
float stretchSwitchNumber(const std::string& text) {
    // Marks off the longest decimal prefix and ignores what follows: " +7.5e1x" hands "+7.5e1" to
    // strtod and gives 75, and "-5%" gives -5.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Counts digits on both sides of the point, so ".5" and "5." are numbers while "-" or "."
    // alone reads as 0.
    std::size_t digits = 0;
    auto takeDigits = [&] {
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i, ++digits;
    };
    takeDigits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        takeDigits();
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // An exponent mark without digits is given back: "3e+" resets i to the "e", and only "3"
        // is converted.
        std::size_t mark = i++;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentStart = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        if (i == exponentStart) i = mark;
    }
    // A value too large for double, such as 1e999, comes back as infinity, which the clamp below
    // brings to 1e30.
    double value = std::strtod(text.substr(start, i - start).c_str(), nullptr);
    // Kept in single precision; far beyond every clamp, so the float conversion stays defined.
    return static_cast<float>(std::clamp(value, -1e30, 1e30));
}

// Being [[noreturn]], it lets callers end a path here without returning a value.
[[noreturn]] void illegalStretchSwitch(const std::string& switchText) {
    throw std::runtime_error("ERROR : Illegal parameter \"" + switchText + "\".\n\n" +
                             StretchSwitches::usage());
}

// The value after the first "="; a switch that needs one and has none is illegal.
float stretchSwitchValue(const std::string& switchText) {
    // Only a missing "=" is illegal: "-tempo=" passes an empty text on and gives 0.
    auto equals = switchText.find('=');
    if (equals == std::string::npos) illegalStretchSwitch(switchText);
    return stretchSwitchNumber(switchText.substr(equals + 1));
}

void parseStretchSwitch(StretchSwitches& switches, const std::string& switchText) {
    // The empty test must come first, since the next one looks at the first character.
    if (switchText.empty() || switchText[0] != '-') illegalStretchSwitch(switchText);
    // One letter decides, in either case, so "-tempo=5", "-T=5" and "-txyz=5" are the same switch.
    // A lone "-" gives 0 and falls to the default case. The unsigned char cast is needed because
    // tolower is undefined for negative values other than EOF.
    char letter = switchText.size() > 1
                      ? static_cast<char>(std::tolower(static_cast<unsigned char>(switchText[1])))
                      : 0;
    switch (letter) {
    case 'b': {
        switches.detectBPM = true;
        auto equals = switchText.find('=');
        // Set even without a value, so a plain "-bpm" after "-bpm=120" goes back to detecting
        // only.
        switches.goalBPM =
            equals == std::string::npos ? 0 : stretchSwitchNumber(switchText.substr(equals + 1));
        return;
    }
    case 'l':
        // The notice ends parsing by exception like an error, but an illegal switch standing
        // earlier in the arguments is reported first.
        throw std::runtime_error(StretchSwitches::licenseText());
    case 'n':
        switches.noAntiAlias = 1;
        return;
    case 'p':
        switches.pitchDelta = stretchSwitchValue(switchText);
        return;
    case 'q':
        switches.quick = 1;
        return;
    case 'r':
        switches.rateDelta = stretchSwitchValue(switchText);
        return;
    case 's':
        switches.speech = true;
        return;
    case 't':
        switches.tempoDelta = stretchSwitchValue(switchText);
        return;
    default:
        illegalStretchSwitch(switchText);
    }
}

bool isLicenseSwitch(const std::string& text) {
    return text.size() > 1 && text[0] == '-' && std::tolower(static_cast<unsigned char>(text[1])) == 'l';
}

} // namespace

StretchSwitches StretchSwitches::parse(const std::vector<std::string>& arguments) {
    // The first argument is the program name, so a run needs at least two more. "-license" is the
    // one switch accepted without file names.
    if (arguments.size() < 3) {
        if (arguments.size() > 1 && isLicenseSwitch(arguments[1])) throw std::runtime_error(licenseText());
        throw std::runtime_error(kStretchHelloText + usage());
    }
    StretchSwitches switches;
    switches.inFileName = arguments[1];
    std::size_t first = 3;
    // The output name may be left out: in {"soundstretch", "in.wav", "-bpm"} the dash makes
    // switches start at index 2 and outFileName stays unset. An output name therefore cannot begin
    // with a dash.
    if (!arguments[2].empty() && arguments[2][0] == '-') {
        first = 2;
    } else {
        switches.outFileName = arguments[2];
    }
    for (std::size_t i = first; i < arguments.size(); ++i)
        parseStretchSwitch(switches, arguments[i]);
    // Out-of-range values are limited rather than refused: -tempo=-100 becomes -95 and -pitch=72
    // becomes 60.
    switches.tempoDelta = std::clamp(switches.tempoDelta, -95.0f, 5000.0f);
    switches.pitchDelta = std::clamp(switches.pitchDelta, -60.0f, 60.0f);
    switches.rateDelta = std::clamp(switches.rateDelta, -95.0f, 5000.0f);
    return switches;
}

const std::string& StretchSwitches::usage() {
    static const std::string text =
        "Usage :\n"
        "    soundstretch infilename outfilename [switches]\n"
        "\n"
        "To use standard input/output pipes, give 'stdin' and 'stdout' as filenames.\n"
        "\n"
        "Available switches are:\n"
        "  -tempo=n : Change sound tempo by n percents  (n=-95..+5000 %)\n"
        "  -pitch=n : Change sound pitch by n semitones (n=-60..+60 semitones)\n"
        "  -rate=n  : Change sound rate by n percents   (n=-95..+5000 %)\n"
        "  -bpm=n   : Detect the BPM rate of sound and adjust tempo to meet 'n' BPMs.\n"
        "             If '=n' is omitted, just detects the BPM rate.\n"
        "  -quick   : Use quicker tempo change algorithm (gain speed, lose quality)\n"
        "  -naa     : Don't use anti-alias filtering (gain speed, lose quality)\n"
        "  -speech  : Tune algorithm for speech processing (default is for music)\n"
        "  -license : Display the program license text (LGPL)\n";
    return text;
}

const std::string& StretchSwitches::licenseText() {
    // Our own short notice of the library's terms, not its program's text.
    static const std::string text =
        "LICENSE:\n"
        "========\n"
        "\n"
        "The time-stretch processing uses the SoundTouch audio processing library, which is free software\n"
        "distributed under the GNU Lesser General Public License, version 2.1 (LGPL 2.1). You may "
        "redistribute\n"
        "and/or modify the library under those terms. It is distributed in the hope that it will be useful, "
        "but\n"
        "WITHOUT ANY WARRANTY; without even the implied warranty of MERCHANTABILITY or FITNESS FOR A "
        "PARTICULAR\n"
        "PURPOSE. See the GNU Lesser General Public License version 2.1 for more details.\n";
    return text;
}
