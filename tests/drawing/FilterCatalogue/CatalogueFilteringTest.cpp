// Every catalogue type filtering a small picture: the right size, a picture that changes or not as its
// type says, the same bytes on 1 and 8 rasteriser threads, and a contact sheet of all 121.

#include "drawing/FilterCatalogue/GPUShowcaseFilter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/FileSystem.h"
#include "platform/graphics/UIImage.h"
#include "platform/imagefilter/FilterContext.h"
#include "platform/imagefilter/ImageFilter.h"
#include "platform/ui/UISlider.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// A gradient with a dark square and a light disc: edges, corners, flat parts and every hue direction.
std::shared_ptr<UIImage> cataloguePicture(int size) {
    std::vector<std::uint8_t> p;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int r = x * 255 / (size - 1), g = y * 255 / (size - 1), b = 160;
            bool square = x >= size / 4 && x < size / 2 && y >= size / 4 && y < size / 2;
            int dx = x - 3 * size / 4 + 4, dy = y - 3 * size / 4 + 4;
            bool disc = dx * dx + dy * dy < (size / 6) * (size / 6);
            if (square) r = g = b = 30;
            if (disc) r = 250, g = 240, b = 90;
            p.insert(p.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 255});
        }
    return UIImage::imageWithPixels(size, size, std::move(p));
}

bool hasFilter(GPUShowcaseFilterType type) {
    return type >= 1 && type <= 121 && type != 92 && type != 94 && type != 119;
}

// The types whose row settings leave a picture as it was: neutral adjustments, the temporal filters on a
// still picture, and the blends that give a picture blended with itself back.
const std::set<GPUShowcaseFilterType> kUnchanged = {1,  2,  3,  4,   5,   6,   8,   17,  19,  49,  50,  90,
                                                    91, 93, 99, 100, 101, 111, 112, 113, 114, 115, 116, 121};

int largestDifference(const std::shared_ptr<UIImage>& a, const std::shared_ptr<UIImage>& b) {
    int most = 0;
    for (std::size_t i = 0; i < a->pixels().size(); ++i)
        most = std::max(most, std::abs(int(a->pixels()[i]) - int(b->pixels()[i])));
    return most;
}

std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (auto b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

TEST(CatalogueFilteringTest, EveryTypeFiltersASmallPicture) {
    if (!FilterContext::shared().isAvailable()) GTEST_SKIP() << "No OpenGL ES 2 here";
    auto picture = cataloguePicture(64);
    for (GPUShowcaseFilterType type = 0; type <= 122; ++type) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        auto catalogue = GPUShowcaseFilter::create();
        auto result = catalogue->filterImage(picture, type, UISlider::create());
        ASSERT_NE(result, nullptr);
        if (!hasFilter(type)) {
            EXPECT_EQ(result, picture);
            continue;
        }
        int width = type == 87 ? 1024 : 64, height = type == 87 ? 1024 : type == 15 ? 32 : 64;
        ASSERT_EQ(result->pixelWidth(), width);
        ASSERT_EQ(result->pixelHeight(), height);
        if (width != 64 || height != 64) continue;
        if (kUnchanged.count(type))
            EXPECT_LE(largestDifference(result, picture), 2);
        else
            EXPECT_GT(largestDifference(result, picture), 2);
    }
    // Each program is compiled once per context: the same round again adds none.
    auto compiled = FilterContext::shared().programCount();
    for (GPUShowcaseFilterType type = 1; type <= 121; ++type)
        GPUShowcaseFilter::create()->filterImage(picture, type, UISlider::create());
    EXPECT_EQ(FilterContext::shared().programCount(), compiled);
}

// A parameter a row sets, as it builds its filter or from its slider, that reaches no shader is logged: a
// misspelt name in the table would otherwise change nothing, silently.
TEST(CatalogueFilteringTest, EveryParameterARowSetsReachesItsFilter) {
    if (!FilterContext::shared().isAvailable()) GTEST_SKIP() << "No OpenGL ES 2 here";
    auto picture = cataloguePicture(32);
    LogCapture log{true};
    for (GPUShowcaseFilterType type = 1; type <= 121; ++type) {
        if (!hasFilter(type)) continue;
        SCOPED_TRACE(testing::Message() << "type " << type);
        auto catalogue = GPUShowcaseFilter::create();
        auto slider = UISlider::create();
        ASSERT_TRUE(catalogue->filterImage(picture, type, slider));
        slider->setValue((slider->minimumValue() + slider->maximumValue()) / 2);
        catalogue->updateFilterFromSliderWithoutCallback(slider.get());
        ASSERT_TRUE(catalogue->filter());
        EXPECT_TRUE(catalogue->filter()->imageByFilteringImage(picture));
    }
    EXPECT_EQ(log.count("matches no uniform", LogFlagError), 0)
        << testing::PrintToString(log.messages(LogFlagError));
}

// Writes "type hash" lines for every type when run as the child of the test below.
TEST(CatalogueFilteringTest, HashesForTheThreadComparison) {
    const char* out = std::getenv("TAVIK_FILTER_HASHES");
    if (!out) GTEST_SKIP() << "Runs as the child of SameBytesOnOneAndEightThreads";
    auto picture = cataloguePicture(64);
    std::ostringstream lines;
    for (GPUShowcaseFilterType type = 1; type <= 121; ++type) {
        auto result = GPUShowcaseFilter::create()->filterImage(picture, type, UISlider::create());
        lines << type << ' ' << (result ? fnv1a(result->pixels()) : 0) << '\n';
    }
    std::ofstream(out) << lines.str();
}

TEST(CatalogueFilteringTest, SameBytesOnOneAndEightThreads) {
    if (!FilterContext::shared().isAvailable()) GTEST_SKIP() << "No OpenGL ES 2 here";
    const TempDir temp("tavik-filter-threads");
    const std::filesystem::path dir = temp.path();
    auto run = [&](int threads) {
        auto file = dir / ("hashes-" + std::to_string(threads));
        std::string command =
            "LP_NUM_THREADS=" + std::to_string(threads) + " TAVIK_FILTER_HASHES=" + file.string() +
            " /proc/" + std::to_string(::getpid()) +
            "/exe --gtest_filter=CatalogueFilteringTest.HashesForTheThreadComparison >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    std::string one = run(1), eight = run(8);
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 121);
    EXPECT_EQ(one, eight);
}

TEST(CatalogueFilteringTest, ContactSheetOfAllTypes) {
    if (!FilterContext::shared().isAvailable()) GTEST_SKIP() << "No OpenGL ES 2 here";
    // 11 x 11 cells of 48 x 48, type 1 at the top left, row by row.
    constexpr int kCell = 48, kColumns = 11;
    auto picture = cataloguePicture(kCell);
    std::vector<std::uint8_t> sheet(std::size_t(kCell * kColumns) * std::size_t(kCell * kColumns) * 4, 0);
    for (GPUShowcaseFilterType type = 1; type <= 121; ++type) {
        auto result = GPUShowcaseFilter::create()->filterImage(picture, type, UISlider::create());
        ASSERT_NE(result, nullptr) << type;
        int cx = int((type - 1) % kColumns) * kCell, cy = int((type - 1) / kColumns) * kCell;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                // Pictures of another size are sampled to the cell.
                int sx = x * result->pixelWidth() / kCell, sy = y * result->pixelHeight() / kCell;
                std::size_t from =
                    (std::size_t(sy) * std::size_t(result->pixelWidth()) + std::size_t(sx)) * 4;
                std::size_t to =
                    (std::size_t(cy + y) * std::size_t(kCell * kColumns) + std::size_t(cx + x)) * 4;
                std::copy_n(result->pixels().begin() + std::ptrdiff_t(from), 4,
                            sheet.begin() + std::ptrdiff_t(to));
            }
    }
    auto image = UIImage::imageWithPixels(kCell * kColumns, kCell * kColumns, std::move(sheet));
    EXPECT_TRUE(matchesGoldenImage(image, "filter-catalogue-contact-sheet"));
}

} // namespace
