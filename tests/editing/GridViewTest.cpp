// The grid view: its view tree, placing a photo in a rectangle, replacing it in place, showing another image
// as it is, lifting the photo out, the colour setters and the reports passed on.

#include <gtest/gtest.h>

#include "editing/GridView/GridView.h"
#include "editing/GridView/Internal/PSDecorateCanvasView.h"
#include "editing/GridView/Internal/PSDecoratePhotoController.h"
#include "editing/GridView/Internal/SNSPhotoEditControl.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "support/LogCapture.h"
#include "support/RectExpectations.h"

namespace {

// The tests look at sizes and at which image object is held, so a single value fills the four
// channels of the whole picture.
std::shared_ptr<UIImage> gridPicture(int width, int height) {
    return UIImage::imageWithPixels(width, height,
                                    std::vector<std::uint8_t>(std::size_t(width * height * 4), 200));
}

// Counts the reports by kind, so a report sent twice or under the wrong name shows up.
class RecordingGridDelegate : public GridViewProtocol {
public:
    int taps = 0, starts = 0, ends = 0;
    void gridViewDidTapped(GridView&) override { ++taps; }
    void gridViewDidStartEditing(GridView&) override { ++starts; }
    void gridViewDidEndEditing(GridView&) override { ++ends; }
};

class GridViewTest : public ::testing::Test {
protected:
    // The grid starts without a photo; tests that need one place it themselves. The manual clock
    // keeps animations from running on real time.
    void SetUp() override {
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        grid = GridView::create(CGRectMake(0, 0, 200, 200));
    }
    void TearDown() override { RunLoop::main().resetForTesting(); }

    LogCapture log{true};
    std::shared_ptr<GridView> grid;
};

// front() is the rearmost subview, so these checks also fix the order from canvas to cell to image
// view. The controller must know the same canvas and cell objects that are on screen, or gestures
// would move views nobody sees.
TEST_F(GridViewTest, TheCanvasHoldsTheCellWhichHoldsTheImageViewAndTheControllerIsWired) {
    ASSERT_EQ(grid->subviews().size(), 1u);
    EXPECT_EQ(grid->subviews().front(), grid->canvasView());
    EXPECT_TRUE(grid->canvasView()->layer().masksToBounds());
    EXPECT_EQ(grid->canvasView()->subviews().front(), grid->frameView());
    EXPECT_EQ(grid->frameView()->subviews().front(), grid->imageView());
    EXPECT_EQ(grid->canvasView()->delegate(), grid->photoController());
    EXPECT_EQ(grid->photoController()->delegate().get(), grid.get());
    EXPECT_EQ(grid->photoController()->canvasView(), grid->canvasView());
    EXPECT_EQ(grid->photoController()->photoEditView(), grid->frameView());
    EXPECT_EQ(grid->gridType(), 1u);
}

TEST_F(GridViewTest, APhotoIsFittedIntoItsRectangleWithTheBorderBand) {
    auto picture = gridPicture(400, 300);
    // 400 x 300 in a 200 point square scales by 0.5 to 200 x 150. The cell adds 2 points in both
    // directions, one a side, and becomes 202 x 152; photoSize() leaves the band out.
    grid->setImage(picture, CGRectMake(0, 0, 200, 200), 0.5, 2);
    EXPECT_EQ(grid->frameView()->bounds(), CGRectMake(0, 0, 202, 152));
    EXPECT_EQ(grid->frameView()->photoSize(), CGSizeMake(200, 150));
    EXPECT_EQ(grid->photoCenterInCanvas(), CGPointMake(100, 100));
    EXPECT_EQ(grid->getImageTransform(), CGAffineTransformIdentity);
    EXPECT_EQ(grid->imageView()->frame(), grid->frameView()->bounds());
    EXPECT_EQ(grid->imageView()->image(), picture);
    // The start rectangle is the one passed in, not the smaller area the photo takes up after
    // fitting.
    EXPECT_EQ(grid->imageStartRect(), CGRectMake(0, 0, 200, 200));
    EXPECT_EQ(grid->photoController()->minFactor(), 0.5);
    EXPECT_EQ(grid->photoController()->maxFactor(), 2);
}

TEST_F(GridViewTest, ReplacingBeforeAnyPhotoIsRefused) {
    // This overload takes only an image and reuses the place of the current photo, so with no
    // photo placed it has nothing to go by. It logs an error and leaves the grid empty.
    grid->setImage(gridPicture(10, 10));
    EXPECT_TRUE(log.hasMessage("Can't refresh image when image is nil...", LogFlagError));
    EXPECT_EQ(grid->image(), nullptr);
    EXPECT_EQ(grid->imageView()->image(), nullptr);
}

TEST_F(GridViewTest, AReplacementKeepsThePlaceTheTransformAndScalesTheLimits) {
    grid->setImage(gridPicture(400, 300), CGRectMake(0, 0, 200, 200), 0.5, 2,
                   CGAffineTransformMakeRotation(0.3));
    // Moves the photo off the centre of its rectangle, so a replacement that recentres it would be
    // noticed.
    grid->photoController()->setPhotoCenterInCanvas({120, 90});
    const CGAffineTransform turned = grid->getImageTransform();

    auto square = gridPicture(50, 50);
    grid->setImage(square);
    // d is about 0.990, as the other ratio is about 1.316. The limits become 0.5 / 0.990 = 0.505
    // and 2 * 0.990 = 1.980, so the permitted range gets slightly narrower.
    const double d = 200.0 / 202; // the smaller of 200 / 202 and 200 / 152
    EXPECT_EQ(grid->photoCenterInCanvas(), CGPointMake(120, 90));
    EXPECT_EQ(grid->getImageTransform(), turned);
    EXPECT_NEAR(grid->minFactor(), 0.5 / d, 1e-12);
    EXPECT_NEAR(grid->maxFactor(), 2 * d, 1e-12);
    // The square fitted into the old cell's 202 x 152 box, plus the band.
    EXPECT_EQ(grid->frameView()->bounds(), CGRectMake(0, 0, 154, 154));
    // The old cell's size placed around the kept centre, ignoring the rotation: half of 202 x 152
    // is 101 x 76, which puts the origin at (19, 14).
    EXPECT_EQ(grid->imageStartRect(), CGRectMake(120 - 101, 90 - 76, 202, 152));
    EXPECT_EQ(grid->image(), square);
}

TEST_F(GridViewTest, RefreshingStretchesAnotherImageToTheCell) {
    grid->setImage(gridPicture(400, 300), CGRectMake(0, 0, 200, 200), 0.5, 2);
    auto tall = gridPicture(30, 90);
    // Unlike setImage, this leaves the cell's size alone: a 30 x 90 picture is stretched over the
    // 202 x 152 cell and loses its proportions.
    grid->refreshImage(tall);
    EXPECT_EQ(grid->frameView()->bounds(), CGRectMake(0, 0, 202, 152));
    EXPECT_EQ(grid->imageView()->image(), tall);
    EXPECT_EQ(grid->imageView()->frame(), grid->frameView()->bounds());
    EXPECT_EQ(grid->imageView()->contentMode(), UIViewContentMode::ScaleToFill);
}

TEST_F(GridViewTest, TheCloneStandsWhereThePhotoStandsInTheSuperview) {
    auto host = UIView::create(CGRectMake(0, 0, 400, 400));
    // The offset makes grid and superview coordinates differ. The photo's centre is (100, 100) in
    // the grid and so (150, 160) in the host, which is what the clone must carry.
    grid->setFrame(CGRectMake(50, 60, 200, 200));
    host->addSubview(grid);
    grid->setImage(gridPicture(400, 300), CGRectMake(0, 0, 200, 200), 0.5, 2,
                   CGAffineTransformMakeRotation(0.5));
    auto clone = grid->cloneImageView();
    // The clone is not added to a view; that is left to the caller, who has to use the grid's
    // superview for the position to fit.
    EXPECT_EQ(clone->superview(), nullptr);
    // Bounds keep the unrotated size, and the rotation travels in the transform, so the clone
    // matches the photo only when both are copied.
    EXPECT_EQ(clone->bounds().size, CGSizeMake(202, 152));
    EXPECT_NEAR(clone->center().x, 150, 1e-9);
    EXPECT_NEAR(clone->center().y, 160, 1e-9);
    EXPECT_EQ(clone->transform(), grid->getImageTransform());
    EXPECT_EQ(clone->image(), grid->image());
}

TEST_F(GridViewTest, SettersReachTheirPartsAndReportsArePassedOn) {
    // No photo is placed here, which shows that the setters work on an empty grid too.
    grid->setImageAlpha(0.4);
    grid->setCanvasColor(UIColor::blueColor());
    grid->setNormalColor(UIColor::whiteColor());
    grid->setHeightedColor(UIColor::greenColor());
    grid->setGridType(7);
    EXPECT_EQ(grid->imageView()->alpha(), 0.4);
    EXPECT_EQ(grid->canvasView()->backgroundColor(), UIColor::blueColor());
    EXPECT_EQ(grid->frameView()->normalColor(), UIColor::whiteColor());
    EXPECT_EQ(grid->frameView()->highlightedColor(), UIColor::greenColor());
    EXPECT_EQ(grid->photoController()->gridType(), 7u);

    auto reports = std::make_shared<RecordingGridDelegate>();
    grid->setDelegate(reports);
    // Showing the grid lines is reported as the start of editing and hiding them as the end, so
    // one pair of calls gives one report of each.
    grid->showGrid();
    EXPECT_FALSE(grid->frameView()->auxiliaryLayer()->isHidden());
    grid->hideGrid();
    // Called on the controller directly, so the tap has to travel from the controller through the
    // grid view to the delegate. The handler is given no recogniser and must work without one.
    grid->photoController()->canvasViewHandleTapGesture(grid->canvasView().get(), nullptr);
    EXPECT_EQ(reports->starts, 1);
    EXPECT_EQ(reports->ends, 1);
    EXPECT_EQ(reports->taps, 1);

    // A delegate answering none of them hears nothing and nothing fails.
    auto silent = std::make_shared<GridViewProtocol>();
    grid->setDelegate(silent);
    grid->showGrid();
    grid->hideGrid();
}

} // namespace
