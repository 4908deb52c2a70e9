// The erase share screen: JPEG drops a cut-out's transparency and PNG keeps it, each sheet hangs from the
// button tapped, and the back button goes to a delegate that hears it or pops the screen.

#include "appshell/AppShellTestSupport.h"

#include "editing/Erase/EraseShareViewController.h"
#include "platform/graphics/UIImage.h"
#include "platform/sdk/UIActivityViewController.h"
#include "platform/ui/UIButton.h"
#include "support/TestPaths.h"

using namespace appshelltest;

namespace {

// Returning true tells the share screen that the delegate took care of the finish, so the screen
// does not pop itself.
class FinishListener : public EraseShareViewControllerDelegate {
public:
    int finishes = 0;
    bool eraseShareViewControllerDidFinish(EraseShareViewController&) override {
        ++finishes;
        return true;
    }
};

// A 4 x 4 red square whose outer ring is fully transparent, as a lasso cut-out's edges are.
std::shared_ptr<UIImage> transparentEdgedCutOut() {
    // Starts with 64 zero bytes, so the pixels are transparent until written. The loops touch only
    // rows and columns 1 and 2, which leaves the outer ring as it is.
    std::vector<std::uint8_t> pixels(4 * 4 * 4, 0);
    for (int y = 1; y < 3; ++y) {
        for (int x = 1; x < 3; ++x) {
            // Four bytes a pixel, rows packed without gaps: pixel (1, 1) starts at (1 * 4 + 1) * 4
            // = 20. Green and blue stay 0, so red and full alpha are enough.
            std::uint8_t* p = &pixels[(y * 4 + x) * 4];
            p[0] = 255;
            p[3] = 255;
        }
    }
    return UIImage::imageWithPixels(4, 4, pixels);
}

// Alpha is the fourth byte of a pixel: (1, 1) in a 4 wide image is byte 23. The position is not
// checked against the size, so the caller must stay inside the image.
std::uint8_t alphaAt(const UIImage& image, int x, int y) {
    return image.pixels()[(y * image.pixelWidth() + x) * 4 + 3];
}

class EraseShareViewControllerTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        delegate = std::make_shared<RootScreenAppDelegate>();
        UIApplication::sharedApplication().setDelegate(delegate);
        UIApplication::sharedApplication().launchWithOptions();
        loop().runFor(1);
        // The share screen is pushed over an already launched root, so a pop has a screen to
        // return to.
        screen = std::make_shared<EraseShareViewController>();
        screen->setImage(transparentEdgedCutOut());
        TavikAD::pushViewController(screen, false);
        loop().runFor(1);
    }
    void TearDown() override {
        loop().runFor(1);
        // Dismisses a sheet still open because a test stopped early, so it does not outlive the
        // screen that presented it.
        if (screen->presentedViewController()) screen->dismissViewControllerAnimated(false);
        loop().runFor(1);
        AppShellTest::TearDown();
    }

    // Taps the button and answers the image the system sheet was given; the sheet is cancelled.
    std::shared_ptr<UIImage> shareWith(const std::shared_ptr<UIButton>& button) {
        button->sendActionsForControlEvents(UIControlEventTouchUpInside);
        loop().runFor(1);
        // Gives null when nothing, or something other than the system sheet, was presented; the
        // caller then sees a null image.
        auto sheet = std::dynamic_pointer_cast<UIActivityViewController>(screen->presentedViewController());
        if (!sheet) return nullptr;
        std::shared_ptr<UIImage> shared;
        for (const auto& item : sheet->activityItems()) {
            // The activity items are variants of several types, so items that are not images are
            // passed over. With more than one image the last is returned.
            if (auto image = std::get_if<std::shared_ptr<UIImage>>(&item)) shared = *image;
        }
        // Closes the sheet and lets the dismissal finish, so the next button tapped can present
        // its own.
        sheet->cancel();
        loop().runFor(1);
        return shared;
    }

    std::shared_ptr<RootScreenAppDelegate> delegate;
    std::shared_ptr<EraseShareViewController> screen;
};

} // namespace

TEST_F(EraseShareViewControllerTest, JPEGDropsTransparencyAndPNGKeepsItEachFromItsButton) {
    ASSERT_TRUE(screen->isViewLoaded());
    ASSERT_NE(screen->jpgButton(), nullptr);
    ASSERT_NE(screen->pngButton(), nullptr);

    auto jpeg = shareWith(screen->jpgButton());
    ASSERT_NE(jpeg, nullptr);
    // shareButton() names the button tapped last, the one the sheet hangs from, so it is checked
    // after both taps.
    EXPECT_EQ(screen->shareButton(), screen->jpgButton());
    EXPECT_EQ(alphaAt(*jpeg, 0, 0), 255) << "JPEG has no transparency";

    auto png = shareWith(screen->pngButton());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(screen->shareButton(), screen->pngButton());
    // The corner lies in the transparent ring and (1, 1) in the red middle. Checking both rules
    // out a result that is opaque or transparent throughout.
    EXPECT_EQ(alphaAt(*png, 0, 0), 0);
    EXPECT_EQ(alphaAt(*png, 1, 1), 255);
    EXPECT_EQ(png->pixelWidth(), 4);
}

TEST_F(EraseShareViewControllerTest, BackGoesToADelegateThatHearsItOrPopsTheScreen) {
    auto listener = std::make_shared<FinishListener>();
    screen->setDelegate(listener);
    screen->onBack();
    loop().runFor(1);
    EXPECT_EQ(listener->finishes, 1);
    // The listener answered true, so the screen must still be on top even though the back button
    // was pressed.
    EXPECT_EQ(TavikAD::sharedInstance()->topViewController(), screen);

    // The base delegate does not override the callback, so its default answer counts as not heard.
    // A delegate is set, yet the screen has to pop itself back to the root.
    auto deaf = std::make_shared<EraseShareViewControllerDelegate>();
    screen->setDelegate(deaf);
    screen->onBack();
    loop().runFor(1);
    EXPECT_EQ(TavikAD::sharedInstance()->topViewController(), delegate->root);
}
