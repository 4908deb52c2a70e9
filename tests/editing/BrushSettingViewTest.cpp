// The erase editor's brush panel: the starting reports after the first layout only, slider drags within
// their ranges with the preview shown while dragging, shape taps with the badge, a partial delegate, and the
// stand-in for a missing stamp.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editing/Erase/BrushSettingView.h"
#include "foundation/UIDeviceHardware.h"
#include "foundation/UIView+Tavik.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIWindow.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "support/UITestEnvironment.h"

namespace {

// Every report, in order, as "size 128" and the like.
class RecordingDelegate : public BrushSettingViewDelegate {
public:
    std::vector<std::string> reports;
    bool brushSettingViewChangeBrushSize(double size) override {
        // The cast drops the fraction, so an offset of 153.6 is recorded as "offset 153". A test
        // that needs the exact value reads it from the panel.
        reports.push_back("size " + std::to_string(int(size)));
        return true;
    }
    bool brushSettingViewChangeBrushOffset(double offset) override {
        reports.push_back("offset " + std::to_string(int(offset)));
        return true;
    }
    bool brushSettingViewChangeBrushShapeIndex(std::int64_t index) override {
        reports.push_back("shape " + std::to_string(index));
        return true;
    }
};

// Overrides one callback only. Sizes and offsets fall to the base class's own versions, and the
// panel has to work with such a delegate too.
class ShapeOnlyDelegate : public BrushSettingViewDelegate {
public:
    std::vector<std::int64_t> shapes;
    bool brushSettingViewChangeBrushShapeIndex(std::int64_t index) override {
        shapes.push_back(index);
        return true;
    }
};

class BrushSettingViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::resetEnvironment();
        UIDeviceHardware::resetForTesting();
        // Set before a panel is made, because the panel takes its stamps from the bundle.
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        window = UIWindow::create(UIScreen::mainScreen().bounds());
        window->makeKeyAndVisible();
        delegate = std::make_shared<RecordingDelegate>();
    }
    void TearDown() override {
        // Undoes the bundle path, which the missing-stamp test points at an empty directory, so
        // that later tests in the process do not inherit it.
        Bundle::mainBundle().resetForTesting();
        UIDeviceHardware::resetForTesting();
        DeviceProfile::resetForTesting();
        uitest::clearEnvironment();
    }

    // Adds the panel without laying it out. The first layout sends the starting reports, so each
    // test decides when that happens.
    std::shared_ptr<BrushSettingView> showPanel(const std::string& prefix = "eraser") {
        auto panel = BrushSettingView::create(delegate, prefix);
        window->addSubview(panel);
        return panel;
    }
    // Points are in window coordinates. The finger is always number 0, so one gesture has to end
    // before the next begins.
    void touch(UITouchPhase phase, CGPoint point) { window->sendTouches({{0, phase, point}}); }
    // Grabs the slider's thumb and drags it to the window's x.
    void dragThumb(const std::shared_ptr<UISlider>& slider, CGFloat toX,
                   const std::function<void()>& midway) {
        const CGRect b = slider->bounds();
        // The thumb's place follows from the slider's present value, so a drag finds it even after
        // an earlier one left it at the end of the track.
        const CGRect thumb = slider->thumbRectForBounds(b, slider->trackRectForBounds(b), slider->value());
        const CGPoint from =
            slider->convertPointToView(CGPointMake(CGRectGetMidX(thumb), CGRectGetMidY(thumb)), window.get());
        touch(UITouchPhase::Began, from);
        // Stops halfway so that midway() runs while the finger is still down, which is the only
        // time the preview is expected to show.
        touch(UITouchPhase::Moved, CGPointMake((from.x + toX) / 2, from.y));
        midway();
        // toX may lie outside the window: the tests pass width + 200 and -200 to push the value
        // against its limits.
        touch(UITouchPhase::Moved, CGPointMake(toX, from.y));
        touch(UITouchPhase::Ended, CGPointMake(toX, from.y));
    }

    std::shared_ptr<UIWindow> window;
    // Held by the fixture, so it stays alive through the test whatever kind of reference the panel
    // keeps.
    std::shared_ptr<RecordingDelegate> delegate;
};

} // namespace

TEST_F(BrushSettingViewTest, StartingValuesAreReportedOnTheFirstLayoutOnly) {
    auto panel = showPanel();
    EXPECT_EQ(panel->brushSize(), 128);
    EXPECT_EQ(panel->brushOffset(), 0);
    EXPECT_EQ(panel->brushShapeIndex(), 1);
    EXPECT_TRUE(delegate->reports.empty()) << "nothing before the panel is laid out";

    panel->setAlpha(0); // hidden as the editor creates it: the reports come all the same
    window->layoutIfNeeded();
    EXPECT_EQ(delegate->reports, (std::vector<std::string>{"size 128", "offset 0", "shape 1"}));
    // Asks for a second layout; without this, layoutIfNeeded might have nothing to do and the
    // check below would prove nothing.
    panel->setNeedsLayout();
    window->layoutIfNeeded();
    EXPECT_EQ(delegate->reports.size(), 3u) << "later layouts report nothing";
}

TEST_F(BrushSettingViewTest, SlidersReportWithinTheirRangesAndShowThePreviewWhileDragged) {
    auto panel = showPanel();
    window->layoutIfNeeded();
    // Drops the three starting reports, so that the ones read later come from the drags.
    delegate->reports.clear();
    ASSERT_TRUE(panel->circleLayer()->isHidden());

    const CGFloat width = window->bounds().size.width;
    // Aiming 200 points past the right border ends at the largest size, 256. Dragging the size
    // slider shows the offset's dot as well as the circle.
    dragThumb(panel->sizeSlider(), width + 200, [&] {
        EXPECT_FALSE(panel->circleLayer()->isHidden());
        EXPECT_FALSE(panel->offsetCircleLayer()->isHidden());
    });
    EXPECT_TRUE(panel->circleLayer()->isHidden()) << "hidden when the finger lifts";
    EXPECT_EQ(panel->brushSize(), 256);
    ASSERT_FALSE(delegate->reports.empty());
    EXPECT_EQ(delegate->reports.back(), "size 256");
    // The preview is the brush's size in points, centred across the screen and raised from the screen's
    // middle by half the panel's height (its centre is half the screen's height above the panel's middle).
    const CGFloat scale = UIScreen::mainScreen().scale();
    const CGRect circle = CGPathGetPathBoundingBox(panel->circleLayer()->path());
    EXPECT_NEAR(circle.size.width, 256 / scale, 0.01);
    EXPECT_NEAR(CGRectGetMidX(circle), width / 2, 0.01);
    // The path is in the panel's own coordinates. With a window 568 high and a panel 100 high
    // centred at y = 518, the value is 284 - 518 = -234. The panel's top is at 468, so the
    // circle's centre lies at 468 - 234 = 234 in the window, 50 above the middle.
    EXPECT_NEAR(CGRectGetMidY(circle), window->bounds().size.height / 2 - CGRectGetMidY(panel->frame()),
                0.01);

    delegate->reports.clear();
    dragThumb(panel->offsetSlider(), width + 200, [] {});
    EXPECT_NEAR(panel->brushOffset(), 153.6, 1e-4);
    const CGRect dot = CGPathGetPathBoundingBox(panel->offsetCircleLayer()->path());
    // The size is divided by the screen's scale for the preview, but the offset is not: an offset
    // of 153.6 puts the dot 153.6 points below the circle's centre.
    EXPECT_NEAR(CGRectGetMidY(dot) - CGRectGetMidY(circle), 153.6, 1e-3)
        << "the dot sits where the finger goes";
    dragThumb(panel->offsetSlider(), -200, [] {});
    EXPECT_EQ(panel->brushOffset(), 0);
    EXPECT_EQ(delegate->reports.back(), "offset 0");
    // The smallest size is 32, whereas the offset goes down to 0.
    dragThumb(panel->sizeSlider(), -200, [] {});
    EXPECT_EQ(panel->brushSize(), 32);
    // With position 0, rfind can match only at the very start, so npos means that the report does
    // not begin with "shape". The list covers the three drags since the last clear.
    for (const auto& report : delegate->reports)
        EXPECT_EQ(report.rfind("shape", 0), std::string::npos);
}

TEST_F(BrushSettingViewTest, ShapeTapsReportTheTagAndMoveTheBadge) {
    auto shapesOnly = std::make_shared<ShapeOnlyDelegate>();
    auto panel = BrushSettingView::create(shapesOnly, "home");
    window->addSubview(panel);
    window->layoutIfNeeded();
    const auto& buttons = panel->shapeButtons();
    // Stops the test if a button is absent, as the fixed indexes below would then run past the
    // end.
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_TRUE(UIViewTavik::isSelect(buttons[1]));

    // Tapping 0 twice shows that a shape already selected is reported again, which is why the
    // expected list below holds two zeros.
    for (int tag : {0, 0, 2}) {
        SCOPED_TRACE(tag);
        // Fires the button's action directly, so the test does not depend on where the button
        // lies.
        buttons[tag]->sendActionsForControlEvents(UIControlEventTouchUpInside);
        EXPECT_EQ(panel->brushShapeIndex(), tag);
        EXPECT_EQ(panel->selectedButton(), buttons[tag]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(UIViewTavik::isSelect(buttons[i]), i == tag) << i;
    }
    // Only the one report this delegate implements, starting with the first layout's.
    EXPECT_EQ(shapesOnly->shapes, (std::vector<std::int64_t>{1, 0, 0, 2}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buttons[i]->tag(), i);
}

TEST_F(BrushSettingViewTest, AMissingStampIsLoggedAndReplacedSoIndexesStayTheTags) {
    // Declared first and so destroyed last among the locals, which keeps the directory in place
    // while the panel is in use.
    const TempDir empty("tavik-brush-empty-bundle");
    Bundle::mainBundle().setBundlePath(empty.path());
    UIImage::clearNamedImageCache(); // stamps loaded by an earlier test in this process are gone too
    LogCapture capture(true);
    auto panel = showPanel();
    // All three places are filled although the bundle has no stamps; a shorter list would shift
    // the shapes against the button tags.
    ASSERT_EQ(panel->brushShapes().size(), 3u);
    for (const auto& stamp : panel->brushShapes()) {
        ASSERT_NE(stamp, nullptr);
        EXPECT_GT(stamp->size().width, 0);
    }
    EXPECT_TRUE(capture.contains("brush-2 is missing", LogFlagError));
}
