// The tip bubble: placed above (or below) the view it points at, a tap reports the user's dismissal to the
// delegate, and the delegate's dismiss fades it out and takes it off its parent on the run-loop clock.

#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIPopTipView.h"

namespace {

// Dismisses the tip from within the tip's own report, so dismissal has to work while that callback
// is still running.
class DismissingDelegate : public UIPopTipViewDelegate {
public:
    int reports = 0;
    void popTipViewWasDismissedByUser(UIPopTipView& tip) override {
        ++reports;
        tip.dismissAnimated(true);
    }
};

class UIPopTipViewTest : public UITest {};

TEST_F(UIPopTipViewTest, PointsAtTheTargetFromAboveOrBelow) {
    auto window = makeWindow();
    struct Case {
        CGRect target;
        bool pointsUp;
    };
    // The first target has 300 points free above it, so the tip sits there and points down. The
    // second has just 10, so the tip goes below and points up.
    for (const Case& c : {Case{{{140, 300}, {40, 40}}, false}, Case{{{0, 10}, {40, 30}}, true}}) {
        auto target = UIView::create(c.target);
        window->addSubview(target);
        auto tip = UIPopTipView::createWithMessage("Draw around the part to keep");
        tip->presentPointingAtView(*target, *window, false);
        EXPECT_EQ(tip->pointsUp(), c.pointsUp);
        EXPECT_EQ(tip->superview().get(), window.get());
        const CGRect frame = tip->frame();
        if (c.pointsUp) {
            // The frame includes the arrow and meets the target without a gap: at y 40 here, at y
            // 300 in the other case.
            EXPECT_DOUBLE_EQ(CGRectGetMinY(frame), CGRectGetMaxY(c.target));
        } else {
            EXPECT_DOUBLE_EQ(CGRectGetMaxY(frame), CGRectGetMinY(c.target));
        }
        // The second target's middle is at x 20, so a tip wider than 40 centred on it would start
        // left of the window; it has to be shifted inside.
        EXPECT_GE(CGRectGetMinX(frame), 0);
        EXPECT_LE(CGRectGetMaxX(frame), 320);
        // Without animation the tip leaves its parent before the call returns.
        tip->dismissAnimated(false);
        EXPECT_EQ(tip->superview(), nullptr);
    }
}

TEST_F(UIPopTipViewTest, TheBubbleIsDrawnWithItsArrowTowardsTheTarget) {
    auto window = makeWindow();
    window->setBackgroundColor(UIColor::whiteColor());
    auto target = UIView::create({{140, 300}, {40, 40}});
    window->addSubview(target);
    auto tip = UIPopTipView::createWithMessage("Draw around the part to keep");
    tip->setBubbleColor(UIColor(0, 0, 1, 1));
    tip->presentPointingAtView(*target, *window, false);
    // At scale 1 a point is one pixel, so frame coordinates can index the image directly.
    auto image = window->renderToImage(1);
    ASSERT_NE(image, nullptr);
    auto pixel = [&](CGFloat x, CGFloat y) {
        const auto* p = image->pixels().data() + (int(y) * image->pixelWidth() + int(x)) * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const CGRect frame = tip->frame();
    EXPECT_EQ(pixel(frame.origin.x + 4, frame.origin.y + 12), (std::array<int, 3>{0, 0, 255})); // bubble edge
    // 160 is the target's middle, 140 + 20.
    EXPECT_EQ(pixel(160, CGRectGetMaxY(frame) - 3),
              (std::array<int, 3>{0, 0, 255})); // arrow, over the target
    // The same low band at the far left lies beside the arrow, so the window's white shows
    // through.
    EXPECT_EQ(pixel(frame.origin.x + 2, CGRectGetMaxY(frame) - 2), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(UIPopTipViewTest, ATapReportsAndTheDelegatesDismissFadesItOut) {
    auto window = makeWindow();
    auto target = UIView::create({{140, 300}, {40, 40}});
    window->addSubview(target);
    auto tip = UIPopTipView::createWithMessage("Tip");
    auto delegate = std::make_shared<DismissingDelegate>();
    tip->setDelegate(delegate);
    tip->presentPointingAtView(*target, *window, true);
    // Lets the fade-in finish, so that the tap meets a fully shown tip.
    RunLoop::main().runFor(0.4);
    EXPECT_DOUBLE_EQ(tip->alpha(), 1);

    const CGPoint inside{CGRectGetMidX(tip->frame()), CGRectGetMidY(tip->frame())};
    touch(*window, 1, UITouchPhase::Began, inside);
    touch(*window, 1, UITouchPhase::Ended, inside);
    EXPECT_EQ(delegate->reports, 1);
    // The tip counts as gone as soon as dismissal starts, while the view stays on its parent until
    // the fade is over.
    EXPECT_FALSE(tip->isPresented());
    EXPECT_EQ(tip->superview().get(), window.get()); // still fading
    RunLoop::main().runFor(0.4);
    EXPECT_EQ(tip->superview(), nullptr);

    // Without a delegate the bubble goes by itself.
    auto lone = UIPopTipView::createWithMessage("Tip");
    lone->presentPointingAtView(*target, *window, false);
    // The point found above still hits, because the same message and target put this tip in the
    // same place.
    touch(*window, 2, UITouchPhase::Began, inside);
    touch(*window, 2, UITouchPhase::Ended, inside);
    RunLoop::main().runFor(0.4);
    EXPECT_EQ(lone->superview(), nullptr);
}

} // namespace
