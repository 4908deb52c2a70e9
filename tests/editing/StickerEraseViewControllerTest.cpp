// The sticker-erase screen: the strip built from the sticker count, the stickers behind its buttons, the
// three modes with their sliders and pop-up texts, the remembered strip button and offset, and the
// container borrowed from a host screen and given back in place.

#include "appshell/AppShellTestSupport.h"

#include "editing/StickerErase/StickerEraseViewController.h"
#include "editing/StickerView/StickerContainerView.h"
#include "editing/StickerView/TavikStickerView.h"
#include "foundation/UIView+Tavik.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

using namespace appshelltest;

namespace {

// A minimal app whose first controller is a plain one. Its view plays the host screen that lends
// out the container.
class HostAppDelegate : public TavikAppDelegate {
public:
    std::shared_ptr<TavikViewController> root = std::make_shared<TavikViewController>();
    void preConfigure() override { ADConfigClient::setIsGame(true); }
    void applicationDidFinishLaunchingPre() override { setFirstAPPController(root); }
};

class FinishListener : public StickerEraseViewControllerDelegate {
public:
    int finishes = 0;
    void stickerEraseViewControllerDidFinish() override { ++finishes; }
};

// Launches an app, puts a container with a photo in the root controller's view and lets each test
// open the erase screen on top of it. The container belongs to the host, so a test can check that
// it comes back.
class StickerEraseViewControllerTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        // The chosen strip button and the offset are kept beyond any one screen, so they are
        // cleared before and after each test.
        StickerEraseViewController::resetForTesting();
        app = std::make_shared<HostAppDelegate>();
        UIApplication::sharedApplication().setDelegate(app);
        UIApplication::sharedApplication().launchWithOptions();
        loop().runFor(1);
        host = app->root->view();
        container = StickerContainerView::create(CGRectMake(0, 60, 414, 500));
        host->addSubview(container);
        container->setImage(UIImage::imageNamed("editkit-sample"));
        listener = std::make_shared<FinishListener>();
    }
    void TearDown() override {
        // Lets running animations and delayed work finish while the app is still there, before the
        // base class takes it down.
        loop().runFor(1);
        StickerEraseViewController::resetForTesting();
        AppShellTest::TearDown();
    }

    // Opens the screen on the shared container and runs the loop long enough for the strip to be
    // built. The count and the name formats are set before the push, because the strip is made
    // from them.
    std::shared_ptr<StickerEraseViewController> open(long num = 14) {
        auto screen = std::make_shared<StickerEraseViewController>();
        screen->setStickerContainerView(container);
        screen->setStickerNum(num);
        screen->setStickerNameFormat("mustache-%d");
        screen->setThumbnailNameFormat("mustache-thumb-%d");
        screen->setDelegate(listener);
        TavikAD::pushViewController(screen, false);
        loop().runFor(1);
        return screen;
    }
    long cells(const StickerEraseViewController& screen) {
        long count = 0;
        // Asks for each possible tag up to the limit and counts the buttons found, so one beyond
        // the requested number would show up too.
        for (long tag = 0; tag < StickerEraseViewController::kMaxStickerNum; ++tag)
            count += screen.stickerButton(tag) != nullptr;
        return count;
    }
    // The screen switches its mode buttons off through user interaction, so that is what is tested
    // here and not the button's enabled state.
    static bool disabled(const std::shared_ptr<UIButton>& button) {
        return !button->isUserInteractionEnabled();
    }

    std::shared_ptr<HostAppDelegate> app;
    std::shared_ptr<UIView> host;
    std::shared_ptr<StickerContainerView> container;
    std::shared_ptr<FinishListener> listener;
};

} // namespace

TEST_F(StickerEraseViewControllerTest, TheStripHasOneCellPerStickerButton) {
    struct Case {
        long num;
        long cells;
        bool tooMany;
    };
    // 250 is above the limit of 200: the strip is cut to 200 cells and an error is logged.
    const Case cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, false}, {250, 200, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        // A capture for each row keeps an earlier row's message from counting for this one.
        LogCapture log(true);
        auto screen = open(c.num);
        EXPECT_EQ(cells(*screen), c.cells);
        EXPECT_EQ(log.hasMessage("Too many stickers: num=250, max=200", LogFlagError), c.tooMany);
        if (c.num == 0) {
            // Only the icon's gap, and no badge anywhere.
            EXPECT_NEAR(screen->scrollView()->contentSize().width, 8, 0.5);
            for (const auto& view : screen->scrollView()->subviews())
                EXPECT_FALSE(UIViewTavik::isSelect(view));
        } else {
            EXPECT_TRUE(UIViewTavik::isSelect(screen->stickerButton(0)));
            // The strip ends 8 points after its last button, whatever the number of buttons.
            EXPECT_NEAR(screen->scrollView()->contentSize().width,
                        CGRectGetMaxX(screen->stickerButton(c.cells - 1)->frame()) + 8, 0.5);
        }
        if (c.num >= 2) {
            EXPECT_EQ(screen->stickerButton(1)->image(), UIImage::imageNamed("sticker_camera"));
        }
        // Done hands the container back to the host before the next row borrows it for a new
        // screen.
        screen->onDone();
        TavikAD::popViewControllerAnimated(false);
        loop().runFor(1);
    }
}

TEST_F(StickerEraseViewControllerTest, ButtonsTwoOnShowStickersOneOn) {
    auto screen = open(14);
    // Buttons 0 and 1 have other uses, so the picture number is the tag less one: tag 2 shows
    // picture 1, and the last of 14 buttons, tag 13, shows picture 12.
    EXPECT_EQ(screen->stickerButton(2)->image(), UIImage::imageNamed("mustache-thumb-1"));
    EXPECT_EQ(screen->stickerButton(13)->image(), UIImage::imageNamed("mustache-thumb-12"));
    EXPECT_EQ(screen->stickerButton(14), nullptr);

    // The modes work on a sticker, so their buttons are off until there is one.
    EXPECT_TRUE(disabled(screen->eraseButton()));
    screen->stickerButtonClickedWithTag(5);
    auto sticker = container->getCurrentActiveSticker();
    ASSERT_NE(sticker, nullptr);
    // The sticker's own picture follows the same rule as the thumbnails: tag 5 gives picture 4.
    EXPECT_EQ(sticker->originalImage(), UIImage::imageNamed("mustache-4"));
    EXPECT_EQ(sticker->delegate(), screen);
    EXPECT_FALSE(disabled(screen->eraseButton()));
    // Kept above the mode buttons.
    EXPECT_LE(CGRectGetMaxY(sticker->frame()) + container->frame().origin.y - 12,
              screen->alphaButton()->frame().origin.y + 1);
}

TEST_F(StickerEraseViewControllerTest, ThePopUpShowsOpacityWithTwoDecimalsAndOtherValuesWhole) {
    auto screen = open();
    screen->stickerButtonClickedWithTag(2);
    screen->onTransparent();
    loop().runFor(1);
    EXPECT_EQ(screen->alphaSlider()->alpha(), 1);
    // The slider holds the transparency and the text shows the opacity: 1 - 0.25 = 0.75.
    EXPECT_EQ(screen->slider(*screen->alphaSlider(), 0.25f), "😎 0.75 😎");
    screen->onColor();
    loop().runFor(1);
    EXPECT_EQ(screen->alphaSlider()->alpha(), 0);
    // The fraction is cut off, not rounded: 123.7 shows as 123 and 12.9 as 12.
    EXPECT_EQ(screen->slider(*screen->colorSlider(), 123.7f), "😎 123 😎");
    EXPECT_EQ(screen->slider(*screen->brushSizeSlider(), 12.9f), "😎 12 😎");
}

TEST_F(StickerEraseViewControllerTest, TheModesSwapTheStripForTheirSlider) {
    auto screen = open();
    screen->stickerButtonClickedWithTag(2);
    auto sticker = container->getCurrentActiveSticker();
    // Values of the test's own choosing, so a slider that shows them must have read them from the
    // sticker.
    sticker->setBrushSize(22);
    sticker->setPhotoAlpha(0.6);

    // Erase: the brush slider with the sticker's size, erase mode on.
    screen->onErase();
    // The strip has to be gone by 0.2 seconds, and the slider fully there by half a second.
    loop().runFor(0.2);
    EXPECT_EQ(screen->scrollView()->alpha(), 0);
    loop().runFor(0.3);
    EXPECT_EQ(screen->brushSizeSlider()->alpha(), 1);
    EXPECT_FLOAT_EQ(screen->brushSizeSlider()->value(), 22);
    EXPECT_TRUE(sticker->switchToEraseMode());
    screen->brushSizeSlider()->setValue(30);
    screen->brushSizeSlider()->sendActionsForControlEvents(UIControlEventValueChanged);
    // The slider writes to the sticker as it moves, and the preview circle shows until the finger
    // lifts.
    EXPECT_FLOAT_EQ(float(sticker->brushSize()), 30);
    EXPECT_FALSE(screen->circleLayer()->isHidden());
    screen->brushSizeSlider()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(screen->circleLayer()->isHidden());

    // Transparency leaves erase mode and shows 1 - photoAlpha.
    screen->onTransparent();
    loop().runFor(0.5);
    EXPECT_FALSE(sticker->switchToEraseMode());
    EXPECT_EQ(screen->selectedButton(), screen->alphaButton());
    // The sticker's 0.6 was set before erase mode and comes back as 1 - 0.6.
    EXPECT_NEAR(screen->alphaSlider()->value(), 0.4, 1e-6);
    EXPECT_EQ(screen->brushSizeSlider()->alpha(), 0);
    EXPECT_EQ(screen->alphaSlider()->alpha(), 1);

    // Removing the last sticker hides the slider but keeps the mode.
    container->removeAllActiveStickers();
    loop().runFor(0.5);
    EXPECT_TRUE(disabled(screen->alphaButton()));
    EXPECT_EQ(screen->alphaSlider()->alpha(), 0);
    EXPECT_EQ(screen->scrollView()->alpha(), 1);
    // Keeping the mode while its slider is hidden explains the two taps further down: the button
    // still counts as chosen.
    EXPECT_EQ(screen->selectedButton(), screen->alphaButton());
    // Slider moves without a sticker do nothing (and break nothing).
    screen->alphaSlider()->sendActionsForControlEvents(UIControlEventValueChanged);

    // A new sticker: the first tap clears the mode, the second chooses it again.
    screen->stickerButtonClickedWithTag(3);
    EXPECT_FALSE(disabled(screen->alphaButton()));
    // The button is still selected from before, so this tap clears it and no slider appears. The
    // next tap selects it afresh.
    screen->onTransparent();
    loop().runFor(0.5);
    EXPECT_EQ(screen->selectedButton(), nullptr);
    EXPECT_EQ(screen->alphaSlider()->alpha(), 0);
    screen->onTransparent();
    loop().runFor(0.5);
    EXPECT_EQ(screen->selectedButton(), screen->alphaButton());
    EXPECT_EQ(screen->alphaSlider()->alpha(), 1);

    // Erase chosen twice leaves erase mode.
    screen->onErase();
    // Choosing the selected mode again is the way out of it, and the strip returns. Both calls
    // come before the loop runs, so the second has to win over the animation begun by the first.
    screen->onErase();
    loop().runFor(0.5);
    EXPECT_FALSE(container->getCurrentActiveSticker()->switchToEraseMode());
    EXPECT_EQ(screen->selectedButton(), nullptr);
    EXPECT_EQ(screen->scrollView()->alpha(), 1);

    // The last sticker gone while the brush preview shows: letting go still hides it.
    screen->brushSizeSlider()->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_FALSE(screen->circleLayer()->isHidden());
    container->removeAllActiveStickers();
    // Hiding the circle must not depend on a current sticker, or the preview would stay on the
    // screen for good.
    screen->brushSizeSlider()->sendActionsForControlEvents(UIControlEventTouchUpOutside);
    EXPECT_TRUE(screen->circleLayer()->isHidden());
}

TEST_F(StickerEraseViewControllerTest, TheChosenStripButtonAndOffsetOutliveTheScreen) {
    auto first = open(40);
    // 40 buttons make the strip long enough to be scrolled this far.
    first->scrollView()->setContentOffset(CGPointMake(300, 0));
    first->stickerButtonClickedWithTag(9);
    EXPECT_TRUE(UIViewTavik::isSelect(first->stickerButton(9)));
    // Choosing a button takes the mark from the one that had it.
    EXPECT_FALSE(UIViewTavik::isSelect(first->stickerButton(0)));
    first->onDone();
    TavikAD::popViewControllerAnimated(false);
    loop().runFor(1);

    auto second = open(40);
    // The second screen is a new object with the same setup, so tag 9 and the offset of 300 can
    // have reached it through the shared memory alone.
    EXPECT_EQ(StickerEraseViewController::rememberedTag(), 9);
    EXPECT_TRUE(UIViewTavik::isSelect(second->stickerButton(9)));
    EXPECT_EQ(second->scrollView()->contentOffset().x, 300);
}

TEST_F(StickerEraseViewControllerTest, DoneGivesTheContainerBackInPlace) {
    // Attached before the screen opens, so the screen has to adopt a sticker it did not create: it
    // becomes the delegate and turns its mode buttons on.
    auto old = container->attachStickerImage(UIImage::imageNamed("mustache-1"), nullptr);
    // Taken before the container is borrowed, to compare with both the borrowed and the returned
    // position.
    const CGRect frame = container->frame();
    auto screen = open();
    // Borrowed into the band between the head bar and the strip, which clips it, at the frame it had.
    auto band = screen->stickerContainerClipView();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(container->superview(), band);
    EXPECT_EQ(band->superview(), screen->view());
    EXPECT_TRUE(band->clipsToBounds());
    EXPECT_GE(CGRectGetMinY(band->frame()), CGRectGetMaxY(screen->doneButton()->frame()));
    EXPECT_LE(CGRectGetMaxY(band->frame()), CGRectGetMinY(screen->scrollView()->frame()));
    EXPECT_TRUE(CGRectEqualToRect(container->frame(), frame));
    EXPECT_EQ(old->delegate(), screen);
    EXPECT_FALSE(disabled(screen->colorButton()));
    screen->stickerButtonClickedWithTag(4);
    // Leaves the stickers in erase mode on purpose, so that Done has something to undo.
    screen->onErase();
    loop().runFor(1);

    screen->onDone();
    EXPECT_EQ(listener->finishes, 1);
    // The container is back as soon as onDone returns, before the screen is popped and without
    // running the loop.
    EXPECT_EQ(container->superview(), host);
    EXPECT_TRUE(CGRectEqualToRect(container->frame(), frame));
    EXPECT_EQ(container->delegate(), nullptr);
    for (const auto& sticker : container->getAllActiveStickers()) {
        // A sticker outlives the screen, so its link to the screen has to be cut along with the
        // container's own.
        EXPECT_EQ(sticker->delegate(), nullptr);
        EXPECT_FALSE(sticker->switchToEraseMode());
        EXPECT_TRUE(sticker->cancelButton()->isHidden());
    }
    // The sticker from before and the one added on the screen: Done keeps both.
    EXPECT_EQ(container->activeStickersNum(), 2);
}

TEST_F(StickerEraseViewControllerTest, RemoveAllAsksFirstAndMissingImagesAddNothing) {
    // No interstitial falls due, so the count is one per tap.
    ADConfigInfo::sharedInstance().setInterstitialModulo(1000);
    auto screen = open();
    screen->stickerButtonClickedWithTag(2);
    screen->stickerButtonClickedWithTag(3);
    // Button 0 is the one that removes all stickers, and it asks before doing so.
    screen->stickerButtonClickedWithTag(0);
    auto alerts = UIAlertView::shownForTesting();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Remove all mustaches?");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(alerts[0]->cancelButtonIndex()), "No");
    alerts[0]->tapButtonAtIndex(alerts[0]->cancelButtonIndex());
    EXPECT_EQ(container->activeStickersNum(), 2);
    screen->stickerButtonClickedWithTag(0);
    // Asked for again, because the first answer was copied before the second alert appeared. The
    // newest alert is the last in the list.
    alerts = UIAlertView::shownForTesting();
    ASSERT_FALSE(alerts.empty());
    alerts.back()->tapButtonAtIndex(alerts.back()->firstOtherButtonIndex());
    EXPECT_EQ(container->activeStickersNum(), 0);
    // The taps were on 2, 3, 0 and 0 again. Those on the remove button count as well, whatever the
    // answer was.
    EXPECT_EQ(TavikAD::sharedInstance()->moduloInterstitialHitCount(), 4);

    LogCapture log(true);
    // The name format is read at the tap, so changing it on an open screen takes effect. Tag 2
    // then asks for picture 1 under the new name, which does not exist.
    screen->setStickerNameFormat("no-such-sticker-%d");
    screen->stickerButtonClickedWithTag(2);
    EXPECT_EQ(container->activeStickersNum(), 0);
    EXPECT_TRUE(log.contains("No sticker image named no-such-sticker-1", LogFlagError));
    screen->setStickerNum(-3);
    // A negative count is stored as 0.
    EXPECT_EQ(screen->stickerNum(), 0);
}
