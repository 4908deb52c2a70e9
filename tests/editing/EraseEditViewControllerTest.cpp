// The erase editor: record names from the prefix, the crop view letterboxed between the bars, the canvas
// driven in its order (brush panel values, stroke modes, done at full alpha), undo and redo following the
// canvas, the bars hiding while the canvas is touched, interstitials on later loads, a background that
// arrives after a first load without one, refused pictures, and the camera restart back to this screen.

#include "EraseEditTestSupport.h"

#include "drawing/GLColorSplashView.h"
#include <cmath>

#include "ads/VideoAD.h"
#include "editing/Erase/BrushSettingView.h"
#include "editing/Erase/EraseEditViewController.h"
#include "editing/Picker/TavikPECropViewController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "support/LogCapture.h"

using namespace appshelltest;
using namespace erasetest;

namespace {

// Records what the editor reports. The canvas alpha is read inside the finished callback, because
// by the time the test looks again the editor has put the old alpha back.
class Results : public EraseEditViewControllerDelegate {
public:
    int cancels = 0;
    std::vector<std::shared_ptr<UIImage>> images;
    std::vector<double> alphasDuringReport;
    void eraseEditViewControllerCanceld(EraseEditViewController&) override { ++cancels; }
    void eraseEditViewControllerFinished(EraseEditViewController& editor,
                                         const std::shared_ptr<UIImage>& image) override {
        images.push_back(image);
        alphasDuringReport.push_back(editor.eraseView()->alpha());
    }
};

// A null button answers false, so a button that was not created reads the same as one that ignores
// touches.
bool takesTouches(const std::shared_ptr<UIButton>& button) {
    return button && button->isUserInteractionEnabled();
}

class EraseEditViewControllerTest : public EraseScreenTest {
protected:
    // Pushes without animation and then runs the loop for a second, so the view is loaded and laid
    // out before the caller reads frames. The new editor replaces the fixture's pointer, so a test
    // that opens several pops the previous one first.
    std::shared_ptr<EraseEditViewController> open(std::shared_ptr<UIImage> foreground,
                                                  std::shared_ptr<UIImage> background,
                                                  std::optional<std::string> prefix = "eraser") {
        editor =
            EraseEditViewController::create(prefix, std::move(foreground), std::move(background), results);
        TavikAD::pushViewController(editor, false);
        loop().runFor(1);
        return editor;
    }
    // The canvas needs a working GL context. Tests that read canvas state or paint check this
    // after open() and skip where it is false; the layout and button tests run without it.
    bool canvasReady() const { return editor && editor->eraseView() && editor->eraseView()->isInitialized(); }

    // The fixture keeps its own reference, so counts and images can be read after the editor has
    // reported.
    std::shared_ptr<Results> results = std::make_shared<Results>();
    std::shared_ptr<EraseEditViewController> editor;
};

// recordNames is static and works from its two arguments alone, so this needs neither the fixture
// nor a screen.
TEST(EraseEditRecordNames, NilPrefixIsHomeAndTheModeChoosesTheHeadPair) {
    struct Case {
        std::optional<std::string> prefix;
        bool withDelegate;
        const char* first;
        const char* headLeft;
        const char* headRight;
        const char* last;
    };
    // Both rows end in the same bg and bottom names after the prefix; just the head pair differs.
    // Without a delegate it is camera and share, with one it is cancel and done.
    for (const Case& c : {Case{std::nullopt, false, "home-bg", "home-head-camera-button",
                               "home-head-share-button", "home-bottom-edit-button"},
                          Case{"eraser", true, "eraser-bg", "eraser-head-cancel-button",
                               "eraser-head-done-button", "eraser-bottom-edit-button"}}) {
        const auto names = EraseEditViewController::recordNames(c.prefix, c.withDelegate);
        EXPECT_EQ(names.bg, c.first);
        EXPECT_EQ(names.headLeft, c.headLeft);
        EXPECT_EQ(names.headRight, c.headRight);
        EXPECT_EQ(names.bottomBrush, c.last);
    }
}

// The picture is scaled by the smaller of the two ratios and centred in the free area. 400 x 300
// is limited by width: 394 / 400 = 0.985, so the height is 295.5 and the top is 61 + (599.67 -
// 295.5) / 2 = 213.08. 100 x 200 is limited by height: it grows to 599.67 high and 299.83 wide,
// with its left at 10 + (394 - 299.83) / 2 = 57.08.
TEST_F(EraseEditViewControllerTest, TheCropViewIsTheAspectFitBetweenTheBars) {
    // Phone: head bar to y 59, bottom bar from y 662.67; inset 10 by 2 leaves (10, 61, 394, 599.67).
    struct Case {
        int w, h;
        CGRect frame;
    };
    for (const Case& c : {Case{400, 300, CGRectMake(10, 213.0833, 394, 295.5)},
                          Case{100, 200, CGRectMake(57.0833, 61, 299.8333, 599.6667)}}) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
        open(twoColourPhoto(c.w, c.h), nullptr);
        const CGRect f = editor->cropView()->frame();
        EXPECT_NEAR(f.origin.x, c.frame.origin.x, 0.01);
        EXPECT_NEAR(f.origin.y, c.frame.origin.y, 0.01);
        EXPECT_NEAR(f.size.width, c.frame.size.width, 0.01);
        EXPECT_NEAR(f.size.height, c.frame.size.height, 0.01);
        // The canvas lies inside the crop view, so its frame is compared with the crop view's
        // bounds, which start at zero, and not with the crop view's frame.
        EXPECT_TRUE(CGRectEqualToRect(editor->eraseView()->frame(), editor->cropView()->bounds()));
        // Takes this editor off the stack before the next case pushes its own.
        TavikAD::popViewControllerAnimated(false);
        loop().runFor(1);
    }
}

// Having a delegate to report to selects cancel and done; the other pair is not created at all,
// which is why its getters give null instead of a hidden button.
TEST_F(EraseEditViewControllerTest, TheHeadPairFollowsTheMode) {
    open(twoColourPhoto(40, 40), nullptr);
    EXPECT_NE(editor->cancelButton(), nullptr);
    EXPECT_NE(editor->doneButton(), nullptr);
    EXPECT_EQ(editor->cameraButton(), nullptr);
    TavikAD::popViewControllerAnimated(false);
    loop().runFor(1);

    // No prefix and no delegate: the editor falls back to the name prefix "home" and builds the
    // camera and share buttons.
    auto standalone = EraseEditViewController::create(std::nullopt, twoColourPhoto(40, 40), nullptr, nullptr);
    TavikAD::pushViewController(standalone, false);
    loop().runFor(1);
    EXPECT_EQ(standalone->namePrefix(), "home");
    EXPECT_NE(standalone->cameraButton(), nullptr);
    EXPECT_NE(standalone->shareButton(), nullptr);
    EXPECT_EQ(standalone->doneButton(), nullptr);
}

TEST_F(EraseEditViewControllerTest, TheCanvasFollowsThePanelTheModesAndDone) {
    // Both pictures are 3:4, so the small background has the same proportions as the foreground it
    // lies under.
    open(twoColourPhoto(300, 400), twoColourPhoto(30, 40));
    if (!canvasReady()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    auto& canvas = *editor->eraseView();
    // The panel's first layout reported its starting values, and its stamps went to the canvas.
    EXPECT_DOUBLE_EQ(canvas.brushWidth(), 128);
    // These values come from the panel, not from a call in this test. A change to the panel's
    // starting values therefore has to be matched here.
    EXPECT_DOUBLE_EQ(canvas.brushOffset(), 0);
    EXPECT_EQ(canvas.brushShape(), 1);
    EXPECT_EQ(canvas.brushImages().size(), 3u);
    EXPECT_TRUE(canvas.ignoreOriginalLayer());
    EXPECT_TRUE(canvas.ignoreSplashLayer());
    // The background view listens to the canvas, which is how it keeps up when the canvas is
    // zoomed.
    EXPECT_EQ(canvas.observer(), editor->backgroundView());

    // The handlers are called through member pointers, so the table can run them in sequence on
    // one editor. The order matters, as a step starts from the state the previous one left.
    struct Step {
        void (EraseEditViewController::*action)();
        int splashType;
        bool eraseSelected;
    };
    // Recover comes twice to show that a second tap keeps the mode and does not toggle it back.
    // Erase then returns the splash type from 1 to 0 and selects its button.
    for (const Step& step : {Step{&EraseEditViewController::onBottomRecover, 1, false},
                             Step{&EraseEditViewController::onBottomRecover, 1, false},
                             Step{&EraseEditViewController::onBottomErase, 0, true}}) {
        (editor.get()->*step.action)();
        EXPECT_EQ(canvas.colorSplashType(), step.splashType);
        EXPECT_EQ(editor->eraseButtonSelected(), step.eraseSelected);
    }

    // Dims the canvas before Done. The result must not be taken from a half transparent canvas, so
    // the editor raises alpha to 1 for the report and afterwards returns to 0.5.
    editor->setForegroundAlpha(0.5);
    editor->onHeadDone();
    ASSERT_EQ(results->images.size(), 1u);
    ASSERT_NE(results->images[0], nullptr);
    // Comparing with a one-element vector checks the alpha and also that there was a single
    // report.
    EXPECT_EQ(results->alphasDuringReport, std::vector<double>{1});
    EXPECT_DOUBLE_EQ(canvas.alpha(), 0.5);
    editor->onHeadCancel();
    EXPECT_EQ(results->cancels, 1);
}

TEST_F(EraseEditViewControllerTest, UndoAndRedoFollowTheCanvasAndTheBarsHideWhileTouched) {
    open(twoColourPhoto(300, 400), twoColourPhoto(30, 40));
    if (!canvasReady()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    // Nothing has been painted yet, so there is neither a step to undo nor one to redo.
    EXPECT_FALSE(takesTouches(editor->backwardButton()));
    EXPECT_FALSE(takesTouches(editor->forwardButton()));

    const CGRect crop = editor->cropView()->frame();
    // Starts 60 points left of the middle. Six moves of 20 points carry the finger 120 points, to
    // 60 points right of the middle, which is where it lifts.
    const CGPoint a{CGRectGetMidX(crop) - 60, CGRectGetMidY(crop)};
    touches(1, UITouchPhase::Began, a);
    for (int i = 1; i <= 6; ++i) {
        touches(1, UITouchPhase::Moved, {a.x + 20 * i, a.y});
        // Time passes between the moves so that the fade can run: six steps of 0.05 s give it 0.3
        // s before the alpha is read.
        loop().runFor(0.05);
    }
    EXPECT_DOUBLE_EQ(editor->headBGImageView()->alpha(), 0); // hidden mid-stroke
    touches(1, UITouchPhase::Ended, {a.x + 120, a.y});
    // Leaves time for the bars to return and for the finished stroke to reach the undo button.
    loop().runFor(1);
    EXPECT_DOUBLE_EQ(editor->headBGImageView()->alpha(), 1);
    EXPECT_TRUE(takesTouches(editor->backwardButton()));
    EXPECT_FALSE(takesTouches(editor->forwardButton()));

    // The one stroke is undone, so the buttons swap: nothing is left to undo and one step can be
    // redone. Redo swaps them back.
    editor->onHeadBackward();
    loop().runFor(0.1);
    EXPECT_FALSE(takesTouches(editor->backwardButton()));
    EXPECT_TRUE(takesTouches(editor->forwardButton()));
    editor->onHeadForward();
    loop().runFor(0.1);
    EXPECT_TRUE(takesTouches(editor->backwardButton()));
    EXPECT_FALSE(takesTouches(editor->forwardButton()));
}

TEST_F(EraseEditViewControllerTest, TheBackgroundFollowsAPinchAndRepositionUndoesIt) {
    open(twoColourPhoto(300, 400), twoColourPhoto(30, 40));
    if (!canvasReady()) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    const CGRect crop = editor->cropView()->frame();
    const CGPoint c{CGRectGetMidX(crop), CGRectGetMidY(crop)};
    // Both fingers go down in one call, so the canvas sees a two-finger gesture from the start and
    // not a stroke joined by a second finger.
    window()->sendTouches(
        {{1, UITouchPhase::Began, {c.x - 40, c.y}}, {2, UITouchPhase::Began, {c.x + 40, c.y}}});
    // The fingers start 80 points apart and end 2 * (40 + 48) = 176 apart, a spread of 2.2 times.
    // The check below asks for more than 1.2 times, which leaves room for movement used up before
    // the pinch is recognised.
    for (int i = 1; i <= 6; ++i) {
        window()->sendTouches({{1, UITouchPhase::Moved, {c.x - 40 - 8 * i, c.y}},
                               {2, UITouchPhase::Moved, {c.x + 40 + 8 * i, c.y}}});
        loop().runFor(0.05);
    }
    window()->sendTouches(
        {{1, UITouchPhase::Ended, {c.x - 88, c.y}}, {2, UITouchPhase::Ended, {c.x + 88, c.y}}});
    loop().runFor(0.5);
    // The canvas zooms by its bounds; the background view follows.
    const CGRect zoomed = editor->eraseView()->bounds();
    EXPECT_GT(zoomed.size.width, editor->cropView()->bounds().size.width * 1.2);
    EXPECT_TRUE(CGRectEqualToRect(editor->backgroundView()->bounds(), zoomed));
    // Bounds give the size and centre gives the place, so both have to match for the two views to
    // cover the same area.
    EXPECT_TRUE(CGPointEqualToPoint(editor->backgroundView()->center(), editor->eraseView()->center()));

    // Puts both views back to filling the crop view. Checking the background as well shows that it
    // follows the way back and not just the zoom.
    editor->repositionWithAnimation();
    loop().runFor(0.5);
    EXPECT_TRUE(CGRectEqualToRect(editor->backgroundView()->frame(), editor->cropView()->bounds()));
    EXPECT_TRUE(CGRectEqualToRect(editor->eraseView()->frame(), editor->cropView()->bounds()));
}

TEST_F(EraseEditViewControllerTest, ThePanelSwitchRunsOnlyWhenItChangesSomething) {
    open(twoColourPhoto(40, 40), nullptr);
    auto panel = editor->brushSettingView();
    editor->switchBottomButtonsToNormal(true); // already normal: nothing runs
    loop().runFor(0.5);
    EXPECT_DOUBLE_EQ(editor->brushButton()->alpha(), 1);
    EXPECT_DOUBLE_EQ(panel->alpha(), 0);

    // The switch runs in two steps: the normal buttons fade out first and the panel fades in after
    // them. That is why the brush button is read at 0.21 s and the panel only 0.3 s later.
    editor->onBottomBrushSetting();
    loop().runFor(0.21);
    EXPECT_DOUBLE_EQ(editor->brushButton()->alpha(), 0);
    loop().runFor(0.3);
    EXPECT_DOUBLE_EQ(panel->alpha(), 1);
    EXPECT_DOUBLE_EQ(editor->eraseButton()->alpha(), 0);

    // Painting with the panel open closes it: the bars come back normal when the finger lifts.
    editor->hideAllButtons(true);
    loop().runFor(0.5);
    // hideAllButtons(true) and (false) are what a touch going down and lifting amount to here.
    // Showing again restores the normal buttons, not the panel that was open before.
    editor->hideAllButtons(false);
    loop().runFor(0.5);
    EXPECT_DOUBLE_EQ(panel->alpha(), 0);
    EXPECT_DOUBLE_EQ(editor->brushButton()->alpha(), 1);
}

TEST_F(EraseEditViewControllerTest, LaterLoadsAskForAnInterstitialUnlessDisabled) {
    // Counted by hits, every 1000th shown: each ask counts one hit and shows nothing.
    ADConfigInfo::sharedInstance().setHitCountBased(true);
    ADConfigInfo::sharedInstance().setInterstitialModulo(1000);
    // Reads the counter at the time of the call, so the values before and after a load can be
    // compared.
    auto interstitialAsks = [] { return VideoAD::instance()->hitCount(); };
    // The load made while opening is the first one and must not ask, hence the expected count of
    // 0.
    open(twoColourPhoto(40, 40), nullptr);
    const int afterFirst = interstitialAsks();
    editor->setForgroundImage(twoColourPhoto(60, 40));
    const int afterSecond = interstitialAsks();
    EXPECT_EQ(afterFirst, 0);
    EXPECT_EQ(afterSecond, 1);
    // With the flag set, neither a new foreground nor a new background may add a hit, so the count
    // has to stay at its earlier value.
    editor->setDisableInterstitialWhenSaveNewImage(true);
    editor->setForgroundImage(twoColourPhoto(40, 60));
    editor->setBackgroundImage(twoColourPhoto(4, 6));
    EXPECT_EQ(interstitialAsks(), afterSecond);
}

TEST_F(EraseEditViewControllerTest, ABackgroundAfterAFirstLoadWithoutOneShowsUnderTheCanvas) {
    open(twoColourPhoto(40, 40), nullptr);
    // Without a background picture the view is not created up front; the later setter has to
    // create it and wire it in.
    EXPECT_EQ(editor->backgroundView(), nullptr);
    auto background = twoColourPhoto(4, 4);
    editor->setBackgroundImage(background);
    ASSERT_NE(editor->backgroundView(), nullptr);
    EXPECT_EQ(editor->backgroundView()->image(), background);
    // Subviews are ordered from back to front, so index 0 lies under index 1. Adding the late
    // background at the end would cover the canvas.
    const auto& subviews = editor->cropView()->subviews();
    ASSERT_EQ(subviews.size(), 2u);
    EXPECT_EQ(subviews[0], editor->backgroundView());
    EXPECT_EQ(subviews[1], editor->eraseView());
    // The view that arrives late must also be made the canvas observer, or it would stay put while
    // the canvas zooms.
    EXPECT_EQ(editor->eraseView()->observer(), editor->backgroundView());

    // A later load with no background clears the view's picture.
    editor->setBackgroundImage(nullptr);
    EXPECT_EQ(editor->backgroundView()->image(), nullptr);
}

TEST_F(EraseEditViewControllerTest, APictureWithoutAreaIsRefused) {
    open(twoColourPhoto(40, 40), nullptr);
    // Kept to show that a refused picture leaves the layout of the current one untouched.
    const CGRect frame = editor->normalFrame();
    // Starts after the editor is open, so that only messages from the two refused calls are
    // counted.
    LogCapture logs(true);
    editor->setForgroundImage(nullptr);
    // This image exists but is 0 pixels wide, so a null check alone would let it through to the
    // aspect ratio arithmetic.
    editor->setForgroundImage(UIImage::imageWithPixels(0, 10, {}));
    EXPECT_EQ(logs.count("needs a foreground picture", LogFlagError), 2);
    EXPECT_TRUE(CGRectEqualToRect(editor->normalFrame(), frame));
}

TEST_F(EraseEditViewControllerTest, TheCameraRestartEndsOnThisScreenWithTheNewPhoto) {
    // The editor is not the root: the restart must come back to it, not drop it.
    auto standalone =
        EraseEditViewController::create(std::nullopt, twoColourPhoto(40, 40), twoColourPhoto(4, 4), nullptr);
    TavikAD::pushViewController(standalone, false);
    loop().runFor(1);
    // A plain view controller on top of the editor plays the camera screen, so the editor is
    // covered when the photo arrives.
    auto camera = std::make_shared<UIViewController>();
    TavikAD::pushViewController(camera, false);
    loop().runFor(1);
    // The picker is never shown; its callback is called directly with the photo in the info.
    UIImagePickerController picker;
    UIImagePickerMediaInfo info;
    info.originalImage = twoColourPhoto(200, 100);
    standalone->imagePickerControllerDidFinishPickingMediaWithInfo(picker, info);
    loop().runFor(1);
    // The cast doubles as the check that the picked photo led to the crop screen; with something
    // else on top it gives null.
    auto crop = std::dynamic_pointer_cast<TavikPECropViewController>(top());
    ASSERT_NE(crop, nullptr);
    standalone->cropViewControllerDidFinishCroppingImage(*crop, twoColourPhoto(200, 100));
    // The photo is processed on a worker and comes back on the main queue.
    ASSERT_TRUE(loop().runUntil([&] { return top() == standalone; }, 60));
    loop().runFor(1);
    // The new photo is 200 x 100, so the ratio is 2. The 40 x 40 picture the editor opened with
    // would give 1, so the old layout cannot pass.
    EXPECT_NEAR(standalone->normalFrame().size.width / standalone->normalFrame().size.height, 2, 0.01);
    // The editor was opened with a background; the restart begins with a new photo and must drop
    // it.
    EXPECT_EQ(standalone->backgroundView()->image(), nullptr);
}

} // namespace
