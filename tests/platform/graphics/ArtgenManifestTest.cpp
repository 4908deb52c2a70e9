// The bundle art generator, run as the build runs it: manifests in, image files out.
#include <gtest/gtest.h>

#include "platform/core/FileSystem.h"
#include "platform/graphics/UIImage.h"
#include "support/ManifestToolTest.h"
#include "support/TestPaths.h"

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Fixture for tests that run the generator over manifests written for the occasion. A test writes
// a manifest, runs the tool into a folder of its own, then judges the exit status, the error text
// and the files left behind. Nothing is looked at inside the tool, so the checks hold however it
// draws.
class ArtgenTest : public ManifestToolTest {
protected:
    ArtgenTest() : ManifestToolTest("artgen") {}

    // Names only, without their folder, in a set: the order in which the directory lists them
    // cannot matter, and an unexpected file shows up as readily as a missing one.
    static std::set<std::string> filesIn(const std::string& folder) {
        std::set<std::string> names;
        std::error_code ec;
        // With an error code given, a folder that cannot be opened yields an end iterator instead
        // of an exception. A folder that was never made therefore counts as empty, which the
        // failure tests rely on.
        for (const auto& e : fs::directory_iterator(folder, ec))
            names.insert(e.path().filename().string());
        return names;
    }
};

// Covers the ways an image gets its pixel size: from the numbers in its name, as pixels or as
// fractions of the device's canvas, or from "size", multiplied for each extra scale.
TEST_F(ArtgenTest, SizesComeFromTheLayoutInTheNameOnItsCanvas) {
    const std::string manifest = writeManifest("m.json", R"({"images": [
        {"file": "btn-i6plus-en_121_300_1000_180.png", "shape": "rect", "fill": "#FF0000"},
        {"file": "bar-uni_0.1_0.5_0.5_0.25.png", "shape": "rect", "fill": "#00FF00"},
        {"file": "tab-pad_0.1_0.1_0.2_0.1#0.3_0.1_0.25_0.1.png", "shape": "rect", "fill": "#0000FF"},
        {"file": "tab-i6plus_0.1_0.1_0.2_0.1#0.3_0.1_0.25_0.1.png", "shape": "rect", "fill": "#0000FF"},
        {"file": "grid-uni-cn_0_0_300_150_30_40@3x.png", "shape": "rect", "fill": "#0000FF"},
        {"file": "bg-i4_0_0_640_960.jpg", "background": "#336699"},
        {"file": "icon.png", "size": [20, 10], "scale": ["@2x", "@3x"], "shape": "circle", "fill": "#FFFFFF"},
        {"file": "wide-uni_0_0_0.5_0.5.png", "size": [7, 9], "shape": "rect", "fill": "#FFFFFF"},
        {"file": "pattern_3.png", "size": [8, 6], "shape": "rect", "fill": "#FFFFFF"},
        {"file": "pattern_3_preview.png", "size": [5, 5], "shape": "rect", "fill": "#FFFFFF"}
    ]})");
    const std::string out = path("out");
    // Must succeed before anything else is worth checking; the tool's own messages are printed if
    // it does not.
    ASSERT_EQ(run(out, manifest), 0) << errors_;

    // Fractions multiply the canvas and round to the nearest pixel. For "uni" and "i6plus" that
    // canvas is 1242 x 2208: 0.5 and 0.25 give 621 x 552, while 0.2 and 0.1 give 248.4 x 220.8, so
    // 248 x 221. The pad's second part takes 0.25 of 1536, which is 384. Numbers above 1 are
    // pixels already: the grid stays 300 x 150 despite its "@3x", and its fifth and sixth numbers
    // do not change the size.
    struct Case {
        const char* file;
        int width, height;
    } cases[] = {
        {"btn-i6plus-en_121_300_1000_180.png", 1000, 180},
        {"bar-uni_0.1_0.5_0.5_0.25.png", 621, 552},
        {"tab-pad_0.1_0.1_0.2_0.1#0.3_0.1_0.25_0.1.png", 384, 205}, // the pad reads the "#" part
        {"tab-i6plus_0.1_0.1_0.2_0.1#0.3_0.1_0.25_0.1.png", 248, 221},
        {"grid-uni-cn_0_0_300_150_30_40@3x.png", 300, 150},
        {"bg-i4_0_0_640_960.jpg", 640, 960},
        {"icon.png", 20, 10},
        {"icon@2x.png", 40, 20},
        {"icon@3x.png", 60, 30},
        {"wide-uni_0_0_0.5_0.5.png", 7, 9}, // "size" wins over the name
        {"pattern_3.png", 8, 6},            // numbered pictures are plain names
        {"pattern_3_preview.png", 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto bytes = FileSystem::readFile(out + "/" + c.file);
        ASSERT_TRUE(bytes);
        auto image = UIImage::imageWithData(*bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.width);
        EXPECT_EQ(image->pixelHeight(), c.height);
    }
    // Ten entries make twelve files, since "icon.png" with two scales gives three. An equal count
    // rules out stray outputs, such as scaled copies nobody asked for.
    EXPECT_EQ(filesIn(out).size(), std::size(cases));
    EXPECT_EQ((*FileSystem::readFile(out + "/bg-i4_0_0_640_960.jpg"))[0], 0xFF); // JPEG, not PNG

    auto red = UIImage::imageWithData(*FileSystem::readFile(out + "/btn-i6plus-en_121_300_1000_180.png"));
    const auto& p = red->pixels();
    // Byte offset of the middle pixel, at four bytes a pixel: row 90 of 180, column 500 of 1000,
    // so 4 * 90500 = 362000. Red is at the offset itself and alpha three bytes on.
    const std::size_t centre = std::size_t{4} * (90 * 1000 + 500);
    EXPECT_EQ(p[centre], 255);
    EXPECT_EQ(p[centre + 1], 0);
    EXPECT_EQ(p[centre + 3], 255);
}

// Checks drawing by sampling single pixels rather than by comparing whole pictures, so small
// changes to a shape's outline do not fail it but a filled hole or a missing layer does.
TEST_F(ArtgenTest, ShapesCoverWhatTheyShouldAndPunchTheirHoles) {
    // Each entry is 100 x 100; probe points are (x, y, painted?).
    const std::string manifest = writeManifest("m.json", R"({"images": [
        {"file": "circle.png", "size": [100, 100], "shape": "circle", "fill": "#FFFFFF"},
        {"file": "ring.png", "size": [100, 100], "shape": "ring", "fill": "#FFFFFF"},
        {"file": "gear.png", "size": [100, 100], "shape": "gear", "fill": "#FFFFFF"},
        {"file": "star.png", "size": [100, 100], "shape": "star", "fill": "#FFFFFF"},
        {"file": "minus.png", "size": [100, 100], "shape": "minus", "fill": "#FFFFFF"},
        {"file": "layered.png", "size": [100, 100], "shape": "rect", "rect": [0, 0, 50, 100], "fill": "#FFFFFF",
         "layers": [{"shape": "roundrect", "rect": [50, 0, 50, 50], "radius": 0, "stroke": "#FFFFFF",
                     "strokeWidth": 4}]},
        {"file": "polygon.png", "size": [100, 100], "shape": "polygon", "path": [[10, 10], [90, 10], [10, 90]],
         "fill": "#FFFFFF"},
        {"file": "polyline.png", "size": [100, 100], "shape": "polyline", "path": [[10, 50], [90, 50], [90, 90]],
         "thickness": 10, "fill": "#FFFFFF"},
        {"file": "texts.png", "size": [100, 100], "label": "A", "labelRect": [0, 0, 100, 50], "fontSize": 40,
         "labels": [{"label": "B", "labelRect": [0, 50, 100, 50], "fontSize": 40}]}
    ]})");
    const std::string out = path("out");
    ASSERT_EQ(run(out, manifest), 0) << errors_;
    // The points lie clear of edges, where smoothing would give partial alpha. The triangle's long
    // side is x + y = 100, so (20, 20) is inside and (80, 80) outside. The polyline is 10 thick
    // around y = 50, covering 45 to 55, so y = 30 and y = 70 miss it at x = 50, while (90, 70) is
    // on its second leg. In the layered picture (75, 1) hits the layer's stroke and (75, 25) its
    // unfilled inside.
    struct Probe {
        const char* file;
        int x, y;
        bool painted;
    } probes[] = {
        {"circle.png", 50, 50, true},   {"circle.png", 3, 3, false},     {"ring.png", 50, 50, false},
        {"ring.png", 50, 8, true},      {"gear.png", 50, 50, false},     {"gear.png", 50, 30, true},
        {"gear.png", 3, 3, false},      {"star.png", 50, 50, true},      {"star.png", 3, 97, false},
        {"minus.png", 50, 50, true},    {"minus.png", 50, 20, false},    {"layered.png", 25, 75, true},
        {"layered.png", 75, 75, false}, {"layered.png", 75, 1, true},    {"layered.png", 75, 25, false},
        {"polygon.png", 20, 20, true},  {"polygon.png", 80, 80, false},  {"polyline.png", 50, 50, true},
        {"polyline.png", 90, 70, true}, {"polyline.png", 50, 70, false}, {"polyline.png", 50, 30, false},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(std::string(probe.file) + " at " + std::to_string(probe.x) + "," +
                     std::to_string(probe.y));
        auto image = UIImage::imageWithData(*FileSystem::readFile(out + "/" + probe.file));
        ASSERT_TRUE(image);
        // Alpha is the fourth byte of a pixel. For the ring's point (50, 8) that is 4 * 850 + 3 =
        // 3403. The 100 is the row length, so a picture of another width would need another factor
        // here.
        const int alpha = image->pixels()[std::size_t{4} * (probe.y * 100 + probe.x) + 3];
        if (probe.painted)
            EXPECT_EQ(alpha, 255);
        else
            EXPECT_EQ(alpha, 0);
    }
    // Both texts are drawn, each in its own box.
    auto texts = UIImage::imageWithData(*FileSystem::readFile(out + "/texts.png"));
    ASSERT_TRUE(texts);
    // Counts of pixels more than half opaque in the upper and lower halves, which are the two
    // label boxes. Glyph shapes depend on the font, so the test asks for some ink in each half,
    // not for exact pixels.
    int top = 0, bottom = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            (y < 50 ? top : bottom) += texts->pixels()[std::size_t{4} * (y * 100 + x) + 3] > 128;
    EXPECT_GT(top, 20);
    EXPECT_GT(bottom, 20);
}

// The picture mixes gradients, partial alpha, a stroke, a layer and text in two scripts, and the
// second file adds lossy compression, so a varying result in any of these steps would show.
TEST_F(ArtgenTest, TheSameManifestGivesTheSameBytes) {
    const std::string manifest = writeManifest("m.json", R"({"images": [
        {"file": "a-uni_0_0_300_120.png", "shape": "roundrect", "gradient": ["#FF0000", "#0000FF80"],
         "stroke": "#000000", "strokeWidth": 3, "label": "Play 开始", "fontSize": 40,
         "layers": [{"shape": "check", "rect": [0, 0, 120, 120], "gradient": ["#FFFFFF", "#00FF00"]}]},
        {"file": "b.jpg", "size": [64, 64], "shape": "star", "fill": "#FFCC00", "quality": 0.8}
    ]})");
    // Two separate runs into two folders: the second cannot pass by leaving the first one's files
    // in place.
    ASSERT_EQ(run(path("one"), manifest), 0) << errors_;
    ASSERT_EQ(run(path("two"), manifest), 0) << errors_;
    for (const char* file : {"a-uni_0_0_300_120.png", "b.jpg"}) {
        SCOPED_TRACE(file);
        auto one = FileSystem::readFile(path("one") + "/" + file);
        auto two = FileSystem::readFile(path("two") + "/" + file);
        // Both reads must have succeeded before their contents are compared below.
        ASSERT_TRUE(one && two);
        EXPECT_EQ(*one, *two);
    }
}

TEST_F(ArtgenTest, ALookupTableHoldsItsGradeOfEveryCell) {
    // The identity grade: red across a 64-cell tile, green down it, blue from tile to tile, row by row.
    const auto manifest = writeManifest(
        "lookup.json", R"({"images": [{"file": "lookup_identity.png", "size": [512, 512], "shape": "lookup",
                                       "grade": "identity"}]})");
    ASSERT_EQ(run(path("out"), manifest), 0) << errors_;
    auto table = UIImage::imageWithContentsOfFile(path("out/lookup_identity.png"));
    ASSERT_NE(table, nullptr);
    // The offsets below take a row to be 512 pixels, eight tiles of 64.
    ASSERT_EQ(table->pixelWidth(), 512);
    // The first three points are corners of the first tile, where a channel is at 0 or 255. (511,
    // 511) is the last cell of the last tile, where all three are 255. The others fall inside
    // tiles, where rounding matters.
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {100, 300}, {511, 511}, {200, 17}}) {
        const std::size_t at = (std::size_t(y) * 512 + std::size_t(x)) * 4;
        const auto& p = table->pixels();
        // Tiles are numbered along a row of eight, then down. At (200, 17) the tile is 3 and the
        // cell in it is (8, 17), so red is 8 / 63 * 255 = 32, green 69 and blue 12. Dividing by
        // 63, the highest index, rather than 64 is what lets the last cell reach 255.
        const int tile = (y / 64) * 8 + x / 64;
        EXPECT_EQ(p[at], std::lround((x % 64) / 63.0 * 255)) << x << ", " << y;
        EXPECT_EQ(p[at + 1], std::lround((y % 64) / 63.0 * 255)) << x << ", " << y;
        EXPECT_EQ(p[at + 2], std::lround(tile / 63.0 * 255)) << x << ", " << y;
    }
}

// Covers three kinds of failure: entries that break a rule, a drawing that cannot be done, and a
// manifest or command line unusable as a whole. None may leave an image behind.
TEST_F(ArtgenTest, BadEntriesAreNamedAndNothingIsWritten) {
    // A valid entry, placed first as entry 0. It shows that one sound image is not written when
    // others are bad, and it is the name that the later "good.png" clashes with.
    const std::string good = R"({"file": "good.png", "size": [4, 4], "shape": "rect", "fill": "#000000"})";
    // The message is a fragment that the entry's error line must contain, not the whole wording.
    // In the case expecting "200 x 0", the height 0.2 stands beside pixel numbers, so it is taken
    // as pixels and rounds to nothing instead of being a share of the canvas.
    struct Case {
        const char* entry;
        const char* message;
    } cases[] = {
        {R"({"file": "a.png", "size": [4, 4], "shape": "hexagon", "fill": "#000000"})",
         "unknown shape \"hexagon\""},
        {R"({"file": "a.png", "size": [4, 4], "shape": "rect", "fill": "#GG0000"})", "non-hex"},
        {R"({"file": "a.png", "size": [4, 4], "shape": "rect", "fill": "red"})", "\"fill\" is \"red\""},
        {R"({"file": "a.png", "shape": "rect", "fill": "#000000"})", "no \"size\""},
        {R"({"file": "a.gif", "size": [4, 4], "shape": "rect", "fill": "#000000"})", "\".png\" or \".jpg\""},
        {R"({"file": "a.png", "size": [4, 4], "shape": "rect", "colour": "#000000"})",
         "unknown key \"colour\""},
        {R"({"file": "a.png", "size": [4, 4], "fill": "#000000"})", "without a \"shape\""},
        {R"({"file": "a.png", "size": [4, 4], "shape": "rect"})", "no \"fill\""},
        {R"({"file": "a.png", "size": [0, 4], "shape": "rect", "fill": "#000000"})", "outside"},
        {R"({"file": "a.png", "size": [4, 4]})", "draws nothing"},
        {R"({"file": "a.png", "size": [4, 4], "shape": "lookup"})", "needs a \"grade\""},
        {R"({"file": "a.png", "size": [4, 4], "shape": "lookup", "grade": "sunny"})",
         "unknown grade \"sunny\""},
        {R"({"file": "t-uni_1_1_1_1#1_1_1_1#1_1_1_1.png", "shape": "rect", "fill": "#000000"})",
         "more than one"},
        {R"({"file": "t-uni_5_5_x_10.png", "shape": "rect", "fill": "#000000"})", "\"x\", not a number"},
        {R"({"file": "t-uni_5_5_10.png", "shape": "rect", "fill": "#000000"})", "x_y_w_h"},
        {R"({"file": "bar-uni_10_0.5_200_0.2.png", "shape": "rect", "fill": "#000000"})", "200 x 0"},
        {R"({"file": "a@2x.png", "size": [4, 4], "scale": ["@3x"], "shape": "rect", "fill": "#000000"})",
         "scale mark already"},
        {R"({"file": "a.png", "size": [4, 4], "scale": ["@9x"], "shape": "rect", "fill": "#000000"})",
         "\"@9x\""},
        {R"({"file": "../a.png", "size": [4, 4], "shape": "rect", "fill": "#000000"})", "plain file name"},
        {R"({"file": "good.png", "size": [8, 8], "shape": "rect", "fill": "#000000"})", "also made by"},
        {R"({"file": "a.png", "size": [4, 4], "layers": [{"shape": "star"}]})", "layer 0: shape \"star\""},
        {R"({"file": "a.png", "size": [4, 4], "shape": "polygon", "path": [[1, 1]], "fill": "#000000"})",
         "2 points or more"},
        {R"({"file": "a.png", "size": [4, 4], "shape": "rect", "path": [[1, 1], [2, 2]], "fill": "#000000"})",
         "\"path\" is for"},
        {R"({"file": "a.png", "size": [4, 4], "labels": [{"text": "A"}]})", "labels 0"},
    };
    // One manifest holds them all: every entry is checked and reported before anything is drawn.
    std::string text = std::string(R"({"images": [)") + good;
    for (const Case& c : cases)
        text += std::string(",\n") + c.entry;
    const std::string manifest = writeManifest("bad.json", text + "]}");
    const std::string badOut = path("out");
    // Status 1 means the manifests or their drawing failed; a wrong command line gives 2, as
    // checked further down.
    EXPECT_EQ(run(badOut, manifest), 1);
    EXPECT_TRUE(filesIn(badOut).empty());
    // Split into lines so that an entry's number and its message must be found together, not in
    // reports about different entries.
    std::vector<std::string> lines;
    std::istringstream stream(errors_);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].entry);
        // Entry 0 is the good one, so case i is entry i + 1.
        const std::string where = "bad.json, entry " + std::to_string(i + 1);
        bool found = false;
        // The number must be followed by a space or a colon. Without that, "entry 1" would also
        // match the lines for entries 10 to 19.
        for (const std::string& line : lines)
            if ((line.find(where + " ") != std::string::npos ||
                 line.find(where + ":") != std::string::npos) &&
                line.find(cases[i].message) != std::string::npos)
                found = true;
        EXPECT_TRUE(found) << errors_;
    }

    // A font that cannot be had fails while drawing, before anything is written.
    const std::string fontOut = path("out-font");
    // This entry passes the checks on its keys and size, so the failure comes from the later
    // drawing stage, and its message names the file as well as the entry.
    EXPECT_EQ(run(fontOut, writeManifest("font.json", R"({"images": [
        {"file": "a.png", "size": [4, 4], "label": "x", "font": "No Such Font Anywhere"}]})")),
              1);
    EXPECT_NE(errors_.find("font.json, entry 0 (a.png): font \"No Such Font Anywhere\" is not installed"),
              std::string::npos)
        << errors_;
    EXPECT_TRUE(filesIn(fontOut).empty());

    // One folder serves the three unusable manifests: text cut short, valid JSON that is a list
    // and not an object, and a file that does not exist. The single check at the end then covers
    // all of them.
    const std::string out = path("out-json");
    EXPECT_EQ(run(out, writeManifest("broken.json", "{\"images\": [")), 1);
    EXPECT_NE(errors_.find("not valid JSON"), std::string::npos) << errors_;
    EXPECT_EQ(run(out, writeManifest("list.json", "[]")), 1);
    EXPECT_NE(errors_.find("\"images\" list"), std::string::npos) << errors_;
    EXPECT_EQ(run(out, path("missing.json")), 1);
    EXPECT_NE(errors_.find("cannot read"), std::string::npos) << errors_;
    EXPECT_EQ(run("", path("missing.json")), 2); // no output folder
    EXPECT_TRUE(filesIn(out).empty());
}

// The record carries the list of made files from one run to the next, so that an image no longer
// in any manifest does not linger in the output folder.
TEST_F(ArtgenTest, TheRecordRemovesImagesDroppedFromTheManifests) {
    const std::string out = path("out");
    // Both runs must be given the same record, or the second could not know what the first had
    // made.
    const std::string record = "--record '" + path("record.txt") + "'";
    ASSERT_TRUE(FileSystem::createDirectories(out));
    // A file the generator did not make, in the same folder. It must survive, so removal has to go
    // by the record and not by whatever the folder holds.
    ASSERT_TRUE(FileSystem::writeFileAtomically(out + "/Info.plist", std::string("kept")));
    const std::string both = writeManifest("both.json", R"({"images": [
        {"file": "a.png", "size": [4, 4], "shape": "rect", "fill": "#000000"},
        {"file": "b.png", "size": [4, 4], "scale": ["@2x"], "shape": "rect", "fill": "#000000"}]})");
    // The entry for "b.png" makes two files, itself and its "@2x" copy, and both are expected here
    // so that both can be seen to go later.
    ASSERT_EQ(run(out, both, record), 0) << errors_;
    EXPECT_EQ(filesIn(out), (std::set<std::string>{"Info.plist", "a.png", "b.png", "b@2x.png"}));

    const std::string one = writeManifest("one.json", R"({"images": [
        {"file": "a.png", "size": [4, 4], "shape": "rect", "fill": "#000000"}]})");
    // Same folder and record, but a manifest of another name and without "b.png": what is dropped
    // follows from the images, not from the manifest's file name.
    ASSERT_EQ(run(out, one, record), 0) << errors_;
    EXPECT_EQ(filesIn(out), (std::set<std::string>{"Info.plist", "a.png"}));
}

// The images the framework asks for by name and the font stand-ins are in the built bundle.
TEST(ArtgenBundleTest, TheBundleHoldsTheFrameworkArtAndTheFonts) {
    // Looks at the bundle the build has already made and runs no tool, so it needs no fixture, but
    // the bundle must be built before this test runs.
    const std::string bundle = TAVIK_BUNDLE_DIR;
    for (const char* name :
         {"select-icon@3x.png", "favorite-icon@3x.png", "new-icon@3x.png", "slider-alpha-left-track@3x.png",
          "slider-alpha-right-track@3x.png", "slider-alpha-thumb@3x.png"}) {
        SCOPED_TRACE(name);
        auto image = UIImage::imageWithContentsOfFile(bundle + "/" + name);
        ASSERT_TRUE(image);
        EXPECT_GT(image->pixelWidth(), 0);
    }
    auto mapping = FileSystem::readTextFile(bundle + "/fonts.json");
    ASSERT_TRUE(mapping);
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object, so the
    // next check fails cleanly instead of the parse throwing.
    const auto fonts = nlohmann::json::parse(*mapping, nullptr, false);
    ASSERT_TRUE(fonts.is_object() && fonts.contains("fonts"));
    for (const auto& font : fonts["fonts"]) {
        // An entry may name no file; there is then nothing in the bundle to look for.
        if (!font.contains("file")) continue;
        const std::string file = font["file"].get<std::string>();
        SCOPED_TRACE(file);
        // The name must contain a hyphen, and the path is taken relative to the bundle's root.
        EXPECT_NE(file.find('-'), std::string::npos);
        EXPECT_TRUE(FileSystem::fileExists(FileSystem::joinPath(bundle, file)));
    }
}

} // namespace
