#pragma once
// Shared by the Core Graphics painting view tests: a window on the manual clock, one-finger strokes fed
// through it, and a delegate that writes down every notice.

#include <string>
#include <vector>

#include "drawing/CoreGraphic/TavikColorBaseView.h"
#include "platform/ui/UITestSupport.h"

// Writes "forward=1", "backward=0", "began", "ended", "finished" as the notices arrive.
class RecordingPaintDelegate : public TavikColorBaseViewDelegate {
public:
    std::vector<std::string> notices;
    void tavikColorBaseView(TavikColorBaseView&, bool forward, bool value) override {
        notices.push_back(std::string(forward ? "forward=" : "backward=") + (value ? "1" : "0"));
    }
    void tavikColorBaseViewTouchesBegan(TavikColorBaseView&) override { notices.push_back("began"); }
    void tavikColorBaseViewTouchesEnded(TavikColorBaseView&) override { notices.push_back("ended"); }
    void tavikColorBaseViewDidFinished(TavikColorBaseView&, bool forward) override {
        notices.push_back(forward ? "finished" : "finished backward");
    }
};

class PaintViewTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        window = makeWindow({{0, 0}, {300, 400}});
    }

    // Finger down at the first point, one move event per further point, up at the last.
    void stroke(const std::vector<CGPoint>& points) {
        down(points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            move(points[i]);
        up(points.back());
    }
    void down(CGPoint p) { touch(*window, 0, UITouchPhase::Began, p); }
    void move(CGPoint p) { touch(*window, 0, UITouchPhase::Moved, p); }
    void up(CGPoint p) { touch(*window, 0, UITouchPhase::Ended, p); }

    std::shared_ptr<UIWindow> window;
};
