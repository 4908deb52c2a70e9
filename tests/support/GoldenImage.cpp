/*
 * Compares a rendered picture with a stored PNG, pixel by pixel, and leaves evidence on disk when
 * they disagree. In update mode the picture is written as the new golden and nothing is compared.
 * Otherwise a missing golden, a different size or too many differing pixels fails the assertion,
 * after the picture was written to the failure folder; the last case adds a difference map.
 */
#include "support/GoldenImage.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/core/FileSystem.h"
#include "platform/graphics/UIImage.h"
#include "support/TestPaths.h"

namespace {

std::string goldenPath(const std::string& name) {
    return std::string(TAVIK_FIXTURES_DIR) + "/golden/" + name + ".png";
}

// Exactly "1" turns updating on; another value, such as "true" or "0", leaves the comparison in
// force.
bool updating() {
    const char* value = std::getenv("TAVIK_UPDATE_GOLDEN");
    return value && std::string(value) == "1";
}

// An encoding that yields no bytes counts as failure and writes nothing, so an existing file is
// not replaced by an empty one.
bool writePNG(const std::string& path, const std::shared_ptr<UIImage>& image) {
    const Data png = UIImagePNGRepresentation(image);
    return !png.empty() && FileSystem::writeFileAtomically(path, png);
}

// Differing pixels red, the rest a faded grey copy of the actual picture.
std::shared_ptr<UIImage> differenceMap(const UIImage& actual, const UIImage& golden, int tolerance) {
    // Both pictures must have the same size: the loop runs over the actual picture's bytes and
    // reads the golden at the same offsets. The caller checks this first.
    const int width = actual.pixelWidth(), height = actual.pixelHeight();
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    const auto& a = actual.pixels();
    const auto& g = golden.pixels();
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        bool differs = false;
        for (std::size_t c = 0; c < 4; ++c)
            differs = differs || std::abs(int(a[i + c]) - int(g[i + c])) > tolerance;
        if (differs) {
            pixels[i] = 255;
            pixels[i + 1] = pixels[i + 2] = 0;
        } else {
            // The sum of three channels is at most 765, and 765 / 12 is 63, so greys run from 160
            // for black to 223 for white. That keeps the copy pale enough for the red to stand
            // out.
            const auto grey = std::uint8_t(160 + (int(a[i]) + int(a[i + 1]) + int(a[i + 2])) / 12);
            pixels[i] = pixels[i + 1] = pixels[i + 2] = grey;
        }
        // Opaque throughout, so that differences in transparent areas show too.
        pixels[i + 3] = 255;
    }
    return UIImage::imageWithPixels(width, height, std::move(pixels));
}

} // namespace

std::string goldenFailureDirectory() {
    // The bundle is built at the build folder's top.
    return (std::filesystem::path(TAVIK_BUNDLE_DIR).parent_path() / "golden-failures").string();
}

::testing::AssertionResult matchesGoldenImage(const std::shared_ptr<UIImage>& image, const std::string& name,
                                              GoldenTolerance tolerance) {
    if (!image)
        return ::testing::AssertionFailure() << "no picture to compare with golden \"" << name << "\"";
    const std::string path = goldenPath(name);
    if (updating()) {
        FileSystem::createDirectories(std::filesystem::path(path).parent_path().string());
        if (!writePNG(path, image)) return ::testing::AssertionFailure() << "cannot write golden " << path;
        return ::testing::AssertionSuccess() << "golden " << path << " written";
    }

    const std::string failures = goldenFailureDirectory();
    FileSystem::createDirectories(failures);
    const std::string actualPath = failures + "/" + name + "-actual.png";
    const std::string diffPath = failures + "/" + name + "-diff.png";
    auto golden = UIImage::imageWithContentsOfFile(path);
    if (!golden) {
        writePNG(actualPath, image);
        return ::testing::AssertionFailure() << "no golden " << path << " (the picture is in " << actualPath
                                             << "; run with TAVIK_UPDATE_GOLDEN=1 to make it the golden)";
    }
    // The sizes must agree before the loop below, which uses one index for both pixel buffers.
    if (golden->pixelWidth() != image->pixelWidth() || golden->pixelHeight() != image->pixelHeight()) {
        writePNG(actualPath, image);
        return ::testing::AssertionFailure()
               << "golden " << name << " is " << golden->pixelWidth() << "x" << golden->pixelHeight()
               << ", the picture " << image->pixelWidth() << "x" << image->pixelHeight() << " (written to "
               << actualPath << ")";
    }
    const auto& a = image->pixels();
    const auto& g = golden->pixels();
    std::size_t differing = 0;
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) {
        // A pixel is judged by its worst channel, so it counts once however many of its channels
        // differ.
        int worst = 0;
        for (std::size_t c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(int(a[i + c]) - int(g[i + c])));
        largest = std::max(largest, worst);
        // A difference equal to the tolerance still passes: with the default of 8, a channel off
        // by 8 is accepted and one off by 9 marks the pixel.
        if (worst > tolerance.channel) ++differing;
    }
    // Four bytes make a pixel. With the default share of 0.002, a 200x100 picture has 20000
    // pixels, so 40 may differ and 41 fail.
    const double fraction = double(differing) / double(a.size() / 4);
    if (fraction <= tolerance.differingFraction) return ::testing::AssertionSuccess();
    writePNG(actualPath, image);
    writePNG(diffPath, differenceMap(*image, *golden, tolerance.channel));
    return ::testing::AssertionFailure()
           << differing << " pixels (" << fraction * 100 << "%) of golden " << name << " differ by more than "
           << tolerance.channel << " (largest " << largest << "); the picture is in " << actualPath
           << " and the difference in " << diffPath;
}
