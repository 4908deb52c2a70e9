// The brush canvas's rules: interpolation and the shared point buffer, the stroke list with its undo cursor,
// the delegate hearing only changes, the data-source checks at the first layout, programmatic strokes, and
// the gestures, tip and observer on two fingers from the host.
#include "GLCanvasTestSupport.h"

#include <cmath>

#include "foundation/GeometryMath.h"
#include "platform/core/DeviceProfile.h"
#include "platform/gl/CADisplayLink.h"
#include "platform/graphics/CGPath.h"
#include "platform/ui/CAShapeLayer.h"
#include "support/LogCapture.h"

namespace {

// Adds nothing to the shared fixture; it gives these tests their own name. The canvas, touch
// driver, recorded events and observer come from the base.
class GLBaseViewTest : public GLCanvasTest {};

TEST_F(GLBaseViewTest, InterpolationStampsEveryThreeBackingPixelsAndGrowsTheSharedBuffer) {
    OPEN_CANVAS_OR_SKIP();
    struct Case {
        const char* name;
        CGFloat points; // along x, in view points (2 backing pixels each)
        // Left empty when only the number of stamps matters, as for the long segment.
        std::vector<float> expectedX;
        std::size_t expectedCount;
    };
    const std::vector<Case> cases = {
        {"10 px", 5, {10, 12.5f, 15, 17.5f}, 4},
        {"0 px", 0, {10}, 1},
        {"1000 px", 500, {}, 334},
    };
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The start at 5 points is pixel 10 at scale 2. Ten pixels at one stamp per 3 need ceil(10
        // / 3) = 4 stamps, and 1000 need 334. A segment of no length still gets one, so a tap
        // leaves a mark.
        const auto [points, size] = canvas->getDataFromPoint(CGPointMake(5, 5), CGPointMake(5 + c.points, 5));
        ASSERT_NE(points, nullptr);
        // The size is in bytes: two 4-byte floats per stamp.
        EXPECT_EQ(size, c.expectedCount * 8);
        // Stamps are spread evenly from the start, 10 / 4 = 2.5 pixels apart, and stop short of
        // the end at 20, where a following segment would put its first stamp. The values are read
        // before the next call, which may reallocate the shared buffer.
        for (std::size_t i = 0; i < c.expectedX.size(); ++i) {
            EXPECT_FLOAT_EQ(points[2 * i], c.expectedX[i]);
            EXPECT_FLOAT_EQ(points[2 * i + 1], 10);
        }
    }
    // Picks out the buffer's own log lines. The first two cases fit in 64, so a single allocation
    // serves both. The 334 stamps of the third double it until they fit: 128 and 256 are too
    // small, 512 is enough.
    std::vector<std::string> buffer;
    for (const auto& line : log.messages())
        if (line.find("OpenGLES") != std::string::npos) buffer.push_back(line);
    EXPECT_EQ(buffer, (std::vector<std::string>{"------ OpenGLES alloc vertex buffer: 64",
                                                "------ OpenGLES realloc vertex buffer: 128",
                                                "------ OpenGLES realloc vertex buffer: 256",
                                                "------ OpenGLES realloc vertex buffer: 512"}));
    // A segment no buffer can hold is dropped with a reason, not drawn.
    const auto [none, noSize] = canvas->getDataFromPoint(CGPointMake(0, 0), CGPointMake(1e12, 0));
    // A dropped segment gives a null pointer and size 0 together, so callers have to check before
    // reading.
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(noSize, 0u);
    EXPECT_TRUE(log.contains("too long to stamp"));
}

TEST_F(GLBaseViewTest, ANewStrokeAfterUndosDropsTheRedoTail) {
    OPEN_CANVAS_OR_SKIP();
    // Five single-point strokes put the undo cursor at 5; the two steps back bring it to 3 with
    // two strokes left to redo.
    for (int i = 0; i < 5; ++i)
        canvas->drawPoints({CGPointMake(20 + 30 * i, 50)}, true);
    canvas->backward();
    canvas->backward();
    EXPECT_TRUE(canvas->canForward());
    LogCapture log;
    canvas->drawPoints({CGPointMake(100, 150)}, true);
    EXPECT_TRUE(log.contains("Need remove PaintInfo: current=3 max=5 delta=2"));
    // Three strokes are kept and one is added, giving 4. The cursor equals the size again, so
    // nothing is left to redo.
    EXPECT_EQ(canvas->currentPaintInfo().size(), 4u);
    EXPECT_EQ(canvas->currentPaintInfoCount(), 4u);
}

TEST_F(GLBaseViewTest, UndoAndRedoAtTheirEndsRefuseAndTheDelegateHearsOnlyChanges) {
    OPEN_CANVAS_OR_SKIP();
    // Drops whatever was recorded while the canvas opened, so that the comparisons below start
    // from nothing.
    events->events.clear();
    LogCapture log;
    canvas->backward();
    canvas->forward();
    EXPECT_TRUE(log.contains("Can't backward..."));
    EXPECT_TRUE(log.contains("Can't forward..."));
    EXPECT_TRUE(events->events.empty());

    driver->drag(CGPointMake(40, 40), CGPointMake(120, 60));
    // The stroke is reported first and the change of the undo state after it. Nothing is said of
    // redo, which was off already.
    EXPECT_EQ(events->events, (std::vector<std::string>{"began", "ended", "undo on"}));
    events->events.clear();
    canvas->backward();
    // The single stroke is undone, so both states flip at once. The lists are compared in order,
    // and redo is reported before undo.
    EXPECT_EQ(events->events, (std::vector<std::string>{"redo on", "undo off"}));
    events->events.clear();
    canvas->forward();
    EXPECT_EQ(events->events, (std::vector<std::string>{"redo off", "undo on"}));
    events->events.clear();
    canvas->redrawUsingPlayback(true); // nothing changes: nothing is sent
    EXPECT_TRUE(events->events.empty());
    // Passing false empties the stroke list instead of replaying it. Redo was already off, so one
    // event is enough.
    canvas->redrawUsingPlayback(false);
    EXPECT_TRUE(canvas->currentPaintInfo().empty());
    EXPECT_EQ(events->events, (std::vector<std::string>{"undo off"}));
}

// A canvas whose data source answers a chosen set of drawing methods.
class FlavourCanvas : public GLBaseView, public GLBaseViewDataSource {
public:
    // Chosen per case. The full flag is one way of drawing; setup and line together are the other,
    // and the two ways exclude each other.
    bool full = false, setup = false, line = false;
    void setupShaders() override {}
    void resizeRenderBuffer() override {}
    void resetRenderBuffer() override {}
    void beforePresentRenderbuffer() override {}
    unsigned int viewFBORenderTarget() override { return 0x0DE1; }
    unsigned int viewFBORenderTexture() override { return 0; }
    std::shared_ptr<CVPixelBuffer> snapshotBuffer() override { return nullptr; }
    void initPaintingInfo(GLPaintingInfo&) override {}
    void drawPaintingInfo(const GLPaintingInfo&) override {}
    bool respondsToSetupRenderBuffer() const override { return setup; }
    bool respondsToRenderLineWithData() const override { return line; }
    bool respondsToFullControledPaint() const override { return full; }
};

TEST_F(GLBaseViewTest, TheDataSourceIsCheckedAtTheFirstLayout) {
    OPEN_CANVAS_OR_SKIP();
    struct Case {
        const char* name;
        bool hasSource, full, setup, line;
        const char* error; // nullptr: accepted
    };
    const Case cases[] = {
        {"no data source", false, false, false, false, "Please add self.dataSource = self in init;"},
        {"no draw method", true, false, false, false, "Please implement one draw method"},
        {"setupRenderBuffer only", true, false, true, false, "Please only implement one draw method"},
        {"both flavours", true, true, true, true, "Please only implement one draw method"},
        {"flavour A", true, true, false, false, nullptr},
        {"flavour B", true, false, true, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = std::make_shared<FlavourCanvas>();
        view->initWithFrame(CGRectMake(0, 0, 50, 50), false, {});
        // Set after init but before layoutSubviews, which is when the answers are checked.
        view->full = c.full, view->setup = c.setup, view->line = c.line;
        // The view is its own data source. This pointer shares the view's reference count but
        // points at its data-source base, so no second owner is created for the same object.
        if (c.hasSource) view->setDataSource(std::shared_ptr<GLBaseViewDataSource>(view, view.get()));
        LogCapture log;
        view->layoutSubviews();
        // A refused view stays uninitialised. One half of the second way is refused just like a
        // mix of both ways, and with the same message.
        EXPECT_EQ(view->isInitialized(), c.error == nullptr);
        if (c.error) {
            EXPECT_TRUE(log.contains(c.error));
        }
        view->redrawUsingPlayback(true); // ignored while not initialised
    }
}

TEST_F(GLBaseViewTest, ProgrammaticPointsMakeOneStrokeEachClosingTheOutline) {
    OPEN_CANVAS_OR_SKIP();
    events->events.clear();
    const std::vector<CGPoint> points = {CGPointMake(20, 20), CGPointMake(80, 20), CGPointMake(50, 70)};
    // With false, the three points are joined into an outline of three strokes. Other tests pass
    // true with one point to get a single stamp.
    canvas->drawPoints(points, false);
    ASSERT_EQ(canvas->currentPaintInfo().size(), 3u);
    const CGFloat scale = canvas->contentScaleFactor();
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& path = canvas->currentPaintInfo()[i]->brushPath;
        // The remainder wraps the last stroke round to the start: it runs from (50, 70) back to
        // (20, 20).
        const CGPoint from = points[i], to = points[(i + 1) % 3];
        // Two stamps are four floats, so this also covers the indexing below.
        ASSERT_GE(path.size(), 4u);
        EXPECT_FLOAT_EQ(path[0], float(from.x * scale));
        EXPECT_FLOAT_EQ(path[1], float(from.y * scale));
        const double length = std::hypot(to.x - from.x, to.y - from.y) * scale;
        // The path holds x and y in turn, hence the halving. At scale 2 the first edge is 60
        // points, or 120 pixels, which gives 40 stamps. The length is cast to float before the
        // division so that a length near a multiple of 3 rounds up alike on both sides.
        EXPECT_EQ(path.size() / 2, std::size_t(std::ceil(float(length) / 3)));
    }
    EXPECT_TRUE(events->events.empty()); // programmatic strokes tell the delegate nothing
    canvas->drawPoints({}, true);
    // An empty list is accepted and adds no stroke.
    EXPECT_EQ(canvas->currentPaintInfo().size(), 3u);
}

TEST_F(GLBaseViewTest, AStrokeWithAMissingBrushLogsAndDrawsNothing) {
    OPEN_CANVAS_OR_SKIP();
    canvas->setBrushShape(7);
    LogCapture log;
    canvas->drawPoints({CGPointMake(100, 100)}, true);
    EXPECT_TRUE(log.contains("No brush texture at index 7"));
    // The canvas can still be read after the failed stroke: it gives a picture, and that picture
    // is empty.
    auto picture = canvas->imageRepresentation();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isFullyTransparent());
}

TEST_F(GLBaseViewTest, APinchIsClampedToTheRenderBufferLimit) {
    // The limit must be in place before the canvas opens.
    GLBaseView::resetForTesting(4088);
    OPEN_CANVAS_OR_SKIP(CGRectMake(10, 40, 300, 400), CGSizeMake(320, 480));
    LogCapture log;
    // Two fingers 20 points apart spread to 400: a pinch of 20 asks for 6000 x 8000 points.
    driver->drag(
        {{CGPointMake(150, 240), CGPointMake(0, 240)}, {CGPointMake(170, 240), CGPointMake(400, 240)}});
    EXPECT_TRUE(log.contains("Pixel: newWidth="));
    EXPECT_TRUE(log.contains("maxSize=4088"));
    EXPECT_NEAR(canvas->bounds().size.width, 1533, 1e-6);
    // The height meets the limit first: 4088 pixels at scale 2 are 2044 points. The width follows
    // by the frame's 3:4 shape, 2044 * 3 / 4 = 1533.
    EXPECT_NEAR(canvas->bounds().size.height, 2044, 1e-6);
    // The observer must take the clamped size too, or it would no longer match the canvas.
    EXPECT_EQ(observer->bounds().size, canvas->bounds().size);
    // The centre stays where it was.
    EXPECT_EQ(canvas->center(), CGPointMake(160, 240));
}

TEST_F(GLBaseViewTest, APinchPastTheDevicesLimitMakesOneClampedDrawableWhenItEnds) {
    // The iPhone 4 class stops at 2048 pixels (2040 for the canvases); this machine's driver allows more.
    DeviceProfile::setCurrent(*DeviceProfile::named("iphone4"));
    OPEN_CANVAS_OR_SKIP(CGRectMake(10, 40, 300, 400), CGSizeMake(320, 480));
    // A width of 300 points at scale 2, which is the size the drawable must keep until the pinch
    // ends.
    ASSERT_EQ(canvas->backingWidth(), 600);
    // Made now so that the end of the test can tell a replayed drawable from a blank one.
    canvas->drawPoints({CGPointMake(150, 200)}, true);
    const CGPoint a = CGPointMake(150, 240), b = CGPointMake(170, 240);
    driver->touches({{0, UITouchPhase::Began, a}, {1, UITouchPhase::Began, b}});
    LogCapture log;
    for (int i = 1; i <= 10; ++i) {
        // Lets a frame pass between touches, so the canvas has a chance to lay itself out while
        // the fingers still move.
        driver->step(1.0 / 60);
        // After ten moves the fingers stand at x = 0 and x = 400, twenty times their first
        // distance of 20 and far past the limit.
        driver->touches({{0, UITouchPhase::Moved, CGPointMake(a.x - 15 * i, a.y)},
                         {1, UITouchPhase::Moved, CGPointMake(b.x + 23 * i, b.y)}});
        // While the fingers move the bounds follow them; the drawable stays as it was.
        EXPECT_EQ(canvas->backingWidth(), 600);
        EXPECT_EQ(canvas->backingHeight(), 800);
    }
    // The clamp already works during the pinch, not just when it ends.
    EXPECT_TRUE(log.contains("maxSize=2040"));
    driver->step(1.0 / 60);
    driver->touches(
        {{0, UITouchPhase::Ended, CGPointMake(0, 240)}, {1, UITouchPhase::Ended, CGPointMake(400, 240)}});
    // One drawable at the clamped size: 765 x 1020 points (3:4 in a 1020-point square) at scale 2.
    EXPECT_NEAR(canvas->bounds().size.width, 765, 1e-6);
    EXPECT_NEAR(canvas->bounds().size.height, 1020, 1e-6);
    // Twice 765 and 1020 points. The height of 2040 pixels sits exactly on the limit.
    EXPECT_EQ(canvas->backingWidth(), 1530);
    EXPECT_EQ(canvas->backingHeight(), 2040);
    // The stroke made before the pinch is replayed into it.
    auto picture = canvas->imageRepresentation();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixelWidth(), 1530);
    EXPECT_EQ(picture->pixelHeight(), 2040);
    // A new drawable starts without the old pixels, so a mark in it must come from the stored
    // stroke.
    EXPECT_FALSE(picture->isFullyTransparent());
}

TEST_F(GLBaseViewTest, TheTipShowsTheStampOutlineWhilePainting) {
    OPEN_CANVAS_OR_SKIP();
    ASSERT_NE(canvas->circleLayer(), nullptr);
    EXPECT_TRUE(canvas->circleLayer()->isHidden());
    driver->touch(UITouchPhase::Began, CGPointMake(60, 60));
    // Five moves of 6 points take the finger from x = 60 to 90, where the outline's centre is
    // expected.
    for (int i = 1; i <= 5; ++i) {
        driver->step(1.0 / 60);
        driver->touch(UITouchPhase::Moved, CGPointMake(60 + 6 * i, 60));
    }
    EXPECT_FALSE(canvas->circleLayer()->isHidden());
    EXPECT_TRUE(canvas->offsetCircleLayer()->isHidden());
    // A 128-pixel brush on a scale-2 screen: radius 32 points around the painted point.
    const CGRect box = CGPathGetPathBoundingBox(canvas->circleLayer()->path());
    // Half of 128 pixels is 64, and at 2 pixels per point that makes 32.
    EXPECT_NEAR(box.size.width / 2, 32, 1e-6);
    EXPECT_NEAR(CGRectGetMidX(box), 90, 1e-6);
    driver->touch(UITouchPhase::Ended, CGPointMake(90, 60));
    EXPECT_TRUE(canvas->circleLayer()->isHidden());
}

TEST_F(GLBaseViewTest, RotationThenSetFrameReturnsCanvasAndObserverToTheIdentity) {
    OPEN_CANVAS_OR_SKIP(CGRectMake(60, 140, 200, 200));
    // The centre of the 200 x 200 frame: 60 + 100 and 140 + 100.
    const CGPoint c = CGPointMake(160, 240);
    // Two fingers turning by about 0.3 radians about the canvas's centre.
    const double angle = 0.3;
    // Gives the point at angle a and distance r from the centre, so the finger paths can be
    // written as angles.
    auto at = [&](double a, double r) { return CGPointMake(c.x + r * std::cos(a), c.y + r * std::sin(a)); };
    // The fingers start on opposite sides and end there too, at the same distance. Their spread
    // and midpoint are the same before and after, so the gesture asks for a turn without zoom or
    // shift.
    driver->drag({{at(0, 60), at(angle, 60)}, {at(M_PI, 60), at(M_PI + angle, 60)}});
    EXPECT_NEAR(GeometryMath::rotationFromTransform(canvas->transform()), angle, 0.05);
    // The observer is turned along with the canvas.
    EXPECT_EQ(observer->transform(), canvas->transform());
    // The original frame is set again. A frame alone says nothing about rotation, so the canvas
    // has to clear the transform itself, and the observer's with it.
    canvas->setFrame(CGRectMake(60, 140, 200, 200));
    EXPECT_TRUE(CGAffineTransformIsIdentity(canvas->transform()));
    EXPECT_TRUE(CGAffineTransformIsIdentity(observer->transform()));
    EXPECT_DOUBLE_EQ(canvas->brushScale(), 1.0);
}

TEST_F(GLBaseViewTest, WithTheDisableFlagTwoFingersDoNothingAndOneStillPaints) {
    OPEN_CANVAS_OR_SKIP(CGRectMake(60, 140, 200, 200), CGSizeMake(320, 480),
                        [](GLPaintView& view) { view.setDisableMovePinchAndRotate(true); });
    const CGRect frame = canvas->frame();
    // The midpoint moves from (160, 240) to (170, 295) while the fingers spread and turn, so
    // moving, pinching and rotating are tried in one gesture.
    driver->drag(
        {{CGPointMake(120, 200), CGPointMake(80, 260)}, {CGPointMake(200, 280), CGPointMake(260, 330)}});
    EXPECT_EQ(canvas->frame(), frame);
    EXPECT_TRUE(CGAffineTransformIsIdentity(canvas->transform()));
    // Turning the gestures off must not make the two fingers paint instead.
    EXPECT_TRUE(canvas->currentPaintInfo().empty());
    driver->drag(CGPointMake(100, 200), CGPointMake(200, 220));
    EXPECT_EQ(canvas->currentPaintInfo().size(), 1u);
}

TEST_F(GLBaseViewTest, TheDisplayLinkEndsWhenTheCanvasGoes) {
    OPEN_CANVAS_OR_SKIP();
    // Counted while the canvas lives, so its display link's timer can be missed afterwards.
    const std::size_t timers = RunLoop::main().scheduledTimerCount();
    std::weak_ptr<GLPaintView> weak = canvas;
    // The superview's reference goes first and the test's own after it. If the link held the
    // canvas strongly, the weak pointer would still be alive below.
    canvas->removeFromSuperview();
    canvas.reset();
    EXPECT_TRUE(weak.expired()); // the link did not keep it
    EXPECT_LT(RunLoop::main().scheduledTimerCount(), timers);
    // Runs two more seconds without the canvas, so a callback left behind would have time to fire
    // and show itself.
    driver->step(2);
}

} // namespace
