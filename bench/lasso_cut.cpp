// The lasso cut of a 2048 x 1536 photo along a 400-point loop, beside ImageMagick's `convert` (the Debian
// package's, by its full path) doing the same polygon mask and trim on the same file in the same run. Both
// read the PNG file and write the cut-out as PNG, so each row pays for decoding and encoding as `convert`
// does; the no-op `convert` row (read, write) shows what starting it and the file work cost. Target: the
// cut within 1.2 times `convert`'s time, or faster. Without ImageMagick the `convert` rows are skipped.
#include "platform/core/FileSystem.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILassoPathView.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/UIWindow.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kLassoBenchWidth = 2048, kLassoBenchHeight = 1536, kLassoBenchPoints = 400;
constexpr const char* kLassoBenchConvert = "/usr/bin/convert";

// A photo-like picture at scale 1: sky bands, a hill and discs.
const std::string& lassoBenchPhotoFile() {
    static const std::string path = [] {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(kLassoBenchWidth, kLassoBenchHeight), true, 1);
        auto c = UIGraphicsGetCurrentContext();
        for (int band = 0; band < 64; ++band) {
            CGContextSetRGBFillColor(c, 0.45 + band * 0.006, 0.65 + band * 0.004, 0.95, 1);
            CGContextFillRect(c, CGRectMake(0, band * 24, kLassoBenchWidth, 24));
        }
        CGContextSetRGBFillColor(c, 0.3, 0.55, 0.3, 1);
        CGContextAddLines(c, {{0, 1000}, {600, 760}, {1300, 980}, {2048, 700}, {2048, 1536}, {0, 1536}});
        CGContextFillPath(c);
        for (int n = 0; n < 16; ++n) {
            CGContextSetRGBFillColor(c, 0.9 - n * 0.04, 0.3 + n * 0.03, 0.2 + n * 0.04, 1);
            CGContextFillEllipseInRect(c, CGRectMake(60 + n * 120, 200 + (n % 4) * 280, 160, 160));
        }
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        const std::string file = (std::filesystem::temp_directory_path() / "bench-lasso-photo.png").string();
        FileSystem::writeFileAtomically(file, UIImagePNGRepresentation(image));
        return file;
    }();
    return path;
}

// A wobbly loop around the middle of the photo, in photo pixels.
std::vector<CGPoint> lassoBenchLoop() {
    std::vector<CGPoint> points;
    for (int i = 0; i < kLassoBenchPoints; ++i) {
        const double a = 2 * std::numbers::pi * i / kLassoBenchPoints;
        const double r = 520 + 80 * std::sin(5 * a);
        points.push_back({1024 + 1.3 * r * std::cos(a), 768 + r * std::sin(a)});
    }
    return points;
}

bool lassoBenchHasImageMagick() {
    static const bool found = [] {
        FILE* pipe = popen((std::string(kLassoBenchConvert) + " -version 2>/dev/null").c_str(), "r");
        if (!pipe) return false;
        char line[256] = {};
        const bool named =
            std::fgets(line, sizeof line, pipe) && std::string(line).find("ImageMagick") != std::string::npos;
        pclose(pipe);
        return named;
    }();
    return found;
}

void BM_LassoCut(benchmark::State& state) {
    RunLoop::main().useManualClock();
    auto window = UIWindow::create(CGRectMake(0, 0, kLassoBenchWidth, kLassoBenchHeight));
    window->makeKeyAndVisible();
    auto imageView = UIImageView::create(CGRectMake(0, 0, kLassoBenchWidth, kLassoBenchHeight));
    window->addSubview(imageView);
    auto lasso = UILassoPathView::createOverImageView(imageView);
    const auto loop = lassoBenchLoop();
    for (std::size_t i = 0; i < loop.size(); ++i)
        window->sendTouches({{1, i == 0 ? UITouchPhase::Began : UITouchPhase::Moved, loop[i]}});
    window->sendTouches({{1, UITouchPhase::Ended, loop.back()}});
    const std::string out = (std::filesystem::temp_directory_path() / "bench-lasso-cut.png").string();
    for (auto _ : state) {
        imageView->setImage(UIImage::imageWithContentsOfFile(lassoBenchPhotoFile()));
        auto cut = lasso->cutImage(*imageView);
        if (!cut || !FileSystem::writeFileAtomically(out, UIImagePNGRepresentation(cut))) {
            state.SkipWithError("the cut gave no picture");
            break;
        }
    }
    std::filesystem::remove(out);
}
BENCHMARK(BM_LassoCut)->Unit(benchmark::kMillisecond)->UseRealTime();

// One `convert` run per iteration: `operation` on the photo, the result out as PNG.
void BM_ConvertLassoCut(benchmark::State& state, bool cut) {
    if (!lassoBenchHasImageMagick()) {
        state.SkipWithError("/usr/bin/convert is not ImageMagick's: nothing to compare with");
        return;
    }
    std::string polygon;
    for (const auto& p : lassoBenchLoop())
        polygon += std::to_string(int(std::lround(p.x))) + "," + std::to_string(int(std::lround(p.y))) + " ";
    const std::string out = (std::filesystem::temp_directory_path() / "bench-lasso-convert.png").string();
    const std::string operation =
        cut ? "\\( +clone -alpha off -fill black -colorize 100 -fill white -draw \"polygon " + polygon +
                  "\" \\) -alpha off -compose CopyOpacity -composite -trim +repage"
            : "";
    const std::string command =
        std::string(kLassoBenchConvert) + " " + lassoBenchPhotoFile() + " " + operation + " " + out;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("convert failed");
            break;
        }
    }
    std::filesystem::remove(out);
}
BENCHMARK_CAPTURE(BM_ConvertLassoCut, noop, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ConvertLassoCut, polygonMaskAndTrim, true)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
