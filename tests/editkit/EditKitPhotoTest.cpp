// `editkit --photo FILE`: a picture of one's own in place of the sample photo, on the screen and in the
// camera's fresh folder; a file that gives no picture is named in one line on screen and in the log, and the
// sample photo is used.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "EditKitSample.h"
#include "EditKitTestSupport.h"
#include "ZoomKitScreen.h"
#include "editing/UIView/ScrollImageView.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIWindow.h"
#include "support/LogCapture.h"
#include "support/OrientedPhotos.h"
#include "support/PixelExpectations.h"

namespace {

// The photos are 30 x 45 pixels: the 320 x 480 screen's shape, so the zoom screen shows all of each.
constexpr int kPhotoWidth = 30, kPhotoHeight = 45;
constexpr PixelRGBA kRed{220, 30, 30, 255};
constexpr PixelRGBA kBlue{20, 40, 230, 255};

// Opaque red.
Data redJPEG() {
    ImageCodec::Bitmap bitmap{kPhotoWidth, kPhotoHeight, {}};
    for (int i = 0; i < kPhotoWidth * kPhotoHeight; ++i)
        bitmap.pixels.insert(bitmap.pixels.end(), kRed.begin(), kRed.end());
    return ImageCodec::encodeJPEG(bitmap, 0.95);
}

// Clear in its upper half, opaque blue in its lower half.
Data halfClearPNG() {
    ImageCodec::Bitmap bitmap{kPhotoWidth, kPhotoHeight, {}};
    for (int y = 0; y < kPhotoHeight; ++y)
        for (int x = 0; x < kPhotoWidth; ++x) {
            const PixelRGBA pixel = y < kPhotoHeight / 2 ? PixelRGBA{0, 0, 0, 0} : kBlue;
            bitmap.pixels.insert(bitmap.pixels.end(), pixel.begin(), pixel.end());
        }
    return ImageCodec::encodePNG(bitmap);
}

class EditKitPhotoTest : public editkittest::EditKitHostTest {
protected:
    void TearDown() override {
        EditKitAppDelegate::setPhotoFile({});
        UIImagePickerController::setLibraryFolder("");
        EditKitHostTest::TearDown();
    }

    // Launches the zoom screen over the photo at `path`, with a camera folder of its own, and waits for the
    // screen, which comes once the photo is read on the global queue; false where nothing can be drawn with.
    bool openOver(const std::string& path, const std::string& folder) {
        EditKitAppDelegate::setPhotoFile(path);
        UIImagePickerController::setLibraryFolder(root + "/" + folder);
        if (!launch("zoom", "iphone4")) return false;
        EXPECT_TRUE(RunLoop::main().runUntil([this] { return zoomScreen() != nullptr; }, 60));
        driver->step(1);
        return true;
    }
    std::shared_ptr<ZoomKitScreen> zoomScreen() {
        return std::dynamic_pointer_cast<ZoomKitScreen>(shownScreen());
    }
    std::shared_ptr<UIImage> shownPhoto() {
        auto screen = zoomScreen();
        return screen ? screen->zoomView()->image() : nullptr;
    }
    std::vector<std::string> cameraPictures() {
        std::vector<std::string> names;
        for (const auto& path : std::make_shared<UIImagePickerController>()->imagePaths())
            names.push_back(std::filesystem::path(path).filename().string());
        return names;
    }
    // The labels of the strips the window holds over every screen.
    std::vector<std::shared_ptr<UILabel>> windowLabels() {
        std::vector<std::shared_ptr<UILabel>> labels;
        for (const auto& strip : UIApplication::sharedApplication().keyWindow()->subviews())
            for (const auto& view : strip->subviews())
                if (auto label = std::dynamic_pointer_cast<UILabel>(view)) labels.push_back(label);
        return labels;
    }
    std::vector<std::string> windowLines() {
        std::vector<std::string> lines;
        for (const auto& label : windowLabels())
            lines.push_back(label->text());
        return lines;
    }

    // The kit's own errors about the photo (the offline launch logs errors of its own).
    int photoErrors() const {
        int count = 0;
        for (const auto& entry : log.entries())
            count += entry.flag == LogFlagError && entry.file == "EditKitSample";
        return count;
    }

    LogCapture log{true};
};

} // namespace

TEST_F(EditKitPhotoTest, APictureOfOnesOwnIsShownAndIsWhatTheCameraTakes) {
    struct Case {
        const char* name;
        Data bytes;
        const char* file;
        const char* stocked;    // the camera folder's picture
        PixelRGBA upper, lower; // on screen, over the zoom screen's black
    };
    const Case cases[] = {
        {"jpeg", redJPEG(), "mine.jpeg", "editkit-photo.jpg", kRed, kRed},
        {"png with alpha", halfClearPNG(), "mine.png", "editkit-photo.png", {0, 0, 0, 255}, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        const std::string path = root + "/" + c.file;
        ASSERT_TRUE(FileSystem::writeFileAtomically(path, c.bytes));
        if (!openOver(path, c.name)) GTEST_SKIP() << "no OpenGL ES";
        auto photo = shownPhoto();
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->pixelWidth(), kPhotoWidth);
        EXPECT_EQ(photo->pixelHeight(), kPhotoHeight);
        auto shot = driver->screenshot();
        expectPixelNear(pixelAt(shot, 160, 100), c.upper, 12);
        expectPixelNear(pixelAt(shot, 160, 380), c.lower, 12);
        EXPECT_EQ(cameraPictures(), std::vector<std::string>{c.stocked});
        EXPECT_EQ(windowLines(), std::vector<std::string>{});
        EXPECT_EQ(photoErrors(), 0);
        driver.reset();
    }
}

// The window and its frames come at once: the photo is read on the global queue (here held back until the
// first frames are drawn), and the screen comes with it.
TEST_F(EditKitPhotoTest, TheFirstFramesAreDrawnWhileThePhotoIsRead) {
    const std::string path = root + "/mine.jpeg";
    ASSERT_TRUE(FileSystem::writeFileAtomically(path, redJPEG()));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    for (unsigned i = 0; i < DispatchQueue::globalThreadCount(); ++i)
        DispatchQueue::global().async([released] { released.wait(); });
    EditKitAppDelegate::setPhotoFile(path);
    UIImagePickerController::setLibraryFolder(root + "/camera");
    const bool launched = launch("zoom", "iphone4");
    if (launched) {
        EXPECT_EQ(zoomScreen(), nullptr);
        auto shot = driver->screenshot(); // a frame of the black screen that waits for the photo
        EXPECT_TRUE(shot); // no ASSERT: the queue's threads are released below whatever happens
        if (shot) expectPixelNear(pixelAt(shot, 160, 240), {0, 0, 0, 255}, 12);
        EXPECT_EQ(cameraPictures(), std::vector<std::string>{});
    }
    release.set_value();
    if (!launched) GTEST_SKIP() << "no OpenGL ES";
    ASSERT_TRUE(RunLoop::main().runUntil([this] { return zoomScreen() != nullptr; }, 60));
    driver->step(1);
    expectPixelNear(pixelAt(driver->screenshot(), 160, 240), kRed, 12);
    EXPECT_EQ(cameraPictures(), std::vector<std::string>{"editkit-photo.jpg"});
    EXPECT_EQ(photoErrors(), 0);
}

TEST_F(EditKitPhotoTest, AFileThatGivesNoPictureIsNamedOnceAndTheSampleIsUsed) {
    const Data png = halfClearPNG();
    struct Case {
        const char* name;
        std::optional<Data> bytes; // none: no file
        const char* reason;
    };
    const Case cases[] = {
        {"truncated", Data(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)), "is no picture"},
        {"empty", Data{}, "is empty"},
        {"missing", std::nullopt, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        const std::string path = root + "/" + c.name + ".png";
        if (c.bytes) ASSERT_TRUE(FileSystem::writeFileAtomically(path, *c.bytes));
        if (!openOver(path, c.name)) GTEST_SKIP() << "no OpenGL ES";
        auto photo = shownPhoto();
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->pixelWidth(), 750);
        EXPECT_EQ(photo->pixelHeight(), 1000);
        EXPECT_EQ(cameraPictures(), std::vector<std::string>{"editkit-sample.jpg"});

        const auto lines = windowLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(path + " " + c.reason), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("the sample photo is used"), std::string::npos) << lines[0];
        EXPECT_EQ(photoErrors(), 1);
        EXPECT_TRUE(log.contains("editkit: the photo " + path + " " + c.reason, LogFlagError));
        driver.reset();
    }
}

TEST_F(EditKitPhotoTest, TheNoticeWrapsAtALegibleSizeHoweverLongThePath) {
    struct Case {
        const char* name;
        std::string folder; // under the test's root
        int minimumLines;
    };
    const Case cases[] = {
        {"a short path", "", 2},
        {"a long path", "/a-folder-of-photos-taken-on-holiday/in-the-mountains/on-the-second-day", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = root + c.folder + "/trunc.jpg";
        ASSERT_TRUE(FileSystem::createDirectories(root + c.folder));
        const Data jpeg = redJPEG();
        ASSERT_TRUE(
            FileSystem::writeFileAtomically(path, Data(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2))));
        if (!openOver(path, c.name)) GTEST_SKIP() << "no OpenGL ES";
        const auto labels = windowLabels();
        ASSERT_EQ(labels.size(), 1u);
        const auto& label = labels[0];
        // Not shrunk: the whole text at its own size, over as many lines as it takes, inside the screen.
        EXPECT_EQ(label->fittedFont().pointSize(), 14);
        const CGFloat lineHeight = label->font().lineHeight();
        EXPECT_GE(label->frame().size.height, lineHeight * c.minimumLines - 1);
        EXPECT_GE(label->frame().size.height,
                  label->sizeThatFits(CGSizeMake(label->frame().size.width, 0)).height);
        EXPECT_LE(CGRectGetMaxX(label->superview()->frame()), 320);
        // Along the bottom edge, clear of the head bar.
        EXPECT_EQ(CGRectGetMaxY(label->superview()->frame()), 480);
        EXPECT_GT(CGRectGetMinY(label->superview()->frame()), 480 / 2);
        driver.reset();
    }
}

// The notice only tells: a double tap inside it reaches the zoom screen under it (which zooms in), and its
// first touch takes the notice away.
TEST_F(EditKitPhotoTest, TheFirstTouchTakesTheNoticeAwayAndReachesTheScreen) {
    const std::string path = root + "/missing.jpg";
    if (!openOver(path, "missing")) GTEST_SKIP() << "no OpenGL ES";
    const auto labels = windowLabels();
    ASSERT_EQ(labels.size(), 1u);
    const CGRect strip = labels[0]->superview()->frame();
    auto screen = std::dynamic_pointer_cast<ZoomKitScreen>(shownScreen());
    ASSERT_TRUE(screen);
    const auto& scroll = *screen->zoomView()->scrollView();
    const CGFloat before = scroll.zoomScale();

    const CGPoint inside = CGPointMake(CGRectGetMidX(strip), CGRectGetMidY(strip));
    driver->tap(inside);
    driver->step(0.1);
    EXPECT_EQ(windowLabels().size(), 0u);
    driver->tap(inside);
    driver->step(0.5);
    EXPECT_GT(scroll.zoomScale(), before);
    EXPECT_EQ(windowLabels().size(), 0u);
}

// ---- A photo as a phone stores it: on its side or mirrored, with the EXIF orientation that shows it
// upright.

// Upright the photos have the screen's shape, so the zoom screen shows all of each; those turned 90 degrees
// are stored wider than tall, as a photo taken with the phone held upright is.
TEST_F(EditKitPhotoTest, APhotoStoredTurnedOrMirroredShowsUpright) {
    using namespace orientedphotos;
    constexpr int kUprightWidth = 40, kUprightHeight = 60;
    struct Kind {
        const char* extension;
        Data (*make)(const Orientation&, int, int);
    };
    const Kind kinds[] = {{".jpg", orientedJPEG}, {".png", orientedPNG}};
    for (const Kind& kind : kinds) {
        for (const Orientation& o : allOrientations()) {
            const std::string name = "turned-" + std::to_string(o.exifValue) + kind.extension;
            SCOPED_TRACE(name);
            const std::string path = root + "/" + name;
            ASSERT_TRUE(FileSystem::writeFileAtomically(path, kind.make(o, kUprightWidth, kUprightHeight)));
            if (!openOver(path, name + "-camera")) GTEST_SKIP() << "no OpenGL ES";
            // Turned once, as the app turns a pick: the screens read upright pixels.
            auto photo = shownPhoto();
            ASSERT_TRUE(photo);
            EXPECT_EQ(photo->imageOrientation(), UIImageOrientation::Up);
            EXPECT_EQ(photo->pixelWidth(), kUprightWidth);
            EXPECT_EQ(photo->pixelHeight(), kUprightHeight);
            auto shot = driver->screenshot();
            ASSERT_TRUE(shot);
            // A fifth in, clear of the back button at the top left.
            expectUprightCorners(shot, CGRectMake(0, 0, shot->pixelWidth(), shot->pixelHeight()), 0.2);
            EXPECT_EQ(photoErrors(), 0);
            driver.reset();
        }
    }
}
