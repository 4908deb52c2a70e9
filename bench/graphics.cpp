// Rasterising content: image decoding, text layout and drawing, image drawing under a transform.
#include "platform/core/Log.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/NSStringDrawing.h"
#include "platform/graphics/UIImage.h"

#include <benchmark/benchmark.h>

#include <numbers>

namespace {

// Each fourth byte is alpha, set to 255; the others take the low eight bits of seven times their
// index, so red goes 0, 28, 56 along a row. The pattern repeats after 64 pixels, which makes the
// rows of a 64, 256 or 512 wide image identical.
std::shared_ptr<UIImage> sampleImage(int w, int h) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = (i % 4 == 3) ? 255 : std::uint8_t(i * 7);
    return UIImage::imageWithPixels(w, h, px);
}

void BM_DecodePNG(benchmark::State& state) {
    const int side = int(state.range(0));
    // Encoded once ahead of the loop, so the time is the decoding alone.
    const Data png = UIImagePNGRepresentation(sampleImage(side, side));
    for (auto _ : state)
        benchmark::DoNotOptimize(UIImage::imageWithData(png));
}
BENCHMARK(BM_DecodePNG)->Arg(64)->Arg(512);

void BM_DecodeJPEG(benchmark::State& state) {
    const int side = int(state.range(0));
    const Data jpeg = UIImageJPEGRepresentation(sampleImage(side, side), 0.8);
    for (auto _ : state)
        benchmark::DoNotOptimize(UIImage::imageWithData(jpeg));
}
BENCHMARK(BM_DecodeJPEG)->Arg(512)->Arg(1242);

// A 12-megapixel photo fitted into 2048 x 2048, as the picker fits a camera's photo into 4096 x 4096: decoded
// whole by libjpeg (no DCT scale gives twice the size) and averaged down by the box filter.
void BM_DecodeJPEGToFit(benchmark::State& state) {
    // Fitting 4000 x 3000 into 2048 x 2048 gives 2048 x 1536; twice that, 4096 x 3072, is more
    // than the photo has.
    const Data jpeg = UIImageJPEGRepresentation(sampleImage(4000, 3000), 0.9);
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageCodec::decodeToFit(jpeg, 2048, 2048));
}
BENCHMARK(BM_DecodeJPEGToFit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MeasureText(benchmark::State& state) {
    const UIFont font = UIFont::systemFontOfSize(17);
    for (auto _ : state)
        benchmark::DoNotOptimize(NSStringSizeWithFont("Best score: 12345", font, 200));
}
BENCHMARK(BM_MeasureText);

void BM_DrawTextAt3x(benchmark::State& state) {
    const UIFont font = UIFont::systemFontOfSize(17);
    // 600 x 150 pixels at scale 3 are the 200 x 50 points of the text's rectangle.
    auto c = CGContext::create(600, 150, 3);
    for (auto _ : state)
        NSStringDrawInRect(c, "Tap to play again and beat your best", CGRectMake(0, 0, 200, 50), font,
                           UIColor::blackColor(), NSTextAlignment::Center);
}
BENCHMARK(BM_DrawTextAt3x);

void BM_DrawRotatedImage(benchmark::State& state) {
    auto image = sampleImage(256, 256);
    auto c = CGContext::create(1242, 2208, 3);
    CGContextSetInterpolationQuality(c, CGInterpolationQuality(state.range(0)));
    for (auto _ : state) {
        // Saved and restored in each pass, else the moves and turns would add up and carry the
        // image off the canvas.
        CGContextSaveGState(c);
        CGContextTranslateCTM(c, 200, 300);
        CGContextRotateCTM(c, std::numbers::pi / 7);
        // Centred on the origin, so the image turns about its own middle. Its 256 pixels cover 128
        // points, 384 pixels at scale 3, so the chosen interpolation has an enlargement to do.
        CGContextDrawImage(c, CGRectMake(-64, -64, 128, 128), image);
        CGContextRestoreGState(c);
    }
}
BENCHMARK(BM_DrawRotatedImage)->Arg(kCGInterpolationDefault)->Arg(kCGInterpolationLow);

} // namespace

int main(int argc, char** argv) {
    Log::setConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
