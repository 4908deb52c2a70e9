#pragma once
// Drives a scene frame by frame at exact 1/60 s times, and records what happened when.

#include <memory>
#include <string>
#include <vector>

#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKView.h"

struct FrameDriver {
    std::shared_ptr<SKView> view;
    int frame = 0; // frames run so far; the first frame is number 0 at time 0

    explicit FrameDriver(const std::shared_ptr<SKScene>& scene, CGSize viewSize = CGSizeMake(400, 400)) {
        view = SKView::viewWithFrame(CGRectMake(0, 0, viewSize.width, viewSize.height));
        view->presentScene(scene);
    }
    double now() const { return frame / 60.0; }
    void step() {
        view->stepFrame(frame / 60.0);
        ++frame;
    }
    // Runs frames until the given time (inclusive).
    void runUntil(double seconds) {
        while (frame <= int(seconds * 60 + 0.5)) {
            step();
        }
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            step();
        }
    }
};

struct Timeline {
    std::vector<std::pair<std::string, int>> events;
    const FrameDriver* driver = nullptr;
    void note(const std::string& what) { events.emplace_back(what, driver ? driver->frame : -1); }
};
