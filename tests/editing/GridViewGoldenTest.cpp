// Pictures of a grid view: at rest, mid-pinch with the thirds grid, snapped to an edge with the highlighted
// border, and turned onto a quarter turn.

#include <gtest/gtest.h>

#include <numbers>

#include "editing/GridView/GridView.h"
#include "editing/GridView/Internal/PSDecorateCanvasView.h"
#include "editing/GridView/Internal/PSDecoratePhotoController.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIRotationGestureRecognizer.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"

namespace {

using GoldenState = UIGestureRecognizerState;

// Four coloured quarters and a white disc off centre, so that a turn or a crop shows.
std::shared_ptr<UIImage> quarteredPicture() {
    // Opaque and at scale 1, so the picture is 200 x 150 pixels whatever the screen scale.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(200, 150), true, 1);
    auto context = UIGraphicsGetCurrentContext();
    const UIColor colours[] = {UIColor(0.85, 0.3, 0.2, 1), UIColor(0.2, 0.6, 0.3, 1),
                               UIColor(0.2, 0.4, 0.8, 1), UIColor(0.9, 0.75, 0.2, 1)};
    for (int i = 0; i < 4; ++i) {
        CGContextSetFillColorWithColor(context, colours[i]);
        // The remainder picks the column and the quotient the row: i = 3 gives the quarter at
        // (100, 75). The disc drawn afterwards covers x 40 to 80 and y 25 to 65, inside the first
        // quarter.
        CGContextFillRect(context, CGRectMake((i % 2) * 100, (i / 2) * 75, 100, 75));
    }
    CGContextSetFillColorWithColor(context, UIColor::whiteColor());
    CGContextFillEllipseInRect(context, CGRectMake(40, 25, 40, 40));
    auto picture = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return picture;
}

class GridViewGoldenTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().resetForTesting();
        // With a manual clock, time moves only when a test moves it, so an animation cannot change
        // a picture from run to run.
        RunLoop::main().useManualClock();
        grid = GridView::create(CGRectMake(0, 0, 160, 120));
        grid->setCanvasColor(UIColor::colorWithWhite(0.9, 1));
        grid->setNormalColor(UIColor::whiteColor());
        // The canvas and border colours differ from the picture's quarters, so its edges show. The
        // 200 x 150 picture is fitted to the width of the 100 point square, which makes it 100 x
        // 75.
        grid->setImage(quarteredPicture(), CGRectMake(10, 10, 100, 100), 0.3, 3);
    }
    void TearDown() override { RunLoop::main().resetForTesting(); }

    // Renders at scale 1, so the golden images are 160 x 120 pixels like the grid's own size.
    std::shared_ptr<UIImage> picture() const { return grid->renderToImage(1); }
    PSDecoratePhotoController& controller() const { return *grid->photoController(); }
    PSDecorateCanvasView* canvas() const { return grid->canvasView().get(); }

    LogCapture quiet{true};
    std::shared_ptr<GridView> grid;
};

TEST_F(GridViewGoldenTest, AtRest) {
    EXPECT_TRUE(matchesGoldenImage(picture(), "decorate-cell-rest"));
}

TEST_F(GridViewGoldenTest, MidPinchWithTheGrid) {
    auto pinch = std::make_shared<UIPinchGestureRecognizer>();
    // The gesture states are fed straight to the controller. Began opens the pinch and Changed
    // enlarges to 1.3. No Ended follows, because the thirds grid shows only while the pinch is
    // going on.
    for (auto [state, scale] : {std::pair{GoldenState::Began, 1.0}, std::pair{GoldenState::Changed, 1.3}}) {
        pinch->setScale(scale);
        pinch->setState(state);
        controller().canvasViewHandlePinchGesture(canvas(), pinch.get());
    }
    EXPECT_TRUE(matchesGoldenImage(picture(), "decorate-cell-pinch"));
}

TEST_F(GridViewGoldenTest, SnappedToTheRightEdgeWithTheHighlightedBorder) {
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    // The photo's right side starts near x = 110, so a drag of 47 leaves it a few points short of
    // the canvas edge at 160. The exact 160 below is therefore reached by snapping and not by the
    // drag itself.
    for (auto [state, x] : {std::pair{GoldenState::Began, 0.0}, std::pair{GoldenState::Changed, 47.0}}) {
        pan->setTranslation({x, 0}, nullptr);
        pan->setState(state);
        controller().canvasViewHandlePanGesture(canvas(), pan.get());
    }
    EXPECT_EQ(controller().photoFrameInCanvas().origin.x + controller().photoFrameInCanvas().size.width, 160);
    EXPECT_TRUE(matchesGoldenImage(picture(), "decorate-cell-snapped"));
}

TEST_F(GridViewGoldenTest, TurnedOntoAQuarterTurn) {
    // 1.53 plus the gesture's 0.02 is 1.55, about 0.02 short of a quarter turn (1.5708). The
    // tolerance of 1e-6 below passes only if the controller closes that gap.
    controller().setRotationOfPhoto(1.53);
    auto rotation = std::make_shared<UIRotationGestureRecognizer>();
    for (auto [state, turn] : {std::pair{GoldenState::Began, 0.02}, std::pair{GoldenState::Ended, 0.02}}) {
        rotation->setRotation(turn);
        rotation->setState(state);
        controller().canvasViewHandleRotateGesture(canvas(), rotation.get());
    }
    EXPECT_NEAR(grid->rotationOfPhoto(), std::numbers::pi / 2, 1e-6);
    EXPECT_TRUE(matchesGoldenImage(picture(), "decorate-cell-quarter-turn"));
}

} // namespace
