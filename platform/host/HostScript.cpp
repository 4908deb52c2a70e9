#include "platform/host/HostScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include <fmt/format.h>

#include "platform/core/FileSystem.h"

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

} // namespace

std::optional<std::vector<HostScriptTouch>> HostScript::parse(const std::string& text, std::string* error) {
    std::vector<HostScriptTouch> touches;
    auto fail = [&](std::size_t line, const std::string& why) -> std::optional<std::vector<HostScriptTouch>> {
        if (error) *error = fmt::format("line {}: {}", line, why);
        return std::nullopt;
    };
    std::istringstream lines(text);
    std::string line;
    std::size_t number = 0;
    while (std::getline(lines, line)) {
        if (++number > kMaxLines) return fail(number, "too many lines");
        std::replace(line.begin(), line.end(), ',', ' ');
        std::replace(line.begin(), line.end(), '\t', ' ');
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        if (words.empty() || words[0][0] == '#') continue;
        if (words.size() != 4 && words.size() != 5)
            return fail(number, "expected \"seconds phase x y [finger]\"");
        HostScriptTouch touch;
        if (!readNumber(words[0], touch.time) || touch.time < 0) {
            return fail(number, fmt::format("\"{}\" is not a time in seconds", words[0]));
        }
        const auto phase = readPhase(words[1]);
        if (!phase)
            return fail(number, fmt::format("\"{}\" is not began, moved, ended or cancelled", words[1]));
        touch.phase = *phase;
        if (!readNumber(words[2], touch.location.x) || !readNumber(words[3], touch.location.y)) {
            return fail(number, "x and y must be numbers");
        }
        if (words.size() == 5) {
            double finger = -1;
            if (!readNumber(words[4], finger) || finger < 0 || finger > kMaxScriptFinger ||
                finger != std::floor(finger)) {
                return fail(number, fmt::format("\"{}\" is not a finger number from 0 to {}", words[4],
                                                kMaxScriptFinger));
            }
            touch.finger = int(finger);
        }
        touches.push_back(touch);
    }
    std::stable_sort(touches.begin(), touches.end(),
                     [](const HostScriptTouch& a, const HostScriptTouch& b) { return a.time < b.time; });
    return touches;
}

std::optional<std::vector<HostScriptTouch>> HostScript::load(const std::string& path, std::string* error) {
    std::string reason;
    auto text = FileSystem::readTextFile(path, kMaxFileSize, &reason);
    if (!text) {
        if (error) *error = fmt::format("cannot read \"{}\": {}", path, reason);
        return std::nullopt;
    }
    return parse(*text, error);
}
