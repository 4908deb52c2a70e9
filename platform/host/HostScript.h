#pragma once
// A script for unattended runs, a line per input:
//   seconds phase x y [finger]   a touch: phase began, moved, ended or cancelled, the point in window points,
//                                the finger's number (0 when left out, up to 9)
//   seconds text WORDS...        types the rest of the line (UTF-8, as written) into the text field being
//                                edited, as typing in the window does
//   seconds key NAME             presses a key: Return, Backspace, or Escape (the back key)
// Touch lines of one time are one event, so two fingers can begin and move together. Fields are separated by
// spaces, tabs or commas (a text keeps its own); blank lines and lines starting with '#' are skipped. Times
// count from the first frame drawn (see HostScriptPlayer), and go in order: no line before the one above it.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/UITouch.h"

enum class HostScriptKey { Return, Backspace, Escape };

struct HostScriptLine {
    enum class Kind { Touch, Text, Key };

    double time = 0;
    Kind kind = Kind::Touch;
    // A touch.
    UITouchPhase phase = UITouchPhase::Began;
    CGPoint location;
    int finger = 0;
    // A text typed, UTF-8.
    std::string text;
    // A key pressed.
    HostScriptKey key = HostScriptKey::Return;
};

class HostScript {
public:
    // The lines in the order written, which must be time order (equal times allowed). nullopt, with
    // `error` naming the line, for a line that does not read or comes before the line above it.
    static std::optional<std::vector<HostScriptLine>> parse(const std::string& text, std::string* error);
    static std::optional<std::vector<HostScriptLine>> load(const std::string& path, std::string* error);
    // The keys a key line names, as written there.
    static const std::vector<std::string>& keyNames();
    // The largest script file read: a long unattended run's script is tens of kilobytes.
    static constexpr std::size_t kMaxFileSize = std::size_t(4) << 20;
};
