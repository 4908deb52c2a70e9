// The picker over PNGs that once cost it seconds or gigabytes: text chunks by the thousand, 16-bit samples,
// interlaced passes. Each tile and pick shows the pixels of its plain 8-bit twin.
#include "platform/ui/UIImagePickerController.h"

#include <algorithm>

#include "PickerTestSupport.h"
#include "platform/core/Bundle.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/UIButton.h"
#include "support/StreamedPNG.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

class PNGPickerDelegate : public UIImagePickerControllerDelegate {
public:
    std::vector<UIImagePickerMediaInfo> picked;
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController&,
                                                            const UIImagePickerMediaInfo& info) override {
        picked.push_back(info);
    }
};

void collectTileImages(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UIImage>>& out) {
    if (auto button = std::dynamic_pointer_cast<UIButton>(view))
        if (auto image = button->backgroundImageForState(UIControlStateNormal)) out.push_back(image);
    for (const auto& subview : view->subviews())
        collectTileImages(subview, out);
}

// A w x h picture of ramps and noise with a soft alpha, as a PNG of 8 or 16 bits a sample, interlaced or not;
// at 16 bits each sample is v * 257 moved a little, so that it scales back to v.
Data pickerPNG(int w, int h, int bitDepth, bool interlaced) {
    StreamedPNGFormat format;
    format.bitDepth = bitDepth;
    format.interlaced = interlaced;
    const std::size_t bytesPerSample = std::size_t(bitDepth / 8);
    return streamedPNG(w, h, format, [=](int y, std::uint8_t* row) {
        for (int x = 0; x < w; ++x) {
            const unsigned rgba[4] = {unsigned(x * 255 / w), unsigned(y * 255 / h),
                                      unsigned((x * 7919 + y * 104729) % 251), unsigned(255 - x * 150 / w)};
            for (std::size_t k = 0; k < 4; ++k) {
                std::uint8_t* sample = row + (std::size_t(x) * 4 + k) * bytesPerSample;
                const int moved = std::clamp(int(rgba[k]) * 257 + (x + y + int(k)) % 201 - 100, 0, 65535);
                sample[0] = std::uint8_t(bytesPerSample == 2 ? moved >> 8 : int(rgba[k]));
                if (bytesPerSample == 2) sample[1] = std::uint8_t(moved);
            }
        }
    });
}

class UIImagePickerPNGTest : public PickerTest<PNGPickerDelegate> {};

TEST_F(UIImagePickerPNGTest, TilesAndPicksOfTextLadenSixteenBitAndInterlacedPNGsShowTheirPlainTwinsPixels) {
    const int w = 700, h = 500; // larger than a tile, so that each tile is averaged down
    const Data plain = pickerPNG(w, h, 8, false);
    const Data files[] = {
        plain,
        pickerPNG(w, h, 16, false),
        pickerPNG(w, h, 8, true),
        pickerPNG(w, h, 16, true),
        withPNGChunks(plain, "zTXt", zTXtData(1 << 20), 300, true), // 300 MB of text if inflated
    };
    for (std::size_t i = 0; i < std::size(files); ++i)
        ASSERT_TRUE(FileSystem::writeFileAtomically(folder_ + "/" + char('a' + i) + ".png", files[i]));
    const std::uint64_t before = ImageCodec::pngAllocatedBytes();
    show();
    std::vector<std::shared_ptr<UIImage>> tiles;
    collectTileImages(picker_->view(), tiles);
    ASSERT_EQ(tiles.size(), std::size(files));
    EXPECT_LT(tiles[0]->pixelWidth(), w);
    for (std::size_t i = 1; i < tiles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i]->pixelWidth(), tiles[0]->pixelWidth());
        EXPECT_EQ(tiles[i]->pixels(), tiles[0]->pixels());
    }
    for (std::size_t i = 0; i < std::size(files); ++i) {
        ASSERT_TRUE(picker_->pickImageAtIndex(i));
        waitForPick();
    }
    ASSERT_EQ(delegate_->picked.size(), std::size(files));
    const auto& first = delegate_->picked[0].originalImage;
    for (std::size_t i = 1; i < std::size(files); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(delegate_->picked[i].originalImage->pixels(), first->pixels());
    }
    // The libpng readers of every tile and pick, the bundle's pictures among them, took a few megabytes in
    // all: never the text.
    EXPECT_LT(ImageCodec::pngAllocatedBytes() - before, 32u << 20);
}

} // namespace
