// The sticker container: random and given placement over many seeded draws, the has- and no-sticker
// reports, removal by type and tag and the purge, the touch routing with its lock table, the photo's
// fitting and pinch, and the sliders bound to the touched sticker.

#include <gtest/gtest.h>

#include "editing/StickerView/StickerContainerView.h"
#include "editing/StickerView/TavikStickerView.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Random.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIWindow.h"
#include "support/LogCapture.h"
#include "support/PixelExpectations.h"
#include "support/RectExpectations.h"
#include "support/TestPaths.h"

namespace {

// Counts the container's reports, so a test can tell a report that came once from one that was
// repeated or left out.
class RecordingContainerDelegate : public StickerContainerViewDelegate {
public:
    int hasSticker = 0, noSticker = 0, emptyArea = 0;
    void stickerContainerDidChangeToHasSticker(StickerContainerView&) override { ++hasSticker; }
    void stickerContainerDidChangeToNoSticker(StickerContainerView&) override { ++noSticker; }
    void stickerContainerDidTappedEmptyArea(StickerContainerView&) override { ++emptyArea; }
};

// A pinch whose state a test sets, so the handler sees the events of a real pinch.
class ScriptedPinch : public UIPinchGestureRecognizer {
public:
    using UIGestureRecognizer::setState;
};

// Puts a 320 x 480 container in a window on a simulated phone, with a hand-driven clock and seeded
// random numbers, so placement and timing come out the same on each run.
class StickerContainerViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().resetForTesting();
        // Time moves when a test runs the loop, so delayed work such as the refit after a double
        // tap waits for runFor.
        RunLoop::main().useManualClock();
        DeviceProfile::resetForTesting();
        // A 4-inch phone: 320 x 568 points at 2x.
        DeviceProfile profile = *DeviceProfile::named("iphone4");
        // The profile is a copy, so the height changes here without touching the named entry.
        profile.pointHeight = 568;
        DeviceProfile::setCurrent(profile);
        UIApplication::sharedApplication().resetForTesting();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        Random::seed(39);
        // The window takes its size from the screen, so the device profile has to be in place
        // before this line.
        window = UIWindow::create(UIScreen::mainScreen().bounds());
        window->makeKeyAndVisible();
        container = StickerContainerView::create(CGRectMake(0, 0, 320, 480));
        window->addSubview(container);
        delegate = std::make_shared<RecordingContainerDelegate>();
        container->setDelegate(delegate);
        window->layoutIfNeeded();
    }
    // The bundle, device profile, run loop and application are shared by the whole process. Left
    // as they are, they would carry this test's settings into the next one.
    void TearDown() override {
        Bundle::mainBundle().resetForTesting();
        DeviceProfile::resetForTesting();
        RunLoop::main().resetForTesting();
        UIApplication::sharedApplication().resetForTesting();
    }

    // Attaches a red sticker whose picture fills `content`. The sticker's frame is 12 points
    // larger on each side: content at (10, 10) of 50 x 50 gives a frame at (-2, -2) of 74 x 74.
    // Points near a sticker have to be chosen with that margin in mind.
    std::shared_ptr<TavikStickerView> attachAt(CGRect content, long type = 0) {
        auto sticker = container->attachStickerImage(
            solidImage(int(content.size.width), int(content.size.height), {255, 0, 0, 255}), nullptr,
            content);
        // The type is set after attaching, so the attach itself runs with the type the sticker was
        // created with.
        sticker->setStickerViewType(type);
        return sticker;
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<StickerContainerView> container;
    std::shared_ptr<RecordingContainerDelegate> delegate;
};

TEST_F(StickerContainerViewTest, PlainCreationIsRefused) {
    LogCapture log(true);
    EXPECT_EQ(StickerContainerView::create(), nullptr);
    EXPECT_TRUE(log.hasMessage("Use initWithFrame instead...", LogFlagError));
}

TEST_F(StickerContainerViewTest, RandomPlacementStaysInsideTheBoundsOverManyDraws) {
    struct Case {
        const char* name;
        double factor;
        CGSize padding;
        // The factor makes a box from the screen: 0.3 of 320 x 568 is 96 x 170.4, and a 2:1 image
        // fits it at 96 x 48. Factor 2 gives a box larger than the image, which is then not
        // enlarged: 600 x 300 pixels at 2x are 300 x 150 points.
        CGSize content;
        // Limits for the content's origin, margin excluded. For 96 x 48 there are 320 - 96 = 224
        // and 480 - 48 = 432 places, so the last are 223 and 431. A padding height of -60 lowers
        // the last y to 371, and +60 raises the first y to 60.
        CGFloat maxX, minY, maxY;
    };
    // A 600 x 300 image in a 320 x 480 container on a 320 x 568 screen at 2x.
    const Case cases[] = {
        {"factor 0.3 fits 96 x 170.4", 0.3, CGSizeZero, CGSizeMake(96, 48), 223, 0, 431},
        {"factor 2 takes the image's points", 2, CGSizeZero, CGSizeMake(300, 150), 19, 0, 329},
        {"negative padding keeps clear of the bottom", 0.3, CGSizeMake(0, -60), CGSizeMake(96, 48), 223, 0,
         371},
        {"positive padding keeps clear of the top", 0.3, CGSizeMake(0, 60), CGSizeMake(96, 48), 223, 60, 431},
    };
    // One picture for every draw: only the placement is drawn, and each sticker is gone before the next.
    const auto image = solidImage(600, 300, {255, 0, 0, 255});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The minimum starts far above any y in the container, so the first draw replaces it.
        CGFloat seenMaxX = 0, seenMaxY = 0, seenMinY = 1e9;
        for (int i = 0; i < 400; ++i) {
            auto sticker = container->attachStickerImage(image, nullptr, c.factor, c.padding, true);
            ASSERT_NE(sticker, nullptr);
            const CGRect frame = sticker->frame();
            // Adding the 12-point margin turns the frame's origin into the content's, which is
            // what the limits describe.
            const CGFloat x = frame.origin.x + 12, y = frame.origin.y + 12;
            EXPECT_NEAR(frame.size.width, c.content.width + 24, 1e-9);
            EXPECT_NEAR(frame.size.height, c.content.height + 24, 1e-9);
            EXPECT_EQ(x, std::floor(x));
            EXPECT_GE(x, 0);
            EXPECT_LE(x, c.maxX);
            EXPECT_GE(y, c.minY);
            EXPECT_LE(y, c.maxY);
            seenMaxX = std::max(seenMaxX, x);
            seenMaxY = std::max(seenMaxY, y);
            seenMinY = std::min(seenMinY, y);
            container->removeSticker(sticker);
        }
        // The draws reach near both ends of the range.
        EXPECT_GT(seenMaxX, c.maxX * 0.9);
        // With y from 60 to 431 this asks for a draw above 393.9, and the next line for one below
        // 97.1. Either tenth of the range is missed by 400 even draws with a chance of about 0.9
        // to the power 400, so a failure points to the range and not to bad luck.
        EXPECT_GT(seenMaxY, c.minY + (c.maxY - c.minY) * 0.9);
        EXPECT_LT(seenMinY, c.minY + (c.maxY - c.minY) * 0.1);
    }
}

TEST_F(StickerContainerViewTest, GivenFramesAndUnresizedStickers) {
    LogCapture log(true);
    auto placed = container->attachStickerImage(solidImage(600, 300, {255, 0, 0, 255}), nullptr,
                                                CGRectMake(10, 10, 100, 50));
    // The given rectangle is the content, and the frame adds 12 points on each side: 10 - 12 = -2
    // and 100 + 24 = 124.
    expectRect(placed->frame(), CGRectMake(-2, -2, 124, 74));
    EXPECT_TRUE(log.contains("Custom sticker frame: ", LogFlagInfo));

    // attachSticker takes the whole frame, margins included, as the content.
    auto sticker = TavikStickerView::create(CGRectMake(0, 0, 100, 50), solidImage(100, 50, {255, 0, 0, 255}));
    ASSERT_EQ(sticker->frame().size.width, 124);
    container->attachSticker(sticker);
    // The margins are added a second time: 100 became 124 on creation and becomes 148 here, and
    // the height goes from 50 to 74 to 98.
    EXPECT_EQ(sticker->frame().size.width, 148);
    EXPECT_EQ(sticker->frame().size.height, 98);
    EXPECT_TRUE(log.contains("Random sticker frame: ", LogFlagInfo));
    EXPECT_EQ(sticker->container(), container);
}

// A report marks the change between empty and not empty. The second sticker is silent, and so is
// removing one of two.
TEST_F(StickerContainerViewTest, TheReportsComeOnceAtTheEdges) {
    auto first = attachAt(CGRectMake(10, 10, 50, 50));
    auto second = attachAt(CGRectMake(100, 100, 50, 50));
    EXPECT_EQ(delegate->hasSticker, 1);
    container->removeSticker(first);
    EXPECT_EQ(delegate->noSticker, 0);
    container->removeSticker(second);
    EXPECT_EQ(delegate->noSticker, 1);
    // The container is already empty, so this call must not report again.
    container->removeAllActiveStickers();
    EXPECT_EQ(delegate->noSticker, 1);
    attachAt(CGRectMake(10, 10, 50, 50));
    EXPECT_EQ(delegate->hasSticker, 2);
    container->removeAllActiveStickers();
    EXPECT_EQ(delegate->noSticker, 2);
    // removeAllActiveStickers also clears the list, whereas removeSticker leaves its entry there
    // until a purge.
    EXPECT_TRUE(container->stickerArray().empty());
}

TEST_F(StickerContainerViewTest, RemovalByTypeAndTag) {
    auto photo = attachAt(CGRectMake(10, 10, 40, 40), 0);
    auto text = attachAt(CGRectMake(60, 10, 40, 40), 1);
    auto otherText = attachAt(CGRectMake(110, 10, 40, 40), 1);
    auto tagged = attachAt(CGRectMake(160, 10, 40, 40), 0);
    tagged->setTag(7);
    otherText->setTag(7);

    // Tag -1 stands for any tag, so both type-1 stickers go although one of them carries tag 7.
    container->removeActiveStickers(1, -1);
    EXPECT_EQ(container->getAllActiveStickers(), (std::vector{photo, tagged}));
    // Type 2 stands for any type in this call: the sticker it removes has type 0 and is picked by
    // its tag alone.
    container->removeActiveStickers(2, 7);
    EXPECT_EQ(container->getAllActiveStickers(), (std::vector{photo}));
    // The removed stickers are gone from the list as well, not just from the view.
    EXPECT_EQ(container->stickerArray().size(), 1u);
    EXPECT_EQ(text->superview(), nullptr);
}

TEST_F(StickerContainerViewTest, ARemovedStickerCanBeAttachedAgainAtOnce) {
    LogCapture log(true);
    auto sticker = attachAt(CGRectMake(10, 10, 50, 50));
    container->removeSticker(sticker);
    EXPECT_FALSE(container->containActiveSticker(sticker));
    EXPECT_EQ(container->stickerArray().size(), 1u); // listed until a purge

    container->attachSticker(sticker, 0.3, CGSizeZero, true);
    EXPECT_FALSE(log.contains("has already attached", LogFlagError));
    EXPECT_TRUE(container->containActiveSticker(sticker));
    // The entry left over from the removal is not doubled by attaching the sticker again.
    EXPECT_EQ(container->stickerArray().size(), 1u);

    // Attaching it while it is still in the container is refused.
    container->attachSticker(sticker, 0.3, CGSizeZero, true);
    EXPECT_TRUE(log.contains("has already attached...", LogFlagError));
}

TEST_F(StickerContainerViewTest, TheDeleteButtonAsksTheContainer) {
    auto sticker = attachAt(CGRectMake(10, 10, 50, 50));
    // Called directly, in place of a tap on the button. The sticker leaves the view and the report
    // comes at once, while the list catches up later.
    sticker->onDelete();
    EXPECT_EQ(sticker->superview(), nullptr);
    EXPECT_EQ(delegate->noSticker, 1);
    // Still listed: the next hit test purges it.
    EXPECT_EQ(container->stickerArray().size(), 1u);
    container->hitTest(CGPointMake(300, 400), nullptr);
    EXPECT_TRUE(container->stickerArray().empty());
}

TEST_F(StickerContainerViewTest, TheLockTableDecidesTheAnswer) {
    struct Case {
        // A locked sticker answers null and does not hand the touch to the photo beneath it, even
        // when the photo is unlocked.
        bool lockSticker, lockPhoto;
        bool stickerAnswered,
            photoIsContainer; // on the sticker: its own answer; on bare photo: the container
        // A touch on bare photo is reported whether or not the photo is locked. A touch on a
        // locked sticker counts as empty area too, which makes 2.
        int emptyAreaReports; // after one touch on the sticker and one on bare photo
    };
    const Case cases[] = {
        {false, false, true, true, 1},
        {false, true, true, false, 1},
        {true, false, false, true, 2},
        {true, true, false, false, 2},
    };
    auto sticker = attachAt(CGRectMake(50, 50, 100, 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lockSticker " << c.lockSticker << " lockPhoto " << c.lockPhoto);
        // The rows share one delegate, so the count starts again for each.
        delegate->emptyArea = 0;
        container->setLockSticker(c.lockSticker);
        container->setLockPhoto(c.lockPhoto);
        auto onSticker = container->hitTest(CGPointMake(100, 100), nullptr);
        if (c.stickerAnswered) {
            ASSERT_NE(onSticker, nullptr);
            // The answer may be a view inside the sticker, so the test asks for a descendant,
            // which includes the sticker itself.
            EXPECT_TRUE(onSticker->isDescendantOfView(sticker.get()));
        } else {
            EXPECT_EQ(onSticker, nullptr);
        }
        // The sticker's frame ends at 162 in both directions, margin included, so this point is
        // well clear of it.
        auto onPhoto = container->hitTest(CGPointMake(250, 400), nullptr);
        EXPECT_EQ(onPhoto, c.photoIsContainer ? std::shared_ptr<UIView>(container) : nullptr);
        EXPECT_EQ(delegate->emptyArea, c.emptyAreaReports);
    }
}

TEST_F(StickerContainerViewTest, TheUpperStickerTakesTheTouchAndTheSliders) {
    auto alpha = UISlider::create(CGRectMake(0, 0, 200, 30));
    auto brush = UISlider::create(CGRectMake(0, 0, 200, 30));
    auto hue = UISlider::create(CGRectMake(0, 0, 200, 30));
    container->setAlphaSlider(alpha);
    container->setBrushSlider(brush);
    container->setColorSlider(hue);
    // The slider shows 1 - photoAlpha, so its upper end of 0.9 leaves a sticker at 0.1 and still
    // visible.
    EXPECT_FLOAT_EQ(alpha->maximumValue(), 0.9f);
    EXPECT_FLOAT_EQ(brush->minimumValue(), 10);
    EXPECT_FLOAT_EQ(hue->maximumValue(), 360);

    // Its content covers 50 to 150 and that of the upper one 100 to 200. The point (70, 70) meets
    // this sticker alone, while (130, 130) lies in both.
    auto lower = attachAt(CGRectMake(50, 50, 100, 100));
    lower->setPhotoAlpha(0.8);
    lower->setHue(40);
    auto upper = attachAt(CGRectMake(100, 100, 100, 100));
    upper->setPhotoAlpha(0.5);
    upper->setHue(120);
    upper->setBrushSize(30);
    // Bring the lower one up, then touch the overlap.
    container->hitTest(CGPointMake(70, 70), nullptr);
    EXPECT_EQ(container->getCurrentActiveSticker(), lower);
    auto answer = container->hitTest(CGPointMake(130, 130), nullptr);
    EXPECT_TRUE(answer->isDescendantOfView(lower.get()));
    // The last subview is drawn on top, so the first touch has raised this sticker above the one
    // attached after it.
    EXPECT_EQ(container->subviews().back(), lower);
    // The sliders take over the values of the touched sticker: a photoAlpha of 0.8 shows as 0.2,
    // and the hue as it is.
    EXPECT_NEAR(alpha->value(), 0.2, 1e-6);
    EXPECT_NEAR(hue->value(), 40, 1e-6);

    // A transparent sticker lets the touch through to the one below.
    lower->setPhotoAlpha(0);
    answer = container->hitTest(CGPointMake(130, 130), nullptr);
    EXPECT_TRUE(answer->isDescendantOfView(upper.get()));
    EXPECT_NEAR(alpha->value(), 0.5, 1e-6);
    EXPECT_NEAR(hue->value(), 120, 1e-6);
    EXPECT_NEAR(brush->value(), 30, 1e-6);

    // Moving a slider changes the touched sticker.
    alpha->setValue(0.25f);
    // Setting a value in code sends no event, so the test sends the one a finger would cause.
    alpha->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_NEAR(upper->photoAlpha(), 0.75, 1e-6);
    hue->setValue(200);
    hue->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_NEAR(upper->hue(), 200, 1e-6);
}

TEST_F(StickerContainerViewTest, HoldingTheBrushSliderLocksTheStickersAndShowsThePreview) {
    auto brush = UISlider::create(CGRectMake(0, 0, 200, 30));
    container->setBrushSlider(brush);
    auto sticker = attachAt(CGRectMake(50, 50, 100, 100));
    brush->sendActionsForControlEvents(UIControlEventTouchDown);
    // The lock keeps a touch on the container from reaching a sticker while the slider is held.
    EXPECT_TRUE(container->lockSticker());
    ASSERT_NE(container->circleLayer(), nullptr);
    brush->setValue(30);
    brush->sendActionsForControlEvents(UIControlEventValueChanged);
    // The lock stops touches, not the slider: the current sticker still gets the new size. That
    // size is a diameter, so 30 draws a circle of radius 15.
    EXPECT_NEAR(sticker->brushSize(), 30, 1e-6);
    // A circle of radius 15 round the container's centre.
    expectRect(CGPathGetPathBoundingBox(container->circleLayer()->path()),
               CGRectMake(160 - 15, 240 - 15, 30, 30), 1e-3);
    EXPECT_EQ(container->circleLayer()->strokeColor(), UIColor::redColor());
    EXPECT_EQ(container->hitTest(CGPointMake(100, 100), nullptr), nullptr);

    // The finger may leave the slider before it lifts, and that ending has to undo the lock and
    // the preview too.
    brush->sendActionsForControlEvents(UIControlEventTouchUpOutside);
    EXPECT_FALSE(container->lockSticker());
    EXPECT_EQ(container->circleLayer(), nullptr);
    // The circle must leave the layer tree, not just the container's pointer to it.
    EXPECT_TRUE(container->layer().sublayers().empty());
}

TEST_F(StickerContainerViewTest, ThePhotoFitsTheSavedFrameAndPinchesInSteps) {
    container->setFrame(CGRectMake(10, 20, 300, 300));
    container->setImage(solidImage(400, 300, {255, 0, 0, 255}));
    // 400 x 300 fits a 300-point square at 300 x 225, and half of the 75 points left over moves
    // the top from 20 to 57.5.
    expectRect(container->frame(), CGRectMake(10, 57.5, 300, 225));
    // The full square is kept, so a later refit starts from it and not from the already fitted
    // frame.
    expectRect(container->savedFrame(), CGRectMake(10, 20, 300, 300));

    auto pinchRecognizer = std::make_shared<ScriptedPinch>();
    ScriptedPinch& pinch = *pinchRecognizer;
    pinch.setState(UIGestureRecognizerState::Began);
    pinch.setScale(1.1);
    container->scaleHandler(&pinch);
    EXPECT_NEAR(container->transform().a, 1.1, 1e-9);
    pinch.setState(UIGestureRecognizerState::Changed);
    pinch.setScale(1.2);
    container->scaleHandler(&pinch);
    // Each event multiplies the transform by 1 plus the change in scale since the last one: 1.1 *
    // (1 + 1.2 - 1.1) = 1.21. Taking the recognizer's scale as it is would give 1.2.
    EXPECT_NEAR(container->transform().a, 1.21, 1e-9);
    EXPECT_NEAR(container->transform().d, 1.21, 1e-9);
    pinch.setState(UIGestureRecognizerState::Ended);
    container->scaleHandler(&pinch);
    // Back to 1, so the next pinch measures its change from the start and not from where this one
    // ended.
    EXPECT_EQ(container->lastScale(), 1);

    // A double tap (when enabled) refits the photo.
    container->setDoubleTapToRepositionEnabled(true);
    // The recognizer is null here, so the handler has to manage without one.
    container->doubleTapHandler(nullptr);
    RunLoop::main().runFor(0.1);
    EXPECT_NEAR(container->transform().a, 1, 1e-9);
    expectRect(container->frame(), CGRectMake(10, 57.5, 300, 225));
}

TEST_F(StickerContainerViewTest, SortingKeepsTheOrderOfEqualKeys) {
    auto a = attachAt(CGRectMake(10, 10, 40, 40));
    auto b = attachAt(CGRectMake(60, 10, 40, 40));
    auto c = attachAt(CGRectMake(110, 10, 40, 40));
    a->setSortKey(5);
    b->setSortKey(1);
    c->setSortKey(1);
    container->sortStickers();
    // b and c share key 1 and keep the order they were attached in, and a moves behind them with
    // key 5.
    EXPECT_EQ(container->stickerArray(), (std::vector{b, c, a}));
    EXPECT_EQ(container->subviews().back(), a);
    // Sorting rearranges the subviews as well, and the photo's view has to stay at the bottom or
    // it would cover the stickers.
    EXPECT_EQ(container->subviews().front(), container->imageView());
}

TEST_F(StickerContainerViewTest, EraseModeAndHidingApplyToThePresentStickers) {
    LogCapture log(true);
    auto photo = attachAt(CGRectMake(10, 10, 40, 40), 0);
    auto text = attachAt(CGRectMake(60, 10, 40, 40), 1);
    container->switchToEraseMode(true);
    auto later = attachAt(CGRectMake(110, 10, 40, 40));
    EXPECT_TRUE(photo->switchToEraseMode());
    // A sticker attached afterwards does not take on erase mode, although the container still says
    // it is in it.
    EXPECT_FALSE(later->switchToEraseMode());
    EXPECT_TRUE(container->inEraseMode());

    container->hideSticker(1, true);
    EXPECT_TRUE(text->isHidden());
    EXPECT_FALSE(photo->isHidden());
    // 2 matches only type-2 stickers here.
    container->hideSticker(2, true);
    // Unlike in removeActiveStickers, type 2 is no wildcard here, so the type-0 sticker stays
    // visible.
    EXPECT_FALSE(photo->isHidden());

    container->addSubview(UIView::create(CGRectMake(0, 0, 10, 10)));
    EXPECT_TRUE(log.hasMessage("You add non TavikStickerView to container...", LogFlagError));
}

} // namespace
