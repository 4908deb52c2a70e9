// The overlay exports and the picture-in-view rule: clips written by the test get a picture laid over them
// by a real export, and the written frames are read back.

#include "editing/VideoEffect/VideoEffect.h"

#include "editing/VideoEditor/VideoTestSupport.h"
#include "foundation/FolderUtility.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/AVVideoComposition.h"
#include "platform/media/AVVideoCompositionCoreAnimationTool.h"
#include "support/MovieClips.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>

namespace {

using movieclips::RGB;
using videotest::colourAt;
using videotest::expectColour;

// Writes a fresh one-second clip and opens it. The portrait transform takes a stored point (x, y)
// to (108 - y, x), so the 192 x 108 picture is shown as 108 x 192; the shift by 108 keeps it at
// positive coordinates. A failed write is only an EXPECT, so the caller still gets an asset for
// that path.
std::shared_ptr<AVAsset> effectClip(const std::string& name, bool portrait) {
    movieclips::ClipSpec spec;
    // A small stand-in for a phone's 1920 × 1080 movie, recorded turned a quarter when portrait.
    spec.width = 192;
    spec.height = 108;
    spec.seconds = 1;
    if (portrait) spec.transform = {0, 1, -1, 0, 108, 0};
    std::string path = FileSystem::joinPath(Sandbox::tmpDirectory(), name);
    std::filesystem::remove(path);
    EXPECT_TRUE(movieclips::writeClip(path, spec));
    return AVURLAsset::URLAssetWithURL(path);
}

// A picture of two bands: `top` over `bottom`.
std::shared_ptr<UIImage> bands(RGB top, RGB bottom) {
    // Opaque pixels in red, green, blue, alpha order, row by row from the top.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            RGB c = y == 0 ? top : bottom;
            pixels.insert(pixels.end(), {std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b), 255});
        }
    return UIImage::imageWithPixels(2, 2, pixels);
}

// What the export's callback saw, held by shared pointer so that a callback coming after a
// timed-out wait still has somewhere to write. onMain starts true, so a test expecting a
// background thread cannot pass unless the callback ran.
struct Done {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    bool onMain = true;
    std::string url;
};

VideoEffect::CallBack effectRecordInto(const std::shared_ptr<Done>& done) {
    return [done](const std::string& url) {
        std::lock_guard lock(done->mutex);
        ++done->calls;
        done->onMain = DispatchQueue::isMainThread();
        done->url = url;
        done->changed.notify_all();
    };
}

// The predicate on calls also covers a callback that came before the wait began. A timeout fails
// the test, but the ASSERT returns only from this helper, so the caller's next lines still run.
void effectWaitFor(const std::shared_ptr<Done>& done) {
    std::unique_lock lock(done->mutex);
    ASSERT_TRUE(done->changed.wait_for(lock, std::chrono::seconds(120), [&] { return done->calls > 0; }));
}

// The view is 300 x 300 at (10, 20). Upright, the width is 300 x 108 / 192 = 168.75, and half of
// the 131.25 left over moves x to 75.625. The wide clip gives the same numbers for height and y:
// 20 + 65.625 = 85.625.
TEST(VideoEffectFrameInView, FitsTheUprightPictureByItsOwnShape) {
    struct Case {
        const char* name;
        bool portrait;
        CGRect expected;
    };
    for (const Case& c : {Case{"upright 1080 x 1920", true, {75.625, 20, 168.75, 300}},
                          Case{"upright 1920 x 1080", false, {10, 85.625, 300, 168.75}}}) {
        SCOPED_TRACE(c.name);
        auto asset = effectClip("frame-rule.mov", c.portrait);
        CGRect frame = VideoEffect::overlayImageViewFrameWithVideoViewFrame({10, 20, 300, 300}, asset);
        EXPECT_NEAR(frame.origin.x, c.expected.origin.x, 1e-9);
        EXPECT_NEAR(frame.origin.y, c.expected.origin.y, 1e-9);
        EXPECT_NEAR(frame.size.width, c.expected.size.width, 1e-9);
        EXPECT_NEAR(frame.size.height, c.expected.size.height, 1e-9);
    }
}

TEST(VideoEffectOverlay, PortraitClipRendersUprightWithThePictureStretchedOver) {
    const RGB red{230, 30, 30}, blue{40, 60, 230};
    auto asset = effectClip("overlay-portrait.mov", true);
    auto done = std::make_shared<Done>();
    VideoEffect::applyOverlayEffectToVideoAsset(asset, bands(red, blue), effectRecordInto(done));
    effectWaitFor(done);
    EXPECT_EQ(done->calls, 1);
    EXPECT_FALSE(done->onMain);
    ASSERT_EQ(done->url, FileSystem::joinPath(FolderUtility::dirTmp(), VideoEffect::kOverlayFileName));
    auto written = AVURLAsset::URLAssetWithURL(done->url);
    auto video = written->tracksWithMediaType(AVMediaTypeVideo);
    ASSERT_EQ(video.size(), 1u);
    // The turn must be in the written pixels: the track's own size is already the upright one.
    EXPECT_EQ(video[0]->naturalSize(), (CGSize{108, 192}));
    EXPECT_EQ(written->tracksWithMediaType(AVMediaTypeAudio).size(), 1u);
    // The samples fall on rows 38 and 153 of 192. A square picture fitted without stretching would
    // cover only rows 42 to 150, so both points would show the video instead.
    expectColour(colourAt(done->url, 0.5, 0.5, 0.2), red, "upper band");
    expectColour(colourAt(done->url, 0.5, 0.5, 0.8), blue, "lower band");
}

TEST(VideoEffectOverlay, HalfOpacityShowsTheVideoThrough) {
    const RGB blue{40, 60, 230};
    RGB video = movieclips::kClipColours[0];
    auto done = std::make_shared<Done>();
    VideoEffect::applyOverlayEffectToVideoAsset(effectClip("overlay-half.mov", false), bands(blue, blue), 0.5,
                                                effectRecordInto(done));
    effectWaitFor(done);
    ASSERT_FALSE(done->url.empty());
    // Half opacity gives the mean of the two colours in each channel; expectColour's margin of 40
    // absorbs what encoding changes.
    expectColour(colourAt(done->url, 0.5),
                 {(video.r + blue.r) / 2, (video.g + blue.g) / 2, (video.b + blue.b) / 2}, "half and half");
}

// A clip with sound but no video track must still answer, once and with an empty URL, or a caller
// would wait forever.
TEST(VideoEffectOverlay, WithoutPicturesCallsBackWithoutURL) {
    movieclips::ClipSpec spec;
    spec.videoTracks = 0;
    std::string path = FileSystem::joinPath(Sandbox::tmpDirectory(), "overlay-sound-only.mov");
    ASSERT_TRUE(movieclips::writeClip(path, spec));
    auto done = std::make_shared<Done>();
    VideoEffect::applyOverlayEffectToVideoAsset(AVURLAsset::URLAssetWithURL(path), bands({}, {}),
                                                effectRecordInto(done));
    effectWaitFor(done);
    EXPECT_EQ(done->calls, 1);
    EXPECT_EQ(done->url, "");
}

// The layer tree drawn straight (no encoding between): the overlay's opacity blends exactly.
TEST(VideoEffectOverlay, LayerTreeBlendsTheOverlayByItsOpacity) {
    // Both cases share this composition, so the second overlay must replace the first: left
    // underneath, the opaque one would keep red at 200 instead of 110.
    auto composition = AVMutableVideoComposition::videoComposition();
    const RGB grey{200, 100, 40};
    struct Case {
        const char* name;
        // No value calls the overload without an opacity, which must draw opaque. At 0.5 over the
        // video's grey of 20, red is (200 + 20) / 2 = 110, and likewise 60 and 30.
        std::optional<double> alpha;
        RGB expected;
    };
    for (const Case& c : {Case{"opaque", std::nullopt, grey}, Case{"half", 0.5, {110, 60, 30}}}) {
        SCOPED_TRACE(c.name);
        if (c.alpha)
            VideoEffect::addOverlayToComposition(composition, {8, 4}, bands(grey, grey), *c.alpha);
        else
            VideoEffect::addOverlayToComposition(composition, {8, 4}, bands(grey, grey));
        auto tool = composition->animationTool();
        ASSERT_TRUE(tool);
        // A dark grey composed picture of 16 x 8 pixels showing the 8 x 4 render size.
        std::vector<std::uint32_t> video(16 * 8, 0xff141414u);
        int stride = 0;
        const std::uint8_t* out =
            tool->render(reinterpret_cast<const std::uint8_t*>(video.data()), 16 * 4, {8, 4}, 16, 8, &stride);
        ASSERT_NE(out, nullptr);
        // Row 4, column 8, stepping by the stride that render reported. An overlay drawn without
        // the scale of two would cover only 8 x 4 pixels and miss this one. Bytes are in blue,
        // green, red order.
        const std::uint8_t* p = out + 4 * stride + 4 * 8;
        EXPECT_NEAR(p[2], c.expected.r, 2);
        EXPECT_NEAR(p[1], c.expected.g, 2);
        EXPECT_NEAR(p[0], c.expected.b, 2);
    }
}

} // namespace
