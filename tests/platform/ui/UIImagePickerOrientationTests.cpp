// Photos a phone stores on their side or mirrored, in the picker's library: tiles show them upright, a pick
// hands them over with their orientation and upright size, the camera's mirror turns with them, assets carry
// the orientation their files record, and the crop screen cuts what shows.
#include "platform/ui/UIImagePickerController.h"

#include <cstdlib>
#include <filesystem>

#include "PickerTestSupport.h"
#include "platform/core/Bundle.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICropViewController.h"
#include "support/OrientedPhotos.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace pickerorientation {

using namespace orientedphotos;

// Upright, the photos are wider than tall, so a turn shows in the size too.
constexpr int kUprightWidth = 64, kUprightHeight = 40;

// Single picks pile up in picked, so a test counts them or clears them between rounds, while a
// multiple selection replaces assets as a whole.
class Delegate : public UIImagePickerControllerDelegate {
public:
    std::vector<UIImagePickerMediaInfo> picked;
    std::vector<UIImagePickerAsset> assets;
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController&,
                                                            const UIImagePickerMediaInfo& info) override {
        picked.push_back(info);
    }
    void imagePickerControllerDidFinishPickingAssets(UIImagePickerController&,
                                                     const std::vector<UIImagePickerAsset>& chosen) override {
        assets = chosen;
    }
};

// Walks the tree depth first, a view before its subviews, so the tiles come out in subview order.
// The first test pairs tiles[i] with photos[i] and relies on that.
void collectTiles(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UIButton>>& out) {
    auto button = std::dynamic_pointer_cast<UIButton>(view);
    // A button without a background image, such as Cancel or a tile whose picture has not arrived,
    // is left out, so the tiles must have settled before this runs.
    if (button && button->backgroundImageForState(UIControlStateNormal)) out.push_back(button);
    for (const auto& subview : view->subviews())
        collectTiles(subview, out);
}

// The image drawn into a bitmap of its size in points, at scale 1.
std::shared_ptr<UIImage> drawn(const std::shared_ptr<UIImage>& image) {
    // The size in points is the upright one, and drawing applies the image's orientation. At scale
    // 1 a point is a pixel, so a 64 x 40 photo gives a 64 x 40 bitmap whose pixels can be sampled
    // as seen, whichever way the file stores them.
    const CGSize size = image->size();
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    image->drawInRect(CGRectMake(0, 0, size.width, size.height));
    return UIGraphicsGetImageAndEndImageContext();
}

// Each orientation as a JPEG and a PNG, named so that the library lists them in the table's order.
struct Photo {
    // The orientation's number leads and the letter follows, as in 1-a.jpg, 1-b.png, 2-a.jpg, so
    // an index into photos() is also the picker's index.
    std::string name;
    Orientation orientation;
    Data bytes;
};

std::vector<Photo> photos() {
    std::vector<Photo> all;
    for (const Orientation& o : allOrientations()) {
        all.push_back(
            {std::to_string(o.exifValue) + "-a.jpg", o, orientedJPEG(o, kUprightWidth, kUprightHeight)});
        all.push_back(
            {std::to_string(o.exifValue) + "-b.png", o, orientedPNG(o, kUprightWidth, kUprightHeight)});
    }
    return all;
}

} // namespace pickerorientation

class UIImagePickerOrientationTest : public PickerTest<pickerorientation::Delegate> {
protected:
    void addPhotos(const std::vector<pickerorientation::Photo>& photos) {
        for (const auto& photo : photos)
            addFile(photo.name, photo.bytes);
    }
};

TEST_F(UIImagePickerOrientationTest, TilesPicksAndCropsShowEachOrientationUpright) {
    using namespace orientedphotos;
    const auto photos = pickerorientation::photos();
    addPhotos(photos);
    show();
    std::vector<std::shared_ptr<UIButton>> tiles;
    pickerorientation::collectTiles(picker_->view(), tiles);
    // Fatal on a mismatch, because the loop indexes tiles by photo.
    ASSERT_EQ(tiles.size(), photos.size());
    for (std::size_t i = 0; i < photos.size(); ++i) {
        SCOPED_TRACE(photos[i].name);
        {
            SCOPED_TRACE("tile");
            expectUprightCorners(tiles[i]->renderContent(1));
        }
        ASSERT_TRUE(picker_->pickImageAtIndex(i));
        // The pick is decoded in the background and handed over later, and another is refused
        // while it loads, so each round has to wait before it reads the delegate or picks again.
        waitForPick();
        ASSERT_EQ(delegate_->picked.size(), i + 1);
        const auto picked = delegate_->picked.back().originalImage;
        ASSERT_TRUE(picked);
        // The turn stays a tag on the image and is not worked into its pixels. The size already
        // allows for it: a photo on its side, stored 40 x 64, still reports 64 x 40.
        EXPECT_EQ(picked->imageOrientation(), photos[i].orientation.orientation);
        EXPECT_EQ(picked->size().width, pickerorientation::kUprightWidth);
        EXPECT_EQ(picked->size().height, pickerorientation::kUprightHeight);
        {
            SCOPED_TRACE("pick");
            expectUprightCorners(pickerorientation::drawn(picked));
        }

        // The crop's rectangle is in the picture as it shows; what it cuts comes out upright.
        auto crop = std::make_shared<UICropViewController>();
        crop->setImage(picked);
        // No rectangle has been set yet, so the crop covers the whole picture.
        auto whole = crop->croppedImage();
        ASSERT_TRUE(whole);
        // Here the turn has gone into the pixels, so the pixel counts below are the upright ones
        // for sideways photos too.
        EXPECT_EQ(whole->imageOrientation(), UIImageOrientation::Up);
        EXPECT_EQ(whole->pixelWidth(), pickerorientation::kUprightWidth);
        EXPECT_EQ(whole->pixelHeight(), pickerorientation::kUprightHeight);
        {
            SCOPED_TRACE("crop");
            expectUprightCorners(whole);
        }
        // The left half as seen, 32 x 40. Were the rectangle taken in stored pixels, a sideways
        // photo would yield another part of the picture.
        crop->setCropRect(
            CGRectMake(0, 0, pickerorientation::kUprightWidth / 2, pickerorientation::kUprightHeight));
        auto left = crop->croppedImage();
        ASSERT_TRUE(left);
        EXPECT_EQ(left->pixelWidth(), pickerorientation::kUprightWidth / 2);
        EXPECT_EQ(left->pixelHeight(), pickerorientation::kUprightHeight);
        {
            SCOPED_TRACE("left half's crop");
            // Samples sit two pixels in from the edges, at x 2 and 29 and y 2 and 37. The mark
            // fills only the top left corner, so the half's top right already shows the colour
            // beside it.
            expectColourNear(pixelAt(left, 2, 2), kMark);
            expectColourNear(pixelAt(left, left->pixelWidth() - 3, 2), kAbove);
            expectColourNear(pixelAt(left, 2, left->pixelHeight() - 3), kBelow);
        }
    }
}

TEST_F(UIImagePickerOrientationTest, TheCameraMirrorsATurnedPhotoAsItShows) {
    using namespace orientedphotos;
    // The picker is never put on screen here, and both settings hold for the whole loop.
    picker_->setSourceType(UIImagePickerControllerSourceType::Camera);
    picker_->setMirrorsCapturedImage(true);
    for (const auto& photo : pickerorientation::photos()) {
        SCOPED_TRACE(photo.name);
        // The camera takes the newest picture in the folder, so the folder holds just the photo
        // under test. Removing it deletes the directory itself, which must exist again before the
        // next file is written.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        addPhotos({photo});
        delegate_->picked.clear();
        ASSERT_TRUE(picker_->takePicture());
        waitForPick();
        ASSERT_EQ(delegate_->picked.size(), 1u);
        // Drawing applies the photo's own turn and the mirror together. Flipping the stored rows
        // of a sideways photo instead would swap top and bottom as seen, and the corner colours
        // would give it away.
        const auto shot = pickerorientation::drawn(delegate_->picked[0].originalImage);
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->pixelWidth(), pickerorientation::kUprightWidth);
        // Mirrored left to right: the mark at the top right.
        expectColourNear(pixelAt(shot, shot->pixelWidth() - 3, 2), kMark);
        expectColourNear(pixelAt(shot, 2, 2), kAbove);
        expectColourNear(pixelAt(shot, 2, shot->pixelHeight() - 3), kBelow);
    }
}

TEST_F(UIImagePickerOrientationTest, ChosenAssetsCarryTheOrientationTheirFilesRecord) {
    const auto photos = pickerorientation::photos();
    addPhotos(photos);
    // With multiple selection on, a pick only marks the photo, so the loop needs no wait, and
    // finishSelection hands the assets over before it returns.
    picker_->setAllowsMultipleSelection(true);
    for (std::size_t i = 0; i < photos.size(); ++i)
        ASSERT_TRUE(picker_->pickImageAtIndex(i));
    ASSERT_TRUE(picker_->finishSelection());
    ASSERT_EQ(delegate_->assets.size(), photos.size());
    // Photos were chosen in library order, so asset i belongs to photo i.
    for (std::size_t i = 0; i < photos.size(); ++i) {
        SCOPED_TRACE(photos[i].name);
        const auto& asset = delegate_->assets[i];
        EXPECT_EQ(asset.orientation, photos[i].orientation.orientation);
        // The bitmap as stored; seen with the asset's orientation, upright.
        auto stored = asset.fullResolutionImage();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->imageOrientation(), UIImageOrientation::Up);
        // The turn is applied once, here. A bitmap already turned would be turned twice, and a
        // wrong asset orientation would leave it askew, so the corners check both together.
        orientedphotos::expectUprightCorners(
            pickerorientation::drawn(UIImage::imageWithImage(stored, asset.scale, asset.orientation)));
    }
}
