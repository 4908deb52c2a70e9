// The sticker's touchable hint: the wait, the pulses and their looks, and that stopping it (by call,
// removal or the sticker's end) leaves no timer or animation behind; and the hint as drawn mid-pulse.

#include <gtest/gtest.h>

#include "StickerOnCardTestSupport.h"
#include "editing/StickerView/TavikStickerView.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIWindow.h"
#include "support/GoldenImage.h"
#include "support/TestPaths.h"

namespace {

class TavikStickerHintTest : public stickertest::StickerOnCardTest {
protected:
    void SetUp() override {
        StickerOnCardTest::SetUp();
        timersBefore = RunLoop::main().scheduledTimerCount();
    }

    bool anythingRunning() const {
        return sticker->isShowingTouchable() || sticker->touchableTipView()->layer().hasAnimations() ||
               sticker->tipLayer()->hasAnimations() || RunLoop::main().scheduledTimerCount() != timersBefore;
    }
    bool hintShown() const {
        return !sticker->touchableTipView()->isHidden() || !sticker->tipLayer()->isHidden();
    }

    std::size_t timersBefore = 0;
};

TEST_F(TavikStickerHintTest, WaitsASecondThenPulsesEveryHalfSecondWithItsLooks) {
    const auto& frameView = sticker->touchableTipView();
    ASSERT_TRUE(frameView->image());
    EXPECT_TRUE(frameView->image()->isResizable());
    EXPECT_EQ(frameView->image()->capInsets(), UIEdgeInsetsMake(13, 13, 13, 13));
    EXPECT_EQ(frameView->image()->resizingMode(), UIImageResizingMode::Stretch);
    EXPECT_EQ(frameView->frame(), sticker->bounds());
    const auto& outline = sticker->tipLayer();
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->lineDashPattern(), (std::vector<CGFloat>{5, 3}));
    EXPECT_EQ(outline->lineWidth(), 2);
    EXPECT_EQ(outline->strokeColor(), UIColor(249 / 255.0, 198 / 255.0, 49 / 255.0, 1));
    // In the sticker's layer, just under the frame view.
    EXPECT_EQ(outline->superlayer(), &sticker->layer());
    EXPECT_EQ(outline->belowView(), frameView);
    EXPECT_FALSE(hintShown());

    sticker->startShowTouchable();
    RunLoop::main().runFor(1.4);
    EXPECT_FALSE(hintShown()); // waiting, then the first tick of the 0.5 s timer is still ahead
    EXPECT_FALSE(frameView->layer().hasAnimations());
    RunLoop::main().runFor(0.11);
    EXPECT_TRUE(hintShown());
    EXPECT_TRUE(frameView->layer().animationForKey("showTouchable"));
    EXPECT_TRUE(outline->animationForKey("showTouchableLine"));
    const CGSize size = sticker->bounds().size;
    EXPECT_EQ(outline->path(), CGPathCreateWithRect(CGRectMake(2, 2, size.width - 4, size.height - 4)));

    // Each pulse (two round trips of the default 0.25 s) is replaced by the next one half a second later.
    RunLoop::main().runFor(1.0);
    EXPECT_TRUE(sticker->isShowingTouchable());
    EXPECT_TRUE(frameView->layer().animationForKey("showTouchable"));
}

TEST_F(TavikStickerHintTest, EveryWayOfStoppingLeavesNothingRunning) {
    struct Case {
        const char* name;
        double startedFor; // seconds of hint before it is stopped
        bool byRemoval;
    };
    const Case cases[] = {
        {"stopped while waiting", 0.5, false},
        {"stopped while pulsing", 2.2, false},
        {"removed while pulsing", 2.2, true},
        {"removed while waiting", 0.3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        card->addSubview(sticker);
        sticker->startShowTouchable();
        RunLoop::main().runFor(c.startedFor);
        if (c.byRemoval)
            sticker->removeFromSuperview();
        else
            sticker->stopShowTouchable();
        EXPECT_FALSE(anythingRunning());
        RunLoop::main().runFor(3);
        EXPECT_FALSE(hintShown());
        EXPECT_FALSE(anythingRunning());
    }
}

TEST_F(TavikStickerHintTest, StartingAgainRestartsTheWaitAndAStickerThatGoesLeavesNoTimer) {
    sticker->startShowTouchable();
    RunLoop::main().runFor(0.9);
    sticker->startShowTouchable();
    RunLoop::main().runFor(0.9);
    EXPECT_FALSE(hintShown()); // 1.8 s after the first start, but only 0.9 s after the second
    RunLoop::main().runFor(0.7);
    EXPECT_TRUE(hintShown());

    sticker->removeFromSuperview();
    sticker->startShowTouchable(); // a sticker out of any view can still be asked; it then goes away
    sticker.reset();
    EXPECT_EQ(RunLoop::main().scheduledTimerCount(), timersBefore);
}

TEST_F(TavikStickerHintTest, MidPulseGolden) {
    sticker->startShowTouchable();
    // The first pulse starts 1.5 s in; 0.125 s later the frame and the outline are half-way in.
    RunLoop::main().runFor(1.5 + 0.125);
    ASSERT_TRUE(hintShown());
    EXPECT_TRUE(matchesGoldenImage(card->renderToImage(1), "sticker-hint-mid-pulse"));
}

} // namespace
