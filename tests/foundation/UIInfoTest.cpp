/*
 * Checks how layout records are built from image names, paths, dictionaries and plain sizes, and
 * how they become frames in screen points. A test picks a device, orientation and language through
 * the fixture's use(), builds a record, and compares it with numbers worked out separately by px()
 * and fr(). Those settings, the bundle path and the scale factors are process-wide, so a change of
 * device must also reset what was derived from the last one. Further tests cover grid arithmetic,
 * record edits, canvas conversion and the iPhone 4 height factors. The last group tests the text
 * parsing on its own, which helps to tell a parsing failure from a lookup failure.
 */
#include "foundation/UIInfo.h"
#include "foundation/CommonUtility.h"
#include "foundation/FolderConstants.h"
#include "foundation/NSString+Tavik.h"
#include "foundation/UIDeviceHardware.h"

#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/UIApplication.h"
#include "support/LogCapture.h"
#include "support/RectExpectations.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace uiinfotest {

namespace {

// The four device set-ups the layouts are checked under. Screen sizes are the interface's (turned in
// landscape); canvases are those of the common artwork.
struct Profile {
    const char* name;
    // The name given to DeviceProfile::named(). Two profiles share "iphone6plus", so the name
    // field is what tells them apart in failure traces.
    const char* key;
    bool landscape;
    double screenW, screenH;
    // Not turned in landscape: kLandscape has a 736 x 414 screen but keeps the 1242 x 2208 canvas.
    // Code that needs a turned canvas swaps the two itself.
    double canvasW, canvasH;
};

constexpr Profile kPhone{"phone", "iphone6plus", false, 414, 736, 1242, 2208};
constexpr Profile kPad{"pad", "ipad", false, 768, 1024, 1536, 2048};
// Carries the common canvas although this device also has a 640 x 960 one; tests that expect the
// smaller canvas put those numbers in themselves.
constexpr Profile kPhone4{"iphone4", "iphone4", false, 320, 480, 1242, 2208};
constexpr Profile kLandscape{"landscape", "iphone6plus", true, 736, 414, 1242, 2208};
constexpr Profile kProfiles[] = {kPhone, kPad, kPhone4, kLandscape};

// A canvas number as the record reads it: a single-precision fraction, widened, times the screen.
double px(double value, double canvas, double screen) {
    // For example, 100 on a 1242 canvas is about 33.33 points on a 414 screen. The cast has to
    // come before the multiplication: a quotient kept in double precision can differ by more than
    // the 1e-9 some checks allow.
    return double(float(value / canvas)) * screen;
}
// A screen fraction as written in a name: read in single precision.
double fr(double value, double screen) {
    // The float nearest 0.1 is slightly above it, so on a 414 screen the result is about
    // 41.4000006 rather than 41.4.
    return double(float(value)) * screen;
}

class UIInfoTest : public ::testing::Test {
protected:
    // Every test starts as an upright English phone reading the layout fixtures. The data
    // directory is set before the resets, so they run with the temporary location in place.
    void SetUp() override {
        ASSERT_TRUE(Sandbox::setDataDirectory(root_));
        UserDefaults::standardUserDefaults().resetForTesting();
        FolderConstants::resetForTesting();
        Bundle::mainBundle().setBundlePath(std::string(TAVIK_FIXTURES_DIR) + "/layout");
        use(kPhone);
    }
    // Runs even when a test stops at a failed ASSERT, so the iPhone 4 adjustment or a landscape
    // orientation cannot leak into the next test.
    void TearDown() override {
        UIInfo::setAdjustForIPhone4(false);
        UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientation::Portrait);
        DeviceProfile::resetForTesting();
        UIDeviceHardware::resetForTesting();
        CommonUtility::resetScaleFactorsForTesting();
        Bundle::mainBundle().resetForTesting();
        UserDefaults::standardUserDefaults().resetForTesting();
    }

    // Switches the device in the middle of a test. The profile is set first, and the hardware and
    // scale resets follow so that nothing held from the previous device survives. The orientation
    // is written in both cases, otherwise an upright profile used after a landscape one would stay
    // sideways. The profile's key must be one that DeviceProfile::named() knows, because the
    // result is dereferenced directly.
    static void use(const Profile& profile, const std::string& language = "en") {
        DeviceProfile::setCurrent(DeviceProfile::named(profile.key)->withLanguage(language));
        UIDeviceHardware::resetForTesting();
        CommonUtility::resetScaleFactorsForTesting();
        UIApplication::sharedApplication().setStatusBarOrientation(
            profile.landscape ? UIInterfaceOrientation::LandscapeLeft : UIInterfaceOrientation::Portrait);
    }

    TempDir temp{"uiinfo"};
    // Must stay below temp, whose path it copies at construction.
    const std::string root_ = temp.path();
};

} // namespace

// ---- Prefix form.

TEST_F(UIInfoTest, PrefixFormUnderEveryProfile) {
    for (const Profile& p : kProfiles) {
        SCOPED_TRACE(p.name);
        use(p);
        const bool pad = std::string(p.key) == "ipad";
        // Expected frame for numbers in canvas pixels: x and width go by the widths, y and height
        // by the heights. In landscape the canvas is not turned here, so x 100 becomes 100 / 1242
        // * 736, about 59.26 points. The dictionary form does turn it.
        auto pixels = [&](double x, double y, double w, double h, double cw, double ch) {
            return CGRectMake(px(x, cw, p.screenW), px(y, ch, p.screenH), px(w, cw, p.screenW),
                              px(h, ch, p.screenH));
        };
        // Fractions need no canvas, so the same numbers serve any screen.
        auto fractions = [&](double x, double y, double w, double h) {
            return CGRectMake(fr(x, p.screenW), fr(y, p.screenH), fr(w, p.screenW), fr(h, p.screenH));
        };

        // Phones take the "-i6plus" artwork, a pad the "-uni" one.
        auto play = UIInfo::infoWithImageNamePrefix("play");
        // Has to be an ASSERT, as the record is dereferenced right after it.
        ASSERT_NE(play, nullptr);
        if (pad) {
            EXPECT_EQ(play->imageName(), "play-uni_0.1_0.2_0.3_0.1.png");
            expectRect(play->imageRect(), fractions(0.1, 0.2, 0.3, 0.1));
        } else {
            EXPECT_EQ(play->imageName(), "play-i6plus_100_200_300_150.png");
            expectRect(play->imageRect(), pixels(100, 200, 300, 150, p.canvasW, p.canvasH));
        }

        // One frame number above 1 makes all four pixels: 0.5 is half a canvas pixel, not half the screen.
        auto bar = UIInfo::infoWithImageNamePrefix("bar");
        ASSERT_NE(bar, nullptr);
        // On the upright phone the y of 0.5 comes to 0.5 / 2208 * 736, about 0.17 points; taken as
        // a screen fraction it would be 368.
        expectRect(bar->imageRect(), pixels(10, 0.5, 200, 0.2, p.canvasW, p.canvasH));

        // The part after "#" is the pad's.
        auto tab = UIInfo::infoWithImageNamePrefix("tab");
        ASSERT_NE(tab, nullptr);
        expectRect(tab->imageRect(), pad ? fractions(0.3, 0.1, 0.1, 0.1) : fractions(0.1, 0.1, 0.2, 0.1));

        // Tablet artwork on its own canvas.
        auto menu = UIInfo::infoWithImageNamePrefix("menu");
        ASSERT_NE(menu, nullptr);
        if (pad) {
            // The pad's file is "menu-pad_768_1024_384_512.png" on a 1536 x 2048 canvas, twice the
            // 768 x 1024 screen, so each number is halved. The fractions are exact in single
            // precision, which is why plain literals are enough.
            expectRect(menu->imageRect(), CGRectMake(384, 512, 192, 256));
        } else {
            expectRect(menu->imageRect(), pixels(0, 0, 621, 1104, p.canvasW, p.canvasH));
        }

        // Full-screen artwork fills the screen: an iPhone 4 reads its "-i4" file on the 640 x 960 canvas,
        // and the common file on the common canvas when it has no file of its own.
        for (const char* prefix : {"bg", "solo"}) {
            SCOPED_TRACE(prefix);
            auto full = UIInfo::infoWithImageNamePrefix(prefix);
            if (pad) {
                // Neither prefix gives a pad any record, so a caller has to expect null here.
                EXPECT_EQ(full, nullptr);
                continue;
            }
            ASSERT_NE(full, nullptr);
            // The sideways phone is held to this as well: the artwork is stretched over 736 x 414.
            expectRect(full->imageRect(), CGRectMake(0, 0, p.screenW, p.screenH));
        }
        if (std::string(p.name) == "iphone4") {
            EXPECT_EQ(UIInfo::infoWithImageNamePrefix("bg")->imageName(), "bg-i4_0_0_640_960.png");
        }

        // The gaps: the first above 1 makes both pixels.
        auto gap = UIInfo::infoWithImageNamePrefix("gap");
        ASSERT_NE(gap, nullptr);
        // The 30 in the file name gives 10 points on the upright phone: 30 / 1242 * 414. The name
        // has no sixth number, so the second gap reads as 0.
        EXPECT_NEAR(gap->imageAdditionalInfo(), px(30, p.canvasW, p.screenW), 1e-9);
        EXPECT_EQ(gap->imageAdditionalInfo1(), 0);
    }
}

TEST_F(UIInfoTest, PagedGridFromAPrefixRecordUnderEveryProfile) {
    for (const Profile& p : kProfiles) {
        SCOPED_TRACE(p.name);
        use(p);
        auto grid = UIInfo::infoWithImageNamePrefix("grid");
        ASSERT_NE(grid, nullptr);
        // The grid's numbers are all fractions, so the expected origin, cell size and gaps go
        // through fr() and no canvas is involved.
        const double X = fr(0.1, p.screenW), Y = fr(0.1, p.screenH);
        const double W = fr(0.2, p.screenW), H = fr(0.1, p.screenH);
        const double gx = fr(0.05, p.screenW);
        EXPECT_NEAR(grid->imageAdditionalInfo1(), fr(0.02, p.screenH), 1e-9);
        // Item 7 at 3 a row and 2 rows a page: page 1, row 0, column 1, so 4 columns across.
        expectRect(grid->getIconFrame(7, 3, 2, false), CGRectMake(X + 4 * (W + gx), Y, W, H));
        // With the last argument true the frame leaves out the grid's own origin, as for a view
        // placed inside the grid. On the upright phone a column step is 82.8 + 20.7 = 103.5, so
        // the item sits at x 414 here and at 455.4 in the check above.
        expectRect(grid->getIconFrame(7, 3, 2, true), CGRectMake(4 * (W + gx), 0, W, H));
    }
}

TEST_F(UIInfoTest, PrefixFormFailures) {
    // There are two levels of failure. When no file is found or the size part cannot be split,
    // there is no record at all; when a size part is found but its frame cannot be read, the
    // record exists with a zero frame. Callers therefore cannot take a non-null record as proof of
    // a usable frame.
    struct Case {
        const char* prefix;
        std::vector<const char*> errors;
        bool built;
        CGRect frame;
    } cases[] = {
        {"missing", {"[UIInfo] GetFileError: prefix=missing"}, false, {}},
        {"twohash",
         {"Can't find size data from [1_2_3_4#5_6_7_8#9_10_11_12] ...",
          "[UIInfo] GetSizeStringError: prefix=twohash"},
         false,
         {}},
        // A bad width: the frame is zero but the record is made.
        {"badw", {"[UIInfo] getRectFromStringError: string=5_5_x_10, listItems[2]=x"}, true, CGRectZero},
        // No size part at all: too few numbers.
        {"nosize",
         {"[UIInfo] getRectFromStringError: string=nosize-uni, listItems=(nosize-uni) count=1"},
         true,
         CGRectZero},
        // "7abc" reads as 7.
        {"loosew",
         {},
         true,
         CGRectMake(px(5, 1242, 414), px(5, 2208, 736), px(7, 1242, 414), px(10, 2208, 736))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        LogCapture log(true);
        auto info = UIInfo::infoWithImageNamePrefix(c.prefix);
        EXPECT_EQ(info != nullptr, c.built);
        // The null check is needed because the EXPECT above does not stop the test and some cases
        // rightly have no record.
        if (info) expectRect(info->imageRect(), c.frame);
        for (const char* error : c.errors)
            EXPECT_TRUE(log.hasMessage(error, LogFlagError)) << error;
        // Counting the errors as well as matching their text makes an unexpected extra error fail,
        // notably for "loosew", which must log none.
        EXPECT_EQ(log.count({}, LogFlagError), int(c.errors.size()));
    }

    LogCapture log(true);
    auto badGap = UIInfo::infoWithImageNamePrefix("badgap");
    ASSERT_NE(badGap, nullptr);
    // Extra values fail one at a time: the "x" becomes 0, while the 5 after it is still read and
    // gives 5 / 2208 * 736, about 1.67 points. The frame in the same name is unaffected by it.
    EXPECT_EQ(badGap->imageAdditionalInfo(), 0);
    EXPECT_NEAR(badGap->imageAdditionalInfo1(), px(5, 2208, 736), 1e-9);
    EXPECT_TRUE(log.hasMessage("[UIInfo] AdditionalInfo: name=1_2_3_4_x_5, index=0, info=x, not number"));
}

TEST_F(UIInfoTest, LanguageArtworkAndItsFallback) {
    use(kPhone, "en");
    auto english = UIInfo::infoWithImageNamePrefix("title");
    ASSERT_NE(english, nullptr);
    // The language variant is preferred when there is one. The English and Chinese files differ in
    // x, 121 against 100, so the frame follows the language and not just the picture.
    EXPECT_EQ(english->imageName(), "title-i6plus-en_121_300_1000_180.png");
    expectRect(english->imageRect(),
               CGRectMake(px(121, 1242, 414), px(300, 2208, 736), px(1000, 1242, 414), px(180, 2208, 736)));

    use(kPhone, "zh-Hans");
    EXPECT_EQ(UIInfo::infoWithImageNamePrefix("title")->imageName(), "title-i6plus-cn_100_300_1000_180.png");

    // No Arabic artwork: the bare device candidate matches both files; the first listed wins, the other
    // is logged.
    use(kPhone, "ar");
    LogCapture log(true);
    auto arabic = UIInfo::infoWithImageNamePrefix("title");
    ASSERT_NE(arabic, nullptr);
    EXPECT_EQ(arabic->imageName(), "title-i6plus-cn_100_300_1000_180.png");
    EXPECT_TRUE(log.hasMessage("[UIInfo]: Two png files have same prefix(title-i6plus), "
                               "first=title-i6plus-cn_100_300_1000_180.png, "
                               "second=title-i6plus-en_121_300_1000_180.png",
                               LogFlagError));
}

TEST_F(UIInfoTest, SwitchesOfThePrefixBuild) {
    // Starts from false to show that building a prefix record turns the switch on by itself, so a
    // caller cannot rely on an earlier false lasting.
    UIInfo::setForceToUseNewVersion(false);
    EXPECT_FALSE(UIInfo::getForceToUseNewVersion());
    ASSERT_NE(UIInfo::infoWithImageNamePrefix("solo"), nullptr);
    EXPECT_TRUE(UIInfo::getForceToUseNewVersion());

    // The iPhone 4 adjustment stretches the height by the single-precision 1.183.
    use(kPhone4);
    // Must be set before the record is built, since the stretch is part of the build.
    UIInfo::setAdjustForIPhone4(true);
    auto solo = UIInfo::infoWithImageNamePrefix("solo");
    ASSERT_NE(solo, nullptr);
    // About 567.84 points, taller than the 480-point screen. The factor is widened from a float
    // because the double 1.183 is a slightly different number and would not compare equal.
    EXPECT_DOUBLE_EQ(solo->imageRect().size.height, 480 * double(1.183f));
    EXPECT_EQ(solo->imageRect().origin.y, 0);
}

TEST_F(UIInfoTest, ScaleMarksAndJpegNames) {
    auto scaled = UIInfo::infoWithImageNamePrefix("scaled");
    ASSERT_NE(scaled, nullptr);
    expectRect(scaled->imageRect(), CGRectMake(fr(0.5, 414), fr(0.5, 736), fr(0.25, 414), fr(0.25, 736)));
    auto photo = UIInfo::infoWithImageNamePrefix("photo");
    ASSERT_NE(photo, nullptr);
    // A ".jpg" is found by the same prefix search as a ".png", and "-uni" artwork serves a phone
    // too; its numbers are fractions, so no canvas enters.
    EXPECT_EQ(photo->imageName(), "photo-uni_0.1_0.1_0.5_0.5.jpg");
    expectRect(photo->imageRect(), CGRectMake(fr(0.1, 414), fr(0.1, 736), fr(0.5, 414), fr(0.5, 736)));
}

// ---- Name resolution.

TEST_F(UIInfoTest, PrefixNameResolution) {
    EXPECT_EQ(UIInfo::realImageNameByPrefix("play"), "play-i6plus_100_200_300_150.png");
    // The suffix passed in is not required of the result: a prefix that already carries "-uni"
    // still finds its file. With "title" the suffix is added and the current language, English
    // from SetUp, selects the variant.
    EXPECT_EQ(UIInfo::checkImagePrefix("play-uni", "-i6plus"), "play-uni_0.1_0.2_0.3_0.1.png");
    EXPECT_EQ(UIInfo::checkImagePrefix("title", "-i6plus"), "title-i6plus-en_121_300_1000_180.png");
    EXPECT_EQ(UIInfo::localizedImageNameByPrefix("panel"), "panel-i6plus.png");
    EXPECT_EQ(UIInfo::realImageNameByPrefix("missing"), std::nullopt);
    use(kPad);
    EXPECT_EQ(UIInfo::realImageNameByPrefix("play"), "play-uni_0.1_0.2_0.3_0.1.png");
    // On a pad this prefix resolves to "-pad" artwork, whereas "play" resolves to its "-uni" file.
    EXPECT_EQ(UIInfo::realImageNameByPrefix("menu"), "menu-pad_768_1024_384_512.png");
}

TEST_F(UIInfoTest, DictionaryNameResolution) {
    const std::string images = FolderConstants::imageDirectory();
    ASSERT_TRUE(FileSystem::createDirectories(images));
    // An empty file is enough, as this test resolves names without needing picture data. It is
    // written to the image directory and not to the bundle fixtures, so finding it shows that the
    // lookup covers that directory as well.
    ASSERT_TRUE(FileSystem::writeFileAtomically(images + "/folderonly.png", std::string()));

    // Names here carry an extension, and device and language suffixes are tried before the name as
    // given. An English pad thus ends at plain "panel.png", while a Chinese one finds
    // "panel-pad-cn.png". A name that already has its suffix resolves to itself, and one that
    // climbs out of the folder with ".." resolves to nothing.
    struct Case {
        Profile profile;
        const char* language;
        const char* name;
        std::optional<std::string> expected;
        // How many times the missing "." is logged. It is 2 for "panel", because the lookup tries
        // to insert a suffix more than once before it falls back to the bare name.
        int suffixErrors;
    } cases[] = {
        {kPhone, "en", "panel.png", "panel-i6plus.png", 0},
        {kPhone, "en", "panel-i6plus.png", "panel-i6plus.png", 0},
        {kPad, "en", "panel.png", "panel.png", 0},
        {kPad, "zh-Hans", "panel.png", "panel-pad-cn.png", 0},
        {kPhone, "en", "folderonly.png", "folderonly.png", 0},
        {kPhone, "en", "ghost.png", std::nullopt, 0},
        // No "." to insert a suffix before: only the name itself, through the image lookup's extensions.
        {kPhone, "en", "panel", "panel", 2},
        {kPhone, "en", "../panel.png", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use(c.profile, c.language);
        LogCapture log(true);
        EXPECT_EQ(UIInfo::realImageName(c.name), c.expected);
        EXPECT_EQ(log.count("image name no suffix: ", LogFlagError), c.suffixErrors);
    }

    EXPECT_EQ(UIInfo::appendImageName("bg.png", "-cn"), "bg-cn.png");
    // The suffix goes before the first dot, not before the extension, so a name with several dots
    // is split early.
    EXPECT_EQ(UIInfo::appendImageName("a.b.png", "-cn"), "a-cn.b.png");
    LogCapture log(true);
    EXPECT_EQ(UIInfo::appendImageName("bg", "-cn"), std::nullopt);
    EXPECT_TRUE(log.hasMessage("image name no suffix: bg", LogFlagError));
}

// ---- Dictionary and path forms.

TEST_F(UIInfoTest, DictionaryFormPicksTheBestKey) {
    // Keys run from most to least specific. The English phone takes device plus language; the
    // English pad has no key for its device and takes "btn-en"; the Chinese pad has neither and
    // ends at the bare "btn", which covers the whole screen. The three frames differ so that the
    // frame alone shows which key was used.
    const Value layout(ValueDictionary{
        {"btn-i6plus-en", ValueDictionary{{"rect", "{{0.1, 0.2}, {0.3, 0.4}}"}}},
        {"btn-en", ValueDictionary{{"rect", "{{0.5, 0.5}, {0.1, 0.1}}"}}},
        {"btn", ValueDictionary{{"rect", "{{0, 0}, {1, 1}}"}}},
    });
    auto phone = UIInfo::infoWithData(layout, "btn");
    ASSERT_NE(phone, nullptr);
    expectRect(phone->imageRect(), CGRectMake(0.1 * 414, 0.2 * 736, 0.3 * 414, 0.4 * 736));
    // No entry has a "path", so the record has a frame but no image name.
    EXPECT_EQ(phone->imageName(), std::nullopt);

    use(kPad);
    expectRect(UIInfo::infoWithData(layout, "btn")->imageRect(),
               CGRectMake(0.5 * 768, 0.5 * 1024, 0.1 * 768, 0.1 * 1024));
    use(kPad, "zh-Hans");
    expectRect(UIInfo::infoWithData(layout, "btn")->imageRect(), CGRectMake(0, 0, 768, 1024));
}

TEST_F(UIInfoTest, DictionaryFormGivesAnIPhone4ItsOwnRecordOnItsCanvas) {
    const Value layout(ValueDictionary{
        {"play-i4", ValueDictionary{{"rect", "{{220, 600}, {200, 200}}"}}},
        {"play-i6plus", ValueDictionary{{"rect", "{{421, 1400}, {400, 400}}"}}},
        {"play-pad", ValueDictionary{{"rect", "{{568, 1300}, {400, 400}}"}}},
    });
    // The Chinese case matters because the search also tries language variants: none exists here,
    // and the iPhone 4 must still end at "-i4" and not at another device's record.
    struct Case {
        Profile profile;
        const char* language;
        CGRect expected;
    } cases[] = {
        // The "-i4" record, on the 640 x 960 canvas, in every language (it has no language variant).
        {kPhone4, "en",
         CGRectMake(px(220, 640, 320), px(600, 960, 480), px(200, 640, 320), px(200, 960, 480))},
        {kPhone4, "zh-Hans",
         CGRectMake(px(220, 640, 320), px(600, 960, 480), px(200, 640, 320), px(200, 960, 480))},
        // Other devices never read it.
        {kPhone, "en",
         CGRectMake(px(421, 1242, 414), px(1400, 2208, 736), px(400, 1242, 414), px(400, 2208, 736))},
        {kPad, "en",
         CGRectMake(px(568, 1536, 768), px(1300, 2048, 1024), px(400, 1536, 768), px(400, 2048, 1024))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile.name) + " " + c.language);
        use(c.profile, c.language);
        auto info = UIInfo::infoWithData(layout, "play");
        ASSERT_NE(info, nullptr);
        expectRect(info->imageRect(), c.expected);
    }
}

TEST_F(UIInfoTest, DictionaryFormValues) {
    // A colour is written like a rectangle, as red, green, blue and alpha. The 255 and 128 are
    // divided by 255, and the alpha of 0.5 stays as it is. The interval is the pair of gaps,
    // across and down, converted like the frame.
    const Value layout(ValueDictionary{
        {"panel", ValueDictionary{{"path", "panel.png"},
                                  {"color", "{{255, 128}, {0, 0.5}}"},
                                  {"rect", "{{0, 0}, {1242, 2208}}"},
                                  {"interval", "{30, 60}"}}},
        {"lost", ValueDictionary{{"path", "nothing.png"}, {"rect", "{{0.5, 0.5}, {0.5, 0.5}}"}}},
    });
    for (const Profile& p : kProfiles) {
        SCOPED_TRACE(p.name);
        use(p);
        auto info = UIInfo::infoWithData(layout, "panel");
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(info->color().has_value());
        EXPECT_EQ(*info->color(), UIColor(1, 128.0 / 255, 0, 0.5));
        // The path goes through the same name resolution as above, so a phone gets its own artwork
        // from the plain name in the layout.
        EXPECT_EQ(info->imageName(), std::string(p.key) == "ipad" ? "panel.png" : "panel-i6plus.png");
        // Sideways the canvas is read sideways: x and width against 2208, y and height against 1242; an
        // iPhone 4 reads dictionary layouts on its own 640 x 960 canvas.
        double cw = p.canvasW, ch = p.canvasH;
        if (std::string(p.key) == "iphone4") cw = 640, ch = 960;
        if (p.landscape) std::swap(cw, ch);
        // On the sideways phone this is 1242 / 2208 * 736 = 414 wide and 2208 / 1242 * 414 = 736
        // high, so a full upright canvas does not fill a turned screen. On the iPhone 4 it is 621
        // x 1104, larger than the screen, because the numbers are read on the smaller canvas.
        expectRect(info->imageRect(), CGRectMake(0, 0, px(1242, cw, p.screenW), px(2208, ch, p.screenH)));
        EXPECT_NEAR(info->imageAdditionalInfo(), px(30, cw, p.screenW), 1e-9);
        EXPECT_NEAR(info->imageAdditionalInfo1(), px(60, ch, p.screenH), 1e-9);
    }

    // The loop ends on the landscape profile, so the upright phone has to be put back for the
    // numbers below.
    use(kPhone);
    LogCapture log(true);
    auto lost = UIInfo::infoWithData(layout, "lost");
    ASSERT_NE(lost, nullptr);
    // An image that cannot be found costs the record its name and nothing else; the frame is still
    // half the 414 x 736 screen.
    EXPECT_EQ(lost->imageName(), std::nullopt);
    expectRect(lost->imageRect(), CGRectMake(207, 368, 207, 368));
    EXPECT_TRUE(log.hasMessage("[path]=nothing.png, but can't find image...", LogFlagError));
}

TEST_F(UIInfoTest, DictionaryFormBadInput) {
    // In these cases there is nothing to build from, so the result is null with one message naming
    // the prefix. A layout that is not a dictionary is reported in the same way as one without the
    // key.
    struct Case {
        const char* name;
        Value data;
        const char* error;
    } cases[] = {
        {"no entry", Value(ValueDictionary{{"other", ValueDictionary{}}}),
         "[UIInfo+Game] GetResourceError: prefix=p"},
        {"not a dictionary", Value("text"), "[UIInfo+Game] GetResourceError: prefix=p"},
        {"entry not a dictionary", Value(ValueDictionary{{"p", 5}}),
         "[UIInfo+Game] Resource of prefix=p is not a dictionary: 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log(true);
        EXPECT_EQ(UIInfo::infoWithData(c.data, "p"), nullptr);
        EXPECT_TRUE(log.hasMessage(c.error, LogFlagError));
    }

    // A value of the wrong type is left out (logged); garbage rectangles read as zero.
    LogCapture log(true);
    auto info = UIInfo::infoWithData(
        Value(ValueDictionary{{"p", ValueDictionary{{"rect", 5}, {"color", "nonsense"}, {"interval", "{"}}}}),
        "p");
    ASSERT_NE(info, nullptr);
    expectRect(info->imageRect(), CGRectZero);
    // An unreadable colour string still sets a colour, fully transparent black, so has_value()
    // does not tell a good colour from a bad one.
    EXPECT_EQ(info->color(), UIColor(0, 0, 0, 0));
    EXPECT_TRUE(log.contains("rect of [p] is not a string", LogFlagError));
}

TEST_F(UIInfoTest, PathAndSizeForms) {
    auto path = UIInfo::infoWithImagePath("icon-uni_621_1104_0.5_0.5_62.1_0.png");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->imageName(), "icon-uni_621_1104_0.5_0.5_62.1_0.png");
    expectRect(path->imageRect(),
               CGRectMake(px(621, 1242, 414), px(1104, 2208, 736), px(0.5, 1242, 414), px(0.5, 2208, 736)));
    // The cast reproduces two roundings: the text is read as a float first, and the quotient by
    // the canvas is then narrowed again. The gap comes to about 20.7 points. It counts as pixels
    // since it is above 1, and so does the 0.5 width, because 621 stands in the same frame.
    EXPECT_NEAR(path->imageAdditionalInfo(), px(float(62.1), 1242, 414), 1e-9);

    LogCapture log(true);
    EXPECT_EQ(UIInfo::infoWithImagePath("x_1_2_3_4#1_2_3_4#1.png"), nullptr);
    EXPECT_TRUE(log.hasMessage("[UIInfo] GetSizeStringError: path=x_1_2_3_4#1_2_3_4#1.png", LogFlagError));

    // Sizes are taken as points and pass through no canvas, so 30 x 40 comes back unchanged on any
    // device.
    auto sized = UIInfo::infoWithSize({30, 40});
    expectRect(sized->imageRect(), CGRectMake(0, 0, 30, 40));
    EXPECT_EQ(sized->imageName(), std::nullopt);
    EXPECT_EQ(sized->imageAdditionalInfo(), 0);
}

TEST_F(UIInfoTest, CopiesAreIndependentValues) {
    auto info = UIInfo::infoWithImageNamePrefix("gap");
    ASSERT_NE(info, nullptr);
    // The colour does not come from the file name, so this also catches a copy that merely rebuilt
    // itself from the name.
    info->setColor(UIColor::redColor());
    auto copy = info->copy();
    EXPECT_EQ(copy->imageName(), info->imageName());
    EXPECT_EQ(copy->imageRect(), info->imageRect());
    EXPECT_EQ(copy->imageAdditionalInfo(), info->imageAdditionalInfo());
    EXPECT_EQ(copy->color(), UIColor::redColor());
    copy->setImageName("other.png");
    copy->setImageRect(CGRectZero);
    // Editing the copy must leave the source as it was, since code may build one record and adjust
    // copies of it.
    EXPECT_EQ(info->imageName(), "gap-uni_0_0_100_100_30.png");
    EXPECT_NE(info->imageRect(), CGRectZero);
}

// ---- Grids and record edits.

TEST_F(UIInfoTest, GridFrames) {
    // The numbers give a column step of 100 + 5 = 105 and a row step of 50 + 8 = 58, starting at
    // (10, 20). The checks below are built from those.
    UIInfo info;
    info.setImageRect(CGRectMake(10, 20, 100, 50));
    info.setImageAdditionalInfo(5);
    info.setImageAdditionalInfo1(8);

    // Item 4 at 3 a row is row 1, column 1: 10 + 105 = 115 and 20 + 58 = 78. The next check drops
    // the origin and leaves (105, 58).
    EXPECT_EQ(info.getIconFrame(4, 3, false), CGRectMake(115, 78, 100, 50));
    EXPECT_EQ(info.getIconFrame(4, 3, true), CGRectMake(105, 58, 100, 50));
    EXPECT_EQ(info.getIconFrame(4, 0, false), CGRectZero);
    EXPECT_EQ(info.getIconFrame(7, 3, 2, false), CGRectMake(10 + 4 * 105, 20, 100, 50));
    // Item 5 stays on page 0, in row 1 and column 2, so x is 2 * 105 and y is 58. Pages run
    // sideways: a new page adds columns and starts again at the top row.
    EXPECT_EQ(info.getIconFrame(5, 3, 2, true), CGRectMake(2 * 105, 58, 100, 50));
    EXPECT_EQ(info.getIconFrame(7, 3, 0, false), CGRectZero);
    EXPECT_EQ(info.getIconFrame(7, 0, 2, false), CGRectZero);
    // Dividing LONG_MIN by -1 overflows, which is undefined and stops the program on common
    // processors. A column count below 1 therefore has to be turned away before the division.
    EXPECT_EQ(info.getIconFrame(LONG_MIN, -1, false), CGRectZero);
    // Three items and the two gaps between them: 3 * 100 + 2 * 5. Neither the origin nor a
    // trailing gap is counted.
    EXPECT_EQ(info.getScrollViewWidth(3), 310);

    // The count is (available - x + gap) / step rounded down; the gap is added because the last
    // item needs none after it. At 425 this is 420 / 105 = 4, and at 424 it is just under 4,
    // giving 3. With no width it is -5 / 105, which rounds down to -1 and not to 0, so callers can
    // meet a negative count.
    struct Case {
        double available;
        long perRow;
    } rows[] = {{330, 3}, {424, 3}, {425, 4}, {430, 4}, {0, -1}};
    for (const auto& c : rows)
        EXPECT_EQ(info.getIconNumPerRowByWidth(c.available), c.perRow) << c.available;
    // Rows of 50 with gaps of 8 from y 20: 20..70, 78..128, 136..186.
    EXPECT_EQ(info.getIconNumPerColumnByHeight(186), 3);
    // One point less and the third row no longer fits: (185 - 20 + 8) / 58 is just under 3.
    EXPECT_EQ(info.getIconNumPerColumnByHeight(185), 2);

    // No step between items: no count, and no division by zero.
    info.setImageRect(CGRectMake(0, 0, 5, 0));
    // The gap cancels the width of 5, so the column step is 0 although neither number is. The row
    // step is 0 because the height and its gap both are.
    info.setImageAdditionalInfo(-5);
    info.setImageAdditionalInfo1(0);
    EXPECT_EQ(info.getIconNumPerRowByWidth(100), 0);
    EXPECT_EQ(info.getIconNumPerColumnByHeight(100), 0);
    info.setImageRect(CGRectMake(0, 0, 1e-300, 1));
    info.setImageAdditionalInfo(0);
    // The quotient is too large even for a double and becomes infinity. Converting that to long is
    // undefined, so the count is held at LONG_MAX.
    EXPECT_EQ(info.getIconNumPerRowByWidth(1e300), LONG_MAX);
    info.setImageRect(CGRectMake(0, 0, 1e-10, 1));
    // Here the quotient, 1e20, is finite but still beyond a 64-bit long, so a test for infinity
    // alone would not be enough.
    EXPECT_EQ(info.getIconNumPerRowByWidth(1e10), LONG_MAX);
    // NaN compares false with everything, so it slips past ordinary range checks and needs an
    // answer of its own.
    EXPECT_EQ(info.getIconNumPerRowByWidth(std::nan("")), 0);
}

TEST_F(UIInfoTest, RecordEdits) {
    auto info = UIInfo::infoWithSize({100, 50});
    UIInfo::inset(info, {0.75, 0.75});
    // A factor of 0.75 takes a quarter of the size off each side: 25 left and right of 100 leaves
    // 50, and 12.5 above and below 50 leaves 25. A factor of 1 therefore changes nothing, as the
    // next check shows.
    EXPECT_EQ(info->imageRect(), CGRectMake(25, 12.5, 50, 25));
    EXPECT_EQ(UIInfo::insetRect(CGRectMake(0, 0, 100, 50), {1, 1}), CGRectMake(0, 0, 100, 50));

    auto parent = UIInfo::infoWithSize({1, 1});
    parent->setImageRect(CGRectMake(4, 6, 1, 1));
    UIInfo::adjust(info, parent);
    // Adjusting by a parent moves the record into the parent's coordinates: 25 - 4 = 21 and 12.5 -
    // 6 = 6.5. The size is untouched.
    EXPECT_EQ(info->imageRect(), CGRectMake(21, 6.5, 50, 25));

    info->setImageAdditionalInfo(3);
    info->setImageAdditionalInfo1(4);
    UIInfo::adjust(info, 2.0);
    // Adjusting by a number scales origin, size and both gaps together, so a grid keeps its
    // proportions.
    EXPECT_EQ(info->imageRect(), CGRectMake(42, 13, 100, 50));
    EXPECT_EQ(info->imageAdditionalInfo(), 6);
    EXPECT_EQ(info->imageAdditionalInfo1(), 8);

    // Missing records are left alone.
    UIInfo::adjust(nullptr, parent);
    UIInfo::adjust(info, std::shared_ptr<UIInfo>());
    UIInfo::inset(nullptr, {1, 1});
    UIInfo::adjust(nullptr, 2.0);
    EXPECT_EQ(info->imageRect(), CGRectMake(42, 13, 100, 50));

    std::vector<std::string> list;
    UIInfo::addPrefix("a", list);
    UIInfo::addResource("a", list);
    UIInfo::addPrefix("b", list);
    // The language variant goes in before the bare name, so it is the first of the two in the
    // list. Adding "a" again leaves the list as it was: a name already present is not repeated.
    EXPECT_EQ(list, (std::vector<std::string>{"a-en", "a", "b-en", "b"}));
}

// ---- The canvas conversion.

TEST_F(UIInfoTest, CanvasToScreenFractions) {
    // The special flag makes a difference on the iPhone 4 alone among these cases: false reads 640
    // x 960, true the common canvas. Landscape keeps the upright canvas, so turning it is up to
    // the caller.
    struct Case {
        Profile profile;
        bool special;
        double widthCanvas, heightCanvas;
    } cases[] = {
        {kPhone, false, 1242, 2208}, {kPad, false, 1536, 2048},   {kPad, true, 1536, 2048},
        {kPhone4, false, 640, 960},  {kPhone4, true, 1242, 2208}, {kLandscape, false, 1242, 2208},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.profile.name << " special=" << c.special);
        use(c.profile);
        EXPECT_EQ(CommonUtility::transValueFromCanvasToDevice(100, 1, c.special), float(100 / c.widthCanvas));
        EXPECT_EQ(CommonUtility::transValueFromCanvasToDevice(100, 2, c.special),
                  float(100 / c.heightCanvas));
        // Axis 1 means the width; other values, such as this 7, are treated as the height and are
        // not refused.
        EXPECT_EQ(CommonUtility::transValueFromCanvasToDevice(100, 7, c.special),
                  float(100 / c.heightCanvas));
    }

    use(kPhone);
    EXPECT_EQ(CommonUtility::screenBounds(), CGRectMake(0, 0, 414, 736));
    // The scale is the current screen width over 320, so 10 becomes 12.9375 upright and 23
    // sideways, where the width is 736.
    EXPECT_DOUBLE_EQ(CommonUtility::scaleAccordingToIPhone5(10), 10 * 414.0 / 320);
    use(kLandscape);
    EXPECT_EQ(CommonUtility::screenBounds(), CGRectMake(0, 0, 736, 414));
    EXPECT_DOUBLE_EQ(CommonUtility::scaleAccordingToIPhone5(10), 10 * 736.0 / 320);
}

TEST_F(UIInfoTest, IPhone4HeightFactors) {
    use(kPhone);
    EXPECT_EQ(CommonUtility::getScaleFactor(), 1.0);
    EXPECT_EQ(CommonUtility::getHeightAdjustment(), 1.0);
    LogCapture log(true);
    // On other devices the setters are ignored without a message and the factors keep their
    // neutral values, so shared layout code may call them without asking which device it runs on.
    CommonUtility::setScaleFactor(2);
    CommonUtility::setInternalFactor(3);
    EXPECT_EQ(CommonUtility::getScaleFactor(), 1.0);
    EXPECT_EQ(CommonUtility::getInternalFactor(), 0);
    EXPECT_EQ(CommonUtility::scaleHeight(CGRectMake(0, 10, 5, 100), 3), CGRectMake(0, 10, 5, 100));
    EXPECT_EQ(log.count("Set iphone4"), 0);

    use(kPhone4);
    // This is the float 1.183 written out as a double. The height adjustment below is a separate
    // number, 1136 / 960, about 1.1833, and the two must not be exchanged.
    EXPECT_EQ(CommonUtility::getScaleFactor(), 1.1829999685287476);
    EXPECT_EQ(CommonUtility::getHeightAdjustment(), 1136.0 / 960.0);
    // The growth of a 100-point height, about 18.3 points.
    const double grown = 118.29999685287476 - 100;
    // The move argument says which edge stays put. With 1 the frame shifts up by the whole growth,
    // so its bottom stays at 150; with 3 it shifts up by half, so its middle stays. With 2 it
    // moves down by the growth, and with 0 or an unknown value such as 9 its top stays.
    struct Case {
        unsigned long move;
        double y;
    } moves[] = {{0, 50}, {1, 50 - grown}, {2, 50 + grown}, {3, 50 - grown / 2}, {9, 50}};
    for (const auto& m : moves) {
        const CGRect r = CommonUtility::scaleHeight(CGRectMake(7, 50, 20, 100), m.move);
        EXPECT_DOUBLE_EQ(r.size.height, 118.29999685287476) << m.move;
        EXPECT_DOUBLE_EQ(r.origin.y, m.y) << m.move;
        EXPECT_EQ(r.origin.x, 7);
        EXPECT_EQ(r.size.width, 20);
    }
    auto info = UIInfo::infoWithSize({20, 100});
    CommonUtility::scaleUIInfoHeight(info, 2);
    // The record starts at y 0 and move 2 pushes it down by the growth, the same rule as for a
    // bare rectangle. The null record on the next line must simply be ignored.
    EXPECT_DOUBLE_EQ(info->imageRect().origin.y, grown);
    CommonUtility::scaleUIInfoHeight(nullptr, 2);

    CommonUtility::setScaleFactor(2);
    EXPECT_EQ(CommonUtility::getScaleFactor(), 2);
    // Scaling is about the centre, here (20, 30): doubling 20 x 40 gives 40 x 80, so the origin
    // goes back by half the added size and y becomes -10.
    EXPECT_EQ(CommonUtility::scaleRect(CGRectMake(10, 10, 20, 40)), CGRectMake(0, -10, 40, 80));
    CommonUtility::setInternalFactor(0.5);
    EXPECT_EQ(CommonUtility::getInternalFactor(), 0.5);
    // The same capture has been running since the phone part, where the count had to be 0, so
    // these messages can only come from the calls made on the iPhone 4.
    EXPECT_TRUE(log.hasMessage("Set iphone4 scale factor=2.000000", LogFlagInfo));
    EXPECT_TRUE(log.hasMessage("Set iphone4 internal factor=0.500000", LogFlagInfo));
}

// ---- The grammar.

TEST(UIInfoGrammar, NumbersInNames) {
    // The pure checks want the whole text to be a number, with white space around it allowed; the
    // value reads as much of the start as makes sense and gives 0 when nothing does. Hence "7abc"
    // is not pure but is worth 7, and "0x10" stops after its 0. Numbers out of range still count
    // as pure and become infinity or 0, whether written with an exponent or as a long run of
    // zeros.
    struct Case {
        const char* text;
        bool pureInt, pureFloat;
        float value;
    } cases[] = {
        {"12", true, true, 12},
        {" 12\n", true, true, 12},
        {"+3", true, true, 3},
        {"-4", true, true, -4},
        {"1.5", false, true, 1.5},
        {".5", false, true, 0.5},
        {"5.", false, true, 5},
        {"1e3", false, true, 1000},
        {"1e", false, false, 1},
        {"7abc", false, false, 7},
        {"abc", false, false, 0},
        {"", false, false, 0},
        {"-", false, false, 0},
        {"1 2", false, false, 1},
        {"0x10", false, false, 0},
        {"1e999", false, true, INFINITY},
        {"1e-999", false, true, 0},
        {"0.000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000001",
         false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSStringTavik::isPureInt(c.text), c.pureInt);
        EXPECT_EQ(NSStringTavik::isPureFloat(c.text), c.pureFloat);
        EXPECT_EQ(NSStringTavik::isPureNumber(c.text), c.pureInt || c.pureFloat);
        EXPECT_EQ(NSStringTavik::floatValue(c.text), c.value);
    }
}

TEST(UIInfoGrammar, SizeParts) {
    // The size part runs from after the first "_" to the "@" or the extension, and a "#" splits it
    // into a phone half and a pad half. Without a "#" both devices read the same text. A name
    // without "_" comes back whole, less its extension, and fails later for having too few
    // numbers. A trailing "#" leaves the pad an empty string, and a second "#" gives no value at
    // all.
    struct Case {
        const char* name;
        std::optional<std::string> phone, pad;
    } cases[] = {
        {"title-i6plus-en_121_300_1000_180.png", "121_300_1000_180", "121_300_1000_180"},
        {"btn-uni_0.1_0.8_0.3_0.1#0.2_0.8_0.2_0.08.png", "0.1_0.8_0.3_0.1", "0.2_0.8_0.2_0.08"},
        {"a-uni_1_2_3_4@2x.png", "1_2_3_4", "1_2_3_4"},
        {"a-uni_1_2_3_4.jpg", "1_2_3_4", "1_2_3_4"},
        {"a-uni_1_2_3_4", "1_2_3_4", "1_2_3_4"},
        // The first "@" cuts even before an extension.
        {"a_1@2_3_4.png", "1", "1"},
        {"a_1_2_3_4#", "1_2_3_4", ""},
        {"plain.png", "plain", "plain"},
        {"", "", ""},
        {"a_1#2#3.png", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Which half is returned depends on the current device, so the device is switched within
        // each case; the hardware reset must follow the new profile.
        DeviceProfile::setCurrent(*DeviceProfile::named("iphone6plus"));
        UIDeviceHardware::resetForTesting();
        EXPECT_EQ(NSStringTavik::sizeString(c.name), c.phone);
        DeviceProfile::setCurrent(*DeviceProfile::named("ipad"));
        UIDeviceHardware::resetForTesting();
        EXPECT_EQ(NSStringTavik::sizeString(c.name), c.pad);
    }
    // There is no fixture here to restore the device, so the test does it before it ends.
    DeviceProfile::resetForTesting();
    UIDeviceHardware::resetForTesting();
}

TEST(UIInfoGrammar, FramesAndExtraValues) {
    // The first number is treated more leniently than the rest: "x" there reads as 0 without a
    // message, while a bad second, third or fourth number makes the whole frame zero and is
    // logged. Numbers after the fourth are ignored here and left to the extra values.
    struct Case {
        const char* part;
        CGRect frame;
        const char* error;
    } cases[] = {
        {"5_5_x_10", CGRectZero, "[UIInfo] getRectFromStringError: string=5_5_x_10, listItems[2]=x"},
        {"5_5_7abc_10", CGRectMake(5, 5, 7, 10), nullptr},
        {"x_1_2_3", CGRectMake(0, 1, 2, 3), nullptr},
        {"1_-2_3_4", CGRectMake(1, -2, 3, 4), nullptr},
        {"1_abc_3_4", CGRectZero, "[UIInfo] getRectFromStringError: string=1_abc_3_4, listItems[1]=abc"},
        {"1_2_3_", CGRectZero, "[UIInfo] getRectFromStringError: string=1_2_3_, listItems[3]="},
        {"1_2_3", CGRectZero, "[UIInfo] getRectFromStringError: string=1_2_3, listItems=(1, 2, 3) count=3"},
        {"0.1_0.2_0.3_0.4_9_9", CGRectMake(double(0.1f), double(0.2f), double(0.3f), double(0.4f)), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        LogCapture log(true);
        EXPECT_EQ(NSStringTavik::getRectFromString(c.part), c.frame);
        if (c.error) {
            EXPECT_TRUE(log.hasMessage(c.error, LogFlagError));
        } else {
            // No message of any level is allowed, so a warning about a lenient reading would fail
            // too.
            EXPECT_EQ(log.count(), 0);
        }
    }

    // Index 0 is the fifth number, the first after the frame. The value is returned as written,
    // 30, and becomes points only when a record is built. An index past the end or below 0 gives
    // 0.
    EXPECT_EQ(NSStringTavik::getAdditionalInfoFromString("0_0_100_100_30", 0), 30);
    EXPECT_EQ(NSStringTavik::getAdditionalInfoFromString("0_0_100_100_30", 1), 0);
    EXPECT_EQ(NSStringTavik::getAdditionalInfoFromString("0_0_1_1_0.1_2", 0), double(0.1f));
    EXPECT_EQ(NSStringTavik::getAdditionalInfoFromString("0_0_1_1_1_2", 5), 0);
    EXPECT_EQ(NSStringTavik::getAdditionalInfoFromString("0_0_1_1_1_2", -1), 0);
    LogCapture log(true);
    EXPECT_EQ(NSStringTavik::getAdditionalInfoFromString("0_0_1_1_x_5", 0), 0);
    EXPECT_TRUE(log.hasMessage("[UIInfo] AdditionalInfo: name=0_0_1_1_x_5, index=0, info=x, not number",
                               LogFlagError));
}

} // namespace uiinfotest
