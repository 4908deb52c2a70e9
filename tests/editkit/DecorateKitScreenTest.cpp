// editkit's decorate canvas driven headless as a user would: two fingers zoom and turn a photo in its cell,
// one finger drags another against the canvas's edge, and the canvas reports what happened; on every device
// profile the cells lie below the Back button.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

#include "DecorateKitScreen.h"
#include "EditKitTestSupport.h"
#include "ads/TavikAD.h"
#include "appshell/AppShellTestSupport.h"
#include "editing/GridView/Internal/PSDecoratePhotoController.h"
#include "editing/GridView/Internal/SNSPhotoEditControl.h"
#include "platform/core/Bundle.h"
#include "platform/host/Host.h"
#include "platform/host/HostTestDriver.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIButton.h"
#include "support/HostDriving.h"
#include "support/LogCapture.h"

namespace {

class DecorateKitScreenTest : public editkittest::EditKitHostTest {
protected:
    // False (the test skips) where nothing can be drawn with.
    bool launch() {
        if (!EditKitHostTest::launch("decorate")) return false;
        screen = std::dynamic_pointer_cast<DecorateKitScreen>(shownScreen());
        return screen != nullptr;
    }
    CGPoint centreOf(const GridView& cell) const {
        return cell.convertPointToWindow(
            CGPointMake(cell.bounds().size.width / 2, cell.bounds().size.height / 2));
    }
    // Two fingers about `centre`, `from` apart at angle 0, moved to `to` apart turned by `turn`; still down.
    void twoFingers(CGPoint centre, CGFloat from, CGFloat to, CGFloat turn) {
        const auto at = [&](CGFloat span, CGFloat angle, int side) {
            return CGPointMake(centre.x + side * span / 2 * std::cos(angle),
                               centre.y + side * span / 2 * std::sin(angle));
        };
        driver->touches(
            {{0, UITouchPhase::Began, at(from, 0, 1)}, {1, UITouchPhase::Began, at(from, 0, -1)}});
        for (int i = 1; i <= 12; ++i) {
            driver->step(1.0 / 60);
            const CGFloat span = from + (to - from) * i / 12, angle = turn * i / 12;
            driver->touches({{0, UITouchPhase::Moved, at(span, angle, 1)},
                             {1, UITouchPhase::Moved, at(span, angle, -1)}});
        }
        driver->step(1.0 / 60);
    }

    LogCapture log{true};
    std::shared_ptr<DecorateKitScreen> screen;
};

// A device profile and where the canvas settles on it, in window points.
struct Profile {
    const char* device;
    CGRect canvas;
    friend void PrintTo(const Profile& p, std::ostream* out) { *out << p.device; }
};

// The 568-point layout scaled to the screen (top 70, height 426); an iPhone 4-class phone keeps the 426-point
// canvas, resting on the screen's bottom under the Back button's strip.
const Profile kProfiles[] = {
    {"iphone6plus", CGRectMake(0, 70.0 * 736 / 568, 414, 426.0 * 736 / 568)},
    {"ipad", CGRectMake(0, 70.0 * 1024 / 568, 768, 426.0 * 1024 / 568)},
    {"iphone4", CGRectMake(0, 480 - 426, 320, 426)},
};

class DecorateKitScreenProfileTest : public DecorateKitScreenTest,
                                     public testing::WithParamInterface<Profile> {};

TEST_P(DecorateKitScreenProfileTest, TheCellsLieBelowTheBackButtonAndInsideTheScreen) {
    if (!EditKitHostTest::launch("decorate", GetParam().device)) GTEST_SKIP() << "no OpenGL ES";
    screen = std::dynamic_pointer_cast<DecorateKitScreen>(shownScreen());
    ASSERT_TRUE(screen);
    std::shared_ptr<UIButton> back;
    for (const auto& subview : screen->view()->subviews())
        if (auto button = std::dynamic_pointer_cast<UIButton>(subview);
            button && button->currentTitle() == "Back")
            back = button;
    ASSERT_TRUE(back);
    const CGRect backFrame = back->convertRectToView(back->bounds(), nullptr);
    const CGRect screenFrame = screen->view()->convertRectToView(screen->view()->bounds(), nullptr);

    const auto& container = *screen->container();
    const CGRect canvas = container.convertRectToView(container.bounds(), nullptr);
    EXPECT_NEAR(CGRectGetMinX(canvas), CGRectGetMinX(GetParam().canvas), 1e-6);
    EXPECT_NEAR(CGRectGetMinY(canvas), CGRectGetMinY(GetParam().canvas), 1e-6);
    EXPECT_NEAR(canvas.size.width, GetParam().canvas.size.width, 1e-6);
    EXPECT_NEAR(canvas.size.height, GetParam().canvas.size.height, 1e-6);
    ASSERT_EQ(screen->cells().size(), 3u);
    for (const auto& cell : screen->cells()) {
        const CGRect frame = cell->convertRectToView(cell->bounds(), nullptr);
        SCOPED_TRACE(testing::Message()
                     << "cell " << NSStringFromCGRect(frame) << ", Back " << NSStringFromCGRect(backFrame));
        EXPECT_GE(CGRectGetMinY(frame), CGRectGetMaxY(backFrame));
        EXPECT_TRUE(CGRectContainsRect(screenFrame, frame));
    }
    hostdriving::snapshot(*driver, std::string("editkit-decorate-") + GetParam().device);
}

INSTANTIATE_TEST_SUITE_P(Profiles, DecorateKitScreenProfileTest, testing::ValuesIn(kProfiles),
                         [](const auto& info) { return std::string(info.param.device); });

TEST_F(DecorateKitScreenTest, TwoFingersZoomAndTurnAPhotoWithTheGridShownMeanwhile) {
    if (!launch()) GTEST_SKIP() << "no OpenGL ES";
    ASSERT_EQ(screen->cells().size(), 3u);
    auto& cell = *screen->cells()[1];
    const CGSize before = cell.photoSizeInCanvas();
    twoFingers(centreOf(cell), 60, 120, 0.5);
    EXPECT_TRUE(cell.photoController()->isEditing());
    EXPECT_FALSE(cell.frameView()->auxiliaryLayer()->isHidden());
    hostdriving::snapshot(*driver, "editkit-decorate-pinch");
    const CGPoint centre = centreOf(cell);
    driver->touches({{0, UITouchPhase::Ended, centre}, {1, UITouchPhase::Ended, centre}});
    driver->step(0.5);

    EXPECT_GT(cell.photoSizeInCanvas().width, before.width * 1.5);
    EXPECT_GT(cell.rotationOfPhoto(), 0.3);
    EXPECT_FALSE(cell.photoController()->isEditing());
    EXPECT_TRUE(cell.frameView()->auxiliaryLayer()->isHidden());
    EXPECT_TRUE(log.contains("editkit: cell 1 started editing", LogFlagInfo));
    EXPECT_TRUE(log.contains("editkit: cell 1 ended editing", LogFlagInfo));
}

TEST_F(DecorateKitScreenTest, ADraggedPhotoSnapsToTheCanvasEdgeAndATapIsReported) {
    if (!launch()) GTEST_SKIP() << "no OpenGL ES";
    auto& cell = *screen->cells()[2];
    const CGPoint start = centreOf(cell);
    const CGFloat photoHalfWidth = cell.photoSizeInCanvas().width / 2;
    // The photo is as wide as the cell: dragging it 3 points left leaves the left edges within reach.
    driver->touch(UITouchPhase::Began, start);
    for (int i = 1; i <= 10; ++i) {
        driver->step(1.0 / 60);
        driver->touch(UITouchPhase::Moved, CGPointMake(start.x - 3 - 2 * (10 - i), start.y + 20));
    }
    driver->step(1.0 / 60);
    EXPECT_NEAR(cell.photoCenterInCanvas().x, photoHalfWidth, 1e-6);
    EXPECT_FALSE(cell.frameView()->highlightedBordeLayer()->isHidden());
    driver->touch(UITouchPhase::Ended, CGPointMake(start.x - 3, start.y + 20));
    driver->step(0.5);
    EXPECT_TRUE(log.contains("editkit: cell 2 was tapped", LogFlagInfo));
}

} // namespace
