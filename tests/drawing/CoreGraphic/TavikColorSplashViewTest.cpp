/*
 * Drives a painting view with one-finger strokes and checks what it records, draws and announces.
 * Touches go in through the window, and the view turns them into entries of pathInfo(): a curve
 * for a colour stroke, a list of rectangles for stamps. The tests read those entries back, or the
 * guide layers, the delegate's notices, the log and the pixels of renderContent(). Undo and redo
 * move a cursor over the entries without removing them; the next touch down drops the undone ones.
 * Notices pile up in one delegate, so tests clear them before the step they look at.
 */
#include "drawing/CoreGraphic/TavikColorSplashView.h"

#include <gtest/gtest.h>

#include "PaintViewTestSupport.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIImage.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/PixelExpectations.h"

namespace {

class SplashViewTest : public PaintViewTest {
protected:
    void SetUp() override {
        PaintViewTest::SetUp();
        view = TavikColorSplashView::create({{0, 0}, {300, 400}});
        window->addSubview(view);
        view->setDelegate(delegate);
        view->setBrushColor(UIColor::redColor());
        view->setBrushWidth(20);
        // A new width brings up the guide circles, so they are hidden last and a test starts
        // without them.
        view->hideBrushTip();
    }

    // Throws std::bad_variant_access when entry i is a stamp stroke, which fails the test;
    // stampStroke() does the same for a colour stroke.
    const BrushColorInfo& colorStroke(std::size_t i) const {
        return std::get<BrushColorInfo>(view->pathInfo()[i]);
    }
    const BrushImageInfo& stampStroke(std::size_t i) const {
        return std::get<BrushImageInfo>(view->pathInfo()[i]);
    }

    // Switches the strokes that follow from colour to stamps; the ones already recorded stay as
    // they are.
    void useStamps() {
        std::vector<std::uint8_t> blue(10 * 10 * 4, 0);
        for (std::size_t i = 0; i < blue.size(); i += 4)
            blue[i + 2] = blue[i + 3] = 255;
        view->setBrushImage(UIImage::imageWithPixels(10, 10, std::move(blue)));
        view->setBrushSize({10, 10});
    }

    std::shared_ptr<TavikColorSplashView> view;
    std::shared_ptr<RecordingPaintDelegate> delegate = std::make_shared<RecordingPaintDelegate>();
};

CGPoint centre(CGRect r) {
    return CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r));
}

// The end point of every element of the path.
std::vector<CGPoint> endPoints(const CGPath& path) {
    // A quad curve holds its control point first and its end second, while a move has just the one
    // point.
    std::vector<CGPoint> points;
    for (const CGPathElement& e : path.elements())
        points.push_back(e.type == CGPathElementType::AddQuadCurveToPoint ? e.points[1] : e.points[0]);
    return points;
}

CGPoint circleCentre(const std::shared_ptr<CAShapeLayer>& layer) {
    return centre(CGPathGetPathBoundingBox(layer->path()));
}

} // namespace

TEST_F(SplashViewTest, ATapLeavesAStrokeThatStartsAndEndsAtTheTouch) {
    stroke({{100, 120}});
    ASSERT_EQ(view->pathInfo().size(), 1u);
    const CGPath& path = colorStroke(0).brushPath;
    ASSERT_EQ(path.elements().size(), 2u);
    EXPECT_EQ(path.elements()[0].type, CGPathElementType::MoveToPoint);
    EXPECT_EQ(path.elements()[0].points[0], CGPointMake(100, 120));
    EXPECT_EQ(path.elements()[1].type, CGPathElementType::AddQuadCurveToPoint);
    EXPECT_EQ(path.elements()[1].points[0], CGPointMake(100, 120));
    EXPECT_EQ(path.elements()[1].points[1], CGPointMake(100, 120));
    // Half the brush width of 20 on every side of the point: 100 - 10 and 120 - 10.
    EXPECT_EQ(colorStroke(0).brushRect, CGRectMake(90, 110, 20, 20));
    EXPECT_EQ(colorStroke(0).brushColor, UIColor::redColor());
    EXPECT_EQ(delegate->notices, (std::vector<std::string>{"began", "backward=1", "ended"}));
}

TEST_F(SplashViewTest, MovesUnderFivePointsAreIgnoredExceptTheFirst) {
    down({100, 100});
    move({103, 100}); // under 5 points from the painting point
    // 3 points is too short for a later move, but as the first it still adds a curve to the
    // starting point.
    EXPECT_EQ(colorStroke(0).brushPath.elements().size(), 2u);
    move({108, 100});
    move({110, 100});
    up({110, 100});
    // The first move at the touch, then 108; 110 is 2 points on from 108.
    const auto points = endPoints(colorStroke(0).brushPath);
    // The curves end midway between finger positions, so the path stops at 105.5 and not at the
    // 110 where the finger lifts.
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[3], CGPointMake(105.5, 100)); // midway between 103 (the previous finger) and 108
}

TEST_F(SplashViewTest, WithABrushOffsetPaintLandsAboveTheFingerAndTheMarkerSitsAtIt) {
    view->setBrushOffset(20);
    down({100, 200});
    move({150, 200});
    // y grows downwards, so an offset of 20 puts the paint at 200 - 20 = 180.
    EXPECT_EQ(view->currentPoint(), CGPointMake(150, 180));
    for (CGPoint p : endPoints(colorStroke(0).brushPath))
        EXPECT_EQ(p.y, 180);
    EXPECT_FALSE(view->circleLayer()->isHidden());
    EXPECT_TRUE(view->offsetCircleLayer()->isHidden()); // while painting, the guide circle only
    const CGPoint guide = circleCentre(view->circleLayer());
    // The hidden marker's path is kept up to date as well, so it can be read here.
    const CGPoint marker = circleCentre(view->offsetCircleLayer());
    EXPECT_NEAR(guide.x, 150, 1e-6);
    EXPECT_NEAR(guide.y, 180, 1e-6);
    EXPECT_NEAR(marker.x, 150, 1e-6);
    EXPECT_NEAR(marker.y, 200, 1e-6);
    EXPECT_NEAR(CGPathGetPathBoundingBox(view->offsetCircleLayer()->path()).size.width, 20, 1e-6);
    up({150, 200});
    EXPECT_TRUE(view->circleLayer()->isHidden());
}

TEST_F(SplashViewTest, StampsAreLaidEveryImageOffsetAndTheRestCarriesOver) {
    useStamps();
    view->setImageOffset(40);
    down({100, 300});
    move({200, 300}); // 100 points in one event: stamps at 40 and 80, 20 left over
    const auto& stamps = stampStroke(0).rectArray;
    ASSERT_EQ(stamps.size(), 3u);
    EXPECT_EQ(centre(stamps[0]), CGPointMake(100, 300));
    EXPECT_EQ(centre(stamps[1]), CGPointMake(140, 300));
    EXPECT_EQ(centre(stamps[2]), CGPointMake(180, 300));
    EXPECT_EQ(stamps[1].size, CGSizeMake(10, 10));
    move({210, 300}); // 30 from the last stamp: nothing yet
    EXPECT_EQ(stampStroke(0).rectArray.size(), 3u);
    // Neither 10 point move reaches 40 by itself; the 20 left over from the long move and these
    // two make up the 40. Without the carry the spacing would depend on how the touches are split
    // into events.
    move({220, 300});
    ASSERT_EQ(stampStroke(0).rectArray.size(), 4u);
    EXPECT_EQ(centre(stampStroke(0).rectArray[3]), CGPointMake(220, 300));
    up({220, 300});
    EXPECT_TRUE(view->circleLayer()->isHidden()); // no guide in stamp mode
}

TEST_F(SplashViewTest, ARedrawSkipsTheStrokesAndStampsOutsideItsRectangle) {
    stroke({{40, 40}, {60, 40}, {80, 40}}); // top left
    stroke({{240, 340}, {260, 340}});       // bottom right
    useStamps();
    stroke({{40, 200}, {140, 200}}); // stamps at 40, 80, 120
    // Draws everything once, so that the cases below start with nothing waiting to be drawn and
    // their own rectangle is what counts.
    view->renderContent(1);

    struct Case {
        CGRect dirty;
        const char* counts;
    };
    // Paths are counted by the stroke and images by the single stamp. The rectangle from x 70 to
    // 90 meets the stamp at 80, which covers 75 to 85, but not its neighbours, which end at 45 and
    // start at 115.
    const Case cases[] = {
        {{{30, 30}, {10, 10}}, "drawPathNum=1, noDrawPathNum=1, drawImageNum=0 noDrawImageNum=3"},
        {{{70, 190}, {20, 20}}, "drawPathNum=0, noDrawPathNum=2, drawImageNum=1 noDrawImageNum=2"},
        {{{0, 0}, {300, 400}}, "drawPathNum=2, noDrawPathNum=0, drawImageNum=3 noDrawImageNum=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts);
        LogCapture log(true);
        view->setNeedsDisplayInRect(c.dirty);
        view->renderContent(1);
        EXPECT_EQ(log.messages(LogFlagInfo), std::vector<std::string>{c.counts});
    }
}

TEST_F(SplashViewTest, UndoThenTouchDownDropsTheUndoneStrokesAfterRecolouringThem) {
    stroke({{50, 50}, {80, 50}});
    stroke({{50, 150}, {80, 150}});
    view->backward();
    EXPECT_EQ(view->currentPathCount(), 1u);
    EXPECT_TRUE(view->canForward());
    // The 0.5 here is not taken over: the red strokes were opaque and become opaque blue, the
    // undone one too.
    view->changeColor(UIColor::colorWithRed(0, 0, 1, 0.5));
    EXPECT_EQ(colorStroke(0).brushColor, UIColor::blueColor()); // each keeps its own alpha
    EXPECT_EQ(colorStroke(1).brushColor, UIColor::blueColor());

    delegate->notices.clear();
    stroke({{50, 250}, {80, 250}});
    ASSERT_EQ(view->pathInfo().size(), 2u);
    EXPECT_EQ(endPoints(colorStroke(1).brushPath).front(), CGPointMake(50, 250));
    EXPECT_FALSE(view->canForward());
    // Undo was already possible, so no second backward=1 is sent.
    EXPECT_EQ(delegate->notices, (std::vector<std::string>{"began", "forward=0", "ended"}));
}

TEST_F(SplashViewTest, AClearStrokeKeepsItsColourThroughChangeColor) {
    view->setBrushColor(UIColor::colorWithRed(1, 0, 0, 0.5));
    stroke({{50, 50}, {80, 50}});
    view->setBrushColor(UIColor::clearColor());
    stroke({{50, 60}, {80, 60}});
    view->changeColor(UIColor::greenColor());
    EXPECT_EQ(colorStroke(0).brushColor, UIColor::colorWithRed(0, 1, 0, 0.5));
    // A clear stroke erases, and with a colour it would start to paint over what it had removed.
    EXPECT_EQ(colorStroke(1).brushColor, UIColor::clearColor());
    EXPECT_EQ(view->brushColor(), UIColor::greenColor());
}

TEST_F(SplashViewTest, UndoAndRedoMoveTheCursorAndAnnounceOnlyChanges) {
    {
        LogCapture log(true);
        view->backward();
        EXPECT_TRUE(log.hasMessage("Can't backward...", LogFlagError));
        EXPECT_TRUE(delegate->notices.empty());
        EXPECT_FALSE(view->canBackward());
    }
    stroke({{50, 50}, {80, 50}});
    stroke({{50, 150}, {80, 150}});
    delegate->notices.clear();
    // From cursor 2 to 1 redo becomes possible; from 1 to 0 undo stops being possible.
    view->backward();
    view->backward();
    EXPECT_EQ(delegate->notices, (std::vector<std::string>{"forward=1", "backward=0"}));
    view->forward();
    EXPECT_EQ(view->currentPathCount(), 1u);
    EXPECT_TRUE(view->canForward());
    view->forward();
    EXPECT_EQ(view->currentPathCount(), 2u);
    EXPECT_FALSE(view->canForward());
    EXPECT_EQ(delegate->notices,
              (std::vector<std::string>{"forward=1", "backward=0", "backward=1", "forward=0"}));
    LogCapture log(true);
    view->forward();
    EXPECT_TRUE(log.hasMessage("Can't forward...", LogFlagError));
    EXPECT_EQ(view->currentPathCount(), 2u);
}

TEST_F(SplashViewTest, AfterAnUndoTheRedrawIsAnnouncedOnce) {
    stroke({{50, 50}, {80, 50}});
    stroke({{50, 150}, {80, 150}});
    // Gets the draw of the two strokes out of the way, so that its notices are cleared with the
    // rest.
    view->renderContent(1);
    delegate->notices.clear();
    view->backward();
    view->renderContent(1);
    view->setNeedsDisplay();
    view->renderContent(1);
    EXPECT_EQ(std::count(delegate->notices.begin(), delegate->notices.end(), "finished"), 1);
}

TEST_F(SplashViewTest, ANewWidthShowsTheGuideAndTheSameWidthDoesNot) {
    // SetUp already set 20, so this is no change.
    view->setBrushWidth(20);
    EXPECT_TRUE(view->circleLayer()->isHidden());
    view->setBrushWidth(60);
    EXPECT_FALSE(view->circleLayer()->isHidden());
    EXPECT_FALSE(view->offsetCircleLayer()->isHidden());
    EXPECT_NEAR(CGPathGetPathBoundingBox(view->circleLayer()->path()).size.width, 60, 1e-6);
    EXPECT_EQ(circleCentre(view->circleLayer()), CGPointMake(150, 200)); // the frame's centre until a touch
    view->setDisableBrushTip(true);
    view->setBrushOffset(30);
    EXPECT_TRUE(view->circleLayer()->isHidden());
}

// The image is set once, before the first stroke. The second stroke drops the undone one and must
// still find the image when it is drawn; its stamps land at x 40 and 80.
TEST_F(SplashViewTest, StampsKeepTheirImageAfterAnUndo) {
    useStamps();
    stroke({{40, 100}, {80, 100}});
    view->backward();
    stroke({{40, 200}, {80, 200}});
    LogCapture log(true);
    auto image = view->renderContent(1);
    EXPECT_FALSE(log.contains("Image is nil", LogFlagError));
    expectPixelNear(pixelAt(image, 80, 200), {0, 0, 255, 255});
}

TEST_F(SplashViewTest, ResetClearsEverythingAndBothFlags) {
    stroke({{50, 50}, {80, 50}});
    stroke({{50, 150}, {80, 150}});
    // With one of two strokes undone both flags are on, so the reset has both to turn off.
    view->backward();
    delegate->notices.clear();
    view->resetDrawing();
    EXPECT_TRUE(view->pathInfo().empty());
    EXPECT_FALSE(view->canBackward());
    EXPECT_FALSE(view->canForward());
    EXPECT_EQ(delegate->notices, (std::vector<std::string>{"forward=0", "backward=0"}));
    EXPECT_EQ(pixelAt(view->renderContent(1), 65, 50)[3], 0);
}

TEST_F(SplashViewTest, ColourStrokesWithAnErasingStrokeAndStampsLookRight) {
    // A white view behind, so that the places the clear stroke erases show up as white in the
    // picture.
    auto back = UIView::create({{0, 0}, {300, 400}});
    back->setBackgroundColor(UIColor::whiteColor());
    window->insertSubviewBelow(back, view);
    view->setBrushWidth(30);
    stroke({{30, 60}, {90, 40}, {150, 80}, {210, 50}, {270, 70}});
    view->setBrushColor(UIColor::colorWithRed(0, 0.6, 0.2, 0.7));
    stroke({{40, 160}, {120, 120}, {200, 170}, {260, 130}});
    view->setBrushWidth(16);
    view->setBrushColor(UIColor::clearColor());
    stroke({{150, 20}, {150, 70}, {150, 120}, {150, 180}}); // erases across both
    useStamps();
    view->setBrushSize({16, 16});
    view->setImageOffset(24);
    stroke({{30, 260}, {130, 300}, {270, 260}});
    stroke({{30, 360}, {270, 360}});
    EXPECT_TRUE(matchesGoldenImage(window->renderToImage(1), "cg-splash-strokes"));
}
