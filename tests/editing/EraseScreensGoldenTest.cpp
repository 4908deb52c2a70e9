// How the cut-out screens look (iPhone 4 class, scale 1): the lasso screen with a line being drawn, the
// erase editor at rest, with its brush panel and the size preview, with its bars hidden mid-stroke, and the
// share screen.

#include "appshell/AppShellTestSupport.h"

#include "appshell/HelpViewController.h"
#include "drawing/GLBaseView.h"
#include "editing/Erase/BrushSettingView.h"
#include "editing/Erase/EraseEditViewController.h"
#include "editing/Erase/EraseShareViewController.h"
#include "editing/Erase/LassoViewController.h"
#include "foundation/UIImage+Tavik.h"
#include "platform/host/HostTestDriver.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UISlider.h"
#include "support/GoldenImage.h"
#include "support/TestPaths.h"

using namespace appshelltest;

namespace {

// Makes the test's own screen the first controller of the app. The screen has to be set before
// launch, because the launch callback reads it.
class FirstScreenAppDelegate : public TavikAppDelegate {
public:
    std::shared_ptr<UIViewController> screen;
    void preConfigure() override { ADConfigClient::setIsGame(true); }
    void applicationDidFinishLaunchingPre() override { setFirstAPPController(screen); }
};

// One object serves both the editor and the lasso screen. The pictures are the subject here, so
// the reports are ignored.
class NoResults : public EraseEditViewControllerDelegate, public LassoViewControllerDelegate {
public:
    void eraseEditViewControllerCanceld(EraseEditViewController&) override {}
    void eraseEditViewControllerFinished(EraseEditViewController&, const std::shared_ptr<UIImage>&) override {
    }
    void lassoViewControllerDidFinishedWithImage(LassoViewController&, const std::shared_ptr<UIImage>&,
                                                 std::int64_t) override {}
};

class EraseScreensGoldenTest : public AppShellTest {
protected:
    // The GL views and the lasso screen keep shared state, so both are reset before a test as well
    // as after it. The bundle path is set here because the images are loaded from the bundle by
    // name.
    void SetUp() override {
        AppShellTest::SetUp();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        GLBaseView::resetForTesting();
        LassoViewController::resetForTesting();
        // Raises the count of both help types before a screen launches, so neither screen meets
        // its help as not yet counted.
        for (std::int64_t type : {LassoViewController::kLassoHelpType, LassoViewController::kEraserHelpType})
            HelpViewController::increaseCurrentCount(type);
    }
    void TearDown() override {
        UIActionSheet::resetForTesting(); // the sheet the finished line opened
        // The driver goes first, while the app state it runs on still exists; the shared lasso
        // screen, the app shell and the GL state are torn down after it.
        driver.reset();
        LassoViewController::resetForTesting();
        AppShellTest::TearDown();
        GLBaseView::resetForTesting();
    }
    // Answers false when the driver could not start, which the tests turn into a skip. Otherwise
    // one second passes, so the screen has settled before a screenshot.
    bool launch(std::shared_ptr<UIViewController> screen) {
        auto delegate = std::make_shared<FirstScreenAppDelegate>();
        delegate->screen = std::move(screen);
        driver = HostTestDriver::launch(delegate, HostTestDriver::Options());
        if (driver) driver->step(1);
        return driver != nullptr;
    }
    // Gives null when the launch failed, so a caller has a single thing to check before using the
    // editor or the driver.
    std::shared_ptr<EraseEditViewController> openEditor() {
        auto editor =
            EraseEditViewController::create("eraser", UIImageTavik::imageWithFormat("editkit-sample"),
                                            UIImageTavik::imageWithFormat("eraser-default-bg"), results);
        return launch(editor) ? editor : nullptr;
    }

    std::shared_ptr<NoResults> results = std::make_shared<NoResults>();
    std::unique_ptr<HostTestDriver> driver;
};

TEST_F(EraseScreensGoldenTest, TheLassoScreenWithALine) {
    auto lasso = LassoViewController::sharedInstance();
    lasso->setDelegate(results);
    // The delegate and the picture are set before launch, so the screen has them when it first
    // appears.
    lasso->setOriginalLassoImage(UIImageTavik::imageWithFormat("editkit-sample"));
    if (!launch(lasso)) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    const CGRect photo = lasso->imageViewForLasso()->frame();
    const CGPoint c{CGRectGetMidX(photo), CGRectGetMidY(photo)};
    // The points are offsets from the middle of the photo as laid out. The line runs clockwise
    // from the upper left over the top, right and bottom to the left side.
    driver->touch(UITouchPhase::Began, {c.x - 60, c.y - 80});
    for (const CGPoint& p : {CGPoint{c.x + 40, c.y - 100}, CGPoint{c.x + 80, c.y},
                             CGPoint{c.x + 30, c.y + 90}, CGPoint{c.x - 70, c.y + 60}}) {
        driver->touch(UITouchPhase::Moved, p);
        driver->step(0.05);
    }
    // Taken before the finger lifts, since ending the line opens a sheet that would cover it.
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "erase-lasso-line"));
    driver->touch(UITouchPhase::Ended, {c.x - 70, c.y + 60});
}

TEST_F(EraseScreensGoldenTest, TheEditorAtRestWithThePanelAndMidStroke) {
    auto editor = openEditor();
    if (!editor) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "erase-editor-rest"));

    // The panel, with the size preview while the size slider is held.
    editor->onBottomBrushSetting();
    driver->step(0.5);
    auto slider = editor->brushSettingView()->sizeSlider();
    // A null target view converts to window coordinates, which are the ones the driver's touches
    // use.
    const CGRect track = slider->convertRectToView(slider->bounds(), nullptr);
    // The fraction of the track to the left of the thumb. A value a quarter of the way from
    // minimum to maximum gives 0.25, which on a 200 point track is 50 points from its left end.
    const double at =
        (slider->value() - slider->minimumValue()) / (slider->maximumValue() - slider->minimumValue());
    const CGPoint thumb{track.origin.x + track.size.width * at, CGRectGetMidY(track)};
    driver->touch(UITouchPhase::Began, thumb);
    // Moves the thumb and keeps holding it, because the size preview shows only while the slider
    // is held. The finger lifts after the screenshot.
    driver->touch(UITouchPhase::Moved, {thumb.x + 20, thumb.y});
    driver->step(0.1);
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "erase-editor-panel"));
    driver->touch(UITouchPhase::Ended, {thumb.x + 20, thumb.y});
    driver->step(0.5);

    // A stroke: the bars fade out while the finger paints.
    const CGRect crop = editor->cropView()->frame();
    const CGPoint a{CGRectGetMidX(crop) - 50, CGRectGetMidY(crop) - 40};
    driver->touch(UITouchPhase::Began, a);
    // Eight moves of (12, 8) end at (96, 64) from the start, the point where the finger lifts
    // below. The steps add up to 0.48 s, enough for the bars to fade before the picture is taken.
    for (int i = 1; i <= 8; ++i) {
        driver->touch(UITouchPhase::Moved, {a.x + 12 * i, a.y + 8 * i});
        driver->step(0.06);
    }
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "erase-editor-stroke"));
    driver->touch(UITouchPhase::Ended, {a.x + 96, a.y + 64});
    driver->step(1);
}

TEST_F(EraseScreensGoldenTest, TheShareScreen) {
    auto share = std::make_shared<EraseShareViewController>();
    // A cut-out with transparent parts, set before launch so that the first layout already has it.
    share->setImage(UIImageTavik::imageWithFormat("editkit-sample-cutout"));
    if (!launch(share)) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    EXPECT_TRUE(matchesGoldenImage(driver->screenshot(), "erase-share-screen"));
}

} // namespace
