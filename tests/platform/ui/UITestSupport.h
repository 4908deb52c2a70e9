#pragma once
// Shared set-up of the UI tests: the manual clock, fresh singletons, a visible window, and a view that
// writes down the touches it receives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"
#include "support/UITestEnvironment.h"

class UITest : public ::testing::Test {
protected:
    void SetUp() override { uitest::resetEnvironment(); }
    void TearDown() override { uitest::clearEnvironment(); }

    std::shared_ptr<UIWindow> makeWindow(CGRect frame = {{0, 0}, {320, 480}}) {
        auto window = UIWindow::create(frame);
        window->makeKeyAndVisible();
        return window;
    }

    static void touch(UIWindow& window, int finger, UITouchPhase phase, CGPoint p) {
        window.sendTouches({{finger, phase, p}});
    }
};

// Writes "began", "moved", "ended", "cancelled" for every delivery it receives.
class TouchLogView : public UIView {
public:
    std::vector<std::string> log;
    void touchesBegan(const UITouchSet& t, UIEvent*) override { add("began", t); }
    void touchesMoved(const UITouchSet& t, UIEvent*) override { add("moved", t); }
    void touchesEnded(const UITouchSet& t, UIEvent*) override { add("ended", t); }
    void touchesCancelled(const UITouchSet& t, UIEvent*) override { add("cancelled", t); }

private:
    void add(const std::string& what, const UITouchSet& touches) {
        for (std::size_t i = 0; i < touches.size(); ++i)
            log.push_back(what);
    }
};

inline std::shared_ptr<TouchLogView> makeTouchLogView(CGRect frame) {
    auto view = std::make_shared<TouchLogView>();
    view->initWithFrame(frame);
    return view;
}
