// Photos stored on their side or mirrored, with the EXIF orientation that shows them upright: the image
// reports the orientation and its upright size, draws upright, and is fitted to a box in its upright shape.
#include "platform/graphics/ExifOrientation.h"

#include <gtest/gtest.h>

#include "platform/core/FileSystem.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "support/LogCapture.h"
#include "support/OrientedPhotos.h"
#include "support/TempDir.h"

// Named, not anonymous: the test sources compile in batches, and the fixtures' names stay in here.
namespace exiforientationtest {

using namespace orientedphotos;

// Upright, the photos are wider than tall, so a turn shows in the size too.
constexpr int kUprightWidth = 64, kUprightHeight = 40;

struct Kind {
    const char* name;
    Data (*make)(const Orientation&, int, int);
};
const Kind kKinds[] = {{"jpeg", orientedJPEG}, {"png", orientedPNG}};

// The image drawn into a bitmap of its size in points, at scale 1.
std::shared_ptr<UIImage> drawnUpright(const std::shared_ptr<UIImage>& image) {
    const CGSize size = image->size();
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    image->drawInRect(CGRectMake(0, 0, size.width, size.height));
    return UIGraphicsGetImageAndEndImageContext();
}

void expectUprightSize(const std::shared_ptr<UIImage>& image, CGFloat width, CGFloat height) {
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size().width, width);
    EXPECT_EQ(image->size().height, height);
}

} // namespace exiforientationtest

TEST(ExifOrientationTest, EachOrientationIsReadAndTheImageDrawsUprightAtItsUprightSize) {
    using namespace exiforientationtest;
    TempDir temp("exif-orientation");
    for (const Kind& kind : kKinds) {
        for (const Orientation& o : allOrientations()) {
            SCOPED_TRACE(std::string(kind.name) + " " + o.name);
            const Data bytes = kind.make(o, kUprightWidth, kUprightHeight);
            EXPECT_EQ(ExifOrientation::orientationOfData(bytes), o.orientation);

            auto image = UIImage::imageWithData(bytes);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->imageOrientation(), o.orientation);
            expectUprightSize(image, kUprightWidth, kUprightHeight);
            expectUprightCorners(drawnUpright(image));

            // Fitted to half the upright size, from the file and from the bytes: the box holds the picture
            // as it shows, and pixels let go are decoded again to the same stored size.
            const std::string path = temp / (std::string("photo-") + std::to_string(o.exifValue));
            ASSERT_TRUE(FileSystem::writeFileAtomically(path, bytes));
            const CGSize half = CGSizeMake(kUprightWidth / 2, kUprightHeight / 2);
            for (const auto& fitted :
                 {UIImage::imageWithContentsOfFile(path, half), UIImage::imageWithData(bytes, half, 1)}) {
                expectUprightSize(fitted, half.width, half.height);
                EXPECT_EQ(fitted->imageOrientation(), o.orientation);
                fitted->releasePixels();
                expectUprightCorners(drawnUpright(fitted));
            }
        }
    }
}

TEST(ExifOrientationTest, ADamagedOrAbsentBlockShowsThePictureAsStoredWithoutAnError) {
    using namespace exiforientationtest;
    const Orientation& up = allOrientations()[0];
    const ImageCodec::Bitmap stored = storedPixels(up, kUprightWidth, kUprightHeight);
    const Data turned = exifBlock(6, true);
    const std::string xmpText = "http://ns.adobe.com/xap/1.0/";
    const Data xmp(xmpText.begin(), xmpText.end() + 1);
    Data badCRC = pngExifChunk(turned);
    badCRC.back() ^= 0xFF;
    struct Case {
        const char* name;
        Data bytes;
        UIImageOrientation expected;
    };
    const Case cases[] = {
        {"jpeg without a block", jpegWithSegments(stored, {}), UIImageOrientation::Up},
        {"jpeg's block after another APP1 segment", jpegWithSegments(stored, {xmp, turned}),
         UIImageOrientation::Right},
        {"jpeg's block of noise",
         jpegWithSegments(stored, {Data{'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 1, 2, 3}}),
         UIImageOrientation::Up},
        {"jpeg's block cut short", jpegWithSegments(stored, {Data(turned.begin(), turned.begin() + 20)}),
         UIImageOrientation::Up},
        {"jpeg's orientation 9", jpegWithSegments(stored, {exifBlock(9, false)}), UIImageOrientation::Up},
        {"png without a chunk", ImageCodec::encodePNG(stored), UIImageOrientation::Up},
        {"png's chunk with a bad CRC", pngWithChunk(stored, badCRC), UIImageOrientation::Up},
        {"png's chunk of noise", pngWithChunk(stored, pngChunk("eXIf", xmp.data(), xmp.size())),
         UIImageOrientation::Up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log(true);
        auto image = UIImage::imageWithData(c.bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->imageOrientation(), c.expected);
        EXPECT_EQ(log.count({}, LogFlagError) + log.count({}, LogFlagWarning), 0);
    }
}

TEST(ExifOrientationTest, AHugeBlockStillOpensWithItsOrientation) {
    using namespace exiforientationtest;
    const Orientation& right = allOrientations()[5];
    const ImageCodec::Bitmap stored = storedPixels(right, kUprightWidth, kUprightHeight);
    const Data turned = exifBlock(6, true);
    constexpr std::size_t kHuge = std::size_t(60) << 20;
    // A PNG's eXIf chunk may be of any length: the block padded to 60 MB.
    Data padded = turned;
    padded.resize(kHuge);
    const Data png = pngWithChunk(stored, pngExifChunk(padded));
    // A JPEG segment holds 64 KB at most: 60 MB of the largest APP1 segments that are not EXIF, then the
    // block. Spliced in after the start marker, as a writer would take minutes byte by byte.
    const Data small = jpegWithSegments(stored, {turned});
    const Data filler = {0xFF, 0xE1, 0xFF, 0xFF};
    Data jpeg(small.begin(), small.begin() + 2);
    jpeg.reserve(kHuge + small.size() + 0x10000);
    while (jpeg.size() < kHuge) {
        jpeg.insert(jpeg.end(), filler.begin(), filler.end());
        jpeg.resize(jpeg.size() + 0xFFFF - 2, 'x');
    }
    jpeg.insert(jpeg.end(), small.begin() + 2, small.end());
    for (const Data* bytes : {&png, static_cast<const Data*>(&jpeg)}) {
        ASSERT_GT(bytes->size(), kHuge);
        ASSERT_LT(bytes->size(), UIImage::kMaxFileSize);
        auto image = UIImage::imageWithData(*bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->imageOrientation(), UIImageOrientation::Right);
        expectUprightCorners(drawnUpright(image));
    }
}
