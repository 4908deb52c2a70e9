#pragma once
// A script of touches for unattended runs: a line per change, "seconds phase x y [finger]" with the phase
// began, moved, ended or cancelled, the point in window points and the finger's number (0 when left out, up
// to 9). Lines of one time are one event, so two fingers can begin and move together. Fields are separated by spaces,
// tabs or commas; blank lines and lines starting with '#' are skipped. Times count from the launch.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/UITouch.h"

struct HostScriptTouch {
    double time = 0;
    UITouchPhase phase = UITouchPhase::Began;
    CGPoint location;
    int finger = 0;
};

class HostScript {
public:
    // In time order (lines with equal times keep theirs). nullopt, with `error` naming the line, for a line
    // that does not read.
    static std::optional<std::vector<HostScriptTouch>> parse(const std::string& text, std::string* error);
    static std::optional<std::vector<HostScriptTouch>> load(const std::string& path, std::string* error);
    // The largest script file read: a long unattended run's script is tens of kilobytes.
    static constexpr std::size_t kMaxFileSize = std::size_t(4) << 20;
};
