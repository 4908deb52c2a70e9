// editkit's sticker-erase screen driven headless as a user would: mustaches from the strip, one moved and
// pinched, erased, faded and recoloured, a camera sticker through the crop screen, all removed, one more,
// done; and the two pictures of the screen kept as goldens. Also the photo itself moved and pinched far
// past the head bar and the strip, which stay in sight and answering.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "AppBackKey.h"
#include "EditKitTestSupport.h"
#include "StickerEraseKitScreen.h"
#include "editing/Picker/TavikPECropViewController.h"
#include "editing/StickerErase/StickerEraseViewController.h"
#include "editing/StickerView/StickerContainerView.h"
#include "editing/StickerView/TavikStickerView.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Random.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICameraContainerController.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "support/GoldenImage.h"
#include "support/HostDriving.h"
#include "support/LogCapture.h"
#include "support/PixelExpectations.h"

namespace {

class StickerEraseKitScreenTest : public editkittest::EditKitHostTest {
protected:
    bool open() {
        Random::seed(39);
        if (!launch("sticker-erase")) return false;
        kit = std::dynamic_pointer_cast<StickerEraseKitScreen>(findKit());
        screen = std::dynamic_pointer_cast<StickerEraseViewController>(shownScreen());
        return kit && screen;
    }
    std::shared_ptr<UIViewController> findKit() {
        for (const auto& controller : TavikAD::sharedInstance()->viewControllers())
            if (std::dynamic_pointer_cast<StickerEraseKitScreen>(controller)) return controller;
        return nullptr;
    }
    static CGPoint centreInWindow(const UIView& view) {
        // The centre in the superview, so a scroll view's own offset does not count.
        return view.superview()->convertPointToWindow(view.center());
    }
    // The strip dragged (as a finger would) until the button is well inside the screen, then tapped.
    void tapStrip(long tag) {
        const CGFloat width = screen->view()->bounds().size.width;
        const CGPoint strip = centreInWindow(*screen->scrollView());
        for (int tries = 0; tries < 6; ++tries) {
            const CGFloat x = centreInWindow(*screen->stickerButton(tag)).x;
            if (x > 50 && x < width - 50) break;
            const CGFloat dx = std::clamp(width / 2 - x, -200.0, 200.0);
            driver->drag(CGPointMake(strip.x - dx / 2, strip.y), CGPointMake(strip.x + dx / 2, strip.y));
            driver->step(2);
        }
        driver->tap(centreInWindow(*screen->stickerButton(tag)));
        driver->step(0.5);
    }
    void tapButton(const std::shared_ptr<UIButton>& button) {
        driver->tap(centreInWindow(*button));
        driver->step(0.5);
    }
    // The slider's thumb dragged from its place to the value, the finger still down when `hold`.
    void dragSlider(UISlider& slider, float value, bool hold = false) {
        const CGFloat travel = slider.bounds().size.width - UISlider::kThumbSize;
        const auto at = [&](float v) {
            const CGFloat x = UISlider::kThumbSize / 2 + travel * (v - slider.minimumValue()) /
                                                             (slider.maximumValue() - slider.minimumValue());
            return slider.convertPointToWindow(CGPointMake(x, slider.bounds().size.height / 2));
        };
        const CGPoint from = at(slider.value()), to = at(value);
        driver->touch(UITouchPhase::Began, from);
        for (int i = 1; i <= 8; ++i) {
            driver->step(1.0 / 60);
            driver->touch(UITouchPhase::Moved,
                          CGPointMake(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8));
        }
        driver->step(1.0 / 60);
        if (hold) return;
        driver->touch(UITouchPhase::Ended, to);
        driver->step(0.5);
    }

    std::shared_ptr<StickerEraseKitScreen> kit;
    std::shared_ptr<StickerEraseViewController> screen;
    std::string photoFolder;
};

TEST_F(StickerEraseKitScreenTest, DecorateEraseFadeRecolourRemoveAllAndGiveThePhotoBack) {
    // The camera's "capture" is the newest photo of the library folder.
    photoFolder = root + "/photos";
    ASSERT_TRUE(FileSystem::createDirectories(photoFolder));
    std::filesystem::copy_file(std::string(TAVIK_BUNDLE_DIR) + "/editkit-sample.jpg",
                               photoFolder + "/shot.jpg");
    UIImagePickerController::setLibraryFolder(photoFolder);
    UIImagePickerController::setAuthorizationStatus(UIPhotoAuthorizationStatus::Authorized);
    ADConfigInfo::sharedInstance().setInterstitialModulo(1000);
    if (!open()) GTEST_SKIP() << "no OpenGL ES";
    LogCapture log(true);
    auto container = kit->container();
    const CGRect homeFrame = container->frame();
    long stripTaps = 0;

    // Three mustaches from the strip, the last after scrolling it.
    for (long tag : {2, 3, 9}) {
        tapStrip(tag);
        ++stripTaps;
    }
    EXPECT_GT(screen->scrollView()->contentOffset().x, 100);
    ASSERT_EQ(container->activeStickersNum(), 3);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "sticker-erase-three-stickers"));

    // Move the topmost one and pinch it.
    auto sticker = container->getCurrentActiveSticker();
    const CGPoint start = centreInWindow(*sticker);
    const CGPoint centreBefore = sticker->center();
    driver->drag(start, CGPointMake(start.x + 30, start.y + 20));
    driver->step(0.5);
    EXPECT_NEAR(sticker->center().x - centreBefore.x, 30, 2);
    const CGFloat widthBefore = sticker->bounds().size.width;
    const CGPoint middle = centreInWindow(*sticker);
    driver->drag({{CGPointMake(middle.x - 20, middle.y), CGPointMake(middle.x - 45, middle.y)},
                  {CGPointMake(middle.x + 20, middle.y), CGPointMake(middle.x + 45, middle.y)}});
    driver->step(0.5);
    EXPECT_GT(sticker->bounds().size.width * sticker->transform().a, widthBefore);

    // Erase: two strokes across it, one undone.
    tapButton(screen->eraseButton());
    ASSERT_EQ(screen->selectedButton(), screen->eraseButton());
    EXPECT_TRUE(sticker->switchToEraseMode());
    for (CGFloat dy : {-6.0, 6.0}) {
        const CGPoint c = centreInWindow(*sticker);
        driver->drag(CGPointMake(c.x - 40, c.y + dy), CGPointMake(c.x + 40, c.y + dy));
        driver->step(0.2);
    }
    EXPECT_EQ(sticker->pathCount(), 2);
    sticker->backward();
    EXPECT_EQ(sticker->currentPathCount(), 1);
    tapButton(screen->eraseButton());

    // Transparency, then hue, each on its slider.
    tapButton(screen->alphaButton());
    dragSlider(*screen->alphaSlider(), 0.45f);
    EXPECT_NEAR(sticker->photoAlpha(), 0.55, 0.03);
    tapButton(screen->colorButton());
    EXPECT_EQ(screen->alphaSlider()->alpha(), 0);
    dragSlider(*screen->colorSlider(), 200, true);
    EXPECT_TRUE(screen->colorSlider()->isPopUpShown());
    EXPECT_EQ(screen->colorSlider()->popUpView()->text(),
              "😎 " + std::to_string(long(screen->colorSlider()->value())) + " 😎");
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "sticker-erase-hue-pop-up"));
    driver->touch(UITouchPhase::Ended, screen->colorSlider()->convertPointToWindow(CGPointMake(0, 0)));
    driver->step(0.5);
    EXPECT_NEAR(sticker->hue(), screen->colorSlider()->value(), 1e-3);
    tapButton(screen->colorButton());
    EXPECT_EQ(screen->scrollView()->alpha(), 1);

    // A camera sticker: the camera, then the crop screen; both go once it is cropped.
    tapStrip(1);
    ++stripTaps;
    driver->step(1);
    auto cameraScreen = std::dynamic_pointer_cast<UICameraContainerController>(shownScreen());
    ASSERT_NE(cameraScreen, nullptr);
    ASSERT_TRUE(cameraScreen->camera()->takePicture());
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return std::dynamic_pointer_cast<TavikPECropViewController>(shownScreen()) != nullptr; }, 60));
    driver->step(1);
    std::dynamic_pointer_cast<TavikPECropViewController>(shownScreen())->done();
    driver->step(1);
    EXPECT_EQ(shownScreen(), screen);
    EXPECT_EQ(container->activeStickersNum(), 4);

    // Remove all, after the question.
    tapStrip(0);
    ++stripTaps;
    auto alerts = UIAlertView::shownForTesting();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back()->title(), "Remove all mustaches?");
    EXPECT_EQ(alerts.back()->buttonTitleAtIndex(alerts.back()->firstOtherButtonIndex()), "Yes!");
    alerts.back()->tapButtonAtIndex(alerts.back()->firstOtherButtonIndex());
    driver->step(0.5);
    EXPECT_EQ(container->activeStickersNum(), 0);
    EXPECT_FALSE(screen->eraseButton()->isUserInteractionEnabled());

    // One more, then done: the container goes home and the host hears it.
    tapStrip(13);
    ++stripTaps;
    tapButton(screen->doneButton());
    driver->step(1);
    EXPECT_TRUE(log.contains("editkit: sticker-erase finished with 1 stickers", LogFlagInfo));
    EXPECT_EQ(container->superview(), kit->clipView());
    EXPECT_TRUE(CGRectEqualToRect(container->frame(), homeFrame));
    EXPECT_EQ(shownScreen(), kit);
    EXPECT_EQ(TavikAD::sharedInstance()->moduloInterstitialHitCount(), stripTaps);
}

TEST_F(StickerEraseKitScreenTest, APhotoPinchedPastTheBarsLeavesTheTickTheStripAndDecorateAnswering) {
    ADConfigInfo::sharedInstance().setInterstitialModulo(1000);
    if (!open()) GTEST_SKIP() << "no OpenGL ES";
    LogCapture log(true);
    auto container = kit->container();
    const CGRect homeFrame = container->frame();
    const CGRect band = screen->stickerContainerClipView()->frame();
    const CGPoint tick = centreInWindow(*screen->doneButton());
    ASSERT_LT(tick.y, CGRectGetMinY(band));
    ASSERT_GT(centreInWindow(*screen->scrollView()).y, CGRectGetMaxY(band));

    // One finger on the photo, away from any sticker, drags it up; two then pinch it to about four times
    // its size, far over the head bar and the strip.
    const CGPoint middle = centreInWindow(*container);
    driver->drag(middle, CGPointMake(middle.x, middle.y - 120));
    driver->step(0.5);
    const CGPoint moved = centreInWindow(*container);
    EXPECT_NEAR(moved.y, middle.y - 120, 3);
    driver->drag({{CGPointMake(moved.x - 30, moved.y), CGPointMake(moved.x - 170, moved.y)},
                  {CGPointMake(moved.x + 30, moved.y), CGPointMake(moved.x + 170, moved.y)}});
    driver->step(0.5);
    const CGRect pinched = container->frame();
    ASSERT_LT(CGRectGetMinY(pinched), 0);
    ASSERT_GT(CGRectGetMaxY(pinched), screen->view()->bounds().size.height);

    // The strip still adds a mustache, and the tick still finishes.
    tapStrip(2);
    EXPECT_EQ(container->activeStickersNum(), 1);
    tapButton(screen->doneButton());
    driver->step(1);
    EXPECT_TRUE(log.contains("editkit: sticker-erase finished with 1 stickers", LogFlagInfo));
    ASSERT_EQ(shownScreen(), kit);
    EXPECT_EQ(container->superview(), kit->clipView());
    EXPECT_FALSE(CGRectEqualToRect(container->frame(), homeFrame));

    // The photo given back as large stays under "Decorate", which opens the screen again.
    driver->tap(CGPointMake(kit->view()->bounds().size.width / 2, kit->view()->bounds().size.height - 44));
    driver->step(1);
    auto again = std::dynamic_pointer_cast<StickerEraseViewController>(shownScreen());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, screen);
    EXPECT_EQ(container->superview(), again->stickerContainerClipView());
}

// The back key (Esc) on the screen gives the photo back as the tick does, stickers as they are, but without
// the finish report: the host shows its photo again, not an empty band, and "Decorate" borrows it again.
TEST_F(StickerEraseKitScreenTest, TheBackKeyGivesThePhotoBackWithoutFinishing) {
    ADConfigInfo::sharedInstance().setInterstitialModulo(1000);
    if (!open()) GTEST_SKIP() << "no OpenGL ES";
    LogCapture log(true);
    auto container = kit->container();
    const CGRect homeFrame = container->frame();
    tapStrip(2);
    ASSERT_EQ(container->activeStickersNum(), 1);
    ASSERT_EQ(container->superview(), screen->stickerContainerClipView());

    EXPECT_TRUE(AppBackKey::press());
    driver->step(1);
    ASSERT_EQ(shownScreen(), kit);
    EXPECT_EQ(container->superview(), kit->clipView());
    EXPECT_TRUE(CGRectEqualToRect(container->frame(), homeFrame));
    EXPECT_EQ(container->activeStickersNum(), 1);
    EXPECT_FALSE(log.contains("editkit: sticker-erase finished with 1 stickers", LogFlagInfo));
    // The photo, not the host's dark grey, in the middle of the band.
    const CGRect band = kit->clipView()->frame();
    const auto shot = driver->screenshot();
    ASSERT_TRUE(shot);
    const double scale = double(shot->pixelWidth()) / kit->view()->bounds().size.width;
    const PixelRGBA middle =
        pixelAt(shot, int(CGRectGetMidX(band) * scale), int(CGRectGetMidY(band) * scale));
    const int grey = 38; // the host's background, white 0.15
    EXPECT_GT(std::abs(middle[0] - grey) + std::abs(middle[1] - grey) + std::abs(middle[2] - grey), 60);

    driver->tap(CGPointMake(kit->view()->bounds().size.width / 2, kit->view()->bounds().size.height - 44));
    driver->step(1);
    auto again = std::dynamic_pointer_cast<StickerEraseViewController>(shownScreen());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(container->superview(), again->stickerContainerClipView());
}

} // namespace
