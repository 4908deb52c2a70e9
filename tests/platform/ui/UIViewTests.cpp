/*
 * Checks the basic behaviour of views: geometry, subview order, hit testing, coordinate
 * conversion, layout, the responder chain, and drawing. Most tests build a small tree of views
 * with round numbers, so the expected values can be worked out by hand. Hit testing, conversion
 * and the label's setters run through tables whose rows each carry a point or a pair of actions.
 * Layout is checked both through the run loop and by asking for it directly, and drawing is
 * checked by reading pixels or by comparing a content version before and after a change.
 */
#include <cmath>
#include <functional>

#include "UITestSupport.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"
#include "support/PixelExpectations.h"
#include "support/RectExpectations.h"

namespace {

// Counts layout passes, so that a test can tell requests that were merged from ones that each ran.
class CountingLayoutView : public UIView {
public:
    int layouts = 0;
    void layoutSubviews() override { ++layouts; }
};

// Refuses touches outside a circle inscribed in its bounds.
class RoundView : public UIView {
public:
    // The point is in the view's own coordinates. For bounds of 100 by 100 the radius is 50 around
    // (50, 50), so (5, 5) lies about 63.6 away and is refused although it is inside the square.
    bool pointInside(CGPoint p, const UIEvent*) const override {
        const CGRect b = bounds();
        const CGFloat r = b.size.width / 2;
        return std::hypot(p.x - CGRectGetMidX(b), p.y - CGRectGetMidY(b)) <= r;
    }
};

} // namespace

using UIViewTest = UITest;

// The frame is derived from centre, bounds, transform and anchor point. Here the centre is 10 +
// 100 / 2 = 60 and 20 + 50 / 2 = 45.
TEST_F(UIViewTest, FrameBoundsAndCenterFollowEachOther) {
    auto view = UIView::create({{10, 20}, {100, 50}});
    EXPECT_EQ(view->bounds(), CGRectMake(0, 0, 100, 50));
    expectPoint(view->center(), {60, 45}, "center");

    view->setCenter({100, 100});
    // The origin is the centre less half the size: 100 - 50 = 50 and 100 - 25 = 75.
    EXPECT_EQ(view->frame(), CGRectMake(50, 75, 100, 50));

    // A transform changes the frame but not the bounds or the centre.
    view->setTransform(CGAffineTransformMakeScale(2, 2));
    // Scaling works around the centre (100, 100), so the doubled size of 200 by 100 starts at (0,
    // 50).
    EXPECT_EQ(view->frame(), CGRectMake(0, 50, 200, 100));
    EXPECT_EQ(view->bounds(), CGRectMake(0, 0, 100, 50));

    // A moved anchor point moves the bounds around the fixed position.
    view->setTransform(CGAffineTransformIdentity);
    // The position stays at (100, 100) but now stands for the top left corner instead of the
    // middle, so the frame starts there. The transform was reset first, or the frame would still
    // be doubled in size.
    view->layer().setAnchorPoint({0, 0});
    EXPECT_EQ(view->frame(), CGRectMake(100, 100, 100, 50));
}

// The list of subviews runs from back to front. Inserting or adding a view that is already in the
// parent moves it and never lists it twice.
TEST_F(UIViewTest, SubviewOrderOperations) {
    auto parent = UIView::create();
    auto a = UIView::create(), b = UIView::create(), c = UIView::create();
    parent->addSubview(a);
    parent->addSubview(b);
    parent->insertSubview(c, 0); // c a b
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<UIView>>{c, a, b}));
    parent->bringSubviewToFront(c); // a b c
    parent->sendSubviewToBack(b);   // b a c
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<UIView>>{b, a, c}));
    parent->insertSubviewAbove(b, a); // a b c
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<UIView>>{a, b, c}));
    parent->insertSubviewBelow(c, a); // c a b
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<UIView>>{c, a, b}));
    // Swaps the views at the two indexes and leaves the one between them in place, so c a b
    // becomes b a c.
    parent->exchangeSubviewAtIndex(0, 2); // b a c
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<UIView>>{b, a, c}));
    parent->addSubview(b); // an existing subview moves to the front
    EXPECT_EQ(parent->subviews().back(), b);

    // Moving a view to another parent takes it from the first.
    auto other = UIView::create();
    other->addSubview(a);
    // Only b and c are left, without an explicit removal of a.
    EXPECT_EQ(parent->subviews().size(), 2u);
    EXPECT_EQ(a->superview(), other);
    a->removeFromSuperview();
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_TRUE(other->subviews().empty());

    // A view can't contain its own ancestor.
    other->addSubview(parent);
    // Refused, because other already contains parent and the tree would become a loop. The sign of
    // it is that other still has no superview.
    parent->addSubview(other);
    EXPECT_EQ(other->superview(), nullptr);
}

// The tag sits on a1, a grandchild, and on b, a direct child that comes later. Getting a1 shows
// that the whole subtree of a is searched before its sibling b; a search level by level would find
// b first.
TEST_F(UIViewTest, ViewWithTagSearchesSelfThenDepthFirst) {
    auto root = UIView::create();
    auto a = UIView::create(), a1 = UIView::create(), b = UIView::create();
    root->addSubview(a);
    a->addSubview(a1);
    root->addSubview(b);
    a1->setTag(7);
    b->setTag(7);
    EXPECT_EQ(root->viewWithTag(7), a1);
    root->setTag(7);
    EXPECT_EQ(root->viewWithTag(7), root);
    EXPECT_EQ(root->viewWithTag(8), nullptr);
}

// Points are in window coordinates. The panel starts at (100, 100), so its child covers 150 to 250
// both ways, and the hidden, inert and faded views each cover a separate part of the panel.
TEST_F(UIViewTest, HitTestTable) {
    auto window = makeWindow();
    auto back = UIView::create({{0, 0}, {320, 480}});
    auto panel = UIView::create({{100, 100}, {100, 100}});
    auto child = UIView::create({{50, 50}, {100, 100}}); // sticks out of the panel
    auto hidden = UIView::create({{0, 0}, {40, 40}});
    auto inert = UIView::create({{0, 50}, {40, 40}});
    auto faded = UIView::create({{50, 0}, {40, 40}});
    auto round = std::make_shared<RoundView>();
    round->initWithFrame({{200, 300}, {100, 100}});
    auto turned = UIView::create({{0, 300}, {100, 20}});
    turned->setTransform(CGAffineTransformMakeRotation(M_PI / 2)); // now 20 wide, 100 tall around (50, 310)
    window->addSubview(back);
    back->addSubview(panel);
    panel->addSubview(child);
    panel->addSubview(hidden);
    panel->addSubview(inert);
    panel->addSubview(faded);
    back->addSubview(round);
    back->addSubview(turned);
    hidden->setHidden(true);
    inert->setUserInteractionEnabled(false);
    // Above zero on purpose: a view stops taking touches before it is completely transparent.
    faded->setAlpha(0.005);

    // One row per rule. The text is printed when the row fails, and a null view means that nothing
    // may be hit.
    struct Case {
        CGPoint point;
        std::shared_ptr<UIView> expected;
        const char* why;
    } cases[] = {
        {{10, 10}, back, "outside every subview"},
        {{110, 110}, panel, "hidden subview is skipped"},
        {{110, 160}, panel, "subview without interaction is skipped"},
        {{160, 110}, panel, "nearly transparent subview is skipped"},
        {{160, 160}, child, "front-most subview"},
        {{220, 220}, back, "part of a subview outside its superview's bounds"},
        {{205, 305}, back, "custom pointInside refuses the corner"},
        {{250, 350}, round, "custom pointInside accepts the middle"},
        {{50, 270}, turned, "rotated view, inside its turned shape"},
        {{10, 310}, back, "rotated view, where it was before turning"},
        {{330, 10}, nullptr, "outside the window"},
    };
    for (const auto& c : cases) {
        // The point (220, 220) lies inside the child but outside the panel, whose bounds end at
        // 200. The panel is turned down before its subviews are asked, so the touch goes to the
        // view behind.
        EXPECT_EQ(window->hitTest(c.point, nullptr), c.expected) << c.why;
    }
}

// A null view in a row stands for window coordinates. The cases cover nested origins, a shifted
// bounds origin and a scale, each worked out by hand.
TEST_F(UIViewTest, PointAndRectConversionTable) {
    auto window = makeWindow();
    auto a = UIView::create({{100, 50}, {200, 200}});
    auto b = UIView::create({{10, 20}, {50, 50}});
    auto scrolled = UIView::create({{0, 300}, {100, 100}});
    auto scaled = UIView::create({{0, 0}, {100, 100}});
    window->addSubview(a);
    a->addSubview(b);
    window->addSubview(scrolled);
    // Bounds that start at (30, 40) put that point at the view's top left corner, so it maps to
    // (0, 300) in the window.
    scrolled->setBounds({{30, 40}, {100, 100}}); // like a scroll offset
    // Placed by its centre, which stays put when the transform is set. Doubled to 200 by 200
    // around (200, 400), the view starts at (100, 300).
    scaled->setCenter({200, 400});
    scaled->setTransform(CGAffineTransformMakeScale(2, 2));
    window->addSubview(scaled);

    // Plain pointers are enough here, as the shared pointers above keep the views alive through
    // the loop. For the last row, b's origin is (110, 70) in the window, which gives (110 - 100) /
    // 2 = 5 and (70 - 300) / 2 = -115 in the scaled view.
    struct Case {
        UIView* from;
        UIView* to;
        CGPoint point;
        CGPoint expected;
    } cases[] = {
        {b.get(), nullptr, {0, 0}, {110, 70}},         {b.get(), a.get(), {5, 5}, {15, 25}},
        {a.get(), b.get(), {15, 25}, {5, 5}},          {scrolled.get(), nullptr, {30, 40}, {0, 300}},
        {nullptr, scrolled.get(), {0, 300}, {30, 40}}, {scaled.get(), nullptr, {0, 0}, {100, 300}},
        {scaled.get(), nullptr, {50, 50}, {200, 400}}, {b.get(), scaled.get(), {0, 0}, {5, -115}},
    };
    for (const auto& c : cases) {
        // A row without a source view has no object to call, so it is converted from the target's
        // side.
        const CGPoint got =
            c.from ? c.from->convertPointToView(c.point, c.to) : c.to->convertPointFromView(c.point, nullptr);
        expectPoint(got, c.expected, NSStringFromCGPoint(c.point));
        // And back again.
        if (c.from) expectPoint(c.from->convertPointFromView(got, c.to), c.point, "round trip");
    }
    // The size is scaled along with the origin, so 10 by 10 becomes 20 by 20.
    EXPECT_EQ(scaled->convertRectToView({{0, 0}, {10, 10}}, nullptr), CGRectMake(100, 300, 20, 20));
    EXPECT_EQ(b->convertRectToView(b->bounds(), window.get()), CGRectMake(110, 70, 50, 50));
}

// Requests only mark the view. The pass runs on the next turn of the run loop or at
// layoutIfNeeded, whichever comes first, and clears the mark.
TEST_F(UIViewTest, LayoutRunsOncePerTurnAfterChanges) {
    auto window = makeWindow();
    auto view = std::make_shared<CountingLayoutView>();
    view->initWithFrame({{0, 0}, {100, 100}});
    window->addSubview(view);
    RunLoop::main().runPending();
    EXPECT_EQ(view->layouts, 1);

    view->setNeedsLayout();
    view->setNeedsLayout();
    EXPECT_EQ(view->layouts, 1) << "layout waits for the run loop";
    RunLoop::main().runPending();
    // Two requests in the same turn led to one pass.
    EXPECT_EQ(view->layouts, 2);

    view->setFrame({{0, 0}, {120, 100}}); // a size change asks for layout
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 3);
    view->setCenter({10, 10}); // a move does not
    view->layoutIfNeeded();
    // The count hasn't moved, because layoutIfNeeded does nothing for a view that isn't marked.
    EXPECT_EQ(view->layouts, 3);
}

// The parent grows by 100 in width and 50 in height, and each mask names the parts that take up
// the change. The subviews are added before the resize, since it is the change of the parent's
// size that moves them.
TEST_F(UIViewTest, AutoresizingSharesTheChange) {
    auto parent = UIView::create({{0, 0}, {100, 100}});
    auto fill = UIView::create({{10, 10}, {80, 80}});
    fill->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto pinnedRight = UIView::create({{80, 0}, {20, 20}});
    pinnedRight->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    auto centred = UIView::create({{40, 40}, {20, 20}});
    centred->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                 UIViewAutoresizingFlexibleRightMargin);
    auto fixed = UIView::create({{0, 0}, {20, 20}});
    for (auto& v : {fill, pinnedRight, centred, fixed})
        parent->addSubview(v);

    parent->setFrame({{0, 0}, {200, 150}});
    // Width and height are flexible, so they take all of it: 80 + 100 = 180 and 80 + 50 = 130,
    // with the margins kept at 10.
    EXPECT_EQ(fill->frame(), CGRectMake(10, 10, 180, 130));
    // The left margin takes the whole 100, so x goes from 80 to 180 and the right edge stays
    // against the parent's.
    EXPECT_EQ(pinnedRight->frame(), CGRectMake(180, 0, 20, 20));
    // Both side margins were 40 and share the 100 equally, so x is 40 + 50 = 90. Nothing is
    // flexible vertically, so y stays at 40.
    EXPECT_EQ(centred->frame(), CGRectMake(90, 40, 20, 20));
    EXPECT_EQ(fixed->frame(), CGRectMake(0, 0, 20, 20));
}

// The controller comes between its view and the window, so an event that the view passes on
// reaches the controller before the window. The application is the last stop checked here.
TEST_F(UIViewTest, ResponderChainRunsThroughControllerAndWindow) {
    auto window = makeWindow();
    auto controller = std::make_shared<UIViewController>();
    window->setRootViewController(controller);
    auto child = UIView::create({{0, 0}, {10, 10}});
    controller->view()->addSubview(child);
    EXPECT_EQ(child->nextResponder(), controller->view().get());
    EXPECT_EQ(controller->view()->nextResponder(), controller.get());
    EXPECT_EQ(controller->nextResponder(), window.get());
    EXPECT_EQ(window->nextResponder(), &UIApplication::sharedApplication());
}

// The plain view lies on top at (10, 10) and is the one hit. It handles no touches, so both phases
// of the tap must travel up to the catcher.
TEST_F(UIViewTest, TouchesTheViewDoesNotHandleGoUpTheChain) {
    auto window = makeWindow();
    auto catcher = makeTouchLogView({{0, 0}, {200, 200}});
    auto plain = UIView::create({{0, 0}, {50, 50}});
    window->addSubview(catcher);
    catcher->addSubview(plain);
    window->tapAt({10, 10});
    EXPECT_EQ(catcher->log, (std::vector<std::string>{"began", "ended"}));
}

// The weak pointer watches the object without keeping it alive, so it tells when the last owner
// has gone.
TEST_F(UIViewTest, AssociatedObjectsLiveAndDieWithTheView) {
    auto flag = std::make_shared<int>(5);
    std::weak_ptr<int> watch = flag;
    {
        auto view = UIView::create();
        view->setAssociatedObject("k", flag);
        // Leaves the view as the only owner, otherwise the object would outlive the view because
        // of this test.
        flag.reset();
        ASSERT_NE(view->associatedObject("k"), nullptr);
        // The cast must name exactly the type that was stored, a shared pointer to int. The copy
        // it makes is gone at the end of the statement and doesn't hold the object for longer.
        EXPECT_EQ(*std::any_cast<std::shared_ptr<int>>(*view->associatedObject("k")), 5);
        EXPECT_FALSE(watch.expired());
    }
    // Leaving the block destroyed the view, and the object went with it.
    EXPECT_TRUE(watch.expired());
}

// The picture is 40 by 20 at scale 1, so a pixel corresponds to a point. The left half is red with
// a clipped green square in it, and the right half is half-transparent blue over white.
TEST_F(UIViewTest, RenderToImageCompositesBackgroundsAlphaClipAndCorners) {
    auto root = UIView::create({{0, 0}, {40, 20}});
    root->setBackgroundColor(UIColor::whiteColor());
    auto red = UIView::create({{0, 0}, {20, 20}});
    red->setBackgroundColor(UIColor::redColor());
    auto halfBlue = UIView::create({{20, 0}, {20, 20}});
    halfBlue->setBackgroundColor(UIColor::blueColor());
    halfBlue->setAlpha(0.5);
    auto clipper = UIView::create({{0, 0}, {10, 10}});
    clipper->setClipsToBounds(true);
    // In the picture this covers 5 to 35, but the clipper ends at 10. Green may therefore show at
    // (7, 7) and not at (12, 12), where the red behind is seen.
    auto overflow = UIView::create({{5, 5}, {30, 30}});
    overflow->setBackgroundColor(UIColor::greenColor());
    root->addSubview(red);
    root->addSubview(halfBlue);
    red->addSubview(clipper);
    clipper->addSubview(overflow);
    root->setCornerRadius(6);
    root->setClipsToBounds(true);

    auto image = root->renderToImage(1);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixelWidth(), 40);
    ASSERT_EQ(image->pixelHeight(), 20);
    auto px = [&](int x, int y) { return pixelAt(image, x, y); };
    EXPECT_EQ(px(15, 15), (std::array<int, 4>{255, 0, 0, 255})) << "red child";
    EXPECT_EQ(px(7, 7), (std::array<int, 4>{0, 255, 0, 255})) << "green inside the clip";
    EXPECT_EQ(px(12, 12), (std::array<int, 4>{255, 0, 0, 255})) << "green clipped away";
    auto blend = px(30, 10);
    // Half of white's 255 and half of blue's 0 give 127.5 in the red channel, while the blue
    // channel stays at 255. The tolerance of 2 allows for rounding.
    EXPECT_NEAR(blend[0], 128, 2) << "half blue over white";
    EXPECT_NEAR(blend[2], 255, 2);
    // With a radius of 6 the corner's circle is centred on (6, 6), so the first pixel lies outside
    // it and its alpha must be 0.
    EXPECT_EQ(px(0, 0)[3], 0) << "the rounded corner is transparent";
}

// A label set to what it shows already keeps its picture; any change draws it again.
TEST_F(UITest, ALabelSetToWhatItShowsIsNotDrawnAgain) {
    auto label = UILabel::create(CGRectMake(0, 0, 100, 30));
    label->setText("12");
    const UIFont font = UIFont::systemFontOfSize(20);
    label->setFont(font);
    // Holds two actions for one property: one sets the value it already has, the other a different
    // one.
    struct Setter {
        const char* what;
        std::function<void()> same, changed;
    };
    // The actions change the same label and build on each other. After the loop its text is "13",
    // the characters used again below.
    const Setter setters[] = {
        {"text", [&] { label->setText("12"); }, [&] { label->setText("13"); }},
        {"font", [&] { label->setFont(font); }, [&] { label->setFont(UIFont::systemFontOfSize(21)); }},
        {"colour", [&] { label->setTextColor(label->textColor()); },
         [&] { label->setTextColor(UIColor::redColor()); }},
        {"highlight", [&] { label->setHighlighted(label->isHighlighted()); },
         [&] { label->setHighlighted(!label->isHighlighted()); }},
        {"alignment", [&] { label->setTextAlignment(label->textAlignment()); },
         [&] { label->setTextAlignment(NSTextAlignment::Right); }},
        {"enabled", [&] { label->setEnabled(label->isEnabled()); }, [&] { label->setEnabled(false); }},
    };
    for (const Setter& setter : setters) {
        // Read afresh for each row, because the changing half of the row before has raised it. The
        // repeated value has to come first, while the label still shows it.
        const auto version = label->contentVersion();
        setter.same();
        EXPECT_EQ(label->contentVersion(), version) << setter.what;
        setter.changed();
        EXPECT_GT(label->contentVersion(), version) << setter.what;
    }
    // Attributed text has its own picture: plain text in its place is a change, even the same characters.
    label->setAttributedText("13", NSTextAttributes{});
    // Taken after the attributed text is set, so that only the step back to plain text can raise
    // it.
    const auto version = label->contentVersion();
    label->setText("13");
    EXPECT_GT(label->contentVersion(), version);
}
