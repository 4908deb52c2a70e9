#include "foundation/UIFont+Tavik.h"

#include "platform/core/Bundle.h"
#include "platform/core/FileSystem.h"
#include "support/LogCapture.h"

#include <cstdlib>
#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Loading tests copy their fonts from here, so they fail at copyFont on a machine without these
// files.
const std::string kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";

// Whether this machine has a face of that family or PostScript name.
bool installed(const std::string& name) {
    // One query for each kind of name, because a single pattern holding both would demand that
    // both match the same face.
    for (const char* object : {FC_FAMILY, FC_POSTSCRIPT_NAME}) {
        FcPattern* p = FcPatternCreate();
        FcPatternAddString(p, object, reinterpret_cast<const FcChar8*>(name.c_str()));
        // Names the fields wanted in the result. One is enough, as just the number of matches is
        // looked at.
        FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet* set = FcFontList(nullptr, p, os);
        const bool found = set && set->nfont > 0;
        if (set) FcFontSetDestroy(set);
        // Pattern and object set are freed before the early return, so neither path leaks them.
        FcObjectSetDestroy(os);
        FcPatternDestroy(p);
        if (found) return true;
    }
    return false;
}

class UIFontTavikTest : public ::testing::Test {
protected:
    // Needed although TearDown resets too: a test elsewhere in the same program may already have
    // loaded fonts.
    void SetUp() override { UIFontTavik::resetForTesting(); }
    void TearDown() override {
        UIFontTavik::resetForTesting();
        Bundle::mainBundle().resetForTesting();
        // With an error code, remove_all reports a failure there instead of throwing out of
        // TearDown. The folder name is empty in tests that never made a bundle, and then nothing
        // is removed.
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // A fresh bundle folder; the template decides whether its path has a "-".
    std::string makeBundle(const std::string& templateName) {
        // mkdtemp requires the six X at the end and overwrites them in place, so after the call
        // the string holds the real path.
        std::string pattern = (fs::temp_directory_path() / (templateName + "XXXXXX")).string();
        char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        dir_ = pattern;
        Bundle::mainBundle().setBundlePath(dir_);
        return dir_;
    }
    // The target name, extension included, is free to choose, so a TrueType file can also stand in
    // the bundle as ".otf". A failed ASSERT leaves this helper but not the test that called it.
    void copyFont(const std::string& source, const std::string& name) {
        std::error_code ec;
        fs::copy_file(kDejaVuDir + source, fs::path(dir_) / name, ec);
        ASSERT_FALSE(ec) << ec.message();
    }

    std::string dir_;
};

} // namespace

// Order and repetition are part of the check. "Papyrus-Condensed" appears twice, which makes 20
// entries but 19 different names; the offsets in the loading test rely on the 20.
TEST_F(UIFontTavikTest, SystemFontList) {
    const std::vector<std::string> expected{"Futura",
                                            "Baskerville",
                                            "Noteworthy",
                                            "Helvetica",
                                            "Chalkduster",
                                            "Papyrus",
                                            "Menlo",
                                            "Cochin-BoldItalic",
                                            "HoeflerText-BlackItalic",
                                            "IowanOldStyle-Roman",
                                            "MarkerFelt-Thin",
                                            "MarkerFelt-Wide",
                                            "Optima-Bold",
                                            "Papyrus-Condensed",
                                            "SnellRoundhand",
                                            "Trebuchet-BoldItalic",
                                            "Verdana",
                                            "TimesNewRomanPSMT",
                                            "Superclarendon-Regular",
                                            "Papyrus-Condensed"};
    EXPECT_EQ(UIFontTavik::systemFonts(), expected);
}

TEST_F(UIFontTavikTest, NoFontFilesLeaveTheSystemNames) {
    makeBundle("uifont-empty-");
    // A file with another extension must be neither counted nor named.
    FileSystem::writeFileAtomically(dir_ + "/readme.txt", Data{'x'});
    LogCapture log(true);
    EXPECT_EQ(UIFontTavik::loadUserFonts(), 0u);
    EXPECT_TRUE(UIFontTavik::userFonts().empty());
    EXPECT_EQ(UIFontTavik::allFonts(), UIFontTavik::systemFonts());
    // With nothing to load, the information line is left out altogether.
    EXPECT_FALSE(log.contains("Load new fonts"));
}

TEST_F(UIFontTavikTest, RegistersTheBundleFontsOnce) {
    makeBundle("uifont-load-");
    copyFont("DejaVuSans.ttf", "Zed-Sans.ttf");
    copyFont("DejaVuSerif.ttf", "Alpha-Serif.otf");
    // A font extension over contents that are no font, which separates the number of registered
    // fonts from the list of names.
    FileSystem::writeFileAtomically(dir_ + "/Broken-Font.ttf",
                                    Data{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
    LogCapture log(true);
    // "ttf" files before "otf" files; an unreadable file adds nothing but is still named.
    EXPECT_EQ(UIFontTavik::loadUserFonts(), 2u);
    // Three names against a count of two: "Broken-Font" is listed but not registered. Within "ttf"
    // the names are in alphabetical order, and "Alpha-Serif" still comes last because it is an
    // "otf".
    const std::vector<std::string> names{"Broken-Font", "Zed-Sans", "Alpha-Serif"};
    EXPECT_EQ(UIFontTavik::userFonts(), names);
    EXPECT_TRUE(
        log.hasMessage("Load new fonts: num=2, names=(Broken-Font, Zed-Sans, Alpha-Serif)", LogFlagInfo));

    auto all = UIFontTavik::allFonts();
    // 20 system names followed by the 3 from the bundle.
    ASSERT_EQ(all.size(), 23u);
    EXPECT_TRUE(
        std::equal(UIFontTavik::systemFonts().begin(), UIFontTavik::systemFonts().end(), all.begin()));
    EXPECT_EQ(std::vector<std::string>(all.begin() + 20, all.end()), names);

    // Later calls only answer the count, also when the bundle has changed since.
    copyFont("DejaVuSansMono.ttf", "Mono-Font.ttf");
    // Drops the line of the first load, so the zero below speaks for the later calls alone.
    log.clear();
    UIFontTavik::registerAppFonts();
    EXPECT_EQ(UIFontTavik::loadUserFonts(), 2u);
    EXPECT_EQ(UIFontTavik::userFonts(), names);
    EXPECT_EQ(log.count(), 0);
}

// Four threads race for the first load. Each must get the finished count of 1, also those that did
// not do the loading.
TEST_F(UIFontTavikTest, LoadsOnceFromManyThreads) {
    makeBundle("uifont-threads-");
    copyFont("DejaVuSans-Bold.ttf", "Thread-Bold.ttf");
    LogCapture log(true);
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes its own element and no lock is needed.
    std::vector<std::uint64_t> counts(4);
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&counts, i] { counts[i] = UIFontTavik::loadUserFonts(); });
    for (auto& t : threads)
        t.join();
    for (auto count : counts)
        EXPECT_EQ(count, 1u);
    EXPECT_EQ(UIFontTavik::userFonts(), std::vector<std::string>{"Thread-Bold"});
    // A second load would have written a second line.
    EXPECT_EQ(log.count("Load new fonts"), 1);
}

// A path without a dash is refused with an error. Unlike the broken font above, the file is not
// even named.
TEST_F(UIFontTavikTest, FontPathWithoutDashIsSkipped) {
    // The temporary folder is part of the font's path, so a dash there would defeat the set-up.
    if (fs::temp_directory_path().string().find('-') != std::string::npos)
        GTEST_SKIP() << "the temporary folder's path has a dash";
    makeBundle("uifontplain");
    copyFont("DejaVuSans.ttf", "plain.ttf");
    LogCapture log(true);
    EXPECT_EQ(UIFontTavik::loadUserFonts(), 0u);
    EXPECT_TRUE(UIFontTavik::userFonts().empty());
    EXPECT_TRUE(log.hasMessage("Load font[" + dir_ + "/plain.ttf] fail...", LogFlagError));
}

TEST_F(UIFontTavikTest, SystemNamesHaveStandIns) {
    struct Case {
        const char* name;
        const char* family;
        bool bold, italic;
    };
    const Case cases[] = {
        {"Futura", "DejaVu Sans", false, false},
        {"Baskerville", "DejaVu Serif", false, false},
        {"Menlo", "DejaVu Sans Mono", false, false},
        {"Cochin-BoldItalic", "DejaVu Serif", true, true},
        {"HoeflerText-BlackItalic", "DejaVu Serif", true, true},
        {"MarkerFelt-Wide", "DejaVu Sans", true, false},
        {"Optima-Bold", "DejaVu Sans", true, false},
        {"Papyrus-Condensed", "DejaVu Serif", false, false},
        {"SnellRoundhand", "DejaVu Serif", false, true},
        {"Trebuchet-BoldItalic", "DejaVu Sans", true, true},
        {"TimesNewRomanPSMT", "DejaVu Serif", false, false},
        {"Superclarendon-Regular", "DejaVu Serif", false, false},
        {"Cochin", "DejaVu Serif", false, false}, // a family of the list's names
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (installed(c.name)) continue;
        // A new capture for each name, so the count of 1 below belongs to this name alone.
        LogCapture log(true);
        auto font = UIFontTavik::fontWithName(c.name, 20);
        ASSERT_TRUE(font.has_value());
        EXPECT_EQ(font->familyName(), c.family);
        EXPECT_EQ(font->isBold(), c.bold);
        EXPECT_EQ(font->isItalic(), c.italic);
        EXPECT_EQ(font->pointSize(), 20);
        EXPECT_EQ(log.count("not installed", LogFlagWarning), 1);
        EXPECT_EQ(log.count({}, LogFlagError), 0);
    }
    // Every name of the list gives a font, and each warns once only.
    for (const auto& name : UIFontTavik::systemFonts())
        EXPECT_TRUE(UIFontTavik::fontWithName(name, 12).has_value()) << name;
    LogCapture log(true);
    UIFontTavik::fontWithName("Futura", 12);
    // Zero either way: "Futura" has already warned above, or it is installed and never warns.
    EXPECT_EQ(log.count("not installed"), 0);

    // Installed names are used as they are; unknown ones are an error.
    auto dejavu = UIFontTavik::fontWithName("DejaVuSans-Bold", 10);
    ASSERT_TRUE(dejavu.has_value());
    EXPECT_TRUE(dejavu->isBold());
    EXPECT_FALSE(UIFontTavik::fontWithName("NoSuchFontAnywhere", 10).has_value());
    EXPECT_TRUE(log.contains("NoSuchFontAnywhere", LogFlagError));
    EXPECT_EQ(log.count("not installed"), 0);
}

// Font, colour and stroke are independent of each other; a missing colour or stroke stays empty in
// the result instead of getting a default.
TEST_F(UIFontTavikTest, TextAttributes) {
    const UIColor red = UIColor::redColor(), blue = UIColor::blueColor();
    struct Case {
        const char* label;
        std::optional<UIColor> color, stroke;
        int entries;
    };
    const Case cases[] = {
        {"font only", std::nullopt, std::nullopt, 1},
        {"with colour", red, std::nullopt, 2},
        {"with stroke", std::nullopt, blue, 3},
        {"with both", red, blue, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto a = UIFontTavik::createTextAttributesWithFamily("DejaVu Sans", "", 24, c.color, c.stroke, 0.1);
        ASSERT_TRUE(a.has_value());
        ASSERT_TRUE(a->font.has_value());
        EXPECT_EQ(a->font->familyName(), "DejaVu Sans");
        EXPECT_EQ(a->font->pointSize(), 24);
        EXPECT_EQ(a->foregroundColor, c.color);
        EXPECT_EQ(a->strokeColor, c.stroke);
        // The width travels as a single-precision number.
        EXPECT_EQ(a->strokeWidth, c.stroke ? double(0.1f) : 0.0);
        // A stroke counts twice, for its colour and its width, so both options together give 1 + 1
        // + 2 = 4.
        const int entries = 1 + (a->foregroundColor ? 1 : 0) + (a->strokeColor ? 2 : 0);
        EXPECT_EQ(entries, c.entries);
    }

    LogCapture log(true);
    // Size 0 is the body text size; a face is used when the family has it.
    auto body =
        UIFontTavik::createTextAttributesWithFamily("DejaVu Serif", "Bold", 0, std::nullopt, std::nullopt, 0);
    ASSERT_TRUE(body && body->font);
    EXPECT_EQ(body->font->pointSize(), 17);
    EXPECT_TRUE(body->font->isBold());
    EXPECT_EQ(body->font->familyName(), "DejaVu Serif");
    // A face the family lacks is not an error; the family's plain face is returned.
    auto noFace = UIFontTavik::createTextAttributesWithFamily("DejaVu Serif", "Nope", 12, std::nullopt,
                                                              std::nullopt, 0);
    ASSERT_TRUE(noFace && noFace->font);
    EXPECT_FALSE(noFace->font->isBold());
    // Has to come before the unknown family below, which does log an error.
    EXPECT_EQ(log.count({}, LogFlagError), 0);

    // An unknown family gives nothing.
    EXPECT_FALSE(
        UIFontTavik::createTextAttributesWithFamily("NoSuchFamily", "", 12, red, blue, 2).has_value());
    EXPECT_TRUE(log.hasMessage("Font family[NoSuchFamily] not found", LogFlagError));
    EXPECT_FALSE(UIFontTavik::createTextAttributesWithFamily("", "", 12, red, blue, 2).has_value());

    // A family of the system list stands in when missing.
    if (!installed("Futura")) {
        auto futura = UIFontTavik::createTextAttributesWithFamily("Futura", "Bold", 12, red, std::nullopt, 0);
        ASSERT_TRUE(futura && futura->font);
        EXPECT_EQ(futura->font->familyName(), "DejaVu Sans");
        EXPECT_TRUE(futura->font->isBold());
    }
}
