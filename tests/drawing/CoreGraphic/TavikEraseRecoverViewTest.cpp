/*
 * Checks a view that hides parts of a photo under finger strokes and brings them back in recover
 * mode. The strokes are kept as a list with a position in it and painted onto a mask; undo swaps
 * in a fresh mask and replays, while redo adds the restored stroke to the mask in place. Tests
 * therefore compare mask pointers as well as pixels, taken from renderContent() or from a save
 * through redrawUsingOriginalImage(). Strokes are given in window coordinates but pixels in the
 * view's own, whose top is at y 125 once the photo is fitted, hence the - 125 in the lookups.
 */
#include "drawing/CoreGraphic/TavikEraseRecoverView.h"

#include <gtest/gtest.h>

#include <functional>

#include "PaintViewTestSupport.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/PixelExpectations.h"
#include "support/TestPaths.h"

namespace {

// A photo of one colour, or of one-pixel black and white squares that only a full-size drawing keeps.
std::shared_ptr<UIImage> makePhoto(int width, int height, bool checkered) {
    std::vector<std::uint8_t> px(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = px.data() + (std::size_t(y) * width + x) * 4;
            // An even x + y is black and an odd one white, which is what the save is checked for
            // at (400, 20) and (401, 20).
            const std::uint8_t v = (x + y) % 2 ? 255 : 0;
            p[0] = checkered ? v : 200;
            p[1] = checkered ? v : 100;
            p[2] = checkered ? v : 50;
            p[3] = 255;
        }
    }
    return UIImage::imageWithPixels(width, height, std::move(px));
}

const PixelRGBA kPhoto = {200, 100, 50, 255};
const PixelRGBA kHidden = {0, 0, 0, 0};

class EraseRecoverViewTest : public PaintViewTest {
protected:
    void SetUp() override {
        PaintViewTest::SetUp();
        view = TavikEraseRecoverView::create({{0, 0}, {300, 400}});
        window->addSubview(view);
        view->setDelegate(delegate);
        view->setBrushWidth(40);
        view->setInputImage(makePhoto(200, 100, false)); // fits as (0, 125, 300, 150)
    }
    void TearDown() override {
        // The switch is static and outlasts the view, so it is turned off here or the next test's
        // photos would be compressed too.
        TavikEraseRecoverView::setUseCompressImage(false);
        PaintViewTest::TearDown();
    }

    // The view's own drawing at scale 1, in view coordinates.
    PixelRGBA shown(int x, int y) { return pixelAt(view->renderContent(1), x, y - 125); }

    std::shared_ptr<TavikEraseRecoverView> view;
    std::shared_ptr<RecordingPaintDelegate> delegate = std::make_shared<RecordingPaintDelegate>();
};

} // namespace

TEST_F(EraseRecoverViewTest, AFreshViewShowsTheWholePhotoInItsFittedFrame) {
    EXPECT_EQ(view->frame(), CGRectMake(0, 125, 300, 150));
    auto image = view->renderContent(1);
    for (CGPoint p : {CGPoint{0, 0}, CGPoint{150, 75}, CGPoint{299, 149}})
        expectPixelNear(pixelAt(image, int(p.x), int(p.y)), kPhoto);
}

TEST_F(EraseRecoverViewTest, RecoverShowsWhatEraseHidAndUndoingItReplaysTheMask) {
    // At a width of 40 the stroke covers y 180 to 220, which takes in 200 and leaves 250 alone.
    stroke({{40, 200}, {150, 200}, {260, 200}});
    expectPixelNear(shown(150, 200), kHidden);
    expectPixelNear(shown(150, 250), kPhoto);
    view->setRecoverMode(true);
    stroke({{120, 200}, {150, 200}, {180, 200}});
    expectPixelNear(shown(150, 200), kPhoto);
    // The recover stroke reaches from about x 100 to 200, so 60 is still erased.
    expectPixelNear(shown(60, 200), kHidden);

    const CGContext* mask = view->maskContext().get();
    view->backward();
    EXPECT_NE(view->maskContext().get(), mask); // a fresh mask, replayed at the next draw
    expectPixelNear(shown(150, 200), kHidden);
    EXPECT_TRUE(view->canForward());

    mask = view->maskContext().get();
    delegate->notices.clear();
    view->forward();
    EXPECT_EQ(view->maskContext().get(), mask); // only the restored stroke is painted onto it
    expectPixelNear(shown(150, 200), kPhoto);
    EXPECT_FALSE(view->canForward());
    EXPECT_EQ(delegate->notices, (std::vector<std::string>{"forward=0"}));
    LogCapture log(true);
    view->forward();
    EXPECT_TRUE(log.hasMessage("Can't forward...", LogFlagError));
}

TEST_F(EraseRecoverViewTest, UndoThenTouchDownDropsTheRedo) {
    stroke({{40, 200}, {150, 200}});
    stroke({{40, 160}, {150, 160}});
    view->backward();
    // The undone stroke is still counted until a touch drops it, and the new one then takes its
    // place: two strokes, the last at index 1.
    EXPECT_EQ(view->pathCount(), 2);
    delegate->notices.clear();
    stroke({{40, 240}, {150, 240}});
    EXPECT_FALSE(view->canForward());
    EXPECT_EQ(view->pathCount(), 2);
    EXPECT_EQ(view->currentPathIndex(), 1);
    EXPECT_EQ(delegate->notices, (std::vector<std::string>{"began", "forward=0", "ended"}));
    expectPixelNear(shown(100, 160), kPhoto); // the dropped stroke stays undone
    expectPixelNear(shown(100, 240), kHidden);
}

TEST_F(EraseRecoverViewTest, AFrameIsFittedToThePhotoAndTheSameFrameChangesNothing) {
    struct Case {
        CGRect asked;
        CGRect fitted;
    };
    // The photo is twice as wide as high and is centred in what is asked. In 100 x 200 at (10, 20)
    // it becomes 100 x 50, moved down by (200 - 50) / 2 = 75 to y 95.
    const Case cases[] = {
        {{{0, 0}, {400, 400}}, {{0, 100}, {400, 200}}},
        {{{10, 20}, {100, 200}}, {{10, 95}, {100, 50}}},
        {{{0, 0}, {200, 100}}, {{0, 0}, {200, 100}}},
    };
    for (const Case& c : cases) {
        view->setFrame(c.asked);
        EXPECT_EQ(view->frame(), c.fitted);
        EXPECT_EQ(view->maskContext()->pixelWidth(), int(c.fitted.size.width));
    }
    // The last case left this very frame, so setting it again must neither make a new mask nor
    // change the version.
    const CGContext* mask = view->maskContext().get();
    const auto version = view->contentVersion();
    view->setFrame({{0, 0}, {200, 100}});
    EXPECT_EQ(view->maskContext().get(), mask);
    EXPECT_EQ(view->contentVersion(), version);
}

TEST_F(EraseRecoverViewTest, WithCompressionTheOriginalIsStillWhatASaveDraws) {
    // Set before the photo, which is shrunk as it is handed over: 600 x 300 down to the view's 300
    // x 150.
    TavikEraseRecoverView::setUseCompressImage(true);
    view->setFrame({{0, 0}, {300, 400}});
    view->setInputImage(makePhoto(600, 300, true));
    EXPECT_EQ(view->inputImage()->size(), CGSizeMake(300, 150));
    stroke({{40, 200}, {100, 200}});

    // Shown: the squares averaged away. Saved at scale 2: the original's one-pixel squares.
    const PixelRGBA grey = pixelAt(view->renderContent(2), 400, 20);
    EXPECT_NEAR(grey[0], 128, 30);
    // 300 x 150 points at scale 2 are 600 x 300 pixels, one for each pixel of the original, so its
    // squares come out unblurred.
    UIGraphicsBeginImageContextWithOptions(view->bounds().size, false, 2);
    view->redrawUsingOriginalImage();
    auto saved = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(saved);
    EXPECT_EQ(pixelAt(saved, 400, 20)[0], 0);
    EXPECT_EQ(pixelAt(saved, 401, 20)[0], 255);
    expectPixelNear(pixelAt(saved, 140, 150), kHidden); // the erased stroke, at (70, 75) in points
}

TEST_F(EraseRecoverViewTest, TheHundredAndFirstStrokeIsRefused) {
    // A tap counts as a stroke. The last is at x 297, still inside the view, and the taps reach up
    // to y 180, so they leave (190, 150) untouched.
    for (int i = 0; i < TavikEraseRecoverView::kMaxPathCount; ++i)
        stroke({{double(i * 3), 200}});
    EXPECT_EQ(view->pathCount(), 100);
    LogCapture log(true);
    stroke({{150, 150}, {250, 150}});
    EXPECT_TRUE(log.hasMessage("Not enough path count...", LogFlagError));
    EXPECT_EQ(view->pathCount(), 100);
    EXPECT_EQ(view->currentPathIndex(), 99);
    expectPixelNear(shown(190, 150), kPhoto);
    // Undo makes room again.
    view->backward();
    // The undone stroke gives up its place to this one, so the index is back at 99.
    stroke({{150, 150}, {250, 150}});
    EXPECT_EQ(view->currentPathIndex(), 99);
    expectPixelNear(shown(190, 150), kHidden);
}

TEST_F(EraseRecoverViewTest, ErasedAndRecoveredSamplePhotoLooksRight) {
    auto photo = UIImage::imageWithContentsOfFile(std::string(TAVIK_BUNDLE_DIR) + "/editkit-sample.jpg");
    ASSERT_TRUE(photo);
    auto back = UIView::create({{0, 0}, {300, 400}});
    back->setBackgroundColor(UIColor::colorWithWhite(0.2, 1));
    window->insertSubviewBelow(back, view);
    // The first photo shrank the frame to 300 x 150, so the whole area is asked for again before
    // the next is fitted.
    view->setFrame({{0, 0}, {300, 400}});
    view->setInputImage(photo);
    view->setBrushWidth(50);
    stroke({{20, 60}, {150, 140}, {280, 60}});
    stroke({{40, 300}, {150, 250}, {260, 300}});
    view->setRecoverMode(true);
    view->setBrushWidth(24);
    stroke({{150, 40}, {150, 200}, {150, 360}});
    EXPECT_TRUE(matchesGoldenImage(window->renderToImage(1), "cg-erase-recover-sample"));
}

TEST_F(EraseRecoverViewTest, StrokesWithNoDrawBetweenThemAreAllKeptOnScreenAndInASave) {
    // As touches come while a screen is still being set up: nothing is drawn until the end.
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::vector<CGPoint> hidden;
        std::vector<CGPoint> shownPhoto;
    };
    const std::vector<Case> cases = {
        {"two erase strokes",
         [&] {
             stroke({{40, 160}, {150, 160}});
             stroke({{40, 240}, {150, 240}});
         },
         {{100, 160}, {100, 240}},
         {{100, 200}}},
        {"erase, erase, recover, undo",
         [&] {
             stroke({{40, 160}, {150, 160}});
             stroke({{40, 240}, {150, 240}});
             view->setRecoverMode(true);
             // Crosses both test points at x 100, so they end up hidden only if the undo takes
             // this stroke back fully.
             stroke({{100, 140}, {100, 260}});
             view->backward();
         },
         {{100, 160}, {100, 240}},
         {{100, 200}}},
        {"two undone strokes redone",
         [&] {
             stroke({{40, 160}, {150, 160}});
             stroke({{40, 240}, {150, 240}});
             view->backward();
             view->backward();
             // Draws with both strokes undone, so the two redos that follow start from a mask
             // already drawn and both have to be added to it.
             view->renderContent(1);
             view->forward();
             view->forward();
         },
         {{100, 160}, {100, 240}},
         {{100, 200}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one view, and the second leaves recover mode on.
        view->resetDrawing();
        view->setRecoverMode(false);
        view->renderContent(1); // drawn once, as a screen's first frame draws it
        c.edit();
        // The save comes first, before any draw of the view.
        UIGraphicsBeginImageContextWithOptions(view->bounds().size, false, 1);
        view->redrawUsingOriginalImage();
        auto saved = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        ASSERT_TRUE(saved);
        for (CGPoint p : c.hidden) {
            expectPixelNear(pixelAt(saved, int(p.x), int(p.y) - 125), kHidden);
            expectPixelNear(shown(int(p.x), int(p.y)), kHidden);
        }
        // y 200 lies between the two erase strokes, which end at 180 and begin at 220.
        for (CGPoint p : c.shownPhoto) {
            expectPixelNear(pixelAt(saved, int(p.x), int(p.y) - 125), kPhoto);
            expectPixelNear(shown(int(p.x), int(p.y)), kPhoto);
        }
    }
}
