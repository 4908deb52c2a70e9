/*
 * Turns the command-line arguments into a HostOptions, stopping at the first bad one with a
 * message. parse walks the arguments once: it takes the plain flags first, then splits a valued
 * option's name from its value and checks the value before storing it, with numbers going through
 * two strict readers. A single-valued option given twice keeps the last value, while --set adds
 * up. usage lists the options by hand, so a new one has to be added there as well as in parse.
 */
#include "platform/host/HostOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "platform/core/DeviceProfile.h"

namespace {

bool parseReal(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would fail a good number.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it can't use, so the end pointer has to reach the
    // string's end: "5s" stops after the 5 and fails. It also reads "inf" and "nan" without an
    // error, which is why the result is tested for being finite. out keeps its old value on
    // failure.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parseUnsigned(const std::string& text, std::uint64_t& out) {
    // strtoull reads a minus sign by negating in unsigned arithmetic, so "-1" would come out as
    // 18446744073709551615 instead of an error.
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    out = v;
    return true;
}

} // namespace

const std::vector<std::string>& HostOptions::languages() {
    static const std::vector<std::string> list = {"en", "zh-Hans", "ar"};
    return list;
}

std::string HostOptions::usage(const std::string& program) {
    return fmt::format(
        "Usage: {} [options]\n"
        "  --device NAME        iphone6plus (default), ipad or iphone4\n"
        "  --lang CODE          en (default), zh-Hans or ar\n"
        "  --data-dir DIR       the sandbox (Documents, Library, tmp); default under $XDG_DATA_HOME\n"
        "  --seed N             seeds the random source\n"
        "  --seconds N          stop N seconds after the first frame (headless default {}); in a\n"
        "                       scripted headless run, seconds of the run's stepped clock, not real ones\n"
        "  --script FILE        timed input, seconds from the first frame, a line each, in time order:\n"
        "                       seconds began|moved|ended x y (points) [finger],\n"
        "                       seconds text WORDS, or seconds key Return|Backspace|Escape\n"
        "  --screenshot FILE    a PNG of the last frame, in device pixels (or at --scale)\n"
        "  --frames DIR         a PNG of each frame that changed, named frame-NUMBER-at-SECONDS.png\n"
        "  --log-memory N       logs the resident memory every N seconds of the run\n"
        "  --set NAME=VALUE     overrides one of the bundle's settings for this run\n"
        "  --scale N            pixels per point to render at (default: the device's, or what fits the "
        "screen)\n"
        "  --headless           no window, even with a display\n"
        "  --help               this text\n",
        program, kDefaultHeadlessSeconds);
}

std::optional<HostOptions> HostOptions::parse(const std::vector<std::string>& arguments, std::string* error) {
    HostOptions options;
    // Each error in parse leaves through here: the message is stored if the caller gave a place
    // for it, and the options read so far are dropped.
    auto fail = [&](const std::string& message) -> std::optional<HostOptions> {
        if (error) *error = message;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Help only sets a field and the loop goes on, so a bad argument after it still fails the
        // parse.
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        if (argument == "--headless") {
            options.headless = true;
            continue;
        }
        // rfind from position 0 can match only at the start, which makes this a prefix test; bare
        // words and single-dash arguments other than -h end here.
        if (argument.rfind("--", 0) != 0) return fail(fmt::format("unexpected argument \"{}\"", argument));
        const std::size_t equals = argument.find('=');
        // Without an '=' the position is npos and substr takes the whole argument. Only the first
        // '=' splits, so "--set=a=b" gives the name "--set" and the value "a=b".
        const std::string name = argument.substr(0, equals);
        // An option needs both an entry here and a branch below: with the entry alone its value
        // would be taken and dropped.
        static const std::vector<std::string> valued = {"--device",  "--lang",   "--data-dir",   "--seed",
                                                        "--seconds", "--script", "--screenshot", "--frames",
                                                        "--set",     "--scale",  "--log-memory"};
        if (std::find(valued.begin(), valued.end(), name) == valued.end()) {
            return fail(fmt::format("unknown option \"{}\"", name));
        }
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // Moves i on so that the loop doesn't read the value again as an option: "--seconds 3"
            // uses up two arguments, "--seconds=3" one.
            value = arguments[++i];
        } else {
            return fail(fmt::format("{} needs a value", name));
        }

        if (name == "--device") {
            if (!DeviceProfile::named(value)) {
                return fail(fmt::format("unknown device \"{}\" (iphone6plus, ipad, iphone4)", value));
            }
            options.device = value;
        } else if (name == "--lang") {
            const auto& known = languages();
            if (std::find(known.begin(), known.end(), value) == known.end()) {
                return fail(fmt::format("unknown language \"{}\" (en, zh-Hans, ar)", value));
            }
            options.language = value;
        } else if (name == "--data-dir") {
            // "--data-dir=" counts as having a value, an empty one, so it gets past the check for
            // a missing value and has to be caught here.
            if (value.empty()) return fail("--data-dir needs a folder");
            options.dataDirectory = value;
        } else if (name == "--seed") {
            std::uint64_t seed = 0;
            if (!parseUnsigned(value, seed))
                return fail(fmt::format("--seed \"{}\" is not a whole number", value));
            // Assigned only when the option is given, so a seed of 0 stays distinct from no seed
            // at all.
            options.seed = seed;
        } else if (name == "--seconds") {
            double seconds = 0;
            if (!parseReal(value, seconds) || seconds < 0) {
                return fail(fmt::format("--seconds \"{}\" is not a number of seconds", value));
            }
            options.seconds = seconds;
        } else if (name == "--script") {
            if (value.empty()) return fail("--script needs a file");
            options.scriptPath = value;
        } else if (name == "--screenshot") {
            if (value.empty()) return fail("--screenshot needs a file");
            options.screenshotPath = value;
        } else if (name == "--frames") {
            if (value.empty()) return fail("--frames needs a folder");
            options.framesDirectory = value;
        } else if (name == "--set") {
            const std::size_t assign = value.find('=');
            // Only the shape is checked and the text is kept whole: "NAME=" passes with an empty
            // value, "=1" fails for want of a name.
            if (assign == std::string::npos || assign == 0) {
                return fail(fmt::format("--set \"{}\" is not NAME=VALUE", value));
            }
            options.settings.push_back(value);
        } else if (name == "--scale") {
            double scale = 0;
            // Past 4 pixels per point nothing gets sharper, only slower.
            if (!parseReal(value, scale) || scale <= 0 || scale > 4) {
                return fail(fmt::format("--scale \"{}\" is not a number above 0 and at most 4", value));
            }
            options.scale = scale;
        } else if (name == "--log-memory") {
            double seconds = 0;
            // An interval has to be above 0, unlike --seconds, where 0 is accepted.
            if (!parseReal(value, seconds) || seconds <= 0) {
                return fail(fmt::format("--log-memory \"{}\" is not a number of seconds above 0", value));
            }
            options.memoryLogSeconds = seconds;
        }
    }
    return options;
}
