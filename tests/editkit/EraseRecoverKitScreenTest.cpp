// The "eraserecover" screen of `editkit` fed a whole edit before it draws again, as touches reach a screen
// still being set up on a loaded machine: the saved picture must be the one a quiet run saves.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "EditKitTestSupport.h"
#include "EraseRecoverKitScreen.h"
#include "platform/graphics/UIImage.h"
#include "support/PixelExpectations.h"

namespace {

class EraseRecoverKitScreenTest : public editkittest::EditKitHostTest {
protected:
    // Launches the screen on the iPhone 6 Plus and, with no frame drawn after the first, or with a frame
    // after each step as on a quiet machine: erases twice, recovers over the first stroke, undoes that and
    // saves. Null where nothing can be drawn with.
    std::shared_ptr<UIImage> editAndSave(bool framesBetween) {
        driver.reset();
        EditKitAppDelegate::setScreen("eraserecover", {});
        HostTestDriver::Options options;
        options.device = "iphone6plus";
        driver = HostTestDriver::launch(EditKitAppDelegate::hostApp(), options);
        if (!driver) return nullptr;
        auto screen = std::dynamic_pointer_cast<EraseRecoverKitScreen>(shownScreen());
        if (!screen) {
            ADD_FAILURE() << "the screen is not shown";
            return nullptr;
        }
        auto after = [&] {
            if (!framesBetween) return;
            driver->step(0.1);
            driver->screenshot();
        };
        auto stroke = [&](std::vector<CGPoint> points) {
            driver->touch(UITouchPhase::Began, points.front());
            for (std::size_t i = 1; i < points.size(); ++i)
                driver->touch(UITouchPhase::Moved, points[i]);
            driver->touch(UITouchPhase::Ended, points.back());
            after();
        };
        auto tap = [&](CGFloat x) {
            driver->touch(UITouchPhase::Began, {x, 652});
            driver->touch(UITouchPhase::Ended, {x, 652});
            after();
        };
        stroke({{100, 200}, {150, 210}, {200, 220}, {250, 230}});
        stroke({{100, 350}, {150, 350}, {200, 350}, {250, 350}});
        tap(127); // Recover
        stroke({{100, 200}, {200, 220}, {250, 230}});
        tap(207); // Undo
        return screen->save();
    }
};

} // namespace

TEST_F(EraseRecoverKitScreenTest, AnEditBeforeTheScreenDrawsAgainSavesWhatAQuietRunSaves) {
    auto quiet = editAndSave(true);
    if (!driver) GTEST_SKIP() << "no OpenGL ES";
    auto rushed = editAndSave(false);
    ASSERT_TRUE(quiet);
    ASSERT_TRUE(rushed);
    // The photo, 3:4, fills the 414-point width from y = 72 on the screen; saved at two pixels a point.
    ASSERT_EQ(quiet->pixelWidth(), 828);
    ASSERT_EQ(rushed->pixelWidth(), quiet->pixelWidth());
    ASSERT_EQ(rushed->pixelHeight(), quiet->pixelHeight());
    for (const auto& saved : {quiet, rushed}) {
        EXPECT_EQ(pixelAt(saved, 350, 2 * (215 - 72))[3], 0) << "the first erase stroke";
        EXPECT_EQ(pixelAt(saved, 350, 2 * (350 - 72))[3], 0) << "the second erase stroke";
        EXPECT_EQ(pixelAt(saved, 350, 2 * (290 - 72))[3], 255) << "the photo between them";
    }
    const auto& a = quiet->pixels();
    const auto& b = rushed->pixels();
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); i += 4)
        differing += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3];
    EXPECT_EQ(differing, 0u);
}
