// The decorate controller: pinch steps and the zoom limits, edge snapping while panning, rotation sticking
// at quarter turns, the gesture count with cancelled and failed gestures closing, the animated turn and the
// reports.

#include <gtest/gtest.h>

#include <numbers>

#include "editing/GridView/Internal/PSDecorateCanvasView.h"
#include "editing/GridView/Internal/PSDecoratePhotoController.h"
#include "editing/GridView/Internal/SNSPhotoEditControl.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIRotationGestureRecognizer.h"
#include "support/LogCapture.h"

namespace {

using State = UIGestureRecognizerState;

class RecordingPhotoDelegate : public PSDecoratePhotoControllerDelegate {
public:
    // A start is counted for each report, not for each gesture: a pinch reports one at every step,
    // a rotation only once.
    int taps = 0, starts = 0, ends = 0;
    void photoControllerDidTapped(PSDecoratePhotoController&) override { ++taps; }
    void photoControllerDidStartEdit(PSDecoratePhotoController&) override { ++starts; }
    void photoControllerDidEndEdit(PSDecoratePhotoController&) override { ++ends; }
};

// Every byte is 255, so the picture is opaque white; the tests depend only on its size.
std::shared_ptr<UIImage> blankPicture(int width, int height) {
    return UIImage::imageWithPixels(width, height,
                                    std::vector<std::uint8_t>(std::size_t(width * height * 4), 255));
}

class PSDecoratePhotoControllerTest : public ::testing::Test {
protected:
    // Tests with a table of cases call this again for each row, without TearDown in between, so it
    // has to replace every object and reset the run loop itself. The manual clock lets runFor
    // advance time by set amounts.
    void SetUp() override {
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        controller = std::make_shared<PSDecoratePhotoController>();
        reports = std::make_shared<RecordingPhotoDelegate>();
        pinchGesture = std::make_shared<UIPinchGestureRecognizer>();
        panGesture = std::make_shared<UIPanGestureRecognizer>();
        rotationGesture = std::make_shared<UIRotationGestureRecognizer>();
        canvas = PSDecorateCanvasView::create(CGRectMake(0, 0, 300, 300));
        cell = SNSPhotoEditControl::create(CGRectMake(100, 100, 100, 100));
        canvas->addSubview(cell);
        controller->setCanvasView(canvas);
        controller->setPhotoEditView(cell);
        controller->setDelegate(reports);
        canvas->setDelegate(controller);
    }
    void TearDown() override { RunLoop::main().resetForTesting(); }

    // The recognizer receives no touches: its scale and state are set by hand and the controller's
    // handler is called directly, past the canvas. Both must be set before the call, as the
    // handler reads them from the recognizer. The scale is the total since the pinch began, not
    // the change of one step.
    void pinch(State state, CGFloat scale) {
        pinchGesture->setScale(scale);
        pinchGesture->setState(state);
        controller->canvasViewHandlePinchGesture(canvas.get(), pinchGesture.get());
    }
    // The translation, too, is measured from the start of the pan, so a test gives the full
    // distance each time.
    void pan(State state, CGPoint translation) {
        panGesture->setTranslation(translation, nullptr);
        panGesture->setState(state);
        controller->canvasViewHandlePanGesture(canvas.get(), panGesture.get());
    }
    void rotate(State state, CGFloat rotation) {
        rotationGesture->setRotation(rotation);
        rotationGesture->setState(state);
        controller->canvasViewHandleRotateGesture(canvas.get(), rotationGesture.get());
    }

    std::shared_ptr<PSDecorateCanvasView> canvas;
    std::shared_ptr<SNSPhotoEditControl> cell;
    std::shared_ptr<PSDecoratePhotoController> controller;
    std::shared_ptr<RecordingPhotoDelegate> reports;
    std::shared_ptr<UIPinchGestureRecognizer> pinchGesture;
    std::shared_ptr<UIPanGestureRecognizer> panGesture;
    std::shared_ptr<UIRotationGestureRecognizer> rotationGesture =
        std::make_shared<UIRotationGestureRecognizer>();
};

TEST_F(PSDecoratePhotoControllerTest, StartsWithItsLimitsAndNoOriginSize) {
    PSDecoratePhotoController fresh;
    EXPECT_EQ(fresh.maxFactor(), 3.0);
    // This is 0.3 in single precision widened to double, so the exact comparison would fail
    // against a plain 0.3.
    EXPECT_EQ(fresh.minFactor(), 0.30000001192092896);
    EXPECT_EQ(fresh.originSize(), CGSizeZero);
    EXPECT_FALSE(fresh.isEditing());
    // Without a cell the transform reads as zeros and the rotation as 0.
    EXPECT_EQ(fresh.photoTransform(), (CGAffineTransform{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(fresh.rotationOfPhoto(), 0);
}

TEST_F(PSDecoratePhotoControllerTest, PinchStepsMultiplyBySumsOfChangesAboutTheCentre) {
    const CGPoint centre = cell->center();
    pinch(State::Began, 1.0);
    // With no origin size set yet, the start of the pinch takes it from the cell's current size.
    EXPECT_EQ(controller->originSize(), CGSizeMake(100, 100));
    EXPECT_TRUE(controller->isEditing());
    // Each step multiplies the size by one plus the change in scale: 1.0 to 1.1 gives 100 * 1.1 =
    // 110, then 1.1 to 1.2 gives 110 * 1.1 = 121, not the 120 that the total scale alone would
    // give.
    pinch(State::Changed, 1.1);
    pinch(State::Changed, 1.2);
    EXPECT_NEAR(cell->bounds().size.width, 121, 1e-9);
    EXPECT_NEAR(cell->bounds().size.height, 121, 1e-9);
    EXPECT_EQ(cell->center(), centre);
    EXPECT_FALSE(cell->auxiliaryLayer()->isHidden());
    // The grid follows the size of this step, not the one before.
    EXPECT_NEAR(CGPathGetBoundingBox(cell->auxiliaryLayer()->path()).size.width, 121, 1e-9);
    EXPECT_EQ(reports->starts, 3); // one start report at every step
    pinch(State::Ended, 1.2);
    EXPECT_EQ(reports->ends, 1);
    EXPECT_FALSE(controller->isEditing());
    EXPECT_EQ(controller->usingGestureCount(), 0);
    EXPECT_TRUE(cell->auxiliaryLayer()->isHidden());
}

TEST_F(PSDecoratePhotoControllerTest, ZoomStopsAtTheLimitsWithThePicturesProportions) {
    struct Case {
        CGSize picture;
        CGFloat scale;
        CGSize expected;
    };
    // The limits are 3 and 0.3 times the origin size of 100, so a zoom to 400 stops at 300 and one
    // to 20 stops at 30. In the last row the height follows the picture's 2:1 shape, 300 / 2 =
    // 150, although the origin size is square.
    const Case cases[] = {
        {CGSizeMake(100, 100), 4.0, CGSizeMake(300, 300)},
        {CGSizeMake(100, 100), 0.2, CGSizeMake(30, 30)},
        {CGSizeMake(200, 100), 4.0, CGSizeMake(300, 150)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NSStringFromCGSize(c.picture));
        LogCapture quiet(true);
        SetUp();
        controller->setPhoto(blankPicture(int(c.picture.width), int(c.picture.height)), {150, 150},
                             CGSizeMake(100, 100));
        // Set before the pinch begins, which keeps an origin size that is already there, so the
        // limits are measured from exactly 100 and not from the size setPhoto gave the cell.
        controller->setOriginSize(CGSizeMake(100, 100));
        pinch(State::Began, 1.0);
        pinch(State::Changed, c.scale);
        EXPECT_NEAR(cell->bounds().size.width, c.expected.width, 1e-5); // 0.3 is held in single precision
        EXPECT_NEAR(cell->bounds().size.height, c.expected.height, 1e-5);
    }
}

TEST_F(PSDecoratePhotoControllerTest, AtALimitWithoutAPhotoTheCellKeepsItsProportions) {
    cell->setBounds(CGRectMake(0, 0, 100, 50));
    pinch(State::Began, 1.0);
    // Five times 100 would be 500, so the width stops at 300, and with no picture to ask, the
    // height keeps the cell's own 2:1 shape at 150.
    pinch(State::Changed, 5.0);
    EXPECT_NEAR(cell->bounds().size.width, 300, 1e-9);
    EXPECT_NEAR(cell->bounds().size.height, 150, 1e-9);
}

TEST_F(PSDecoratePhotoControllerTest, PanningSnapsOneEdgeWithinFivePointsWhileAtAQuarterTurn) {
    struct Case {
        const char* name;
        double rotation;
        CGPoint wanted;
        CGPoint centre;
        bool highlighted;
    };
    // Half the cell is 50, so a centre at x 54 puts the left edge at 4, within reach, and it moves
    // to 0. At 55 the edge is exactly 5 away and stays, so the reach excludes 5 itself. On the
    // right, 246 + 50 = 296 is 4 short of the canvas's 300. In the corner row both edges are
    // within reach, but only the left one snaps.
    const Case cases[] = {
        {"left", 0, {54, 150}, {50, 150}, true},
        {"just out of reach", 0, {55, 150}, {55, 150}, false},
        {"right", 0, {246, 150}, {250, 150}, true},
        {"top", 0, {150, 53}, {150, 50}, true},
        {"bottom", 0, {150, 248}, {150, 250}, true},
        {"top-left corner: only the left", 0, {54, 53}, {50, 53}, true},
        {"upside down", std::numbers::pi, {54, 150}, {50, 150}, true},
        {"turned by 0.3", 0.3, {54, 150}, {54, 150}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // In UIKit a frame is meaningful only under the identity transform, so that comes first
        // and the rotation last.
        cell->setTransform(CGAffineTransformIdentity);
        cell->setFrame(CGRectMake(100, 100, 100, 100));
        controller->setRotationOfPhoto(c.rotation);
        pan(State::Began, {0, 0});
        // The cell starts with its centre at 150, so the translation is the wanted centre minus
        // 150, for example -96 for 54.
        pan(State::Changed, {c.wanted.x - 150, c.wanted.y - 150});
        if (c.rotation == 0.3) {
            EXPECT_EQ(cell->center(), c.centre);
        } else {
            EXPECT_NEAR(cell->center().x, c.centre.x, 1e-6);
            EXPECT_NEAR(cell->center().y, c.centre.y, 1e-6);
        }
        // The highlighted border marks a snap, while the auxiliary grid shows during any pan,
        // snapped or not.
        EXPECT_EQ(!cell->highlightedBordeLayer()->isHidden(), c.highlighted);
        EXPECT_FALSE(cell->auxiliaryLayer()->isHidden());
        EXPECT_EQ(reports->taps, 1); // a pan's start also reports a tap
    }
}

TEST_F(PSDecoratePhotoControllerTest, RotationStepsAreWithheldAtAQuarterTurnUntilTheyAddUp) {
    rotate(State::Began, 0.02);
    EXPECT_EQ(controller->rotationOfPhoto(), 0);
    rotate(State::Changed, 0.04);
    EXPECT_EQ(controller->rotationOfPhoto(), 0);
    // At a quarter turn 0.02 and 0.04 are held back. At 0.06 the whole amount since the start is
    // applied, not only the last 0.02, so a slow turn loses nothing.
    rotate(State::Changed, 0.06);
    EXPECT_NEAR(controller->rotationOfPhoto(), 0.06, 1e-6);
    EXPECT_NEAR(controller->lastRotate(), 0.06, 1e-12);
    rotate(State::Ended, 0.06);
    EXPECT_EQ(controller->lastRotate(), 0);
    EXPECT_EQ(reports->starts, 1);
    EXPECT_EQ(reports->ends, 1);

    // Close to a quarter turn, a step lands exactly on it.
    controller->setRotationOfPhoto(1.55);
    // 1.55 is not a quarter turn, so even a step of 0.01 is applied at once; it reaches 1.56,
    // about 0.011 short of half pi, and is pulled onto it.
    rotate(State::Began, 0.01);
    EXPECT_NEAR(controller->rotationOfPhoto(), std::numbers::pi / 2, 1e-6);
    EXPECT_TRUE(controller->isRotationIntegral(controller->rotationOfPhoto()));
}

TEST_F(PSDecoratePhotoControllerTest, CancelledAndFailedGesturesCloseAsEndedOnesDo) {
    for (State closing : {State::Cancelled, State::Failed}) {
        for (int gesture = 0; gesture < 3; ++gesture) {
            SCOPED_TRACE(testing::Message() << int(closing) << " gesture " << gesture);
            SetUp();
            // The closing call carries a new value as well, so these cases also cover a gesture
            // that moves in its last report.
            if (gesture == 0) pinch(State::Began, 1), pinch(closing, 1.1);
            if (gesture == 1) pan(State::Began, {0, 0}), pan(closing, {10, 0});
            if (gesture == 2) rotate(State::Began, 0.1), rotate(closing, 0.2);
            EXPECT_FALSE(controller->isEditing());
            // A count left above zero would keep the controller editing after the fingers are
            // gone.
            EXPECT_EQ(controller->usingGestureCount(), 0);
            EXPECT_TRUE(cell->auxiliaryLayer()->isHidden());
            EXPECT_EQ(reports->ends, 1);
        }
    }
}

TEST_F(PSDecoratePhotoControllerTest, GesturesAreCountedAndTheCountNeverGoesBelowZero) {
    pan(State::Began, {0, 0});
    pinch(State::Began, 1);
    EXPECT_EQ(controller->usingGestureCount(), 2);
    // One of two gestures ends, the count drops to 1 and editing stays on; only the last one to
    // end turns it off.
    pan(State::Ended, {0, 0});
    EXPECT_TRUE(controller->isEditing());
    pinch(State::Ended, 1);
    EXPECT_FALSE(controller->isEditing());
    // One decrease too many must stop at 0, since a negative count would swallow the start of a
    // later gesture.
    controller->decreaseGestureCount();
    EXPECT_EQ(controller->usingGestureCount(), 0);
}

TEST_F(PSDecoratePhotoControllerTest, OriginSizeIsKeptAfterANewPhoto) {
    LogCapture log(true);
    controller->setPhoto(blankPicture(400, 300), {150, 150}, CGSizeMake(200, 200));
    EXPECT_TRUE(
        log.hasMessage("Update image size to: " + NSStringFromCGSize(CGSizeMake(400, 300)), LogFlagWarning));
    EXPECT_EQ(cell->center(), CGPointMake(150, 150));
    pinch(State::Began, 1);
    pinch(State::Ended, 1);
    controller->setPhoto(blankPicture(100, 100), {150, 150}, CGSizeMake(50, 50));
    // The 400 by 300 picture fits into 200 by 200 as 200 by 150, and the origin size is 2 larger
    // each way. The second photo changes imageSize but not this, so the zoom limits still go by
    // the first.
    EXPECT_EQ(controller->originSize(), CGSizeMake(202, 152));
    EXPECT_EQ(controller->imageSize(), CGSizeMake(100, 100));
}

TEST_F(PSDecoratePhotoControllerTest, AnAnimatedTurnKeepsEditingOnUntilItEnds) {
    bool completed = false;
    // Editing turns on with the call itself, though no gesture has begun. The completion captures
    // a local by reference, so it has to run before the test returns.
    controller->rotatePhotoWithRadius(std::numbers::pi / 2, 0.3, [&] { completed = true; });
    EXPECT_TRUE(controller->isEditing());
    RunLoop::main().runFor(0.15);
    EXPECT_FALSE(completed);
    // Together with the 0.15 before, this makes 0.35 seconds, just past the 0.3 of the turn.
    RunLoop::main().runFor(0.2);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(controller->isEditing());
    EXPECT_NEAR(controller->rotationOfPhoto(), std::numbers::pi / 2, 1e-6);
}

} // namespace
