/*
 * Reads a script of timed input into a list of HostScriptLine, all or nothing: the first line that
 * doesn't read ends the parse with its number and a reason. load fetches the text within a size
 * limit and hands it to parse, which takes each line field by field through nextField: the time,
 * then the word that chooses text, key or touch, then what that kind needs. The list keeps the
 * order written, with times that never go down.
 */
#include "platform/host/HostScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "platform/core/FileSystem.h"
#include "platform/core/UTF8.h"

namespace {

// A script is typed by hand or generated; more than this is a mistake (or not a script at all).
constexpr std::size_t kMaxLines = 1000000;
// Ten fingers, as on a device's screen.
constexpr int kMaxScriptFinger = 9;

bool readNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // The whole field has to be one finite number, so "1.5x", "inf" and "nan" all fail, leaving
    // out as it was.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::optional<UITouchPhase> readPhase(const std::string& word) {
    if (word == "began") return UITouchPhase::Began;
    if (word == "moved") return UITouchPhase::Moved;
    if (word == "ended") return UITouchPhase::Ended;
    if (word == "cancelled") return UITouchPhase::Cancelled;
    return std::nullopt;
}

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',';
}

// The next field of `line` from `at` on, and `at` moved to the separator after it (the line's end at last).
std::string nextField(std::string_view line, std::size_t& at) {
    // Separators in a row count as one, so "10, 20" holds two fields, and an empty result can only
    // mean that the line has run out.
    while (at < line.size() && isSeparator(line[at]))
        ++at;
    const std::size_t start = at;
    while (at < line.size() && !isSeparator(line[at]))
        ++at;
    return std::string(line.substr(start, at - start));
}

struct KeyName {
    const char* name;
    HostScriptKey key;
};
// Both the lookup in parse and the list in its error message come from this table, so a key added
// here reaches both. Names match exactly, case included.
constexpr KeyName kKeyNames[] = {
    {"Return", HostScriptKey::Return},
    {"Backspace", HostScriptKey::Backspace},
    {"Escape", HostScriptKey::Escape},
};

} // namespace

const std::vector<std::string>& HostScript::keyNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& entry : kKeyNames)
            list.emplace_back(entry.name);
        return list;
    }();
    return names;
}

std::optional<std::vector<HostScriptLine>> HostScript::parse(const std::string& text, std::string* error) {
    std::vector<HostScriptLine> script;
    auto fail = [&](std::size_t line, const std::string& why) -> std::optional<std::vector<HostScriptLine>> {
        if (error) *error = fmt::format("line {}: {}", line, why);
        return std::nullopt;
    };
    std::istringstream lines(text);
    std::string line;
    std::size_t number = 0;
    while (std::getline(lines, line)) {
        // Counted before any line is skipped, so blank lines and comments use up the limit too,
        // and the number in a message is the line's place in the file.
        if (++number > kMaxLines) return fail(number, "too many lines");
        // getline removes only the '\n'; a '\r' left by Windows line ends would become part of the
        // last field or of the typed text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t at = 0;
        const std::string time = nextField(line, at);
        // An empty first field means that the line holds nothing but separators. A '#' further
        // along is ordinary text: "1 text #a" types "#a".
        if (time.empty() || time[0] == '#') continue;
        HostScriptLine entry;
        if (!readNumber(time, entry.time) || entry.time < 0) {
            return fail(number, fmt::format("\"{}\" is not a time in seconds", time));
        }
        // A line before the one above it is a mistake in the script (or two scripts pasted together), not an
        // order to play it in.
        if (!script.empty() && entry.time < script.back().time) {
            return fail(number, fmt::format("{} s is before the line above it ({} s): lines go in time order",
                                            time, script.back().time));
        }
        const std::string kind = nextField(line, at);
        // Handled before the line is split into words, because nextField would move past the
        // separators that a text keeps.
        if (kind == "text") {
            // The rest of the line after one separator, as written: commas and spaces are typed too.
            entry.kind = HostScriptLine::Kind::Text;
            // at stands on the separator after "text", so the typed part begins one further on,
            // and a second space there is typed. At the line's end there is nothing to step over
            // and the text is empty.
            entry.text = at < line.size() ? line.substr(at + 1) : std::string();
            if (entry.text.empty()) return fail(number, "expected \"seconds text WORDS\"");
            if (!UTF8::isValid(entry.text)) return fail(number, "the text is not UTF-8");
            script.push_back(std::move(entry));
            continue;
        }
        std::vector<std::string> words;
        for (std::string word = nextField(line, at); !word.empty(); word = nextField(line, at))
            words.push_back(word);
        if (kind == "key") {
            // All remaining fields are collected first, so an extra one is an error and isn't
            // silently ignored.
            if (words.size() != 1) return fail(number, "expected \"seconds key NAME\"");
            const auto* found = std::find_if(std::begin(kKeyNames), std::end(kKeyNames),
                                             [&](const KeyName& k) { return words[0] == k.name; });
            if (found == std::end(kKeyNames)) {
                return fail(number, fmt::format("\"{}\" is not a key; the keys are {}", words[0],
                                                fmt::join(keyNames(), ", ")));
            }
            entry.kind = HostScriptLine::Kind::Key;
            entry.key = found->key;
            script.push_back(std::move(entry));
            continue;
        }
        // The count is tested before the phase word, so "3 foo" gets the message about the line's
        // form and "3 foo 1 2" the one about the phase.
        if (words.size() != 2 && words.size() != 3)
            return fail(number, "expected \"seconds phase x y [finger]\", \"seconds text WORDS\" or "
                                "\"seconds key NAME\"");
        const auto phase = readPhase(kind);
        if (!phase) return fail(number, fmt::format("\"{}\" is not began, moved, ended or cancelled", kind));
        entry.phase = *phase;
        if (!readNumber(words[0], entry.location.x) || !readNumber(words[1], entry.location.y)) {
            return fail(number, "x and y must be numbers");
        }
        if (words.size() == 3) {
            double finger = -1;
            // Read as a real number and then required to be whole: "2.0" is finger 2, "2.5" fails.
            // The range check comes before the cast to int, so the cast can't overflow.
            if (!readNumber(words[2], finger) || finger < 0 || finger > kMaxScriptFinger ||
                finger != std::floor(finger)) {
                return fail(number, fmt::format("\"{}\" is not a finger number from 0 to {}", words[2],
                                                kMaxScriptFinger));
            }
            entry.finger = int(finger);
        }
        script.push_back(std::move(entry));
    }
    // A script of only blank lines and comments gives an empty list, which is a success and not
    // nullopt.
    return script;
}

std::optional<std::vector<HostScriptLine>> HostScript::load(const std::string& path, std::string* error) {
    std::string reason;
    auto text = FileSystem::readTextFile(path, kMaxFileSize, &reason);
    if (!text) {
        // A failed read names the path, while an error from parse below names only the line.
        if (error) *error = fmt::format("cannot read \"{}\": {}", path, reason);
        return std::nullopt;
    }
    return parse(*text, error);
}
