/*
 * Opening a canvas runs through a delegate block: `open` gives the host launch a block that builds
 * the views, then forces a layout and reports whether the canvas initialised. The canvas reports
 * to the shared event recorder, so a test can read afterwards what was called and in which order.
 * Set-up and tear-down both reset the static state the tests touch, so one test's forced stamp
 * path does not reach the next.
 */
#pragma once
// A colour painting canvas of 200 x 200 points in a window of a scale-2 phone (iPhone 4 class), headless on
// the manual clock, with a delegate that writes down what the canvas reports. Shared by the canvas tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drawing/GLBaseView.h"
#include "drawing/GLPaintView.h"
#include "drawing/GLStampBlending.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HostSession.h"
#include "platform/host/HostTestDriver.h"
#include "platform/host/HostTestSupport.h"
#include "platform/ui/UIWindow.h"
#include "support/TestPaths.h"

class CanvasEvents : public GLBaseViewDelegate {
public:
    std::vector<std::string> events;
    bool glBaseViewTapped(GLBaseView&) override {
        events.push_back("tapped");
        return true;
    }
    bool glBaseViewTouchesBegan(GLBaseView&) override {
        events.push_back("began");
        return true;
    }
    bool glBaseViewTouchesEnded(GLBaseView&) override {
        events.push_back("ended");
        return true;
    }
    bool respondsToDidChangedForward() const override { return true; }
    void glBaseViewDidChangedForward(GLBaseView&, bool forward, bool enable) override {
        // Direction first, then the new state: forward true with enable false is recorded as "redo
        // off".
        events.push_back(std::string(forward ? "redo " : "undo ") + (enable ? "on" : "off"));
    }
};

inline std::vector<std::shared_ptr<UIImage>> brushStamps() {
    std::vector<std::shared_ptr<UIImage>> stamps;
    for (int i = 1; i <= 3; ++i)
        stamps.push_back(UIImage::imageNamed("brush-" + std::to_string(i)));
    return stamps;
}

class GLCanvasTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        GLBaseView::resetForTesting();
        // Clears any forced path, so a derived fixture has to force its own after calling this
        // SetUp, not before.
        GLStampBlending::forcePath(std::nullopt);
    }
    void TearDown() override {
        // The fixture drops its own references to the views before the host is torn down, and the
        // static resets follow once that is done.
        canvas.reset();
        observer.reset();
        HostTest::TearDown();
        GLStampBlending::forcePath(std::nullopt);
        GLBaseView::resetForTesting();
        Bundle::mainBundle().resetForTesting();
    }

    // The canvas at `frame` in a window of `screen` points, laid out (so started); false without GL.
    bool open(CGRect frame = CGRectMake(0, 0, 200, 200), CGSize screen = CGSizeMake(320, 480),
              const std::function<void(GLPaintView&)>& configure = {}) {
        auto delegate = std::make_shared<BlockAppDelegate>();
        delegate->frame = CGRectMake(0, 0, screen.width, screen.height);
        delegate->build = [this, frame, configure](UIWindow& window) {
            observer = UIView::create(frame);
            // Added before the canvas and with the same frame, so it lies directly beneath it.
            window.addSubview(observer);
            canvas = std::make_shared<GLPaintView>();
            canvas->initWithFrame(frame, brushStamps());
            canvas->setDelegate(events);
            canvas->setObserver(observer);
            canvas->setBrushShape(2);
            // Runs after the defaults above and before the canvas joins the window, so a test can
            // still override them, the brush shape for instance, ahead of the first layout.
            if (configure) configure(*canvas);
            window.addSubview(canvas);
        };
        // A failed launch may leave `canvas` null, so nothing below may touch it before this
        // check.
        if (!launch(delegate, screen)) return false;
        canvas->layoutIfNeeded();
        return canvas->isInitialized();
    }

    std::shared_ptr<GLPaintView> canvas;
    std::shared_ptr<UIView> observer;
    std::shared_ptr<CanvasEvents> events = std::make_shared<CanvasEvents>();
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave only the helper and the test would run on.
#define OPEN_CANVAS_OR_SKIP(...)                                                                             \
    do {                                                                                                     \
        if (!open(__VA_ARGS__)) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";                           \
    } while (0)
