// The sticker view: its margin and corner buttons, the corner drag, pinch and delete driven by touches
// through a window, the visibility rules, the dual-purpose buttons, image replacement, the erase history with
// its undo and redo buttons, the hue and the content's transparency, and the edits by code.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "editing/StickerView/TavikStickerView.h"
#include "foundation/UIButton+Tavik.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIRotationGestureRecognizer.h"
#include "platform/ui/UIWindow.h"
#include "support/LogCapture.h"
#include "support/PixelExpectations.h"
#include "support/RectExpectations.h"
#include "support/TestPaths.h"

namespace {

// Scale 1 makes a point one pixel, so tests can use the same numbers for both. The context isn't
// opaque, which gives the image an alpha channel for the eraser to clear. The image has to be
// taken before the context is ended.
std::shared_ptr<UIImage> stickerSolidImage(CGFloat width, CGFloat height,
                                           UIColor color = UIColor::redColor()) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width, height), false, 1);
    CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), color);
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, width, height));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Records what the sticker reports, and what the buttons and grid look like at each report.
class RecordingDelegate : public TavikStickerViewDelegate {
public:
    // Returned by the two respondsTo methods below. While false, the matching corner button
    // mirrors the picture; when true, it reports an edit or a done instead.
    bool answersEdit = false, answersDone = false;
    std::vector<std::string> reports;
    bool buttonsHiddenAtStart = false, gridHiddenAtStart = false;

    // The hidden flags are read inside the callback, because the end of the same interaction may
    // change them again. The sticker has applied its start rules by the time it calls this.
    void stickerViewTouchesBegan(TavikStickerView& sticker, unsigned long touchType) override {
        reports.push_back("began " + std::to_string(touchType));
        buttonsHiddenAtStart = sticker.cancelButton()->isHidden();
        gridHiddenAtStart = sticker.gridLayer()->isHidden();
    }
    void stickerViewTouchesEnded(TavikStickerView&, unsigned long touchType) override {
        reports.push_back("ended " + std::to_string(touchType));
    }
    void stickerViewDidFinishedOneErase(TavikStickerView&, const std::shared_ptr<UIImage>&) override {
        reports.push_back("erase");
    }
    void stickerViewDidDeleted(TavikStickerView&) override { reports.push_back("deleted"); }
    bool respondsToStickerViewDidBeganEdit() const override { return answersEdit; }
    void stickerViewDidBeganEdit(TavikStickerView&) override { reports.push_back("edit"); }
    bool respondsToStickerViewDidBeganDone() const override { return answersDone; }
    void stickerViewDidBeganDone(TavikStickerView&) override { reports.push_back("done"); }
};

class TavikStickerViewTest : public ::testing::Test {
protected:
    // With the manual clock time advances just as far as a test runs the loop, so gestures and
    // animations give the same result on a slow machine. The bundle path must be set before a
    // sticker loads its button pictures.
    void SetUp() override {
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        UIApplication::sharedApplication().resetForTesting();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        window = UIWindow::create(CGRectMake(0, 0, 414, 736));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        Bundle::mainBundle().resetForTesting();
        RunLoop::main().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
    }

    // A sticker whose content rect is `content` in the window, without auto-adjust.
    std::shared_ptr<TavikStickerView> place(CGRect content, std::shared_ptr<UIImage> image = nullptr) {
        // The default image has one pixel for each content point, which lets the erase tests look
        // up pixels by content position.
        if (!image) image = stickerSolidImage(content.size.width, content.size.height);
        auto sticker = TavikStickerView::create(content, window, image, false);
        // Settles the frames now, so a test can read them or aim touches at the buttons at once.
        window->layoutIfNeeded();
        return sticker;
    }

    // The changes of one call arrive as a single event, which two-finger gestures need in order to
    // move both fingers together. The clock then advances by one frame at 60 per second.
    void touches(const std::vector<UITouchInput>& changes) {
        window->sendTouches(changes);
        RunLoop::main().runFor(1.0 / 60);
    }
    // One finger from `from` to `to` in straight steps, in window points.
    void drag(CGPoint from, CGPoint to, int steps = 10) {
        touches({{0, UITouchPhase::Began, from}});
        // The last step has f = 1, so the final move is already at the target and lifting the
        // finger adds no distance.
        for (int i = 1; i <= steps; ++i) {
            const CGFloat f = CGFloat(i) / steps;
            touches({{0, UITouchPhase::Moved,
                      CGPointMake(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f)}});
        }
        touches({{0, UITouchPhase::Ended, to}});
    }
    // No move lies between the two phases, so no pan can start.
    void tap(CGPoint point) {
        touches({{0, UITouchPhase::Began, point}});
        touches({{0, UITouchPhase::Ended, point}});
    }

    std::shared_ptr<UIWindow> window;
};

TEST_F(TavikStickerViewTest, TheMarginHoldsTheFourButtonsInTheCorners) {
    auto sticker = place(CGRectMake(100, 200, 200, 100));
    // The margin is 12 points on each side: 200 x 100 of content becomes 224 x 124, and the
    // frame's origin moves from (100, 200) to (88, 188).
    expectRect(sticker->bounds(), CGRectMake(0, 0, 224, 124));
    expectRect(sticker->frame(), CGRectMake(88, 188, 224, 124));
    expectRect(sticker->contentFrame(), CGRectMake(12, 12, 200, 100));
    expectRect(sticker->imageView()->frame(), CGRectMake(12, 12, 200, 100));
    // The button size is read rather than assumed. It must be above zero, or the corner checks
    // would pass with nothing there to touch.
    const CGSize b = sticker->cancelButton()->bounds().size;
    ASSERT_GT(b.width, 0);
    expectRect(sticker->cancelButton()->frame(), CGRectMake(0, 0, b.width, b.height));
    expectRect(sticker->mirrorOrEditButton()->frame(), CGRectMake(0, 124 - b.height, b.width, b.height));
    expectRect(sticker->mirrorOrDoneButton()->frame(), CGRectMake(224 - b.width, 0, b.width, b.height));
    expectRect(sticker->rotateButton()->frame(),
               CGRectMake(224 - b.width, 124 - b.height, b.width, b.height));
    for (const auto& button : {sticker->cancelButton(), sticker->mirrorOrEditButton(),
                               sticker->mirrorOrDoneButton(), sticker->rotateButton()}) {
        EXPECT_TRUE(button->isHidden());
    }
    EXPECT_TRUE(sticker->validForUse());

    // Auto-adjust fits the image's aspect ratio into the frame, centred.
    auto fitted =
        TavikStickerView::create(CGRectMake(50, 100, 300, 300), window, stickerSolidImage(200, 100));
    // An image of 2:1 fills the 300-point width at a height of 150. The 150 points left over are
    // split in two, so the content starts 75 lower, and the margin then takes 12 off again.
    expectRect(fitted->contentFrame(), CGRectMake(12, 12, 300, 150));
    expectRect(fitted->frame(), CGRectMake(50 - 12, 100 + 75 - 12, 324, 174));

    // The corner buttons stay in their corners as the sticker grows.
    sticker->setBounds(CGRectMake(0, 0, 324, 224));
    expectRect(sticker->rotateButton()->frame(),
               CGRectMake(324 - b.width, 224 - b.height, b.width, b.height));
    // The content takes what the margins leave, 324 - 24 by 224 - 24, without a separate layout
    // call by the test.
    expectRect(sticker->imageView()->frame(), CGRectMake(12, 12, 300, 200));
}

TEST_F(TavikStickerViewTest, AnImageWithAZeroSideIsRefused) {
    LogCapture log(true);
    // A zero side gives no usable aspect ratio, so create returns null instead of a sticker. A
    // null image is refused in the same way.
    EXPECT_EQ(TavikStickerView::create(CGRectMake(0, 0, 100, 100), window, stickerSolidImage(0, 100)),
              nullptr);
    EXPECT_EQ(TavikStickerView::create(CGRectMake(0, 0, 100, 100), window, nullptr), nullptr);
    // One error for each of the two refusals.
    EXPECT_EQ(log.count("[TavikStickerView]", LogFlagError), 2);
    // A refused sticker must not have been added to the window already.
    EXPECT_EQ(window->subviews().size(), 0u);
}

TEST_F(TavikStickerViewTest, TheCornerDragGrowsAlongTheDiagonalAndStopsAtTheMinimum) {
    // Content 300 x 150 centred on (200, 300): the handle's centre lies on the diagonal.
    auto sticker = place(CGRectMake(50, 225, 300, 150));
    // A hidden view takes no touches, so the handle can't be dragged until a tap has shown it.
    tap(CGPointMake(200, 300)); // shows the buttons
    ASSERT_FALSE(sticker->rotateButton()->isHidden());
    // Converting to a null view gives window coordinates, which is what the touches are sent in.
    const CGPoint handle = sticker->rotateButton()->convertPointToView(CGPointMake(12, 12), nullptr);
    // The unit vector from the centre to the corner: 300 / 335.4 = 0.894 and 150 / 335.4 = 0.447.
    // The sticker's own rates are checked against the same figures.
    const CGFloat dx = 300 / std::hypot(300.0, 150.0), dy = 150 / std::hypot(300.0, 150.0);
    // 15 points to pass the pan's start, then 10 further from the centre.
    touches({{0, UITouchPhase::Began, handle}});
    // The size is measured from the point where the pan is recognized, so these first 15 points
    // must not count as growth.
    const CGPoint start = CGPointMake(handle.x + 15 * dx, handle.y + 15 * dy);
    touches({{0, UITouchPhase::Moved, start}});
    EXPECT_EQ(sticker->stickerTouchType(), TavikStickerView::kTouchScaleAndRotate);
    EXPECT_NEAR(sticker->wRate(), 0.894, 1e-3);
    EXPECT_NEAR(sticker->hRate(), 0.447, 1e-3);
    const CGPoint end = CGPointMake(start.x + 10 * dx, start.y + 10 * dy);
    touches({{0, UITouchPhase::Moved, end}});
    touches({{0, UITouchPhase::Ended, end}});
    // The centre stays fixed, so moving the corner 10 points out lengthens the diagonal by 20. The
    // width becomes 300 + 20 x 0.894 = 317.9 and the height 150 + 20 x 0.447 = 158.9.
    EXPECT_NEAR(sticker->contentFrame().size.width, 300 + 20 * sticker->wRate(), 1e-3);
    EXPECT_NEAR(sticker->contentFrame().size.height, 150 + 20 * sticker->hRate(), 1e-3);
    EXPECT_NEAR(sticker->center().x, 200, 1e-9);
    // The finger stayed on the diagonal, so a drag that can also rotate leaves the angle at zero.
    EXPECT_NEAR(std::atan2(sticker->transform().b, sticker->transform().a), 0, 1e-4);

    // A 30 x 15 content dragged far inwards: the height stops at 24 and the width keeps the ratio.
    auto small = place(CGRectMake(300, 600, 30, 15));
    tap(CGPointMake(315, 607));
    // Near the handle's outer corner: this sticker is just 54 x 39 with its margins, so the corner
    // buttons crowd together.
    const CGPoint corner = small->rotateButton()->convertPointToView(CGPointMake(20, 20), nullptr);
    drag(corner, CGPointMake(corner.x - 25, corner.y - 14));
    // The content starts below the minimum, so even an inward drag ends larger than it began: 15
    // is raised to 24, and 24 x 2 gives the width 48.
    EXPECT_NEAR(small->contentFrame().size.width, 48, 1e-3);
    EXPECT_NEAR(small->contentFrame().size.height, 24, 1e-3);
}

TEST_F(TavikStickerViewTest, APinchScalesTheBoundsAndNeverLosesTheMargins) {
    auto sticker = place(CGRectMake(88, 238, 200, 100)); // bounds 224 x 124 centred on (188, 288)
    // The fingers stay level and at equal distances from the sticker's centre. Their midpoint and
    // angle don't change, so the distance is the one thing the gesture can act on.
    auto pinch = [&](CGFloat from, CGFloat to) {
        touches({{0, UITouchPhase::Began, CGPointMake(188 - from / 2, 288)},
                 {1, UITouchPhase::Began, CGPointMake(188 + from / 2, 288)}});
        for (int i = 1; i <= 5; ++i) {
            const CGFloat span = from + (to - from) * i / 5;
            touches({{0, UITouchPhase::Moved, CGPointMake(188 - span / 2, 288)},
                     {1, UITouchPhase::Moved, CGPointMake(188 + span / 2, 288)}});
        }
        touches({{0, UITouchPhase::Ended, CGPointMake(188 - to / 2, 288)},
                 {1, UITouchPhase::Ended, CGPointMake(188 + to / 2, 288)}});
    };
    pinch(100, 50);
    // The scale of 0.5 applies to the bounds with their margins, 224 x 124, and not to the content
    // alone.
    expectRect(sticker->bounds(), CGRectMake(0, 0, 112, 62), 1e-6);
    EXPECT_EQ(sticker->stickerTouchType(), TavikStickerView::kTouchPinch);
    // The fingers start 100 points apart, which still fits on the sticker now that it is 112 wide.
    pinch(100, 2);
    // A scale of 0.02 would give about 2 x 1. Both sides stop at 24, the two 12-point margins,
    // where no content is left.
    expectRect(sticker->bounds(), CGRectMake(0, 0, 24, 24), 1e-6);
}

TEST_F(TavikStickerViewTest, TwoFingersTurnTheStickerAndOneMovesIt) {
    auto sticker = place(CGRectMake(88, 238, 200, 100)); // centred on (188, 288)
    // A point on a circle of radius 40 about the sticker's centre. With the second finger half a
    // turn away, the fingers stay 80 apart throughout.
    auto at = [](CGFloat angle) {
        return CGPointMake(188 + 40 * std::cos(angle), 288 + 40 * std::sin(angle));
    };
    auto opposite = [&](CGFloat angle) { return at(angle + std::numbers::pi); };
    touches({{0, UITouchPhase::Began, at(0)}, {1, UITouchPhase::Began, opposite(0)}});
    const CGFloat turn = std::numbers::pi / 4;
    for (int i = 1; i <= 9; ++i) {
        // 45 degrees in nine steps of 5 degrees.
        const CGFloat a = turn * i / 9;
        touches({{0, UITouchPhase::Moved, at(a)}, {1, UITouchPhase::Moved, opposite(a)}});
    }
    touches({{0, UITouchPhase::Ended, at(turn)}, {1, UITouchPhase::Ended, opposite(turn)}});
    // For a transform without scaling, a is the cosine and b the sine of the angle, so atan2(b, a)
    // reads the turn back in radians.
    EXPECT_NEAR(std::atan2(sticker->transform().b, sticker->transform().a), turn, 1e-6);
    EXPECT_EQ(sticker->stickerTouchType(), TavikStickerView::kTouchRotate);
    expectRect(sticker->bounds(), CGRectMake(0, 0, 224, 124), 1e-6); // the fingers kept their distance

    drag(CGPointMake(188, 288), CGPointMake(218, 268));
    EXPECT_EQ(sticker->stickerTouchType(), TavikStickerView::kTouchMove);
    // The centre moves by the whole drag, 30 right and 20 up, including the distance covered
    // before the pan was recognized.
    EXPECT_NEAR(sticker->center().x, 218, 1e-9);
    EXPECT_NEAR(sticker->center().y, 268, 1e-9);
}

TEST_F(TavikStickerViewTest, OnlyAPinchAndARotationRecognizeTogether) {
    auto sticker = place(CGRectMake(0, 0, 100, 100));
    // Loose recognizers, attached to no view, are enough, since the answer depends on the two
    // kinds.
    UIPinchGestureRecognizer pinch;
    UIRotationGestureRecognizer rotation;
    UIPanGestureRecognizer pan;
    EXPECT_TRUE(sticker->gestureRecognizerShouldRecognizeSimultaneouslyWith(pinch, rotation));
    EXPECT_TRUE(sticker->gestureRecognizerShouldRecognizeSimultaneouslyWith(rotation, pinch));
    // Two recognizers of one kind don't qualify: the pair must be one pinch and one rotation, in
    // either order.
    EXPECT_FALSE(sticker->gestureRecognizerShouldRecognizeSimultaneouslyWith(pinch, pinch));
    EXPECT_FALSE(sticker->gestureRecognizerShouldRecognizeSimultaneouslyWith(pan, rotation));
    EXPECT_FALSE(sticker->gestureRecognizerShouldRecognizeSimultaneouslyWith(pinch, pan));
}

TEST_F(TavikStickerViewTest, TheVisibilityRulesAtTheStartAndTheEndOfAnInteraction) {
    struct Case {
        unsigned type;
        bool erase;
        bool hiddenAtStart, hiddenAtEnd;
    };
    // "Unchanged" starts from hidden (the buttons' first state).
    const Case cases[] = {
        {0, false, true, true},   {0, true, true, true}, {1, false, false, true}, {1, true, true, true},
        {2, false, false, false}, {2, true, true, true}, {7, false, true, true},  {7, true, true, true},
    };
    // Type 1 shows the buttons and grid during the interaction and hides them afterwards; type 2
    // leaves them shown. Types 0 and 7 end as they started, hidden. Erase mode overrides every
    // type in the table and keeps all of them hidden.
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + (c.erase ? " in erase mode" : ""));
        // A new sticker for each case, because type 2 leaves its buttons shown and would spoil the
        // next case's starting state.
        auto sticker = place(CGRectMake(100, 100, 200, 100));
        auto delegate = std::make_shared<RecordingDelegate>();
        sticker->setDelegate(delegate);
        sticker->setButtonType(c.type);
        sticker->setGridType(c.type);
        // Done after the types are set, so the grid starts hidden whatever setting its type did to
        // it.
        sticker->gridLayer()->setHidden(true);
        sticker->setSwitchToEraseMode(c.erase);
        // One call runs a whole interaction, start and end, without touches. The delegate doesn't
        // answer edits, so the picture is mirrored.
        sticker->onMirrorOrEdit();
        EXPECT_EQ(delegate->buttonsHiddenAtStart, c.hiddenAtStart);
        EXPECT_EQ(delegate->gridHiddenAtStart, c.hiddenAtStart);
        EXPECT_EQ(sticker->cancelButton()->isHidden(), c.hiddenAtEnd);
        EXPECT_EQ(sticker->rotateButton()->isHidden(), c.hiddenAtEnd);
        EXPECT_EQ(sticker->gridLayer()->isHidden(), c.hiddenAtEnd);
        // Touch type 2 is reported in erase mode too: it names the kind of interaction, not the
        // mode.
        EXPECT_EQ(delegate->reports, (std::vector<std::string>{"began 2", "ended 2"}));
        sticker->removeFromSuperview();
    }
}

TEST_F(TavikStickerViewTest, TheDualButtonsMirrorUnlessTheDelegateAnswersThem) {
    auto sticker = place(CGRectMake(100, 100, 200, 100));
    auto plain = std::make_shared<RecordingDelegate>();
    sticker->setDelegate(plain);
    EXPECT_FALSE(sticker->canEdit());
    EXPECT_EQ(sticker->mirrorOrEditButton()->image(), UIImage::imageNamed("sticker_view_mirror_horizontal"));
    sticker->onMirrorOrEdit(); // upside down
    // The flip is put on the image view and not on the sticker, so the corner buttons are not
    // mirrored with the picture.
    EXPECT_EQ(sticker->imageView()->transform(), CGAffineTransformMakeScale(1, -1));
    sticker->onMirrorOrDone(); // and left-right
    // The second flip is combined with the first: (1, -1) becomes (-1, -1).
    EXPECT_EQ(sticker->imageView()->transform(), CGAffineTransformMakeScale(-1, -1));

    auto answering = std::make_shared<RecordingDelegate>();
    // The answers are set before the delegate is handed over, as the button pictures are checked
    // with no other call in between.
    answering->answersEdit = answering->answersDone = true;
    sticker->setDelegate(answering);
    EXPECT_TRUE(sticker->canEdit());
    EXPECT_TRUE(sticker->canDone());
    EXPECT_EQ(sticker->mirrorOrEditButton()->image(), UIImage::imageNamed("sticker_view_edit"));
    EXPECT_EQ(sticker->mirrorOrDoneButton()->image(), UIImage::imageNamed("sticker_view_done"));
    sticker->onMirrorOrDone();
    sticker->onMirrorOrEdit();
    // An answered button no longer mirrors, so the earlier flips are still there unchanged.
    EXPECT_EQ(sticker->imageView()->transform(), CGAffineTransformMakeScale(-1, -1));
    // The action is reported between the start and the end of its interaction.
    EXPECT_EQ(answering->reports,
              (std::vector<std::string>{"began 2", "done", "ended 2", "began 2", "edit", "ended 2"}));
}

TEST_F(TavikStickerViewTest, TheDeleteButtonRemovesTheStickerByTouch) {
    auto sticker = place(CGRectMake(100, 100, 200, 100));
    auto delegate = std::make_shared<RecordingDelegate>();
    sticker->setDelegate(delegate);
    tap(CGPointMake(200, 150));
    ASSERT_FALSE(sticker->cancelButton()->isHidden());
    // Taps the real button through the window, so hit testing and the button's action are covered
    // as well.
    tap(sticker->cancelButton()->convertPointToView(CGPointMake(12, 12), nullptr));
    EXPECT_EQ(sticker->superview(), nullptr);
    EXPECT_FALSE(sticker->validForUse());
    // The end is still reported after the deletion. The test's own pointer keeps the sticker alive
    // once the window has let go of it.
    EXPECT_EQ(delegate->reports,
              (std::vector<std::string>{"began 2", "ended 2", "began 2", "deleted", "ended 2"}));
}

TEST_F(TavikStickerViewTest, ReplacingTheImageKeepsItsAspectRatio) {
    auto sticker = place(CGRectMake(100, 100, 200, 100));
    LogCapture log(true);
    const auto wide = stickerSolidImage(400, 200, UIColor::blueColor());
    // 400 x 200 has the 2:1 ratio of the first image, so a different pixel size is accepted.
    EXPECT_TRUE(sticker->replaceImage(wide, false));
    EXPECT_EQ(sticker->originalImage(), wide);
    EXPECT_EQ(sticker->imageView()->image(), wide);
    // 4:3 would be stretched in a 2:1 content. The refusal returns false and leaves the earlier
    // image in place, as does the zero height below.
    EXPECT_FALSE(sticker->replaceImage(stickerSolidImage(400, 300), false));
    EXPECT_TRUE(
        log.hasMessage("You can not use this api to set an image with different aspect ratio", LogFlagError));
    EXPECT_FALSE(sticker->replaceImage(stickerSolidImage(400, 0), false));
    EXPECT_EQ(sticker->originalImage(), wide);

    // Animated: a bounce to 0.8 and back, 0.2 s each way.
    EXPECT_TRUE(sticker->replaceImage(stickerSolidImage(202, 101), true));
    // The bounce takes 0.4 s in all, so after 0.5 s it must be over, with no scaling left behind.
    RunLoop::main().runFor(0.5);
    EXPECT_EQ(sticker->transform(), CGAffineTransformIdentity);
}

// ---- Erasing

class TavikStickerEraseTest : public TavikStickerViewTest {
protected:
    // The base SetUp comes first: the sticker and the two buttons need its window and bundle.
    void SetUp() override {
        TavikStickerViewTest::SetUp();
        sticker = place(CGRectMake(100, 100, 200, 100));
        forwardButton =
            UIButtonTavik::buttonWithNormalImage("sticker_view_rotate", std::nullopt, std::nullopt,
                                                 "sticker_view_cancel", window, nullptr, {}, true);
        backwardButton =
            UIButtonTavik::buttonWithNormalImage("sticker_view_rotate", std::nullopt, std::nullopt,
                                                 "sticker_view_cancel", window, nullptr, {}, true);
        // These buttons live outside the sticker, which switches them on and off as its history
        // changes. The tests read that state from isUserInteractionEnabled and call forward and
        // backward themselves.
        sticker->setForwardButton(forwardButton);
        sticker->setBackwardButton(backwardButton);
        sticker->setSwitchToEraseMode(true);
    }
    // A horizontal stroke across the content at height y (content points).
    void stroke(CGFloat y) { drag(CGPointMake(120, 100 + y), CGPointMake(280, 100 + y)); }
    // The shown image's alpha at a content point.
    int alphaAt(CGFloat x, CGFloat y) {
        const auto image = sticker->imageView()->image();
        return pixelAt(image, int(x * image->scale()), int(y * image->scale()))[3];
    }

    std::shared_ptr<TavikStickerView> sticker;
    std::shared_ptr<UIButton> forwardButton, backwardButton;
};

TEST_F(TavikStickerEraseTest, AStrokeClearsPixelsUnderItOnly) {
    auto delegate = std::make_shared<RecordingDelegate>();
    sticker->setDelegate(delegate);
    stroke(50);
    EXPECT_EQ(sticker->pathCount(), 1);
    EXPECT_EQ(alphaAt(100, 50), 0);
    // 20 and 80 lie 30 points to either side of the stroke.
    EXPECT_EQ(alphaAt(100, 20), 255);
    EXPECT_EQ(alphaAt(100, 80), 255);
    // This point is at the stroke's height but 15 points before its start, so it also limits how
    // far the rounded end may reach.
    EXPECT_EQ(alphaAt(5, 50), 255);
    // A stroke is touch type 1, and the finished erase is reported before the end of the touch.
    EXPECT_EQ(delegate->reports, (std::vector<std::string>{"began 1", "erase", "ended 1"}));
    EXPECT_TRUE(sticker->circleLayer()->isHidden());
    // Every button stays hidden in erase mode.
    EXPECT_TRUE(sticker->cancelButton()->isHidden());
}

TEST_F(TavikStickerEraseTest, UndoAndRedoReplayTheStrokesInEveryMode) {
    stroke(20);
    stroke(50);
    stroke(80);
    sticker->backward();
    sticker->backward();
    // An undo moves the current count and keeps the undone strokes for a redo.
    EXPECT_EQ(sticker->currentPathCount(), 1);
    EXPECT_TRUE(forwardButton->isUserInteractionEnabled());
    stroke(50);
    // A new stroke after two undos drops the undone ones: 3 strokes, back to 1, plus the new one
    // makes 2, not 4. That is why the redo button goes off.
    EXPECT_EQ(sticker->pathCount(), 2);
    EXPECT_EQ(sticker->currentPathCount(), 2);
    EXPECT_FALSE(forwardButton->isUserInteractionEnabled()); // redo disabled
    EXPECT_TRUE(backwardButton->isUserInteractionEnabled()); // undo normal
    EXPECT_EQ(alphaAt(100, 20), 0);
    EXPECT_EQ(alphaAt(100, 50), 0);
    // The stroke at 80 was among the dropped ones, so its pixels are back for good.
    EXPECT_EQ(alphaAt(100, 80), 255);

    // Outside erase mode an undo shows what the history still holds.
    sticker->setSwitchToEraseMode(false);
    // The history outlives erase mode; leaving the mode neither clears it nor blocks undo and
    // redo.
    sticker->backward();
    EXPECT_EQ(alphaAt(100, 20), 0);
    EXPECT_EQ(alphaAt(100, 50), 255);
    sticker->forward();
    EXPECT_EQ(alphaAt(100, 50), 0);

    LogCapture log(true);
    // Both remaining strokes are shown, so there is nothing to redo: the call logs an error and
    // changes nothing.
    sticker->forward();
    EXPECT_TRUE(log.hasMessage("Can't forward...", LogFlagError));
    sticker->backward();
    sticker->backward();
    // Two undos bring the count to zero, which switches the undo button off; one more is refused
    // with an error.
    EXPECT_FALSE(backwardButton->isUserInteractionEnabled());
    EXPECT_EQ(alphaAt(100, 20), 255);
    sticker->backward();
    EXPECT_TRUE(log.hasMessage("Can't backward...", LogFlagError));
}

TEST_F(TavikStickerEraseTest, TheHundredAndFirstStrokeIsRefusedAndErasesNothing) {
    // Fills 99 places in the history without the cost of drawing 99 strokes.
    for (int i = 0; i < 99; ++i)
        sticker->initForTouch();
    stroke(50); // the hundredth
    EXPECT_EQ(sticker->pathCount(), 100);
    const auto shown = sticker->currentImage();
    LogCapture log(true);
    stroke(20);
    EXPECT_TRUE(log.hasMessage("Not enough path count...", LogFlagError));
    EXPECT_EQ(sticker->pathCount(), 100);
    // The same image object, not an equal one: the refused stroke did not even cause a redraw.
    EXPECT_EQ(sticker->currentImage(), shown);
    EXPECT_EQ(alphaAt(100, 20), 255);
    // An undo frees a slot and the next stroke is recorded.
    sticker->backward();
    stroke(20);
    EXPECT_EQ(sticker->pathCount(), 100);
    EXPECT_EQ(alphaAt(100, 20), 0);
    // The undone stroke was the hundredth, at 50; the new one at 20 took its place.
    EXPECT_EQ(alphaAt(100, 50), 255);
}

TEST_F(TavikStickerEraseTest, APanThatBeganBeforeEraseModeStartsAStroke) {
    sticker->setSwitchToEraseMode(false);
    touches({{0, UITouchPhase::Began, CGPointMake(120, 150)}});
    // These 20 points are enough to start the pan while the sticker is still in its moving mode.
    touches({{0, UITouchPhase::Moved, CGPointMake(140, 150)}});
    sticker->setSwitchToEraseMode(true);
    // The eraser never sees this pan begin, so the stroke has to be opened by the first move that
    // arrives in erase mode.
    touches({{0, UITouchPhase::Moved, CGPointMake(200, 150)}});
    touches({{0, UITouchPhase::Moved, CGPointMake(260, 150)}});
    touches({{0, UITouchPhase::Ended, CGPointMake(260, 150)}});
    EXPECT_EQ(sticker->pathCount(), 1);
    // Content x 130 lies between the last two moves, even if the sticker had first moved along by
    // up to 20 points.
    EXPECT_EQ(alphaAt(130, 50), 0);
}

TEST_F(TavikStickerEraseTest, HueIsReadModuloThreeSixtyAndLimitedToAThousandPoints) {
    // The remainder keeps the sign of the input: 370 gives 10, while -30 stays -30 and isn't
    // turned into 330.
    const std::pair<double, double> cases[] = {{30, 30}, {370, 10}, {-30, -30}, {360, 0}, {-720, 0}};
    for (auto [set, read] : cases) {
        sticker->setHue(set);
        EXPECT_DOUBLE_EQ(sticker->hue(), read) << set;
    }
    // At zero the view shows the current image object itself, so no filtered copy is made.
    EXPECT_EQ(sticker->imageView()->image(), sticker->currentImage()); // 360: unfiltered

    sticker->setHue(120);
    const auto turned = sticker->imageView()->image();
    // The filter's result is a separate image for display; the current image keeps its own colours
    // for later changes of hue.
    ASSERT_NE(turned, sticker->currentImage());
    const PixelRGBA pixel = pixelAt(turned, 10, 10);
    // The image filters' hue turns red to blue at 120 degrees; the alpha stays.
    EXPECT_GT(pixel[2], 200);
    EXPECT_LT(pixel[0], 60);
    EXPECT_EQ(pixel[3], 255);

    // At scale 1 this image is 1200 points wide, above the limit of 1000.
    auto big = place(CGRectMake(0, 0, 300, 200), stickerSolidImage(1200, 800));
    LogCapture log(true);
    big->setHue(30);
    EXPECT_TRUE(log.hasMessage("Image size for hue filter must <= 1000.0", LogFlagError));
    // The refused filter leaves the unfiltered image on view.
    EXPECT_EQ(big->imageView()->image(), big->currentImage());
}

TEST_F(TavikStickerEraseTest, AlphaDimsTheContentAndAReplacedImageStartsAfresh) {
    sticker->setPhotoAlpha(0.25);
    EXPECT_DOUBLE_EQ(sticker->photoAlpha(), 0.25);
    // The transparency goes to the image view alone. On the sticker itself it would dim the
    // buttons too.
    EXPECT_DOUBLE_EQ(sticker->imageView()->alpha(), 0.25);
    EXPECT_DOUBLE_EQ(sticker->rotateButton()->alpha(), 1);
    EXPECT_DOUBLE_EQ(sticker->alpha(), 1);

    stroke(50);
    sticker->setHue(40);
    // Strokes and hue belong to the old image and are dropped with it, so both history buttons go
    // off. The transparency belongs to the sticker and survives.
    ASSERT_TRUE(sticker->replaceImage(stickerSolidImage(400, 200), false));
    EXPECT_EQ(sticker->pathCount(), 0);
    EXPECT_EQ(sticker->hue(), 0);
    EXPECT_FALSE(forwardButton->isUserInteractionEnabled());
    EXPECT_FALSE(backwardButton->isUserInteractionEnabled());
    EXPECT_EQ(alphaAt(100, 50), 255);
    EXPECT_DOUBLE_EQ(sticker->photoAlpha(), 0.25);
}

// ---- Edits by code

TEST_F(TavikStickerViewTest, SizeChangesByCodeKeepTheLimits) {
    auto sticker = place(CGRectMake(100, 100, 200, 100));
    EXPECT_TRUE(sticker->changeWidth(20, true));
    EXPECT_NEAR(sticker->bounds().size.width, 244, 1e-9);
    // True keeps the ratio of the bounds, margins included: 124 x 244 / 224 = 135.07.
    EXPECT_NEAR(sticker->bounds().size.height, 135.07, 0.005);
    const CGRect before = sticker->bounds();
    // This would leave a width of 23, one point less than the two margins need. Like the excessive
    // height below, it is refused as a whole and not cut down to the limit.
    EXPECT_FALSE(sticker->changeWidth(23 - 244, false));
    EXPECT_FALSE(sticker->changeHeight(10000, true));
    EXPECT_EQ(sticker->bounds(), before);
    // False changes the one side and leaves the other alone.
    EXPECT_TRUE(sticker->changeHeight(10, false));
    EXPECT_NEAR(sticker->bounds().size.width, 244, 1e-9);
    EXPECT_NEAR(sticker->bounds().size.height, before.size.height + 10, 1e-9);
}

TEST_F(TavikStickerViewTest, MovesAndTurnsByCodeFollowTheScreenAxes) {
    auto sticker = place(CGRectMake(100, 100, 200, 100));
    // The middle of the 224 x 124 bounds in window coordinates. Measuring there gives the real
    // place on the screen, whether a move is stored in the centre or in the transform.
    auto middle = [&] { return sticker->convertPointToView(CGPointMake(112, 62), nullptr); };
    const CGPoint start = middle();
    EXPECT_TRUE(sticker->changeAngle(90));
    // After a quarter turn the sticker's own x axis points down the screen, so a move along it
    // would show up in y and not in x.
    EXPECT_TRUE(sticker->changeXY(10, 0));
    EXPECT_NEAR(middle().x, start.x + 10, 1e-9);
    EXPECT_NEAR(middle().y, start.y, 1e-9);

    auto turned = place(CGRectMake(200, 300, 200, 100));
    turned->changeAngle(30);
    EXPECT_TRUE(turned->changeToCenter(CGPointMake(100, 100), CGSizeMake(50, 50)));
    // The size given is that of the content, so 50 x 50 becomes 74 x 74 with the margins and its
    // middle is at (37, 37).
    expectRect(turned->bounds(), CGRectMake(0, 0, 74, 74), 1e-9);
    const CGPoint centre = turned->convertPointToView(CGPointMake(37, 37), nullptr);
    EXPECT_NEAR(centre.x, 100, 1e-9);
    EXPECT_NEAR(centre.y, 100, 1e-9);
    // Angles go in as degrees and come out of the transform as radians; placing and resizing keep
    // the 30 degrees.
    EXPECT_NEAR(std::atan2(turned->transform().b, turned->transform().a), std::numbers::pi / 6, 1e-9);
}

} // namespace
