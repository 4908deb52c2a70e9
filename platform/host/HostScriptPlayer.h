#pragma once
// Plays a script (HostScript) into the app as the window's input would reach it, on the frame cycle: the
// host hands it the time since the first frame was drawn at each frame, before drawing it. A line due at t
// goes at the first frame at or after t, and lines of different frame intervals never go in one frame, so
// the app has run its timers up to t and drawn a frame after each earlier line, however late frames come on
// a loaded machine. Touch lines of one time (one line a finger) are one event.
//
//     HostScriptPlayer player(*HostScript::load(path, &error), Host::windowEvents(session));
//     loop.schedule(1.0 / 60, true, [&] { player.play(loop.now() - firstFrame); session.drawFrame(); });

#include <cstddef>
#include <vector>

#include "platform/host/HostScript.h"
#include "platform/host/HostWindow.h"

class HostScriptPlayer {
public:
    // `lines` in time order; `input` receives them: touches, text, the Backspace and Return keys, and
    // Escape as the back key.
    HostScriptPlayer(const std::vector<HostScriptLine>& lines, HostWindowEvents input);

    // Hands over what is due `seconds` after the first frame: the earliest step due, and the due steps of its
    // frame interval (1/60 s) after it.
    void play(double seconds);
    bool finished() const { return next_ >= steps_.size(); }
    std::size_t stepsPlayed() const { return next_; }

private:
    // One event: the touches of one time, or one text or key line.
    struct Step {
        double time = 0;
        std::vector<UITouchInput> touches;
        HostScriptLine line;
    };

    void deliver(const Step& step) const;

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    HostWindowEvents input_;
};
