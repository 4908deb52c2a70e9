// The emoji keyboard and the input bar: a category change on a 414-point phone at 3x (1242 x 2208 pixels),
// the keyboard's layout with its page fills and the next frame composited with OpenGL ES (target: median
// under 4 ms with llvmpipe's 8 threads); 1,000 fancy keystrokes through the bar's text view (target: under
// 1 ms each); reading "EmojisList.plist" into the keyboard's table (target: under 5 ms).

#include <benchmark/benchmark.h>

#include "BenchTiming.h"
#include "RenderListListing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "editing/TavikEmojiKeyboard/EmojiTables.h"
#include "editing/TavikEmojiKeyboard/TavikEmojiKeyboard.h"
#include "editing/TavikEmojiKeyboard/ZXEmojiKeyboardView.h"
#include "foundation/UIFont+Tavik.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLPixelTexture.h"
#include "platform/gl/GLRenderTarget.h"
#include "platform/host/RenderList.h"
#include "platform/host/Renderer.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UIWindow.h"
#include "support/TestPaths.h"

namespace {

// The benchmarks drive the real keyboard views from code, without touches, and share a
// process-wide setup of bundle, fonts and run loop that each calls first. The category benchmark
// splits every change into layout and drawing and reports medians beside the renderer's work per
// change. The keystroke benchmark feeds letters straight to the bar's inner text view, and the
// last one needs no view at all.
constexpr CGFloat kScale = 3;

using benchtiming::Clock;
using benchtiming::median;
using benchtiming::milliseconds;

// The benchmark library may enter a benchmark function several times while it settles on an
// iteration count, so the flag keeps the setup to one run per process.
void setUpBundle() {
    static bool done = false;
    if (done) return;
    done = true;
    Bundle::mainBundle().setBundlePath(TAVIK_BUNDLE_DIR);
    UIFontTavik::registerAppFonts();
    RunLoop::main().useManualClock();
}

// Fills all three roles with empty handlers, so callbacks add next to nothing to the times. One
// object can therefore be passed as both delegate and data source.
class NoDelegate : public ZXEmojiKeyboardViewDelegate,
                   public ZXEmojiKeyboardViewDataSource,
                   public TavikEmojiKeyboardDelegate {
public:
    void emojiKeyBoardViewDidUseEmoji(ZXEmojiKeyboardView&, const std::string&) override {}
    void emojiKeyBoardViewDidPressBackSpace(ZXEmojiKeyboardView&) override {}
    void emojiKeyBoardViewDidPressSpace(ZXEmojiKeyboardView&) override {}
    void emojiKeyBoardViewDidPressReturn(ZXEmojiKeyboardView&) override {}
    void emojiKeyBoardViewDidPressSend(TavikEmojiKeyboard&, const std::string&) override {}
    void emojiKeyBoardViewDidPressFont(TavikEmojiKeyboard&) override {}
    void emojiKeyBoardViewDidPressDone(TavikEmojiKeyboard&) override {}
    void emojiKeyboardViewHeightDidChange(TavikEmojiKeyboard&, double) override {}
};

void BM_EmojiCategoryChange(benchmark::State& state) {
    setUpBundle();
    auto context = GLContext::createHeadless();
    if (!context) {
        state.SkipWithError("no OpenGL ES 2 through EGL");
        return;
    }
    {
        // Everything that draws lives in this inner block, so the renderer and target handles are
        // released before the context declared outside it.
        const CGSize screen = UIScreen::mainScreen().bounds().size;
        auto renderer = Renderer::create();
        auto target = GLRenderTarget::create(int(screen.width * kScale), int(screen.height * kScale));
        auto window = UIWindow::create({CGPointZero, screen});
        window->setBackgroundColor(UIColor::whiteColor());
        auto delegate = std::make_shared<NoDelegate>();
        auto keyboard = ZXEmojiKeyboardView::initWithDelegate(delegate, delegate);
        CGRect frame = keyboard->frame();
        frame.origin.y = screen.height - frame.size.height;
        keyboard->setFrame(frame);
        window->addSubview(keyboard);
        window->makeKeyAndVisible();
        const std::vector<std::shared_ptr<UIWindow>> windows{window};

        // The lambda advances this before selecting, so from 1 the order is 2, 3, 4, 5, 1, and no
        // change selects the category already showing.
        long category = 1;
        auto change = [&](double* layout, double* draw) {
            category = category % 5 + 1; // People ... Symbols, never the one-page recents
            const auto t0 = Clock::now();
            keyboard->segmentsBar()->setSelectedSegmentIndex(category);
            // The event is sent explicitly so that the bar's listeners run inside the timed
            // interval.
            keyboard->segmentsBar()->sendActionsForControlEvents(UIControlEventValueChanged);
            // Forces pending layout now; otherwise it could fall into the drawing interval.
            keyboard->layoutIfNeeded();
            const auto t1 = Clock::now();
            renderer->buildFrame(windows, screen, kScale);
            renderer->drawFrame(*target);
            // Waiting here before reading the clock charges queued drawing to this change and not
            // to the next.
            renderer->finish();
            const auto t2 = Clock::now();
            if (layout) *layout = milliseconds(t1 - t0);
            if (draw) *draw = milliseconds(t2 - t1);
        };
        // Ten changes go round the five categories twice and end on 1, so the first timed change
        // selects 2. The null pointers discard the times.
        for (int i = 0; i < 10; ++i) // settle: every category's emoji drawn once
            change(nullptr, nullptr);

        std::vector<double> totals, layouts, draws;
        // Taken after the warm-up, so the differences below cover the timed changes alone.
        const RendererStats before = renderer->stats();
        for (auto _ : state) {
            double layout = 0, draw = 0;
            change(&layout, &draw);
            layouts.push_back(layout);
            draws.push_back(draw);
            totals.push_back(layout + draw);
        }
        // Each median is taken on its own, so the parts need not add up to the total: layouts 1,
        // 2, 9 with draws 5, 1, 1 give totals 6, 3, 10, a median of 6 against 2 + 1.
        state.counters["median_ms"] = median(totals);
        state.counters["layout_ms"] = median(layouts);
        state.counters["frame_ms"] = median(draws);
        // Pictures drawn with Cairo and uploaded per change: emoji drawn once stay drawn.
        const RendererStats after = renderer->stats();
        // At least 1, so the divisions below stay defined when no change was timed. With 10
        // changes, 30 uploads are reported as 3.
        const double changes = double(std::max<std::size_t>(1, totals.size()));
        state.counters["rasterised"] = double(after.rasterisations - before.rasterisations) / changes;
        state.counters["uploads"] = double(after.uploads - before.uploads) / changes;
        state.counters["draws"] = double(after.drawCalls); // the last frame's
        if (std::getenv("TAVIK_BENCH_LIST")) benchlisting::printRenderList("frame", renderer->renderList());
    }
}
BENCHMARK(BM_EmojiCategoryChange)->Unit(benchmark::kMillisecond)->MinTime(3);

// A thousand letters typed with a fancy font chosen: each refused and its mapped form appended.
void BM_FancyKeystrokes(benchmark::State& state) {
    setUpBundle();
    auto delegate = std::make_shared<NoDelegate>();
    auto window = UIWindow::create(UIScreen::mainScreen().bounds());
    window->makeKeyAndVisible();
    auto bar = TavikEmojiKeyboard::initWithFrame({{10, 60}, {394, 76}}, delegate);
    window->addSubview(bar);
    bar->becomeActive();
    // Calls the table's selection handler directly, as a tap on row 1 of section 0 would.
    bar->didSelectRowAtIndexPath(*bar->fontTableView(), NSIndexPath::indexPathForRow(1, 0));
    Log::setConsoleEnabled(false); // the bar's line per keystroke is still formatted, not printed
    auto input = bar->emojiTextView()->internalTextView();
    for (auto _ : state) {
        // Emptied every time, so each iteration types into the same short text instead of one that
        // keeps growing.
        input->setText("");
        for (int i = 0; i < 1000; ++i)
            input->insertText(std::string(1, char('a' + i % 26)));
    }
    // The rate divides the keystroke count by the elapsed time and the inversion turns it into
    // time per keystroke: 10 iterations in 50 ms are 10,000 keystrokes at 5 microseconds each.
    state.counters["us_per_keystroke"] = benchmark::Counter(
        double(state.iterations()) * 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    UIKeyboard::resetForTesting();
}
BENCHMARK(BM_FancyKeystrokes)->Unit(benchmark::kMillisecond);

// Times reading and conversion together; this function keeps neither result between iterations.
void BM_ReadEmojiFile(benchmark::State& state) {
    setUpBundle();
    for (auto _ : state) {
        auto file = EmojiTables::readBundlePropertyList("EmojisList", "plist");
        benchmark::DoNotOptimize(EmojiTables::emojiListsFromValue(file.value_or(Value())));
    }
}
BENCHMARK(BM_ReadEmojiFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
