#include "platform/host/HostScriptPlayer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kScriptFrameInterval = 1.0 / 60;
// Times written in hundredths land on a frame's start within rounding (1.05 × 60 = 62.999...).
constexpr double kScriptFrameSlack = 1e-6;

// Kept a double: a script may name any finite time.
double frameOf(double seconds) {
    return std::floor(seconds / kScriptFrameInterval + kScriptFrameSlack);
}

} // namespace

HostScriptPlayer::HostScriptPlayer(const std::vector<HostScriptLine>& lines, HostWindowEvents input)
    : input_(std::move(input)) {
    // Touch lines of one time go as one event (fingers that begin or move together); a finger's second line
    // of that time starts the next event.
    for (std::size_t first = 0; first < lines.size();) {
        Step step;
        step.time = lines[first].time;
        step.line = lines[first];
        std::size_t next = first + 1;
        if (lines[first].kind == HostScriptLine::Kind::Touch) {
            auto listed = [&](int finger) {
                return std::any_of(step.touches.begin(), step.touches.end(),
                                   [finger](const UITouchInput& c) { return c.finger == finger; });
            };
            for (next = first; next < lines.size() && lines[next].kind == HostScriptLine::Kind::Touch &&
                               lines[next].time == step.time && !listed(lines[next].finger);
                 ++next)
                step.touches.push_back({lines[next].finger, lines[next].phase, lines[next].location});
        }
        steps_.push_back(std::move(step));
        first = next;
    }
}

void HostScriptPlayer::play(double seconds) {
    if (finished() || steps_[next_].time > seconds + kScriptFrameSlack) return;
    const double frame = frameOf(steps_[next_].time);
    while (!finished() && steps_[next_].time <= seconds + kScriptFrameSlack &&
           frameOf(steps_[next_].time) == frame)
        deliver(steps_[next_++]);
}

void HostScriptPlayer::deliver(const Step& step) const {
    switch (step.line.kind) {
    case HostScriptLine::Kind::Touch:
        if (input_.touches) input_.touches(step.touches);
        break;
    case HostScriptLine::Kind::Text:
        if (input_.text) input_.text(step.line.text);
        break;
    case HostScriptLine::Kind::Key:
        switch (step.line.key) {
        case HostScriptKey::Return:
            if (input_.returnKey) input_.returnKey();
            break;
        case HostScriptKey::Backspace:
            if (input_.deleteBackward) input_.deleteBackward();
            break;
        case HostScriptKey::Escape:
            if (input_.back) input_.back();
            break;
        }
        break;
    }
}
