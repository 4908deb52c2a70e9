/*
 * Checks the image helpers by looking at result pixels, sizes and log lines: picking artwork from
 * a bundle, encoding, compressing, scaling, turning and masking. The fixture writes a small bundle
 * of images whose widths identify them, and use() switches the simulated device. Screen size,
 * screen scale and device kind are global and cached, so a switch also clears the caches that
 * depend on them. Most pictures are a few pixels of plain colours, which lets the expected place
 * of each pixel be worked out by hand. The last test runs the helpers on several threads while the
 * main thread holds its own drawing context.
 */
#include "foundation/UIImage+Tavik.h"

#include "foundation/CommonUtility.h"
#include "foundation/UIDeviceHardware.h"

#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIApplication.h"
#include "support/LogCapture.h"
#include "support/PixelExpectations.h"
#include "support/TempDir.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace uiimagetaviktest {

namespace fs = std::filesystem;

namespace {

using RGBA = std::array<int, 4>;

// The device set-ups the helpers are checked under.
struct Profile {
    // Label for failure messages; two profiles share a key, so the key alone would not tell them
    // apart.
    const char* name;
    // Looked up with DeviceProfile::named, and the result is dereferenced unchecked, so it has to
    // be a known key.
    const char* key;
    bool landscape;
    double scale;
    // Named by length, not as width and height, so the landscape profile carries the same two
    // numbers as the upright phone.
    double longSide, shortSide; // the screen in points
};

constexpr Profile kPhone{"phone", "iphone6plus", false, 3, 736, 414};
constexpr Profile kPad{"pad", "ipad", false, 2, 1024, 768};
constexpr Profile kPhone4{"iphone4", "iphone4", false, 2, 480, 320};
constexpr Profile kLandscape{"landscape", "iphone6plus", true, 3, 736, 414};
constexpr Profile kProfiles[] = {kPhone, kPad, kPhone4, kLandscape};

// Builds a bitmap by asking the function for each raw pixel. The orientation is merely attached,
// so (x, y) are positions in the stored bitmap, not in the picture as shown.
std::shared_ptr<UIImage> makeImage(int w, int h, const std::function<RGBA(int, int)>& colour,
                                   double scale = 1,
                                   UIImageOrientation orientation = UIImageOrientation::Up) {
    // Widening the first factor makes the whole product a size_t, so it cannot overflow int for
    // large pictures.
    std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const RGBA c = colour(x, y);
            // Rows lie one after another, four bytes a pixel: in a picture 3 wide, pixel (1, 2)
            // starts at (2 * 3 + 1) * 4 = 28. Values above 255 wrap in the cast to a byte.
            for (int k = 0; k < 4; ++k)
                pixels[(std::size_t(y) * w + x) * 4 + k] = std::uint8_t(c[k]);
        }
    return UIImage::imageWithPixels(w, h, std::move(pixels), scale, orientation);
}

constexpr RGBA kRed{255, 0, 0, 255};
constexpr RGBA kGreen{0, 255, 0, 255};
constexpr RGBA kBlue{0, 0, 255, 255};
constexpr RGBA kClear{0, 0, 0, 0};

class UIImageTavikTest : public ::testing::Test {
protected:
    // The files are written before the bundle is pointed at them, and the cache is cleared so that
    // no image of an earlier test's bundle is found.
    void SetUp() override {
        writeBundle();
        Bundle::mainBundle().setBundlePath(bundle_);
        UIImage::clearNamedImageCache();
        use(kPhone);
    }
    // Undoes everything use() and SetUp changed globally; the folder itself goes with the temp
    // member afterwards.
    void TearDown() override {
        UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientation::Portrait);
        DeviceProfile::resetForTesting();
        UIDeviceHardware::resetForTesting();
        CommonUtility::resetScaleFactorsForTesting();
        Bundle::mainBundle().resetForTesting();
        UIImage::clearNamedImageCache();
    }

    // The profile is set first and the caches are cleared after it, so the next question is
    // answered from the new device. Clearing the named images matters most: "icon" means a
    // different file on a pad or in another language.
    static void use(const Profile& profile, const std::string& language = "en") {
        DeviceProfile::setCurrent(DeviceProfile::named(profile.key)->withLanguage(language));
        UIDeviceHardware::resetForTesting();
        CommonUtility::resetScaleFactorsForTesting();
        UIImage::clearNamedImageCache();
        UIApplication::sharedApplication().setStatusBarOrientation(
            profile.landscape ? UIInterfaceOrientation::LandscapeLeft : UIInterfaceOrientation::Portrait);
    }

    void writePNG(const std::string& name, const std::shared_ptr<UIImage>& image) {
        // A failed ASSERT ends this helper, not the test, so a test would carry on and then miss
        // its image.
        ASSERT_TRUE(FileSystem::writeFileAtomically(bundle_ + "/" + name, UIImagePNGRepresentation(image)));
    }

    // Artwork whose widths tell which file was picked.
    void writeBundle() {
        // Widths 2, 4 and 3 mark the English, Chinese and pad icons; 5 is the badge shared by all
        // devices and 6 the plain file.
        writePNG("icon-i6plus-en_0_0_100_100.png", solidImage(2, 1, kRed));
        writePNG("icon-i6plus-cn_0_0_100_100.png", solidImage(4, 1, kGreen));
        writePNG("icon-pad_0_0_100_100.png", solidImage(3, 1, kBlue));
        writePNG("badge-uni_0.1_0.1_0.2_0.2.png", solidImage(5, 1, kRed));
        writePNG("img-3.png", solidImage(6, 1, kRed));
        // Begins with the first four bytes of a PNG signature and then goes wrong. The escape ends
        // after 89 because "P" is not a hexadecimal digit.
        ASSERT_TRUE(
            FileSystem::writeFileAtomically(bundle_ + "/broken-1.png", std::string("\x89PNG not really")));
    }

    // Must stay above bundle_, since members are initialised in order of declaration and bundle_
    // takes its path from here.
    TempDir temp{"imagecat"};
    const std::string bundle_ = temp.path();
};

} // namespace

// ---- Loading.

TEST_F(UIImageTavikTest, ImagesByLayoutPrefixUnderEveryProfile) {
    // Every profile that is not the pad gets the "i6plus" artwork, the small iPhone 4 included.
    for (const Profile& p : kProfiles) {
        SCOPED_TRACE(p.name);
        use(p);
        const bool pad = std::string(p.key) == "ipad";
        auto icon = UIImageTavik::tavikImageNamed("icon");
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->pixelWidth(), pad ? 3 : 2);
        auto badge = UIImageTavik::tavikImageNamed("badge");
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->pixelWidth(), 5);
        EXPECT_EQ(UIImageTavik::tavikImageNamed("nothing"), nullptr);

        // Same device, other language. Without the cache clearing in use() the English icon could
        // be returned again.
        use(p, "zh-Hans");
        icon = UIImageTavik::tavikImageNamed("icon");
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->pixelWidth(), pad ? 3 : 4); // the pad has no Chinese artwork
    }
}

TEST_F(UIImageTavikTest, ImagesByFormattedName) {
    LogCapture log(true);
    auto image = UIImageTavik::imageWithFormat("img-{}", 3);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 6);
    // A name that matches no file gives null quietly, as the zero error count shows; an error is
    // kept for files that exist but cannot be decoded.
    EXPECT_EQ(UIImageTavik::imageWithFormat("img-{}", 4), nullptr);
    EXPECT_EQ(log.count({}, LogFlagError), 0);
    // An undecodable file is a logged nil, not a crash.
    EXPECT_EQ(UIImageTavik::imageWithFormat("broken-{}.png", 1), nullptr);
    EXPECT_TRUE(log.contains("Decode image", LogFlagError));
}

// ---- Encodings and descriptions.

TEST_F(UIImageTavikTest, PNGAndJPEGRoundTrips) {
    auto source = makeImage(
        3, 2,
        [](int x, int y) {
            return RGBA{x * 80, y * 100, 50, 255};
        },
        2);
    auto png = UIImageTavik::imageWithPNGFormat(source, true);
    ASSERT_NE(png, nullptr);
    // A new object even though the pixels match, because the image has been through an encoder and
    // a decoder.
    EXPECT_NE(png, source);
    // The encoding carries no scale, so a source at scale 2 comes back at 1 with the same number
    // of pixels.
    EXPECT_EQ(png->scale(), 1);
    EXPECT_EQ(png->pixels(), source->pixels());

    auto jpeg = UIImageTavik::imageWithPNGFormat(source, false);
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->scale(), 1);
    ASSERT_EQ(jpeg->pixelWidth(), 3);
    // JPEG is lossy, so colours are not compared; size and full opacity are what can be relied on.
    EXPECT_EQ(pixelAt(jpeg, 0, 0)[3], 255);
    EXPECT_EQ(UIImageTavik::imageWithPNGFormat(nullptr, true), nullptr);
}

TEST_F(UIImageTavikTest, EqualityByPNGEncoding) {
    auto pattern = [](int x, int y) { return RGBA{x * 60, y * 60, 0, 255}; };
    auto a = makeImage(4, 4, pattern);
    auto b = makeImage(4, 4, pattern, 2); // the scale is not part of the encoding
    // Differs from the pattern in the last pixel alone, {1, 2, 3, 255} instead of {180, 180, 0,
    // 255}, so a comparison that stops early would miss it.
    auto c = makeImage(4, 4, [&](int x, int y) {
        return x == 3 && y == 3 ? RGBA{1, 2, 3, 255} : pattern(x, y);
    });
    EXPECT_TRUE(UIImageTavik::isEqualToImage(a, a));
    EXPECT_TRUE(UIImageTavik::isEqualToImage(a, b));
    EXPECT_FALSE(UIImageTavik::isEqualToImage(a, c));
    EXPECT_FALSE(UIImageTavik::isEqualToImage(a, nullptr));
    // Null equals nothing, not even another null.
    EXPECT_FALSE(UIImageTavik::isEqualToImage(nullptr, nullptr));
}

// The text holds width, height and scale, with the sizes in whole points. 5 x 4 pixels at scale 3
// are 1.67 x 1.33 points and give 1:1. A turned image swaps its sides, but the last number stays
// 0.
TEST_F(UIImageTavikTest, SizeDescriptions) {
    struct Case {
        int w, h;
        double scale;
        UIImageOrientation orientation;
        const char* text;
    };
    const Case cases[] = {
        {640, 480, 1, UIImageOrientation::Up, "{640:480:1:0}"},
        {201, 101, 2, UIImageOrientation::Up, "{100:50:2:0}"}, // 100.5 x 50.5 points, truncated
        {5, 4, 3, UIImageOrientation::Up, "{1:1:3:0}"},
        {640, 480, 1, UIImageOrientation::Right, "{480:640:1:0}"}, // as shown
    };
    for (const auto& c : cases) {
        auto image = UIImage::imageWithImage(solidImage(c.w, c.h, kRed), c.scale, c.orientation);
        EXPECT_EQ(UIImageTavik::sizeDescription(image), c.text);
    }
    EXPECT_EQ(UIImageTavik::sizeDescription(nullptr), "");
}

// ---- Compression.

namespace {

// The information line of a compression; the fitted size may carry rounding noise.
void expectCompressLog(const LogCapture& log, const std::string& head, CGSize fitted) {
    int found = 0;
    for (const auto& m : log.messages(LogFlagInfo)) {
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test.
        if (m.rfind(head, 0) != 0) continue;
        ++found;
        // What follows the prefix is the fitted size as text. It is parsed and compared with a
        // tolerance, since a string comparison would fail on noise in the last digits.
        const CGSize size = CGSizeFromString(m.substr(head.size()));
        EXPECT_NEAR(size.width, fitted.width, 1e-6);
        EXPECT_NEAR(size.height, fitted.height, 1e-6);
    }
    // One line for each prefix, so several compressions can share a capture as long as their
    // prefixes differ.
    EXPECT_EQ(found, 1) << head;
}

} // namespace

// The smaller of the two factors wins: 1280 / 4000 = 0.32 and 849 / 3000 = 0.283, so 4000 x 3000
// becomes 1132 x 849. An upright photo gets the same box turned, 849 x 1280.
TEST_F(UIImageTavikTest, CompressionOfLargePhotos) {
    LogCapture log(true);
    auto landscape = solidImage(4000, 3000, kRed);
    auto compressed = UIImageTavik::compressImageWithResolution(landscape, 1);
    ASSERT_NE(compressed, nullptr);
    EXPECT_EQ(compressed->pixelWidth(), 1132);
    EXPECT_EQ(compressed->pixelHeight(), 849);
    EXPECT_EQ(compressed->scale(), 1);
    expectPixelNear(pixelAt(compressed, 500, 400), kRed);
    expectCompressLog(log, "resolution=1, boundingSize={1280, 849}, cropSize=", CGSizeMake(1132, 849));
    // Gives back 4000 * 3000 * 4 bytes, 48 million, before the next photo of that size is made.
    landscape.reset();

    auto portrait = solidImage(3000, 4000, kBlue);
    compressed = UIImageTavik::compressImageWithResolution(portrait, 1);
    ASSERT_NE(compressed, nullptr);
    EXPECT_EQ(compressed->pixelWidth(), 849);
    EXPECT_EQ(compressed->pixelHeight(), 1132);
    expectCompressLog(log, "resolution=1, boundingSize={849, 1280}, cropSize=", CGSizeMake(849, 1132));
}

// An image inside the box is not enlarged: 300 x 200 fits the 640 x 424 of level 0 and keeps its
// very pixels.
TEST_F(UIImageTavikTest, CompressionKeepsSmallImages) {
    auto small = solidImage(300, 200, kGreen);
    auto compressed = UIImageTavik::compressImageWithResolution(small, 0);
    ASSERT_NE(compressed, nullptr);
    EXPECT_EQ(compressed->pixelWidth(), 300);
    EXPECT_EQ(compressed->pixelHeight(), 200);
    EXPECT_EQ(compressed->pixels(), small->pixels());

    // A retina image keeps its size in points, redrawn at scale 1.
    compressed = UIImageTavik::compressImageWithResolution(solidImage(600, 400, kGreen, 2), 0);
    ASSERT_NE(compressed, nullptr);
    // 600 pixels at scale 2 are 300 points, and points become pixels at scale 1.
    EXPECT_EQ(compressed->pixelWidth(), 300);
    EXPECT_EQ(compressed->scale(), 1);
}

TEST_F(UIImageTavikTest, CompressionLevelsUnderEveryProfile) {
    // Larger than every box, so each level shows its box: 1400 x 500 beyond all but the high one.
    auto wide = solidImage(1400, 500, kRed);
    // Twice the size of the first, since 1400 would fit inside the 2560 of the high level and be
    // left unscaled.
    auto wider = solidImage(2800, 1000, kRed);
    // Works out the expected pixels independently of the helper. For 1400 x 500 in 640 x 424 the
    // factor is min(0.457, 0.848), giving 640 x 228.57, so 640 x 229. Part pixels round up; taking
    // off 1e-9 first keeps noise just above a whole number from adding a pixel.
    auto fitted = [](double w, double h, double boxW, double boxH) {
        const double s = std::min(boxW / w, boxH / h);
        return std::pair<int, int>(int(std::ceil(w * s - 1e-9)), int(std::ceil(h * s - 1e-9)));
    };
    for (const Profile& p : kProfiles) {
        SCOPED_TRACE(p.name);
        use(p);
        // Renewed for each profile, so the warning count below covers that profile's five
        // compressions.
        LogCapture log(true);
        const bool phone4 = std::string(p.key) == "iphone4";
        struct Level {
            unsigned level;
            double boxW, boxH;
        };
        // Levels 0 to 2 have fixed boxes, while 3 and 4 are the screen and half of it, in points
        // and not in pixels. On the iPhone 4, level 2 gets the box of level 1.
        const Level levels[] = {
            {0, 640, 424},
            {1, 1280, 849},
            {2, phone4 ? 1280.0 : 2560.0, phone4 ? 849.0 : 1698.0},
            {3, p.longSide, p.shortSide},
            {4, p.longSide / 2, p.shortSide / 2},
        };
        for (const auto& l : levels) {
            SCOPED_TRACE(l.level);
            const auto& source = l.level == 2 ? wider : wide;
            auto image = UIImageTavik::compressImageWithResolution(source, l.level);
            ASSERT_NE(image, nullptr);
            const auto [w, h] = fitted(source->pixelWidth(), source->pixelHeight(), l.boxW, l.boxH);
            EXPECT_EQ(image->pixelWidth(), w);
            EXPECT_EQ(image->pixelHeight(), h);
            EXPECT_EQ(image->scale(), 1);
        }
        // Level 2 is the one that is lowered, so the iPhone 4 warns once over all five levels.
        EXPECT_EQ(log.count("Iphone4 and Iphone5 down grade from high to middle...", LogFlagWarning),
                  phone4 ? 1 : 0);
        if (phone4) {
            EXPECT_TRUE(log.contains("resolution=1, boundingSize={1280, 849}"));
        }
    }

    // An iPhone 5 is lowered as well.
    DeviceProfile five = *DeviceProfile::named("iphone4");
    // An iPhone 5 made from the iPhone 4 profile by changing the identifier and the height; the
    // identifier is what puts it in the iPhone 5 generation.
    five.machine = "iPhone5,2";
    five.pointHeight = 568;
    DeviceProfile::setCurrent(five);
    // This profile has no key, so use() cannot set it and the hardware class must be reset by hand
    // before it sees the new machine.
    UIDeviceHardware::resetForTesting();
    LogCapture log(true);
    auto image = UIImageTavik::compressImageWithResolution(wider, 2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 1280);
    EXPECT_TRUE(log.hasMessage("Iphone4 and Iphone5 down grade from high to middle...", LogFlagWarning));
}

TEST_F(UIImageTavikTest, CompressionRefusesBadInput) {
    LogCapture log(true);
    // The levels run from 0 to 4, so 5 is the first unknown one.
    EXPECT_EQ(UIImageTavik::compressImageWithResolution(solidImage(10, 10, kRed), 5), nullptr);
    EXPECT_TRUE(log.contains("unknown resolution 5", LogFlagError));
    // An image without pixels would divide by zero when fitted.
    auto empty = std::make_shared<UIImage>(0, 0, std::vector<std::uint8_t>{}, 1, UIImageOrientation::Up);
    EXPECT_EQ(UIImageTavik::compressImageWithResolution(empty, 1), nullptr);
    EXPECT_TRUE(log.contains("empty image", LogFlagError));
    EXPECT_EQ(UIImageTavik::compressImageWithResolution(nullptr, 1), nullptr);
}

// ---- Scaling.

TEST_F(UIImageTavikTest, ScaleToSizeUsesTheScreenScale) {
    // One red and one blue pixel, so a sample at each end shows that left and right kept their
    // places.
    auto halves = makeImage(2, 1, [](int x, int) { return x == 0 ? kRed : kBlue; });
    for (const Profile& p : kProfiles) {
        SCOPED_TRACE(p.name);
        use(p);
        auto scaled = UIImageTavik::scaleToSize(halves, CGSizeMake(10, 5));
        ASSERT_NE(scaled, nullptr);
        EXPECT_EQ(scaled->scale(), p.scale);
        // The size asked for is in points: 10 x 5 at the phone's scale of 3 gives 30 x 15 pixels.
        EXPECT_EQ(scaled->pixelWidth(), int(10 * p.scale));
        EXPECT_EQ(scaled->pixelHeight(), int(5 * p.scale));
        // Sampled at the outer edges, away from the seam where scaling may blend the two colours.
        expectPixelNear(pixelAt(scaled, 0, 0), kRed);
        expectPixelNear(pixelAt(scaled, scaled->pixelWidth() - 1, 0), kBlue);
    }
    auto exact = UIImageTavik::scaleToSize(halves, CGSizeMake(4, 2), 1);
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->pixelWidth(), 4);
    EXPECT_EQ(exact->scale(), 1);
}

// The helper draws in a context of its own. If it gave up after opening one, or closed one it had
// not opened, the caller would go on drawing in the wrong place.
TEST_F(UIImageTavikTest, ScalingToAnEmptySizeLeavesTheCallersContextAlone) {
    auto image = solidImage(4, 4, kRed);
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(8, 8), false, 1);
    const CGContextRef outer = UIGraphicsGetCurrentContext();
    ASSERT_NE(outer, nullptr);
    LogCapture log(true);
    // A zero side, a negative side, a side that is not a number, and a size far too large for a
    // bitmap.
    for (CGSize size : {CGSizeMake(0, 5), CGSizeMake(5, -1), CGSizeMake(NAN, 5), CGSizeMake(1e9, 1e9)}) {
        EXPECT_EQ(UIImageTavik::scaleToSize(image, size, 1), nullptr);
        // Compared after each failure, so a context left behind is pinned to the size that caused
        // it.
        EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    }
    EXPECT_GE(log.count({}, LogFlagError), 4);
    UIGraphicsEndImageContext();
    // Null after closing the one context opened here shows that the stack is empty again.
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

// For 200 x 100 into 100 x 100 the factors are 0.5 and 1. Fitting takes the smaller and gives 100
// x 50; filling takes the larger and gives 200 x 100, which reaches beyond the box on one side.
TEST_F(UIImageTavikTest, ScaleToFixSizeByFitOrFill) {
    auto image = solidImage(200, 100, kRed);
    struct Case {
        double w, h;
        bool fit, scaleSmall;
        int expectW, expectH;
    };
    const Case cases[] = {
        {100, 100, true, false, 100, 50},  {100, 100, false, false, 200, 100},
        {400, 400, true, false, 200, 100}, {400, 400, true, true, 400, 200},
        {400, 400, false, true, 800, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.w << "x" << c.h << " fit " << c.fit << " small " << c.scaleSmall);
        auto scaled = UIImageTavik::scaleToFixSize(image, CGSizeMake(c.w, c.h), 1.0, c.fit, c.scaleSmall);
        ASSERT_NE(scaled, nullptr);
        EXPECT_EQ(scaled->pixelWidth(), c.expectW);
        EXPECT_EQ(scaled->pixelHeight(), c.expectH);
    }
    // Without a scale, the screen's.
    auto screen = UIImageTavik::scaleToFixSize(image, CGSizeMake(100, 100), true, false);
    ASSERT_NE(screen, nullptr);
    // The fixture starts every test on the phone, whose scale is 3, so 100 x 50 points are 300 x
    // 150 pixels here.
    EXPECT_EQ(screen->scale(), 3);
    EXPECT_EQ(screen->size(), CGSizeMake(100, 50));
}

// ---- Orientation, flips and masks.

namespace {

// Where the raw pixel (u, v) of a w x h bitmap shows in the upright picture.
std::pair<int, int> shown(UIImageOrientation o, int u, int v, int w, int h) {
    // The quarter turns show a picture h wide and w high, so x is made from v and y from u. Take a
    // 4 x 3 bitmap: with Right, raw (0, 0) shows at (2, 0), the top right corner, and raw (3, 0)
    // at (2, 3), the bottom right. LeftMirrored is the plain exchange of the two.
    switch (o) {
    case UIImageOrientation::Up:
        return {u, v};
    case UIImageOrientation::Down:
        return {w - 1 - u, h - 1 - v};
    case UIImageOrientation::Left:
        return {v, w - 1 - u};
    case UIImageOrientation::Right:
        return {h - 1 - v, u};
    case UIImageOrientation::UpMirrored:
        return {w - 1 - u, v};
    case UIImageOrientation::DownMirrored:
        return {u, h - 1 - v};
    case UIImageOrientation::LeftMirrored:
        return {v, u};
    case UIImageOrientation::RightMirrored:
        return {h - 1 - v, w - 1 - u};
    }
    return {u, v};
}

// Red tells the column and green the row, so in a 4 x 3 bitmap each pixel has its own colour and a
// misplaced one is noticed. For larger pictures the values pass 255 and wrap in makeImage.
RGBA rawColour(int u, int v) {
    return {40 * u + 10, 60 * v + 10, 100, 255};
}

constexpr UIImageOrientation kOrientations[] = {
    UIImageOrientation::Up,           UIImageOrientation::Down,         UIImageOrientation::Left,
    UIImageOrientation::Right,        UIImageOrientation::UpMirrored,   UIImageOrientation::DownMirrored,
    UIImageOrientation::LeftMirrored, UIImageOrientation::RightMirrored};

} // namespace

TEST_F(UIImageTavikTest, FixOrientationDrawsEveryOrientationUpright) {
    const int w = 4, h = 3;
    for (auto o : kOrientations) {
        SCOPED_TRACE(int(o));
        auto image = makeImage(w, h, rawColour, 1, o);
        auto fixed = UIImageTavik::fixOrientation(image);
        ASSERT_NE(fixed, nullptr);
        // An upright image is returned as the same object, not as a copy, so there is nothing more
        // to compare.
        if (o == UIImageOrientation::Up) {
            EXPECT_EQ(fixed, image);
            continue;
        }
        EXPECT_EQ(fixed->imageOrientation(), UIImageOrientation::Up);
        EXPECT_EQ(fixed->scale(), 1);
        // The size of a turned image is already given as shown, with its sides exchanged, so it
        // must not change when the pixels are redrawn.
        EXPECT_EQ(fixed->size(), image->size());
        for (int v = 0; v < h; ++v)
            for (int u = 0; u < w; ++u) {
                // Walks the raw pixels and asks where each should appear, which covers every pixel
                // of the result once.
                const auto [x, y] = shown(o, u, v, w, h);
                expectPixelNear(pixelAt(fixed, x, y), rawColour(u, v));
            }
    }
    // A photo taken turned right: 400 x 300 pixels shown 300 x 400.
    auto photo = UIImage::imageWithImage(solidImage(400, 300, kRed), 1, UIImageOrientation::Right);
    auto fixed = UIImageTavik::fixOrientation(photo);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->pixelWidth(), 300);
    EXPECT_EQ(fixed->pixelHeight(), 400);
    EXPECT_EQ(fixed->imageOrientation(), UIImageOrientation::Up);
    // One pixel a point.
    auto retina = UIImage::imageWithImage(solidImage(8, 6, kRed), 2, UIImageOrientation::Left);
    fixed = UIImageTavik::fixOrientation(retina);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->scale(), 1);
    // 8 x 6 pixels at scale 2 are 4 x 3 points, shown as 3 x 4 when turned, and each point becomes
    // one pixel.
    EXPECT_EQ(fixed->pixelWidth(), 3);
    EXPECT_EQ(fixed->pixelHeight(), 4);
    EXPECT_EQ(UIImageTavik::fixOrientation(nullptr), nullptr);
}

// Unlike fixOrientation, this one stays at the source's scale, so no pixels are lost: 4 x 2 at
// scale 2 becomes 2 x 4 at scale 2.
TEST_F(UIImageTavikTest, FixedOrientationKeepsTheScale) {
    auto up = solidImage(4, 4, kRed, 2);
    EXPECT_EQ(UIImageTavik::imageWithFixedOrientation(up), up);
    auto image = makeImage(4, 2, rawColour, 2, UIImageOrientation::Right);
    auto fixed = UIImageTavik::imageWithFixedOrientation(image);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->imageOrientation(), UIImageOrientation::Up);
    EXPECT_EQ(fixed->scale(), 2);
    EXPECT_EQ(fixed->pixelWidth(), 2);
    EXPECT_EQ(fixed->pixelHeight(), 4);
    for (int v = 0; v < 2; ++v)
        for (int u = 0; u < 4; ++u) {
            const auto [x, y] = shown(UIImageOrientation::Right, u, v, 4, 2);
            expectPixelNear(pixelAt(fixed, x, y), rawColour(u, v));
        }
}

TEST_F(UIImageTavikTest, FlipMirrorsIntoAnOpaqueBitmap) {
    auto image = makeImage(
        3, 1, [](int x, int) { return x == 0   ? kRed
                                      : x == 1 ? kGreen
                                               : kClear; }, 2);
    auto flipped = UIImageTavik::flipImage(image);
    ASSERT_NE(flipped, nullptr);
    EXPECT_EQ(flipped->scale(), 2);
    ASSERT_EQ(flipped->pixelWidth(), 3);
    expectPixelNear(pixelAt(flipped, 0, 0), {0, 0, 0, 255}); // transparency turns black
    expectPixelNear(pixelAt(flipped, 1, 0), kGreen);
    expectPixelNear(pixelAt(flipped, 2, 0), kRed);
    // The picture as shown is mirrored, whatever its orientation.
    auto turned = makeImage(
        2, 1, [](int x, int) { return x == 0 ? kRed : kBlue; }, 1, UIImageOrientation::Down);
    // Stored as red, blue and shown upside down as blue, red; mirroring that gives red, blue
    // again. Mirroring the stored pixels instead would give the opposite order.
    flipped = UIImageTavik::flipImage(turned);
    ASSERT_NE(flipped, nullptr);
    expectPixelNear(pixelAt(flipped, 0, 0), kRed);
    expectPixelNear(pixelAt(flipped, 1, 0), kBlue);
}

// Width and height change places in points: 8 x 4 pixels at scale 2 are 4 x 2 points, which become
// 2 x 4 points or 4 x 8 pixels.
TEST_F(UIImageTavikTest, ChangeWidthAndHeightStretches) {
    auto image = makeImage(
        8, 4, [](int, int y) { return y < 2 ? kRed : kBlue; }, 2);
    auto changed = UIImageTavik::changeWidthAndHeight(image);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->scale(), 2);
    EXPECT_EQ(changed->size(), CGSizeMake(2, 4));
    ASSERT_EQ(changed->pixelHeight(), 8);
    // Stretched, not turned: the top is still red.
    expectPixelNear(pixelAt(changed, 0, 0), kRed);
    // A quarter turn would set red and blue side by side, so the two top corners would differ.
    expectPixelNear(pixelAt(changed, 3, 1), kRed);
    expectPixelNear(pixelAt(changed, 0, 7), kBlue);
}

TEST_F(UIImageTavikTest, MaskByImageMask) {
    // Twice the mask's size each way, so every mask pixel covers a block of 2 x 2 image pixels.
    auto image = solidImage(4, 4, kRed, 2);
    // Black and transparent let the image through, white masks it out, grey halves it.
    auto mask = makeImage(2, 2, [](int x, int y) {
        if (y == 0) return x == 0 ? RGBA{0, 0, 0, 255} : RGBA{255, 255, 255, 255};
        return x == 0 ? kClear : RGBA{128, 128, 128, 255};
    });
    auto masked = UIImageTavik::maskWithImage(image, mask);
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(masked->scale(), 2);
    ASSERT_EQ(masked->pixelWidth(), 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            expectPixelNear(pixelAt(masked, x, y), kRed);
            expectPixelNear(pixelAt(masked, x + 2, y), kClear);
            expectPixelNear(pixelAt(masked, x, y + 2), kRed);
            // Grey 128 leaves 255 - 128 = 127 of the opacity. Red is 127 too, because the colour
            // is stored multiplied by its alpha.
            expectPixelNear(pixelAt(masked, x + 2, y + 2), {127, 0, 0, 127});
        }
    LogCapture log(true);
    EXPECT_EQ(UIImageTavik::maskWithImage(image, nullptr), nullptr);
    EXPECT_EQ(UIImageTavik::maskWithImage(nullptr, mask), nullptr);
    // One error for each missing argument.
    EXPECT_EQ(log.count("Mask image error", LogFlagError), 2);
}

TEST_F(UIImageTavikTest, PaddedImageTurnsInPlace) {
    auto image = makeImage(20, 20, [](int, int y) { return y < 10 ? kRed : kBlue; });
    // Takes a position in points and reads the pixel there, so the same coordinates serve both
    // screen scales.
    auto at = [](const std::shared_ptr<UIImage>& img, double x, double y) {
        return pixelAt(img, int(x * img->scale()), int(y * img->scale()));
    };
    for (const Profile& p : {kPhone, kPad}) {
        SCOPED_TRACE(p.name);
        use(p);
        // The rect covers x 20 to 60 and y 30 to 50, and its middle row, y = 40, is where red
        // meets blue.
        const CGRect canvas = CGRectMake(0, 0, 100, 100), rect = CGRectMake(20, 30, 40, 20);
        auto upright =
            UIImageTavik::createPaddedImageFromImageRect(image, rect, CGAffineTransformIdentity, canvas);
        ASSERT_NE(upright, nullptr);
        EXPECT_EQ(upright->scale(), p.scale);
        EXPECT_EQ(upright->size(), CGSizeMake(100, 100));
        // Seven points above and below the seam, well inside each half, with a tolerance for
        // smoothing.
        expectPixelNear(at(upright, 40, 33), kRed, 2);
        expectPixelNear(at(upright, 40, 47), kBlue, 2);
        expectPixelNear(at(upright, 10, 10), kClear);

        // A quarter turn clockwise about the rect's centre (40, 40): the top comes to the right.
        auto turned = UIImageTavik::createPaddedImageFromImageRect(
            image, rect, CGAffineTransformScale(CGAffineTransformMakeRotation(M_PI_2), 2, 2), canvas);
        ASSERT_NE(turned, nullptr);
        // The factor 2 in the transform has no effect on the size; just the turn counts. The rect
        // then covers x 30 to 50 and y 20 to 60.
        expectPixelNear(at(turned, 47, 40), kRed, 2);
        expectPixelNear(at(turned, 33, 40), kBlue, 2);
        expectPixelNear(at(turned, 35, 23), kBlue, 2); // the rect now stands 20 x 40
        expectPixelNear(at(turned, 45, 57), kRed, 2);
        // This point and the next lie outside the turned rect, but a rect doubled to 40 x 80 would
        // cover both, so they show that the scale is dropped.
        expectPixelNear(at(turned, 25, 40), kClear);
        expectPixelNear(at(turned, 40, 62), kClear);
    }
    LogCapture log(true);
    // An empty canvas cannot hold a bitmap, so the result is null with an error logged.
    EXPECT_EQ(UIImageTavik::createPaddedImageFromImageRect(image, CGRectMake(0, 0, 1, 1),
                                                           CGAffineTransformIdentity, CGRectZero),
              nullptr);
    EXPECT_GE(log.count({}, LogFlagError), 1);
}

// ---- Threads.

TEST_F(UIImageTavikTest, WorksOnBackgroundThreadsBesideTheMainThreadsContext) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 4), false, 1);
    // Kept to be compared at the end: drawing on other threads must not replace this thread's
    // current context.
    const CGContextRef mine = UIGraphicsGetCurrentContext();
    auto photo = makeImage(400, 300, rawColour, 1, UIImageOrientation::Right);
    // Filled with null at full length, so each thread writes its own slot without a lock.
    std::vector<std::shared_ptr<UIImage>> results(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            // Chains two helpers that both draw, so each thread opens contexts while the main
            // thread's is still open.
            results[i] = UIImageTavik::compressImageWithResolution(UIImageTavik::fixOrientation(photo), 4);
        });
    // All threads are joined before the results are read; until then a slot may still be changing.
    for (auto& t : threads)
        t.join();
    for (const auto& r : results) {
        ASSERT_NE(r, nullptr);
        // The factor is min(207 / 300, 368 / 400) = 0.69, which gives 207 x 276.
        EXPECT_EQ(r->pixelWidth(), 207); // 300 x 400 into the half screen, 207 x 368
        EXPECT_EQ(r->pixelHeight(), 276);
        // Same input, so all threads must produce the same picture; state shared between their
        // contexts could show up as a difference here.
        EXPECT_TRUE(UIImageTavik::isEqualToImage(r, results[0]));
    }
    EXPECT_EQ(UIGraphicsGetCurrentContext(), mine);
    UIGraphicsEndImageContext();
}

} // namespace uiimagetaviktest
