#include "platform/ui/UIImagePickerController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>

#include <gmock/gmock.h>

#include "PickerTestSupport.h"
#include "platform/core/Bundle.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "support/LogCapture.h"
#include "support/StreamedPNG.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

class PickerTestDelegate : public UIImagePickerControllerDelegate {
public:
    std::vector<UIImagePickerMediaInfo> picked;
    bool heardOnMainThread = true;
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController&,
                                                            const UIImagePickerMediaInfo& info) override {
        picked.push_back(info);
        heardOnMainThread = heardOnMainThread && DispatchQueue::isMainThread();
    }
};

template <class T>
void collectViews(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<T>>& out) {
    if (auto match = std::dynamic_pointer_cast<T>(view)) out.push_back(match);
    for (const auto& subview : view->subviews())
        collectViews(subview, out);
}

template <class T> std::vector<std::shared_ptr<T>> viewsOf(UIViewController& controller) {
    std::vector<std::shared_ptr<T>> found;
    collectViews(controller.view(), found);
    return found;
}

// How many labels (button titles among them) show the text.
long pickerLabelsSaying(UIViewController& controller, const std::string& text) {
    const auto labels = viewsOf<UILabel>(controller);
    return std::count_if(labels.begin(), labels.end(),
                         [&](const auto& label) { return label->text() == text; });
}

Data pickerJPEG(int w, int h) {
    ImageCodec::Bitmap bitmap{w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4, 200)};
    return ImageCodec::encodeJPEG(bitmap, 0.9);
}

class UIImagePickerControllerTest : public PickerTest<PickerTestDelegate> {
protected:
    std::vector<std::shared_ptr<UIImage>> tileImages() {
        std::vector<std::shared_ptr<UIImage>> tiles;
        for (const auto& button : viewsOf<UIButton>(*picker_))
            if (auto image = button->backgroundImageForState(UIControlStateNormal)) tiles.push_back(image);
        return tiles;
    }
};

TEST_F(UIImagePickerControllerTest, TilesAndThePreviewAreDecodedAtTheirSizeAndAPickFitsTheBox) {
    // 67 million pixels: more than a whole decode takes, so only a decode at a smaller size shows it.
    addFile("a-huge.png", flatStreamedPNG(8200, 8200, 250, 120, 0, 255));
    addFile("b-photo.jpg", pickerJPEG(3000, 2000));
    show();
    const auto tiles = tileImages();
    ASSERT_EQ(tiles.size(), 2u);
    const CGFloat scale = UIScreen::mainScreen().scale();
    const int tilePixels = int(std::ceil(320.0 / 3 * scale));
    for (const auto& tile : tiles)
        EXPECT_LE(std::max(tile->pixelWidth(), tile->pixelHeight()), tilePixels);

    ASSERT_TRUE(picker_->pickImageAtIndex(0));
    waitForPick();
    ASSERT_EQ(delegate_->picked.size(), 1u);
    const auto& picked = delegate_->picked[0].originalImage;
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->pixelWidth(), kPickedImageMaxPixels);
    EXPECT_EQ(picked->pixelHeight(), kPickedImageMaxPixels);
    EXPECT_EQ(picked->pixels()[0], 250);

    // The camera's preview shows the newest picture at the preview's size (the view less two bars); its
    // capture, which fits the box, comes whole and mirrored.
    picker_->setSourceType(UIImagePickerControllerSourceType::Camera);
    picker_->setMirrorsCapturedImage(true);
    settle();
    std::shared_ptr<UIImage> preview;
    for (const auto& imageView : viewsOf<UIImageView>(*picker_))
        if (imageView->image()) preview = imageView->image();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->pixelWidth(), int(std::ceil(320 * scale)));
    ASSERT_TRUE(picker_->takePicture());
    waitForPick();
    ASSERT_EQ(delegate_->picked.size(), 2u);
    EXPECT_EQ(delegate_->picked[1].originalImage->pixelWidth(), 3000);
    EXPECT_EQ(delegate_->picked[1].originalImage->imageOrientation(), UIImageOrientation::UpMirrored);
}

TEST_F(UIImagePickerControllerTest, TilesAndThePreviewAreDecodedOffTheMainThreadAndShowWhenReady) {
    addFile("a-photo.jpg", pickerJPEG(1200, 900));
    addFile("b-photo.jpg", pickerJPEG(900, 1200));
    // Every thread of the global queue busy until released: a decode the main thread waited for would never
    // end, and one made there would show before the release.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    for (int i = 0; i < 8; ++i)
        DispatchQueue::global().async([released] { released.wait(); });
    window_->setRootViewController(picker_);
    for (int turn = 0; turn < 5; ++turn)
        RunLoop::main().runPending();
    EXPECT_EQ(viewsOf<UIButton>(*picker_).size(), 3u); // Cancel and two empty places
    EXPECT_TRUE(tileImages().empty());
    release.set_value();
    settle();
    const auto tiles = tileImages();
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_LT(tiles[0]->pixelHeight(), tiles[0]->pixelWidth()); // each in its own place
    EXPECT_GT(tiles[1]->pixelHeight(), tiles[1]->pixelWidth());

    // Shown anew (a selection's toggle, say), the tiles decoded before show at once.
    picker_->setAllowsMultipleSelection(true);
    ASSERT_TRUE(picker_->pickImageAtIndex(1));
    EXPECT_EQ(tileImages(), tiles);

    // The camera's preview comes the same way.
    picker_->setSourceType(UIImagePickerControllerSourceType::Camera);
    auto shownImages = [&] {
        std::vector<std::shared_ptr<UIImage>> shown;
        for (const auto& imageView : viewsOf<UIImageView>(*picker_))
            if (imageView->image()) shown.push_back(imageView->image());
        return shown;
    };
    EXPECT_TRUE(shownImages().empty());
    settle();
    ASSERT_EQ(shownImages().size(), 1u);
    EXPECT_GT(shownImages()[0]->pixelHeight(), shownImages()[0]->pixelWidth());
    picker_->setSourceType(UIImagePickerControllerSourceType::PhotoLibrary);
    picker_->setAllowsMultipleSelection(false);
    ASSERT_TRUE(picker_->pickImageAtIndex(0));
    waitForPick();
    ASSERT_EQ(delegate_->picked.size(), 1u);
    EXPECT_EQ(delegate_->picked[0].originalImage->pixelWidth(), 1200);
}

TEST_F(UIImagePickerControllerTest, AnUnreadablePictureSaysSoWhereItWouldShowAndOnceInTheLog) {
    const Data jpeg = pickerJPEG(320, 240);
    struct Case {
        const char* language;
        const char* message;
    };
    const Case cases[] = {{"en", "This photo cannot be read"}, {"zh-Hans", "无法读取这张照片"}};
    addFile("a-photo.jpg", jpeg);
    addFile("b-cut.jpg", Data(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        DeviceProfile::setCurrent(DeviceProfile::current().withLanguage(c.language));
        picker_ = UIImagePickerController::create();
        picker_->setDelegate(delegate_);
        LogCapture log(true);
        show();
        // The good picture's tile shows it; the cut one's tile says it cannot be read.
        EXPECT_EQ(pickerLabelsSaying(*picker_, c.message), 1);
        picker_->setSourceType(UIImagePickerControllerSourceType::PhotoLibrary); // shown anew
        settle();
        EXPECT_FALSE(picker_->pickImageAtIndex(1));
        // The camera's newest picture is the cut one: its preview says so too, and it takes nothing.
        picker_->setSourceType(UIImagePickerControllerSourceType::Camera);
        settle();
        EXPECT_EQ(pickerLabelsSaying(*picker_, c.message), 1);
        EXPECT_FALSE(picker_->takePicture());
        EXPECT_TRUE(delegate_->picked.empty());
        const auto errors = log.messages(LogFlagError);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "Image picker: unreadable image " + folder_ +
                                 "/b-cut.jpg: JPEG: Premature end of JPEG file");
    }
}

TEST_F(UIImagePickerControllerTest, APictureNoCameraMakesOrWithMadeUpPixelsIsRefusedAtOnceWithOneLine) {
    // A PNG whose header says 30000 x 30000 (an honest one compresses to under a megabyte, and would take
    // seconds of the main thread a decode), and a JPEG cut short with its end marker put back.
    Data huge = ImageCodec::encodePNG(ImageCodec::Bitmap{1, 1, {128, 128, 128, 255}});
    setPNGSize(huge, 30000, 30000);
    Data cut = pickerJPEG(320, 240);
    cut.resize(cut.size() / 2);
    cut.insert(cut.end(), {0xFF, 0xD9});
    addFile("a-huge.png", huge);
    addFile("b-cut.jpg", cut);
    LogCapture log(true);
    show();
    EXPECT_EQ(pickerLabelsSaying(*picker_, "This photo cannot be read"), 2);
    EXPECT_FALSE(picker_->pickImageAtIndex(0));
    EXPECT_FALSE(picker_->pickImageAtIndex(1));
    EXPECT_TRUE(delegate_->picked.empty());
    // The tiles are decoded on workers: each picture's line comes once, in whichever order they end.
    EXPECT_THAT(log.messages(LogFlagError),
                ::testing::UnorderedElementsAre(
                    "Image picker: unreadable image " + folder_ + "/a-huge.png: PNG: image too large",
                    "Image picker: unreadable image " + folder_ +
                        "/b-cut.jpg: JPEG: Corrupt JPEG data: premature end of data segment"));
}

TEST_F(UIImagePickerControllerTest, APickIsHandedOverFromTheMainQueueAndRefusesAnotherUntilThen) {
    addFile("a-photo.jpg", pickerJPEG(1200, 900));
    addFile("b-photo.jpg", pickerJPEG(900, 1200));
    show();
    LogCapture log(true);
    ASSERT_TRUE(picker_->pickImageAtIndex(0));
    EXPECT_TRUE(delegate_->picked.empty());
    EXPECT_TRUE(picker_->isLoadingPick());
    // The first pick stands; the second is refused with one line, as the picker takes no tap meanwhile.
    EXPECT_FALSE(picker_->pickImageAtIndex(1));
    EXPECT_EQ(log.count("is not picked while the picture picked before loads", LogFlagWarning), 1);
    waitForPick();
    ASSERT_EQ(delegate_->picked.size(), 1u);
    EXPECT_EQ(delegate_->picked[0].path, folder_ + "/a-photo.jpg");
    EXPECT_TRUE(delegate_->heardOnMainThread);
    ASSERT_TRUE(picker_->pickImageAtIndex(1));
    waitForPick();
    ASSERT_EQ(delegate_->picked.size(), 2u);
    EXPECT_EQ(delegate_->picked[1].path, folder_ + "/b-photo.jpg");

    // The camera's confirmed picture comes the same way.
    picker_->setSourceType(UIImagePickerControllerSourceType::Camera);
    picker_->setAllowsEditing(true);
    ASSERT_TRUE(picker_->takePicture());
    waitForPick();
    EXPECT_EQ(delegate_->picked.size(), 2u);
    ASSERT_TRUE(picker_->hasPendingImage());
    ASSERT_TRUE(picker_->usePendingImage());
    EXPECT_EQ(delegate_->picked.size(), 2u);
    waitForPick();
    ASSERT_EQ(delegate_->picked.size(), 3u);
    EXPECT_TRUE(delegate_->heardOnMainThread);
}

TEST_F(UIImagePickerControllerTest, APickDroppedWhileItLoadsHandsNothingOverAndLeavesNothingRunning) {
    addFile("a-photo.jpg", pickerJPEG(1200, 900));
    struct Case {
        const char* name;
        std::function<void()> open; // how the picker is on screen, if at all
        std::function<void()> drop;
    };
    auto shown = [this] { show(); };
    auto presented = [this] {
        window_->setRootViewController(std::make_shared<UIViewController>());
        window_->rootViewController()->presentViewController(picker_, false);
        settle();
    };
    const Case cases[] = {
        {"destroyed", nullptr, [this] { picker_.reset(); }},
        {"closed", shown, [this] { window_->setRootViewController(nullptr); }},
        {"dismissed", presented, [this] { picker_->dismissViewControllerAnimated(false); }},
        {"cancelled", shown, [this] { picker_->cancel(); }},
        {"source changed", shown,
         [this] { picker_->setSourceType(UIImagePickerControllerSourceType::Camera); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker_ = UIImagePickerController::create();
        picker_->setDelegate(delegate_);
        if (c.open) c.open();
        std::weak_ptr<UIImagePickerController> picker = picker_;
        ASSERT_TRUE(picker_->pickImageAtIndex(0));
        c.drop();
        settle();
        EXPECT_TRUE(delegate_->picked.empty());
        EXPECT_FALSE(DispatchQueue::hasBackgroundWork());
        if (auto kept = picker.lock()) EXPECT_FALSE(kept->isLoadingPick());
    }
}

TEST_F(UIImagePickerControllerTest, AFileThatItsOwnPickFindsUnreadableIsLoggedOnceAndHandedToNoOne) {
    const Data jpeg = pickerJPEG(320, 240);
    addFile("a-cut.jpg", Data(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)));
    LogCapture log(true);
    // Not shown: no tile has read it yet, so the pick's decode is the first to.
    ASSERT_TRUE(picker_->pickImageAtIndex(0));
    waitForPick();
    EXPECT_TRUE(delegate_->picked.empty());
    EXPECT_FALSE(picker_->pickImageAtIndex(0)); // known now: refused at once
    settle();
    EXPECT_TRUE(delegate_->picked.empty());
    EXPECT_EQ(log.messages(LogFlagError),
              std::vector<std::string>{"Image picker: unreadable image " + folder_ +
                                       "/a-cut.jpg: JPEG: Premature end of JPEG file"});
}

} // namespace
