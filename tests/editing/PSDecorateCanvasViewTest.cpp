// The decorate canvas views: which gestures reach the delegate and in what states, a delegate that answers
// none of them leaving the photo as it was, the container's frame by screen and before its first show, its
// long presses, and the white thirds guide.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editing/GridView/Internal/PSDecorateCanvasContainerView.h"
#include "editing/GridView/Internal/PSDecorateCanvasView.h"
#include "editing/GridView/Internal/PSDecoratePhotoController.h"
#include "editing/GridView/Internal/PSDecoratePhotoEditAuxiliaryLineLayer.h"
#include "editing/GridView/Internal/SNSPhotoEditControl.h"
#include "foundation/UIDeviceHardware.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIRotationGestureRecognizer.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIWindow.h"
#include "support/PhoneScreen.h"
#include "support/PixelExpectations.h"
#include "support/RectExpectations.h"
#include "support/UITestEnvironment.h"

namespace {

// States without a name of their own become "other", so an unexpected one still shows up in the
// recorded list instead of vanishing from it.
std::string decorateStateName(UIGestureRecognizerState state) {
    switch (state) {
    case UIGestureRecognizerState::Began:
        return "began";
    case UIGestureRecognizerState::Changed:
        return "changed";
    case UIGestureRecognizerState::Ended:
        return "ended";
    case UIGestureRecognizerState::Cancelled:
        return "cancelled";
    default:
        return "other";
    }
}

// Every report as "pan began" and so on, with repeated "changed" lines folded into one.
class RecordingCanvasDelegate : public PSDecorateCanvasViewDelegate, public PSDecorateContainerViewDelegate {
public:
    std::vector<std::string> reports;
    // Counts the container's calls rather than presses: one press that begins, changes and ends
    // adds 3.
    int longPresses = 0;

    void canvasViewHandlePanGesture(PSDecorateCanvasView*, UIPanGestureRecognizer* g) override {
        note("pan", *g);
    }
    void canvasViewHandlePinchGesture(PSDecorateCanvasView*, UIPinchGestureRecognizer* g) override {
        note("pinch", *g);
    }
    void canvasViewHandleRotateGesture(PSDecorateCanvasView*, UIRotationGestureRecognizer* g) override {
        note("rotate", *g);
    }
    void canvasViewHandleTapGesture(PSDecorateCanvasView*, UITapGestureRecognizer* g) override {
        note("tap", *g);
    }
    void canvasViewHandleLongPressGesture(PSDecorateCanvasView*, UILongPressGestureRecognizer* g) override {
        note("long press", *g);
    }
    void decorateContainerViewDidLongPressed(PSDecorateCanvasContainerView&) override { ++longPresses; }

private:
    // Only the last line is compared, so ten pan moves in a row leave one "pan changed", but a
    // pinch line between two of them keeps both. Tests can thus expect exact lists without
    // depending on how many moves a drag makes.
    void note(const std::string& name, const UIGestureRecognizer& g) {
        const std::string line = name + " " + decorateStateName(g.state());
        if (reports.empty() || reports.back() != line) reports.push_back(line);
    }
};

// What a photo controller tells its cell's owner.
class PhotoReportCounter : public PSDecoratePhotoControllerDelegate {
public:
    int taps = 0, starts = 0, ends = 0;
    void photoControllerDidTapped(PSDecoratePhotoController&) override { ++taps; }
    void photoControllerDidStartEdit(PSDecoratePhotoController&) override { ++starts; }
    void photoControllerDidEndEdit(PSDecoratePhotoController&) override { ++ends; }
};

class PSDecorateCanvasViewTest : public ::testing::Test {
protected:
    // The canvas sits at the window's origin, so a touch point given to the window is the same
    // point in the canvas. The environment is reset before the window is made, as the window must
    // belong to the fresh one.
    void SetUp() override {
        uitest::resetEnvironment();
        UIDeviceHardware::resetForTesting();
        window = UIWindow::create(CGRectMake(0, 0, 414, 736));
        window->makeKeyAndVisible();
        canvas = PSDecorateCanvasView::create(CGRectMake(0, 0, 300, 300));
        window->addSubview(canvas);
        canvas->setDelegate(recorder);
    }
    // The container tests change the current device profile, which is global, so it is put back
    // here for whichever test runs next.
    void TearDown() override {
        UIDeviceHardware::resetForTesting();
        DeviceProfile::resetForTesting();
        uitest::clearEnvironment();
    }

    // Lets a sixtieth of a second pass on the main run loop, so that successive touches do not all
    // come at one moment.
    void step() { RunLoop::main().runFor(1.0 / 60); }
    // Two fingers from a and b moved by their own offsets in 10 steps.
    void twoFingers(CGPoint a, CGPoint b, CGPoint aBy, CGPoint bBy) {
        window->sendTouches({{0, UITouchPhase::Began, a}, {1, UITouchPhase::Began, b}});
        // Each step places the fingers on a straight line from their start: a finger at x 120 with
        // an offset of 20 is at 130 when i is 5. Both moves go in one call, so the recognizers see
        // the pair move together.
        for (int i = 1; i <= 10; ++i) {
            step();
            window->sendTouches({{0, UITouchPhase::Moved, {a.x + aBy.x * i / 10, a.y + aBy.y * i / 10}},
                                 {1, UITouchPhase::Moved, {b.x + bBy.x * i / 10, b.y + bBy.y * i / 10}}});
        }
        window->sendTouches({{0, UITouchPhase::Ended, {a.x + aBy.x, a.y + aBy.y}},
                             {1, UITouchPhase::Ended, {b.x + bBy.x, b.y + bBy.y}}});
        // A second is left for anything the gesture started, such as an animation, before the
        // caller checks results.
        RunLoop::main().runFor(1);
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<PSDecorateCanvasView> canvas;
    std::shared_ptr<RecordingCanvasDelegate> recorder = std::make_shared<RecordingCanvasDelegate>();
};

TEST_F(PSDecorateCanvasViewTest, TheFiveRecognizersComeInOrderWithTheCanvasAsTheirDelegate) {
    const auto& recognizers = canvas->gestureRecognizers();
    // An assertion rather than an expectation, because the indexed reads below need all five
    // recognizers to exist.
    ASSERT_EQ(recognizers.size(), 5u);
    EXPECT_TRUE(std::dynamic_pointer_cast<UITapGestureRecognizer>(recognizers[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<UIPanGestureRecognizer>(recognizers[1]));
    EXPECT_TRUE(std::dynamic_pointer_cast<UIPinchGestureRecognizer>(recognizers[2]));
    EXPECT_TRUE(std::dynamic_pointer_cast<UIRotationGestureRecognizer>(recognizers[3]));
    EXPECT_TRUE(std::dynamic_pointer_cast<UILongPressGestureRecognizer>(recognizers[4]));
    // This is the recognizers' own delegate, the canvas itself, not the canvas delegate that
    // receives the gesture reports.
    for (const auto& recognizer : recognizers)
        EXPECT_EQ(recognizer->delegate().get(), canvas.get());
}

TEST_F(PSDecorateCanvasViewTest, ATapIsReportedOnlyWhenNoOtherGestureBegan) {
    window->sendTouches({{0, UITouchPhase::Began, {100, 100}}});
    step();
    window->sendTouches({{0, UITouchPhase::Ended, {100, 100}}});
    RunLoop::main().runFor(1);
    EXPECT_EQ(recorder->reports, (std::vector<std::string>{"tap ended"}));

    recorder->reports.clear();
    // The whole list is compared, so a tap reported along with the drag would fail here as surely
    // as a missing pan line.
    window->dragFrom({100, 100}, {180, 140});
    RunLoop::main().runFor(1);
    EXPECT_EQ(recorder->reports, (std::vector<std::string>{"pan began", "pan changed", "pan ended"}));
}

TEST_F(PSDecorateCanvasViewTest, PanPinchAndRotationRunTogether) {
    // The fingers move apart and turn a quarter round their centre.
    twoFingers({120, 150}, {180, 150}, {20, -40}, {-20, 40});
    // Pinch and rotation lines can interleave in an order that is not fixed, so each is looked for
    // anywhere in the list.
    auto has = [&](const std::string& line) {
        return std::find(recorder->reports.begin(), recorder->reports.end(), line) != recorder->reports.end();
    };
    for (const char* line : {"pinch began", "pinch ended", "rotate began", "rotate ended"})
        EXPECT_TRUE(has(line)) << line;
    EXPECT_FALSE(has("tap ended"));
}

TEST_F(PSDecorateCanvasViewTest, ADelegateAnsweringNothingIgnoresEveryGesture) {
    // A photo cell whose controller moves, zooms and turns it while the controller is the delegate.
    auto cell = SNSPhotoEditControl::create(CGRectMake(100, 100, 100, 100));
    // Hidden before any gesture, so the later check on the auxiliary layer can only fail if a
    // gesture has shown it.
    cell->hideAuxiliary();
    canvas->addSubview(cell);
    auto controller = std::make_shared<PSDecoratePhotoController>();
    controller->setCanvasView(canvas);
    // The cell's centre is (150, 150) in the canvas, the point where the tap, the drag and the
    // long press land and about which the two fingers turn.
    controller->setPhotoEditView(cell);
    auto photoReports = std::make_shared<PhotoReportCounter>();
    controller->setDelegate(photoReports);
    // The controller keeps its canvas and cell when it is replaced as delegate further down, so
    // only the lost delegate role can explain a photo that stays put.
    canvas->setDelegate(controller);
    // Tap, drag, long press, then two fingers moving apart and turning.
    const auto everyGesture = [&] {
        window->tapAt({150, 150});
        RunLoop::main().runFor(1);
        window->dragFrom({150, 150}, {230, 190});
        RunLoop::main().runFor(1);
        window->sendTouches({{0, UITouchPhase::Began, {150, 150}}});
        // 0.6 seconds is longer than the half second that a long press needs by default in UIKit.
        RunLoop::main().runFor(0.6);
        window->sendTouches({{0, UITouchPhase::Ended, {150, 150}}});
        RunLoop::main().runFor(1);
        // The fingers go from 60 points apart to (140, 110) and (160, 190), about 82 apart, which
        // is a zoom of about 1.37 and a turn of about 76 degrees around a midpoint that stays at
        // (150, 150).
        twoFingers({120, 150}, {180, 150}, {20, -40}, {-20, 40});
    };

    // A delegate with none of the optional answers, then none at all.
    canvas->setDelegate(std::make_shared<PSDecorateCanvasViewDelegate>());
    everyGesture();
    canvas->setDelegate(nullptr);
    everyGesture();
    EXPECT_EQ(cell->center(), CGPointMake(150, 150));
    EXPECT_EQ(cell->bounds().size, CGSizeMake(100, 100));
    EXPECT_TRUE(CGAffineTransformIsIdentity(cell->transform()));
    EXPECT_TRUE(cell->auxiliaryLayer()->isHidden());
    EXPECT_FALSE(controller->isEditing());
    // The counters only go up, so a sum of zero means that each one is zero.
    EXPECT_EQ(photoReports->taps + photoReports->starts + photoReports->ends, 0);
    // The canvas must not take the gestures on itself either, hence the checks on its own frame
    // and transform.
    EXPECT_EQ(canvas->frame(), CGRectMake(0, 0, 300, 300));
    EXPECT_TRUE(CGAffineTransformIsIdentity(canvas->transform()));

    // The same gestures were enough to move, zoom and turn the photo: they do once the controller answers.
    canvas->setDelegate(controller);
    everyGesture();
    EXPECT_NE(cell->center(), CGPointMake(150, 150));
    EXPECT_GT(cell->bounds().size.width, 100);
    // The fingers turn by about 1.33 radians, so 0.5 leaves a wide margin, and the absolute value
    // makes the direction irrelevant.
    EXPECT_GT(std::fabs(controller->rotationOfPhoto()), 0.5);
    EXPECT_GT(photoReports->taps, 0);
}

TEST_F(PSDecorateCanvasViewTest, TheContainerTakesTheLayoutOfA568PointScreenScaledToTheScreen) {
    struct Case {
        const char* device;
        double width, height;
        CGRect frame;
    };
    // The layout for 568 points has its top at 70 and a height of 426. At 667 points both grow by
    // 667 / 568, giving a top of about 82.2 and a height of 500.25, while the width is the
    // screen's. The 480-point screen expects the height unscaled and the top at 0.
    const Case cases[] = {
        {"iphone6plus", 375, 667, CGRectMake(0, 70.0 * 667 / 568, 375, 500.25)},
        {"iphone6plus", 320, 568, CGRectMake(0, 70, 320, 426)},
        {"iphone4", 320, 480, CGRectMake(0, 0, 320, 426)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " " << c.height);
        // A copy of the named profile is changed, so two rows can share a device name and still
        // differ in screen size.
        DeviceProfile profile = *DeviceProfile::named(c.device);
        profile.pointWidth = c.width;
        profile.pointHeight = c.height;
        // The profile has to be current before the container is laid out, since the expected frame
        // depends on its point size.
        DeviceProfile::setCurrent(profile);
        UIDeviceHardware::resetForTesting();
        // Created empty, so the frame checked below comes wholly from adjustToDevice.
        auto container = PSDecorateCanvasContainerView::create(CGRectZero);
        container->adjustToDevice(0);
        expectRect(container->frame(), c.frame, 1e-9);
    }
    // Ties the formula in the first row to a plain number, without involving the container.
    EXPECT_NEAR(70.0 * 667 / 568, 82.2007, 1e-4);
}

TEST_F(PSDecorateCanvasViewTest, TheContainerSettlesFromSevenPointsLargerAndReportsLongPresses) {
    usePhoneScreen(320, 568);
    UIDeviceHardware::resetForTesting();
    auto container = PSDecorateCanvasContainerView::create(CGRectZero);
    // Added after the canvas, so it lies above it: the touch at (100, 200) falls inside both, and
    // the container has to be the one that gets it.
    window->addSubview(container);
    container->setDelegate(recorder);
    container->readyToShowWithDeviceType(3);
    // Seven points more on every side of the final frame: 0 - 7, 70 - 7, 320 + 14 and 426 + 14.
    expectRect(container->frame(), CGRectMake(-7, 63, 334, 440), 1e-9);
    container->doFirstShowWithDeviceType(3, 0.3);
    // Halfway through the 0.3 seconds the presentation layer, which holds the frame as animated,
    // must still be wider than the final 320. The next 0.2 seconds bring the total to 0.35, past
    // the end, where both frames must agree.
    RunLoop::main().runFor(0.15);
    EXPECT_GT(container->layer().presentationLayer().frame().size.width, 320);
    RunLoop::main().runFor(0.2);
    expectRect(container->frame(), CGRectMake(0, 70, 320, 426), 1e-9);
    EXPECT_EQ(container->layer().presentationLayer().frame(), container->frame());

    // Began, a change on a move, and the end.
    window->sendTouches({{0, UITouchPhase::Began, {100, 200}}});
    RunLoop::main().runFor(0.6);
    window->sendTouches({{0, UITouchPhase::Moved, {102, 201}}});
    window->sendTouches({{0, UITouchPhase::Ended, {102, 201}}});
    RunLoop::main().runFor(0.1);
    EXPECT_EQ(recorder->longPresses, 3);
}

TEST_F(PSDecorateCanvasViewTest, TheGuideDrawsWhiteThirdsInsideAnInsetFrame) {
    PSDecoratePhotoEditAuxiliaryLineLayer guide;
    // 90 by 60 divides evenly by three, so the guide's lines fall on whole coordinates.
    guide.setBounds(CGRectMake(0, 0, 90, 60));
    // Scale 1 makes one point one pixel, and the context is not opaque, so untouched pixels keep
    // the alpha of 0 that the last checks rely on.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(90, 60), false, 1);
    guide.drawInContext(UIGraphicsGetCurrentContext());
    auto picture = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(picture);
    // Lines at x 30 and 60, y 20 and 40, the frame along 1; nothing between them.
    for (CGPoint lit : {CGPointMake(30, 10), CGPointMake(60, 50), CGPointMake(15, 20), CGPointMake(75, 40),
                        CGPointMake(45, 1), CGPointMake(1, 30), CGPointMake(88, 30)}) {
        SCOPED_TRACE(NSStringFromCGPoint(lit));
        // Index 3 is alpha and 0 is red. The threshold of 100 instead of 255 accepts a line that
        // covers the pixel only partly.
        EXPECT_GT(pixelAt(picture, int(lit.x), int(lit.y))[3], 100);
        EXPECT_GT(pixelAt(picture, int(lit.x), int(lit.y))[0], 100);
    }
    // The centres of the top-left and the middle field, as far from the lines as possible, show
    // that the guide fills nothing.
    EXPECT_EQ(pixelAt(picture, 15, 10)[3], 0);
    EXPECT_EQ(pixelAt(picture, 45, 30)[3], 0);
}

} // namespace
