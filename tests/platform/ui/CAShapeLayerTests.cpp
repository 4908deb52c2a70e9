// Shape layers' line caps and dashes, read from the pixels they draw, and the settings they refuse.

#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CABasicAnimation.h"
#include "platform/ui/CAShapeLayer.h"
#include "support/LogCapture.h"

namespace {

// A 10-point black line across y = 10 from x = 20 to x = 80 on a 100 x 20 canvas, with the given cap and
// dash; answers the alpha of each column along the line's middle.
std::vector<int> drawnRow(const std::string& cap, std::vector<CGFloat> dash) {
    CAShapeLayer layer;
    CGPath path = CGPathCreateMutable();
    CGPathMoveToPoint(path, nullptr, 20, 10);
    CGPathAddLineToPoint(path, nullptr, 80, 10);
    layer.setPath(path);
    // No fill, so every painted pixel belongs to the stroke.
    layer.setFillColor(UIColor::clearColor());
    layer.setStrokeColor(UIColor::blackColor());
    layer.setLineWidth(10);
    layer.setLineCap(cap);
    layer.setLineDashPattern(std::move(dash));
    // Not opaque, so columns the stroke leaves alone keep alpha 0; at scale 1 a point is one
    // pixel.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(100, 20), false, 1);
    layer.drawInContext(UIGraphicsGetCurrentContext());
    // Must be taken before the context ends, after which it is no longer the current one.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    std::vector<int> alpha;
    // Row 10 of a canvas 100 pixels wide, four bytes a pixel with alpha last: column 20 is byte
    // (1000 + 20) * 4 + 3 = 4083.
    for (int x = 0; x < 100; ++x)
        alpha.push_back(image->pixels()[(10 * 100 + x) * 4 + 3]);
    return alpha;
}

TEST(CAShapeLayerAnimation, APathAnimationMovesThePointsThenEndsLeavingNoTimer) {
    RunLoop::main().resetForTesting();
    RunLoop::main().useManualClock();
    auto layer = std::make_shared<CAShapeLayer>();
    layer->setPath(CGPathCreateWithRect(CGRectMake(0, 0, 100, 50)));
    const auto still = layer->contentVersion();
    auto move = CABasicAnimation::animationWithKeyPath("path");
    move->setFromValue(CGPathCreateWithRect(CGRectMake(0, 0, 100, 50)));
    move->setToValue(CGPathCreateWithRect(CGRectMake(10, 10, 80, 30)));
    move->setDuration(1);
    // There and back: one second each way, so the animation lasts two seconds.
    move->setAutoreverses(true);
    // Counted before the animation is added, so that the same number at the end proves its timer
    // is gone.
    const std::size_t timers = RunLoop::main().scheduledTimerCount();
    layer->addAnimation(move, "line");

    RunLoop::main().runFor(0.5);
    // Halfway between (0, 0, 100, 50) and (10, 10, 80, 30), each number blended on its own: the
    // origin 5, 5 and the size 90, 40.
    EXPECT_EQ(CGPathGetPathBoundingBox(layer->presentationPath()), CGRectMake(5, 5, 90, 40));
    EXPECT_NE(layer->contentVersion(), still);
    RunLoop::main().runFor(1.0); // on the way back
    EXPECT_EQ(CGPathGetPathBoundingBox(layer->presentationPath()), CGRectMake(5, 5, 90, 40));
    // 2.1 s in all, past the end of the way back. The presentation path is then the model path
    // again, which the animation never replaced.
    RunLoop::main().runFor(0.6);
    EXPECT_FALSE(layer->hasAnimations());
    EXPECT_EQ(layer->presentationPath(), layer->path());
    EXPECT_EQ(RunLoop::main().scheduledTimerCount(), timers);

    // Another key path is refused with a message; removal ends what runs.
    LogCapture log;
    layer->addAnimation(CABasicAnimation::animationWithKeyPath("opacity"), "fade");
    EXPECT_EQ(log.count("no animation of a property this layer has", LogFlagError), 1);
    // The same animation object can be added again after it has finished; here it is cut short by
    // the removal.
    layer->addAnimation(move, "line");
    layer->removeAllAnimations();
    EXPECT_TRUE(layer->animationKeys().empty());
    RunLoop::main().resetForTesting();
}

} // namespace

// The line is 10 wide, so caps reach up to 5 past its start at 20: a square cap first paints
// column 15 in full, a butt cap column 20. A round cap curves away and covers column 15 only in
// part, so its first full column is 16. Dashes of 10 and 10 paint 20 to 30, 40 to 50 and 60 to 70,
// and the listed gaps lie between them.
TEST(CAShapeLayerTests, CapsReachPastTheEndsAndDashesLeaveGaps) {
    struct Case {
        const char* cap;
        std::vector<CGFloat> dash;
        int firstPainted;      // the first column of full alpha
        std::vector<int> gaps; // columns left clear inside the line
    };
    const std::vector<Case> cases = {
        {kCALineCapButt, {}, 20, {}},
        {kCALineCapRound, {}, 16, {}},
        {kCALineCapSquare, {}, 15, {}},
        {kCALineCapButt, {10, 10}, 20, {32, 35, 37, 52, 55}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cap) + (c.dash.empty() ? "" : " dashed"));
        const auto row = drawnRow(c.cap, c.dash);
        // Stays -1 when no column is fully painted, which matches none of the cases.
        int first = -1;
        for (int x = 0; x < 100 && first < 0; ++x) {
            if (row[x] == 255) first = x;
        }
        EXPECT_EQ(first, c.firstPainted);
        // The solid line is checked in its middle, column 50; the dashed one has a gap starting
        // there, so column 45 inside its second dash is used.
        EXPECT_EQ(row[50 - (c.dash.empty() ? 0 : 5)], 255);
        for (int gap : c.gaps)
            EXPECT_EQ(row[gap], 0) << gap;
    }
}

TEST(CAShapeLayerTests, UnknownCapsAndBadDashesAreRefusedWithALine) {
    CAShapeLayer layer;
    LogCapture capture(true);
    // A refused setting must leave the version alone, as a changed version means the layer is
    // drawn again.
    const auto version = layer.contentVersion();
    layer.setLineCap("pointy");
    layer.setLineDashPattern({4, -1});
    // No entry is negative, but the pattern has no length at all, so it is refused as well.
    layer.setLineDashPattern({0, 0});
    EXPECT_EQ(layer.lineCap(), kCALineCapButt);
    EXPECT_TRUE(layer.lineDashPattern().empty());
    EXPECT_EQ(layer.contentVersion(), version);
    EXPECT_TRUE(capture.contains("unknown line cap \"pointy\"", LogFlagError));
    layer.setLineCap(kCALineCapRound);
    EXPECT_GT(layer.contentVersion(), version) << "a change is drawn again";
}
