// The export's layer tool draws a real layer tree over the composed picture: masking, subviews' layers and
// shape sublayers as the views draw them.

#include "platform/media/AVVideoCompositionCoreAnimationTool.h"

#include "platform/graphics/CGPath.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIView.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

// The overlay of the video effects: a still tree of plain views (a picture at half opacity holding a
// half-clear colour) is drawn once and laid over each picture; it must give what drawing the tree over every
// picture gives, for every picture, and show a change of the tree made between two exports.
TEST(AVVideoCompositionCoreAnimationTool, AStillTreeLaidOverEachPictureIsTheTreeDrawnOverIt) {
    struct Tree {
        std::shared_ptr<UIView> parent, overlay;
        std::shared_ptr<AVVideoCompositionCoreAnimationTool> tool;
    };
    // A parent with a background of its own draws the tree over every picture, the video as a layer's
    // picture: the reference.
    auto makeTree = [](bool drawnEachTime) {
        Tree tree;
        tree.parent = viewAt({0, 0, 8, 4});
        if (drawnEachTime) tree.parent->setBackgroundColor(UIColor(1, 1, 1, 1));
        auto video = viewAt({0, 0, 8, 4});
        tree.overlay = viewAt({0, 0, 8, 4});
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < 4 * 2; ++i) // 4 x 2 pixels of premultiplied RGBA, two of them half clear
            rgba.insert(rgba.end(), {std::uint8_t(i * 30), 200, std::uint8_t(255 - i * 30), 255});
        rgba[4 * 5 + 0] = 60, rgba[4 * 5 + 1] = 20, rgba[4 * 5 + 2] = 100, rgba[4 * 5 + 3] = 128;
        tree.overlay->layer().setContents(UIImage::imageWithPixels(4, 2, std::move(rgba), 1));
        tree.overlay->layer().setMasksToBounds(true);
        tree.overlay->layer().setOpacity(0.5f);
        auto tint = viewAt({2, 1, 4, 2});
        tint->setBackgroundColor(UIColor(0, 0, 1, 0.5));
        tree.overlay->addSubview(tint);
        tree.parent->addSubview(video);
        tree.parent->addSubview(tree.overlay);
        tree.tool = AVVideoCompositionCoreAnimationTool::
            videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayer(video->layer(),
                                                                            tree.parent->layer());
        return tree;
    };
    Tree laid = makeTree(false), drawn = makeTree(true);
    ASSERT_TRUE(laid.tool && drawn.tool);
    auto render = [](Tree& tree, std::uint32_t videoColour) {
        std::vector<std::uint32_t> picture(16 * 8, videoColour);
        int stride = 0;
        const std::uint8_t* out = tree.tool->render(reinterpret_cast<const std::uint8_t*>(picture.data()),
                                                    16 * 4, {8, 4}, 16, 8, &stride);
        std::vector<std::uint8_t> pixels;
        for (int y = 0; out && y < 8; ++y)
            pixels.insert(pixels.end(), out + y * stride, out + y * stride + 16 * 4);
        return pixels;
    };
    auto expectAlike = [](const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& expected) {
        ASSERT_EQ(got.size(), expected.size());
        int worst = 0;
        for (std::size_t i = 0; i < got.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(got[i + c]) - int(expected[i + c])));
        EXPECT_LE(worst, 1);
    };
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "the first export" : "the overlay's opacity changed before another export");
        std::vector<std::uint8_t> first;
        for (std::uint32_t colour : {0xff505050u, 0xffe01020u, 0xff20f0a0u}) {
            SCOPED_TRACE(colour);
            auto got = render(laid, colour);
            expectAlike(got, render(drawn, colour));
            if (first.empty())
                first = got;
            else
                EXPECT_NE(got, first); // the picture under the plate shows
        }
        laid.overlay->layer().setOpacity(0.8f);
        drawn.overlay->layer().setOpacity(0.8f);
        laid.tool->resetRendering();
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
