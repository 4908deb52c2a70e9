// The text screen: Done's rendering of a plate of 1242 x 400 pixels with a 20-character text over a tiled
// background, beside ImageMagick's `convert` drawing the same text in the same font file over the same tile
// (target within 1.2x of it or faster); building one page of font samples (under 2 ms); and the word line
// fitting over 1,000 words (under 1 ms).
//
//     build/bench/bench_text_screen

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editing/SizeAdapter.h"
#include "editing/TextViewController/TextViewController.h"
#include "foundation/UIFont+Tavik.h"
#include "foundation/UIView+Screenshot.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"
#include "support/TestPaths.h"

namespace {

constexpr const char* kText = "HELLO TEXT STICKERS!"; // 20 characters
constexpr const char* kFamily = "Nimbus Sans";
constexpr double kPointSize = 24;

void setUpScreen() {
    static bool done = [] {
        DeviceProfile profile = DeviceProfile::current();
        profile.scale = 3;
        DeviceProfile::setCurrent(profile);
        RunLoop::main().useManualClock();
        Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
        UIFontTavik::registerAppFonts();
        return true;
    }();
    (void)done;
}

std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe))
            out += line;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

void DoneRenderingOurs(benchmark::State& state) {
    setUpScreen();
    // As Done builds it: the plate with its tiled background and the text centred over it, in a container
    // of the plate's size, drawn at the screen's scale (3): 1242 x 400 pixels.
    auto container = UIView::create(CGRectMake(0, 0, 414, 400.0 / 3));
    auto plate = UIImageView::create(container->bounds());
    plate->setImage(TextViewController::tileImage(UIImage::imageNamed("textbg_34")));
    container->addSubview(plate);
    auto text = UILabel::create(container->bounds());
    text->setText(kText);
    text->setTextAlignment(NSTextAlignment::Center);
    text->setTextColor(UIColor::cyanColor());
    text->setFont(UIFont::fontWithName(kFamily, kPointSize).value_or(UIFont::systemFontOfSize(kPointSize)));
    container->addSubview(text);
    for (auto _ : state) {
        auto image = UIViewScreenshot::imageByRenderingView(container, false, nullptr);
        if (!image || image->pixelWidth() != 1242) state.SkipWithError("the plate was not rendered");
        benchmark::DoNotOptimize(image);
    }
}

void DoneRenderingConvert(benchmark::State& state) {
    if (!benchtiming::imageMagickIsInstalled()) {
        state.SkipWithError("convert -version names no ImageMagick: the comparison is skipped");
        return;
    }
    const std::string font = commandOutput(std::string("fc-match -f '%{file}' '") + kFamily + "'");
    const std::string tile = std::string(TAVIK_BUNDLE_DIR) + "/textbg_34@3x.png";
    // The same picture into memory: the tile repeated over 1242 x 400, the text at the same pixel size.
    const std::string command = "convert -size 1242x400 tile:" + tile + " -font " + font + " -pointsize " +
                                std::to_string(int(kPointSize * 3)) +
                                " -fill cyan -gravity center -annotate +0+0 '" + kText +
                                "' null: 2>/dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

void OneFontPage(benchmark::State& state) {
    setUpScreen();
    auto window = UIWindow::create(CGRectMake(0, 0, 414, 736));
    window->makeKeyAndVisible();
    auto screen = std::make_shared<TextViewController>();
    window->addSubview(screen->view());
    screen->onClickTextStyleButton(); // builds the panel and its container
    long page = 0;
    for (auto _ : state) {
        auto built = screen->drawPanelTextStyleScreenContent(page++ % 4);
        if (built->subviews().size() != std::size_t(screen->textStyleNumPerPage()))
            state.SkipWithError("the page has not its samples");
    }
}

void SizeAdapterOver1000Words(benchmark::State& state) {
    std::vector<std::string> words;
    for (int i = 0; i < 1000; ++i)
        words.push_back(std::string(std::size_t(1 + i * 7 % 9), char('a' + i % 26)));
    for (auto _ : state) {
        SizeAdapter adapter;
        adapter.initWithWords(words, CGRectMake(0, 0, 320, 480), CGSizeMake(20, 20), CGSizeMake(2, 4));
        benchmark::DoNotOptimize(adapter.calculate());
    }
}

} // namespace

BENCHMARK(DoneRenderingOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DoneRenderingConvert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(OneFontPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SizeAdapterOver1000Words)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
