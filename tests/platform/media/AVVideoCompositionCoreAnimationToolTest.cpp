// The export's layer tool draws a real layer tree over the composed picture: masking, subviews' layers and
// shape sublayers as the views draw them.

#include "platform/media/AVVideoCompositionCoreAnimationTool.h"

#include "platform/graphics/CGPath.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIView.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::shared_ptr<UIView> viewAt(CGRect frame) {
    auto view = std::make_shared<UIView>();
    view->layer().setFrame(frame);
    return view;
}

void expectTreeOverVideo(bool parentBackground) {
    // 8 x 4 points drawn at 16 x 8 pixels: the video, a masking layer over the right half holding a red layer
    // that reaches into the left half, and a green shape at the bottom left.
    auto parent = viewAt({0, 0, 8, 4});
    if (parentBackground) parent->setBackgroundColor(UIColor(1, 1, 1, 1));
    auto video = viewAt({0, 0, 8, 4});
    auto clip = viewAt({4, 0, 4, 4});
    clip->layer().setMasksToBounds(true);
    auto red = viewAt({-4, 0, 8, 2});
    red->layer().setBackgroundColor(UIColor(1, 0, 0, 1));
    clip->addSubview(red);
    parent->addSubview(video);
    parent->addSubview(clip);
    auto shape = std::make_shared<CAShapeLayer>();
    shape->setPath(CGPathCreateWithRect(CGRectMake(0, 2, 2, 2)));
    shape->setFillColor(UIColor(0, 1, 0, 1));
    parent->layer().addSublayer(shape);
    auto tool =
        AVVideoCompositionCoreAnimationTool::videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayer(
            video->layer(), parent->layer());
    ASSERT_NE(tool, nullptr);

    std::vector<std::uint32_t> picture(16 * 8, 0xff505050u); // opaque grey, BGRA words
    int stride = 0;
    const std::uint8_t* out =
        tool->render(reinterpret_cast<const std::uint8_t*>(picture.data()), 16 * 4, {8, 4}, 16, 8, &stride);
    ASSERT_NE(out, nullptr);
    struct Case {
        const char* what;
        int x, y;
        std::uint8_t r, g, b;
    };
    for (const Case& c : {Case{"red layer masked away", 2, 1, 0x50, 0x50, 0x50},
                          Case{"red layer inside the mask", 12, 1, 255, 0, 0},
                          Case{"shape sublayer", 2, 6, 0, 255, 0}, Case{"video", 12, 6, 0x50, 0x50, 0x50}}) {
        SCOPED_TRACE(c.what);
        const std::uint8_t* p = out + std::size_t(c.y) * std::size_t(stride) + std::size_t(c.x) * 4;
        EXPECT_EQ(p[2], c.r);
        EXPECT_EQ(p[1], c.g);
        EXPECT_EQ(p[0], c.b);
    }
}

TEST(AVVideoCompositionCoreAnimationTool, DrawsTheLayerTreeOverTheVideo) {
    // A parent with a background of its own is drawn with the video as a layer's picture; without one the
    // video is copied in under the tree: the two must look the same.
    for (bool parentBackground : {false, true}) {
        SCOPED_TRACE(parentBackground ? "the video as a layer's picture" : "the video under the tree");
        expectTreeOverVideo(parentBackground);
    }
}

TEST(AVVideoCompositionCoreAnimationTool, RefusesAVideoLayerOutsideTheTree) {
    auto parent = viewAt({0, 0, 8, 4});
    auto stray = viewAt({0, 0, 8, 4});
    EXPECT_EQ(
        AVVideoCompositionCoreAnimationTool::videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayer(
            stray->layer(), parent->layer()),
        nullptr);
}

} // namespace
