// Layers that belong to no view: a self-drawing layer between a view's content and its subviews, shape
// layers above them, and their "bounds" and "path" animations on the run-loop clock.

#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/CAStandaloneLayer.h"
#include "support/LogCapture.h"
#include "support/PixelExpectations.h"

namespace {

// Fills its bounds red: a layer that draws its own content.
class RedLayer : public CAStandaloneLayer {
public:
    // Fills bounds() in the layer's own coordinates, so the red area follows the layer's size
    // wherever its frame puts it.
    void drawInContext(const CGContextRef& context) const override {
        CGContextSetFillColorWithColor(context, UIColor(1, 0, 0, 1));
        CGContextFillRect(context, bounds());
    }
};

// Unpacks the rectangle into an array of x, y, width and height that gtest can print, for readable
// failure messages.
std::string rectText(CGRect r) {
    return ::testing::PrintToString(
        std::array<double, 4>{r.origin.x, r.origin.y, r.size.width, r.size.height});
}

// Red, green, blue and alpha, 0 to 255, compared as a whole with what pixelAt returns.
constexpr std::array<int, 4> kRed{255, 0, 0, 255};
constexpr std::array<int, 4> kGreen{0, 255, 0, 255};
constexpr std::array<int, 4> kBlue{0, 0, 255, 255};
constexpr std::array<int, 4> kWhite{255, 255, 255, 255};

// Always one second long, so the seconds a test runs the clock are also the fraction of one pass.
std::shared_ptr<CABasicAnimation> animation(const std::string& keyPath, CAAnimationValue from,
                                            CAAnimationValue to) {
    auto a = CABasicAnimation::animationWithKeyPath(keyPath);
    a->setFromValue(std::move(from));
    a->setToValue(std::move(to));
    a->setDuration(1);
    return a;
}

class CAStandaloneLayerTest : public UITest {};

TEST_F(CAStandaloneLayerTest, SelfDrawingLayerGoesBetweenTheContentAndTheSubviews) {
    // A white view with a green subview over its left half; the red layer over (20, 20, 60, 60) is under
    // the green half, and a blue square shape layer added above the subviews covers part of both.
    auto view = UIView::create({{0, 0}, {100, 100}});
    view->setBackgroundColor(UIColor::whiteColor());
    auto half = UIView::create({{0, 0}, {50, 100}});
    half->setBackgroundColor(UIColor(0, 1, 0, 1));
    view->addSubview(half);
    auto red = std::make_shared<RedLayer>();
    red->setFrame(CGRectMake(20, 20, 60, 60));
    // Drawn over the view's white background but under its subviews, unlike addSublayer below,
    // which puts the blue layer above them.
    view->layer().insertSublayerBelowSubviews(red);
    auto blue = std::make_shared<CAShapeLayer>();
    blue->setFrame(CGRectMake(40, 85, 20, 10));
    // The path is in the layer's own space and starts at 0, 0; the frame moves it to (40, 85) in
    // the view.
    blue->setPath(CGPathCreateWithRect(CGRectMake(0, 0, 20, 10)));
    blue->setFillColor(UIColor(0, 0, 1, 1));
    view->layer().addSublayer(blue);
    EXPECT_TRUE(red->isBelowSubviews());
    EXPECT_FALSE(blue->isBelowSubviews());

    auto image = view->renderToImage(1);
    ASSERT_NE(image, nullptr);
    struct Probe {
        int x, y;
        std::array<int, 4> color;
    };
    // One probe for each overlap: at (30, 50) green hides red, at (65, 50) red shows past the
    // green half, and (90, 50) and (65, 10) lie outside the red. The two blue probes lie on either
    // side of x = 50, over the green and over the white.
    for (const Probe& probe : {Probe{30, 50, kGreen}, Probe{65, 50, kRed}, Probe{90, 50, kWhite},
                               Probe{45, 90, kBlue}, Probe{55, 90, kBlue}, Probe{65, 10, kWhite}}) {
        SCOPED_TRACE(::testing::Message() << probe.x << "," << probe.y);
        EXPECT_EQ(pixelAt(image, probe.x, probe.y), probe.color);
    }

    // Hiding keeps the layer attached but stops it drawing, so the white background shows where
    // red was.
    red->setHidden(true);
    EXPECT_EQ(pixelAt(view->renderToImage(1), 65, 50), kWhite);
    red->removeFromSuperlayer();
    EXPECT_EQ(red->superlayer(), nullptr);
    // Only the blue layer is left; the assert also reports a removal that took more than the red
    // one.
    ASSERT_EQ(view->layer().sublayers().size(), 1u);
}

TEST_F(CAStandaloneLayerTest, BoundsAnimationKeepsTheCentreAndEndsOnTheRunLoopClock) {
    auto layer = std::make_shared<RedLayer>();
    layer->setFrame(CGRectMake(0, 0, 100, 100));
    std::vector<bool> stops;
    auto shrink = animation("bounds", CGRectMake(0, 0, 100, 100), CGRectMake(0, 0, 50, 50));
    // Collects the finished flag of each stop in order, so an extra or missing call shows as well
    // as a wrong flag.
    shrink->setDidStop([&](bool finished) { stops.push_back(finished); });
    const auto version = layer->contentVersion();
    layer->addAnimation(shrink, "shrink");
    EXPECT_NE(layer->contentVersion(), version);

    RunLoop::main().runFor(0.5);
    // Halfway from 100 to 50 the side is 75. The centre stays at (50, 50), so the origin moves to
    // 50 - 37.5 = 12.5.
    EXPECT_TRUE(CGRectEqualToRect(layer->presentationFrame(), CGRectMake(12.5, 12.5, 75, 75)))
        << rectText(layer->presentationFrame());
    // The model frame is untouched while the animation runs; only the presentation frame changes.
    EXPECT_TRUE(CGRectEqualToRect(layer->frame(), CGRectMake(0, 0, 100, 100)));
    // 1.1 s in all, past the one-second duration, so the presentation is back at the model's
    // frame.
    RunLoop::main().runFor(0.6);
    EXPECT_TRUE(CGRectEqualToRect(layer->presentationFrame(), CGRectMake(0, 0, 100, 100)));
    EXPECT_FALSE(layer->hasAnimations());
    EXPECT_EQ(stops, std::vector<bool>{true});

    // Removed early: the stop reports an unfinished animation and the model shows at once.
    layer->addAnimation(shrink, "shrink");
    RunLoop::main().runFor(0.25);
    // A quarter of the way in, so the animation is still running and its stop reports false.
    layer->removeAllAnimations();
    EXPECT_EQ(stops, (std::vector<bool>{true, false}));
    EXPECT_TRUE(CGRectEqualToRect(layer->presentationFrame(), CGRectMake(0, 0, 100, 100)));
}

TEST_F(CAStandaloneLayerTest, PathAnimationBlendsPointsAndReverses) {
    // As the sticker's hint outline pulses: repeat count 2, autoreversing.
    auto outline = std::make_shared<CAShapeLayer>();
    outline->setPath(CGPathCreateWithRect(CGRectMake(2, 2, 96, 96)));
    auto pulse = animation("path", CGPathCreateWithRect(CGRectMake(2, 2, 96, 96)),
                           CGPathCreateWithRect(CGRectMake(5, 5, 90, 90)));
    pulse->setAutoreverses(true);
    // Two passes there and back at one second each way: four seconds in all.
    pulse->setRepeatCount(2);
    outline->addAnimation(pulse, "showTouchableLine");
    const CGFloat lineOutset = 1; // filled, not stroked: one point of antialiasing
    struct Moment {
        double at;
        CGRect box;
    };
    // The times add up: 0.5 s is halfway out, 1.0 s the turning point and 1.5 s halfway back,
    // which gives the first box again.
    for (const Moment& m : {Moment{0.5, CGRectMake(3.5, 3.5, 93, 93)}, Moment{0.5, CGRectMake(5, 5, 90, 90)},
                            Moment{0.5, CGRectMake(3.5, 3.5, 93, 93)}}) {
        RunLoop::main().runFor(m.at);
        EXPECT_TRUE(CGRectEqualToRect(outline->drawnBounds(), CGRectInset(m.box, -lineOutset, -lineOutset)))
            << rectText(outline->drawnBounds());
    }
    // 4.5 s in all, past the four seconds. The bounds are the model path's (2, 2, 96, 96) grown by
    // one point on each side.
    RunLoop::main().runFor(3);
    EXPECT_FALSE(outline->hasAnimations());
    EXPECT_TRUE(CGRectEqualToRect(outline->drawnBounds(), CGRectMake(1, 1, 98, 98)));

    // Paths of other elements cannot blend: the shown path jumps at the end.
    outline->addAnimation(animation("path", CGPathCreateWithRect(CGRectMake(2, 2, 96, 96)),
                                    CGPathCreateWithEllipseInRect(CGRectMake(40, 40, 20, 20))),
                          "jump");
    // Just short of the one second: a rectangle of lines cannot blend into an ellipse of curves,
    // so the bounds are still those of the first path.
    RunLoop::main().runFor(0.9);
    EXPECT_TRUE(CGRectEqualToRect(outline->drawnBounds(), CGRectMake(1, 1, 98, 98)));
}

TEST_F(CAStandaloneLayerTest, AnimationOfAPropertyItLacksIsRefused) {
    LogCapture logs(true);
    // This layer draws a plain fill and has no path, so a "path" animation has nothing to change,
    // though a shape layer would accept it.
    auto layer = std::make_shared<RedLayer>();
    layer->addAnimation(animation("path", CGPathCreateWithRect(CGRectMake(0, 0, 1, 1)),
                                  CGPathCreateWithRect(CGRectMake(0, 0, 2, 2))),
                        "path");
    layer->addAnimation(CABasicAnimation::animationWithKeyPath("opacity"), "fade");
    EXPECT_FALSE(layer->hasAnimations());
    // One error for each of the two refused animations.
    EXPECT_EQ(logs.count({}, LogFlagError), 2);
}

} // namespace
