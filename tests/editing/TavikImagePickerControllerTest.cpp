// The photo picker and the crop screens: the crop size by ratio, types that do nothing, a crop reaching the
// source screen as one image under both keys, the system picker's reports passed on, the crop screen's
// ratio lock and its corner drag.

#include <gtest/gtest.h>

#include <filesystem>

#include "editing/Picker/TavikImagePickerController.h"
#include "editing/Picker/TavikPECropViewController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "support/LogCapture.h"
#include "support/PixelExpectations.h"
#include "support/UITestEnvironment.h"

namespace {

// Presents the pickers and records what they finally report. Each info is stored by value, so it
// can be examined after the callback has returned.
class SourceScreen : public UIViewController, public UIImagePickerControllerDelegate {
public:
    std::vector<UIImagePickerMediaInfo> picks;
    int cancels = 0;
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController&,
                                                            const UIImagePickerMediaInfo& info) override {
        picks.push_back(info);
    }
    void imagePickerControllerDidCancel(UIImagePickerController&) override { ++cancels; }
};

// Receives the crop screen's results directly, without a picker in between.
class CropListener : public UICropViewControllerDelegate {
public:
    std::vector<std::shared_ptr<UIImage>> crops;
    int cancels = 0;
    void cropViewControllerDidFinishCroppingImage(UICropViewController&,
                                                  const std::shared_ptr<UIImage>& image) override {
        crops.push_back(image);
    }
    void cropViewControllerDidCancel(UICropViewController&) override { ++cancels; }
};

class TavikImagePickerControllerTest : public ::testing::Test {
protected:
    // The source has to be in a visible window before a picker can be presented from it. The
    // environment is reset first, so the window and the library settings made here are not wiped
    // again.
    void SetUp() override {
        uitest::resetEnvironment();
        UIImagePickerController::resetForTesting();
        source = std::make_shared<SourceScreen>();
        root = UINavigationController::create(source);
        window = UIWindow::create({{0, 0}, {414, 736}});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        RunLoop::main().runPending();
        folder = FileSystem::joinPath(Sandbox::dataDirectory(), "TavikPickerTest");
        // Leftovers of an earlier run would shift the order of the library; with an empty folder,
        // index 0 is the one photo the test writes.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        UIImagePickerController::setLibraryFolder(folder);
        picker = TavikImagePickerController::create();
        picker->setSourceViewController(source);
    }
    // The run loop gets a second while the screens still exist, so pending presentations and
    // callbacks end before their objects go. The environment is cleared after the window is
    // released.
    void TearDown() override {
        UIImagePickerController::resetForTesting();
        RunLoop::main().runFor(1);
        picker.reset();
        window.reset();
        root.reset();
        uitest::clearEnvironment();
        std::filesystem::remove_all(folder);
    }

    std::shared_ptr<SourceScreen> source;
    std::shared_ptr<UINavigationController> root;
    std::shared_ptr<UIWindow> window;
    std::string folder;
    std::shared_ptr<TavikImagePickerController> picker;
};

} // namespace

TEST_F(TavikImagePickerControllerTest, ARatioGivesTheLargestCropSizeOfItInsideTheCurrentOne) {
    struct Case {
        CGSize current, ratio, expected;
    };
    // The scale is the smaller of width / ratio width and height / ratio height. For 300 x 300 at
    // 4:3 these are 75 and 100, so 75 gives 300 x 225; at 1:2 they are 300 and 150, giving 150 x
    // 300.
    const Case cases[] = {
        {{300, 300}, {4, 3}, {300, 225}},
        {{300, 300}, {1, 2}, {150, 300}},
        {{640, 480}, {1, 1}, {480, 480}},
    };
    for (const auto& c : cases) {
        // The ratio shrinks whatever size is current, so the size has to be set again before each
        // case.
        picker->cropPicker()->setCropSize(c.current);
        picker->setCropRatio(c.ratio);
        EXPECT_NEAR(picker->cropPicker()->cropSize().width, c.expected.width, 1e-9);
        EXPECT_NEAR(picker->cropPicker()->cropSize().height, c.expected.height, 1e-9);
    }
}

TEST_F(TavikImagePickerControllerTest, TypesOutsideZeroToTwoPresentAndDismissNothing) {
    // -1 and 3 lie directly outside the valid range on either side; 99 is well beyond it.
    for (std::int64_t type : {-1, 3, 99}) {
        picker->setPickerType(type);
        picker->presentImagePicker();
        RunLoop::main().runFor(1);
        EXPECT_EQ(source->presentedViewController(), nullptr) << type;
        bool completed = false;
        picker->dismissImagePicker([&] { completed = true; });
        RunLoop::main().runFor(1);
        // With no picker chosen there is nothing to dismiss, and the completion is not called
        // either. A caller can't rely on it for such a type.
        EXPECT_FALSE(completed) << type;
    }
}

TEST_F(TavikImagePickerControllerTest, ACropReachesTheSourceAsOneImageUnderBothKeys) {
    ASSERT_TRUE(FileSystem::writeFileAtomically(
        FileSystem::joinPath(folder, "a.png"),
        UIImagePNGRepresentation(solidImage(400, 300, {255, 255, 255, 255}))));
    // A square ratio leaves this 300 x 300 size as it is; the ratio is what the crop screen is
    // locked to.
    picker->cropPicker()->setCropSize({300, 300});
    picker->setCropRatio({1, 1});
    picker->setPickerType(0);
    picker->presentImagePicker();
    RunLoop::main().runFor(1);
    // Type 0 presents the crop picker's own library screen, not the crop picker itself.
    const auto& library = picker->cropPicker()->imagePickerController();
    ASSERT_EQ(source->presentedViewController(), library);
    ASSERT_TRUE(library->pickImageAtIndex(0));
    // The pick is decoded on the global queue and handed over from the main queue.
    ASSERT_TRUE(RunLoop::main().runUntil([library] { return !library->isLoadingPick(); }, 60));
    // The end of loading isn't yet the crop screen: the run loop needs more time before that
    // screen can be asked for.
    RunLoop::main().runFor(1);
    auto crop = picker->cropPicker()->cropViewController();
    ASSERT_NE(crop, nullptr);
    EXPECT_TRUE(crop->keepingCropAspectRatio());
    crop->done();
    RunLoop::main().runFor(1);

    ASSERT_EQ(source->picks.size(), 1u);
    const auto& info = source->picks[0];
    ASSERT_NE(info.editedImage, nullptr);
    // This compares pointers: both keys hold the very same image object, so a source may read
    // either one.
    EXPECT_EQ(info.editedImage, info.originalImage);
    // The photo is 400 x 300, so its largest square has the short side, 300.
    EXPECT_EQ(info.editedImage->pixelWidth(), 300) << "the square's ratio, as large as the photo allows";
    EXPECT_EQ(info.editedImage->pixelHeight(), 300);

    bool completed = false;
    picker->dismissImagePicker([&] { completed = true; });
    RunLoop::main().runFor(1);
    EXPECT_TRUE(completed) << "on a phone the completion goes straight to the dismissal";
    EXPECT_EQ(source->presentedViewController(), nullptr);
}

TEST_F(TavikImagePickerControllerTest, TheSystemPickersReportsArePassedOnUnchanged) {
    ASSERT_TRUE(
        FileSystem::writeFileAtomically(FileSystem::joinPath(folder, "b.png"),
                                        UIImagePNGRepresentation(solidImage(20, 10, {255, 255, 255, 255}))));
    picker->setPickerType(1);
    picker->presentImagePicker();
    RunLoop::main().runFor(1);
    // Type 1 goes to the system picker, whose delegate calls pass through the controller before
    // they reach the source.
    const auto& system = picker->systemImagePicker();
    ASSERT_EQ(source->presentedViewController(), system);
    EXPECT_EQ(system->sourceType(), UIImagePickerControllerSourceType::PhotoLibrary);
    ASSERT_TRUE(system->pickImageAtIndex(0));
    // The decoding has no fixed duration, so the wait is for the report itself, with 60 seconds as
    // the limit.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !source->picks.empty(); }, 60));
    ASSERT_EQ(source->picks.size(), 1u);
    // Unlike a crop, a plain pick leaves the edited key empty; it is not filled in with the
    // original on the way through.
    EXPECT_EQ(source->picks[0].editedImage, nullptr);
    EXPECT_EQ(source->picks[0].originalImage->pixelWidth(), 20);
    system->cancel();
    EXPECT_EQ(source->cancels, 1);
}

TEST_F(TavikImagePickerControllerTest, AKeptImageSizeLocksTheRatioAndTheCornerDragKeepsIt) {
    auto crop = std::make_shared<TavikPECropViewController>();
    auto listener = std::make_shared<CropListener>();
    crop->setDelegate(listener);
    crop->setImage(solidImage(600, 600, {255, 255, 255, 255}));
    // The capture must exist before the size is set, because the message is logged during that
    // call.
    LogCapture capture(true);
    crop->setKeepedImageSize({4, 3});
    EXPECT_TRUE(capture.hasMessage("Crop image to ratio: 1.33", LogFlagInfo));
    EXPECT_TRUE(crop->toolbarHidden());
    // The ratio is already applied to the crop rectangle before the screen is shown.
    EXPECT_NEAR(crop->cropRect().size.width / crop->cropRect().size.height, 4.0 / 3, 1e-9);

    // The navigation controller normally hides its bar; the crop screen needs it while it is on
    // top, and the last check below sees it hidden again after the pop.
    root->pushViewController(crop, false);
    RunLoop::main().runFor(1);
    EXPECT_FALSE(root->isNavigationBarHidden());
    EXPECT_TRUE(root->isToolbarHidden());
    // The bottom-right corner dragged up and left: the rectangle shrinks about its top-left corner.
    const CGRect frame = crop->cropFrame();
    // Two points inside the corner, so that the touch falls within the rectangle and still grabs
    // the corner.
    const CGPoint from = CGPointMake(CGRectGetMaxX(frame) - 2, CGRectGetMaxY(frame) - 2);
    window->sendTouches({{0, UITouchPhase::Began, from}});
    // 100 across and 20 up do not fit 4:3, which would need 75 up. A drag without the lock would
    // therefore change the ratio.
    window->sendTouches({{0, UITouchPhase::Moved, CGPointMake(from.x - 100, from.y - 20)}});
    window->sendTouches({{0, UITouchPhase::Ended, CGPointMake(from.x - 100, from.y - 20)}});
    const CGRect after = crop->cropFrame();
    EXPECT_NEAR(after.origin.x, frame.origin.x, 1e-6);
    EXPECT_NEAR(after.origin.y, frame.origin.y, 1e-6);
    // The exact width depends on how the two distances are combined, so the test asks just for a
    // clear shrink and the kept ratio.
    EXPECT_LT(after.size.width, frame.size.width - 50);
    EXPECT_NEAR(after.size.width / after.size.height, 4.0 / 3, 1e-6);

    crop->done();
    ASSERT_EQ(listener->crops.size(), 1u);
    // cropRect is measured in the image, cropFrame on the screen; the cut image has to be compared
    // with the former.
    const CGRect cut = crop->cropRect();
    // Whole pixels: the cut covers the rectangle, at most one pixel more across.
    EXPECT_NEAR(listener->crops[0]->pixelWidth(), cut.size.width, 1.0);
    crop->cancel();
    EXPECT_EQ(listener->cancels, 1);

    root->popViewControllerAnimated(false);
    RunLoop::main().runFor(1);
    EXPECT_TRUE(root->isNavigationBarHidden());
}
