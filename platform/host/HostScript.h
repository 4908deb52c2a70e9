#pragma once
// A script of touches for unattended runs: one finger, a line per change, "seconds phase x y" with the
// phase began, moved, ended or cancelled and the point in window points. Fields are separated by spaces,
// tabs or commas; blank lines and lines starting with '#' are skipped. Times count from the launch.

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/UITouch.h"

struct HostScriptTouch {
    double time = 0;
    UITouchPhase phase = UITouchPhase::Began;
    CGPoint location;
};

class HostScript {
public:
    // In time order (lines with equal times keep theirs). nullopt, with `error` naming the line, for a line
    // that does not read.
    static std::optional<std::vector<HostScriptTouch>> parse(const std::string& text, std::string* error);
    static std::optional<std::vector<HostScriptTouch>> load(const std::string& path, std::string* error);
};
